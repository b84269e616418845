/*
 * Customer lookup frame built from the registered "TFaGetCustomer" spec. On entering, it shows the
 * name column that matches the session's language. When the config says so, its search lists the
 * head office's customers.
 */
#include "framework/lookup/Fa_GetCustomer.h"

#include "data/OtherDatabases.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/search/Fr_SearchMasters.h"

namespace meridox::lookup {

TFaGetCustomer::TFaGetCustomer(ui::DataSource* header, QWidget* parent, const QString& column)
    : TFaLookup(*findLookupSpec(QStringLiteral("TFaGetCustomer")), header, column, parent)
{
}

void TFaGetCustomer::enter()
{
    m_edit->setDescriptionColumn(Session::current().LanguageThai ? QStringLiteral("Name") : QStringLiteral("NameEng"));
}

void TFaGetCustomer::BtSearchClick()
{
    // Without UseCustomerLinkHead "Y", the ordinary lookup search runs.
    if (!TDM::instance().config(QStringLiteral("UseCustomerLinkHead")).isYes()) {
        TFaLookup::BtSearchClick();
        return;
    }
    // The head office's list when it answers; otherwise this database's, and the user sees which.
    db::Database* head = connectHeadOffice();
    std::unique_ptr<search::TF_SearchCustomer> w(
        new search::TF_SearchCustomer(window(), head, QStringLiteral("TF_SearchCustomerPos")));
    w->setCaption(head ? QStringLiteral("ค้าหา รายชื่อลูกค้า/สมาชิก (Online สำนักงานใหญ่)")
                       : QStringLiteral("ค้าหา รายชื่อลูกค้า/สมาชิก (Offline)"));
    const bool chosen = w->exec() == QDialog::Accepted;
    // The result is read before `reset` destroys the dialog.
    const QString code = w->Result().trimmed();
    w.reset();
    if (chosen) {
        // The customer is copied only if the office still answers at this point; otherwise the
        // chosen code is taken without copying.
        if (head && headOfficeAnswers(headOfficeAddress(), 3))
            copyCustomerFromHeadOffice(*head, code);
        takeChosen(code);
    } else {
        // A cancelled search only returns the focus to the input.
        focusInput();
    }
}

} // namespace meridox::lookup
