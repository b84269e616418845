/*
 * Builds the bring-forward window's controls on first show, over a BroughtForward document whose
 * table and columns come from the virtual kind(), so TFrStartCN and TFrStartDN reuse this code
 * with their own kind and search class. The DocumentWindow supplies the header data source every
 * edit binds to, and it calls back into this window on open, save and delete. The number has to be
 * typed before the other fields. Opening a document locks the number search until AcNewExecute
 * runs again, and F5 on the number edit runs the same search as the button.
 */
#include "receipts/Fr_StartMR.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/DocumentWindow.h"
#include "framework/WindowRegistry.h"
#include "framework/lookup/Fa_GetDate.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/search/Fr_Search.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace meridox {

#define S QStringLiteral

// Only sizes the window; the controls are built in FormShow, where kind() dispatches to the
// subclass's override rather than to this class's version.
TFrStartMR::TFrStartMR(QWidget* parent) : TFrForm(parent)
{
    resize(760, 300);
}

void TFrStartMR::build()
{
    // Set first, so a later FormShow never builds a second set of controls.
    m_built = true;
    const receipts::BroughtForwardKind bf = kind();
    // An empty menu DocKind falls back to "A" as the document's kind value.
    auto doc = std::make_unique<receipts::BroughtForward>(TDM::instance().database(), bf,
                                                          mode.DocKind.isEmpty() ? S("A") : mode.DocKind);
    // The raw pointer is taken before the move, since doc is empty afterwards.
    m_document = doc.get();
    setDocument(std::move(doc));
    DocumentWindow* dw = documentWindow();
    ui::DataSource* DHd = dw->header();

    auto* main = new QVBoxLayout(m_client);
    main->setContentsMargins(8, 8, 8, 8);
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    main->addLayout(g);
    main->addStretch(1);
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), m_client);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const bool th = Session::current().LanguageThai;
    // Bills and notes get different Thai captions for the number, while English uses one caption
    // for both.
    LbNo = label("LbNo", th ? (bf.bill ? "เลขที่บิล" : "เลขที่เอกสาร") : "Doc No.");
    GetMrNo = new ui::DbEdit(DHd, bf.number, m_client);
    GetMrNo->setObjectName(S("GetMrNo"));
    GetMrNo->setUpperCase(true);
    GetMrNo->setFixedWidth(150);
    dw->setNumberEdit(GetMrNo);
    BtSearchMrNo = new QPushButton(S("..."), m_client);
    BtSearchMrNo->setObjectName(S("BtSearchMrNo"));
    BtSearchMrNo->setFixedWidth(26);
    // NoFocus keeps the button out of the tab order between the number and the date.
    BtSearchMrNo->setFocusPolicy(Qt::NoFocus);
    connect(BtSearchMrNo, &QPushButton::clicked, this, [this] { BtSearchMrNoClick(); });
    auto* noBox = new QHBoxLayout;
    noBox->setSpacing(2);
    noBox->addWidget(GetMrNo);
    noBox->addWidget(BtSearchMrNo);
    noBox->addStretch(1);
    g->addWidget(LbNo, 0, 0);
    g->addLayout(noBox, 0, 1);

    LbDate = label("LbDate", th ? "วันที่บิล" : "Date");
    GetIvDate = new ui::DbDateEdit(DHd, bf.date, m_client);
    GetIvDate->setObjectName(S("GetIvDate"));
    GetIvDate->setFixedWidth(110);
    // checkDate has already shown its message and put the server date in the field; keepFocus
    // leaves the cursor on the date.
    connect(GetIvDate, &ui::DbEdit::exited, this, [this, bf] {
        if (!m_document->checkDate(bf.date))
            lookup::TFaGetDate::keepFocus(GetIvDate);
    });
    g->addWidget(LbDate, 1, 0);
    g->addWidget(GetIvDate, 1, 1, Qt::AlignLeft);
    LbDueDate = label("LbDueDate", th ? "วันที่ครบชำระ" : "Due Date");
    // Only bills have a due date; for notes GetIvDueDate stays null and its label is hidden.
    if (bf.bill) {
        GetIvDueDate = new ui::DbDateEdit(DHd, S("DueDate"), m_client);
        GetIvDueDate->setObjectName(S("GetIvDueDate"));
        GetIvDueDate->setFixedWidth(110);
        connect(GetIvDueDate, &ui::DbEdit::exited, this, [this] {
            if (!m_document->checkDate(S("DueDate")))
                lookup::TFaGetDate::keepFocus(GetIvDueDate);
        });
        g->addWidget(LbDueDate, 1, 2);
        g->addWidget(GetIvDueDate, 1, 3, Qt::AlignLeft);
    } else {
        LbDueDate->hide();
    }

    FaGetVendor1 = new lookup::TFaGetVendor(DHd, m_client, S("Vendor"));
    FaGetVendor1->setObjectName(S("FaGetVendor1"));
    g->addWidget(FaGetVendor1, 2, 0, 1, 4);

    LbRemark = label("LbRemark", th ? "หมายเหตุ" : "Remark");
    GetRemark = new ui::DbEdit(DHd, S("Remark"), m_client);
    GetRemark->setObjectName(S("GetRemark"));
    g->addWidget(LbRemark, 3, 0);
    g->addWidget(GetRemark, 3, 1, 1, 3);

    LbTotal = label("LbTotal", th ? "รวมเงิน" : "Total");
    GetTotal = new ui::DbEdit(DHd, S("Total"), m_client);
    GetTotal->setObjectName(S("GetTotal"));
    GetTotal->setKind(ui::FieldKind::Number);
    GetTotal->setDisplayFormat(S("#,##0.00"));
    GetTotal->setAlignment(Qt::AlignRight);
    GetTotal->setFixedWidth(150);
    // Leaving the total turns a negative amount positive, for example -250 becomes 250.
    connect(GetTotal, &ui::DbEdit::exited, this, [this] { m_document->totalLeft(); });
    g->addWidget(LbTotal, 4, 0);
    g->addWidget(GetTotal, 4, 1, Qt::AlignLeft);
    g->setColumnStretch(3, 1);

    // A number is needed before anything else.
    dw->canLeaveNumber = [this](const QString& typed) {
        if (!typed.trimmed().isEmpty())
            return true;
        ui::Dialogs::instance().information(receipts::text::NoBillNumber);
        return false;
    };
    dw->guardPendingNumber({FaGetVendor1, FaGetVendor1->input(), GetIvDate, GetRemark, GetTotal});
    dw->onOpened = [this](bool found) { opened(found); };
    // After a save or a delete the window clears itself for the next document.
    dw->onSaved = [this] { AcNewExecute(); };
    dw->onDeleted = [this] { AcNewExecute(); };
}

