/*
 * Document number frame: an upper-case edit on the number column and a search button that calls
 * `onSearch`. `bindDocument` hands the edit to the DocumentWindow and listens for its number exit.
 * When a stored document was found, `checkOpened` shows one message per cancelled, posted or
 * imported flag. It replaces a cancelled or imported document that is not posted with a new one.
 */
#include "framework/lookup/Fa_GetDocNo.h"

#include "data/Session.h"
#include "framework/DocumentWindow.h"
#include "platform/dialogs/Dialogs.h"

#include <QPushButton>

namespace meridox::lookup {

TFaGetDocNo::TFaGetDocNo(ui::DataSource* header, const QString& numberColumn, QWidget* parent)
    : TFaFrame(QStringLiteral("TFaGetDocNo"), QStringLiteral("เลขที่"), QStringLiteral("Doc. No."), parent)
{
    DocNo = new ui::DbEdit(header, numberColumn, this);
    DocNo->setObjectName(QStringLiteral("DocNo"));
    DocNo->setUpperCase(true);
    setInput(DocNo, 160);
    addButton(QStringLiteral("BtSearch"));
}

void TFaGetDocNo::BtSearchClick()
{
    // With `onSearch` unset, both the button and F5 do nothing.
    if (onSearch)
        onSearch();
}

void TFaGetDocNo::bindDocument(DocumentWindow* document)
{
    m_document = document;
    document->setNumberEdit(DocNo);
    connect(document, &DocumentWindow::numberExited, this, [this](bool found) {
        if (found)
            DocNoExitChecks();
    });
}

bool TFaGetDocNo::DocNoExitChecks()
{
    // An unbound frame, or a document that stays open, needs no further work.
    if (!m_document || checkOpened(*m_document))
        return true;
    // The number field ready again, with its search.
    setEnabled(true);
    DocNo->setEnabled(true);
    if (button())
        button()->setEnabled(true);
    return false;
}

bool TFaGetDocNo::checkOpened(DocumentWindow& document)
{
    db::DataSet& hd = document.document().header();
    // An empty header, or one past its end, means nothing was opened, so it counts as kept.
    if (hd.isEmpty() || hd.eof())
        return true;
    auto yes = [&hd](const char* column) {
        const QString c = QString::fromLatin1(column);
        // A column missing from the header counts as not set.
        return hd.hasField(c) && hd.field(c).isYes();
    };
    const bool cancelled = yes("DelFlag"), posted = yes("Posted"), imported = yes("Imported");
    ui::Dialogs& d = ui::Dialogs::instance();
    if (cancelled)
        d.information(QStringLiteral("เอกสารถูกยกเลิกแล้ว"));
    if (posted)
        d.information(QStringLiteral("เอกสารถูกปิดบัญชีแล้ว"));
    if (imported)
        d.information(QStringLiteral("เอกสารถูกถ่ายโอนมาจากระบบอื่น"));
    // Posted wins: a cancelled and posted document shows two messages and stays open, while one
    // that is only imported shows one message and is replaced by `New`.
    if ((cancelled || imported) && !posted) {
        // Not kept: a new, empty document, the number field ready again.
        document.New();
        return false;
    }
    return true;
}

} // namespace meridox::lookup