void TFrStartMR::FormShow()
{
    if (!m_built)
        build();
    TFrForm::FormShow();
}

void TFrStartMR::AcNewExecute()
{
    TFrForm::AcNewExecute();
    // Re-enables the search that opened disabled.
    BtSearchMrNo->setEnabled(true);
    GetMrNo->setFocus();
}

void TFrStartMR::opened(bool found)
{
    // Once a document is open, found or new, its number can no longer be searched for.
    BtSearchMrNo->setEnabled(false);
    if (found)
        for (const QString& m : m_document->openMessages())
            if (m.startsWith(S("เอกสารนี้จ่ายเงินแล้ว")))
                ui::Dialogs::instance().information(m);
    // The notes take their vendor from the search button only.
    FaGetVendor1->input()->setEnabled(kind().bill);
    // Bills start at the vendor field; notes start at the date.
    if (kind().bill)
        FaGetVendor1->input()->setFocus();
    else
        GetIvDate->setFocus();
}

void TFrStartMR::BtSearchMrNoClick()
{
    // The search is limited to this menu's kind and to brought-forward documents.
    QVariantHash settings{{S("Kind"), mode.DocKind}, {S("BeginBalance"), true}};
    if (const auto chosen = search::runSearch(searchClass(), this, settings))
        GetMrNo->choose(chosen->code.trimmed());
}

bool TFrStartMR::FormKeyDown(QWidget* focus, int key)
{
    // F5 searches only while the number edit has the focus and is still enabled.
    if (key == Qt::Key_F5 && focus == GetMrNo && GetMrNo->isEnabled()) {
        BtSearchMrNoClick();
        return true;
    }
    return TFrForm::FormKeyDown(focus, key);
}

void registerBroughtForwardWindows()
{
    // Each window is created by the class name the menus use.
    registerWindow(S("TFrStartMR"), [] { return new TFrStartMR; });
    registerWindow(S("TFrStartCN"), [] { return new TFrStartCN; });
    registerWindow(S("TFrStartDN"), [] { return new TFrStartDN; });
}

} // namespace meridox
