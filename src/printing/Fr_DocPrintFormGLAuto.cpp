/*
 * Maps a document's print code to its ledger print code, and runs the ledger voucher window. That
 * window reuses the print window's widgets, shows a label in place of the form list, and runs one
 * fixed form file with the document, year, mapped code and user.
 */
#include "printing/Fr_DocPrintFormGLAuto.h"

#include "data/Session.h"
#include "platform/dialogs/Dialogs.h"
#include "printing/DocumentReport.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace meridox {

namespace {
QString S(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

QString LedgerPrintCode(const QString& code)
{
    auto is = [&](std::initializer_list<const char*> codes) {
        for (const char* c : codes)
            if (code == QLatin1String(c))
                return true;
        return false;
    };
    auto startsWith = [&](std::initializer_list<const char*> prefixes) {
        for (const char* p : prefixes)
            if (code.startsWith(QLatin1String(p)))
                return true;
        return false;
    };
    // Rules are tried top to bottom. For example, "PRERCPT" gives A-RCPT here, before the "PR"
    // prefix below could match.
    if (is({"ARRCPT", "PRERCPT", "MISCRCPT", "RCPTVEN"}))
        return S("A-RCPT");
    if (is({"APPAID", "PREPAID", "MISCPAID"}))
        return S("A-PAID");
    // For example, "PR0012" gives A-PURC, "POS01" gives A-SALE below, "BANKTRF" gives A-BANK, and
    // "XYZ" comes back unchanged.
    if (startsWith({"MR", "PC", "PR", "VCN", "VDN"}) || is({"ACLUPAID"}))
        return S("A-PURC");
    if (startsWith({"IV", "SR", "POS", "CCN", "CDN"}) || is({"ACLURCPT"}))
        return S("A-SALE");
    if (startsWith({"BANKCASH", "BANKTR"}) || is({"RCCHQDP", "RCCHQCL", "RCCHQRD", "PDCHQDP", "PDCHQRD"}))
        return S("A-BANK");
    return code;
}

TFrDocPrintFormGLAuto::TFrDocPrintFormGLAuto(QWidget* parent) : TFrDocPrintForm(parent)
{
    setObjectName(S("TFrDocPrintFormGLAuto"));
    // The base constructor built every widget, and this one swaps the list for the label and hides
    // the approval group.
    SystemFormList->hide();
    LbGLAuto->show();
    GbSendApproved->hide();
    // Without a list, Enter prints.
    BPrint->setDefault(true);
}

// Never calls openList, so m_formCount stays zero here, and this window is never closed at once
// the way an empty print window is.
void TFrDocPrintFormGLAuto::FormShow()
{
    placeAndLabel();
    setFixedHeight(357);
    GbSendApproved->hide();
    const Session& s = Session::current();
    // The Thai title is left empty.
    setWindowTitle(s.LanguageThai ? QString() : S("Print Document"));
    BPrint->setFocus();
}

void TFrDocPrintFormGLAuto::RunForm(bool print)
{
    // No SystemForm row is involved, and the file name is fixed.
    const QString path = FormPath(QLatin1String(FormFile));
    if (!QFileInfo::exists(path)) {
        ui::Dialogs::instance().information(S("ไม่พบฟอร์ม บันทึกบัญชี"));
        return;
    }
    // The user is given too, so the voucher says who printed it as every form does.
    const QVariantMap variables{{S("DocNo"), DocNo.trimmed()},
                                {S("DocYear"), DocYear},
                                {S("PrintCode"), LedgerPrintCode(PrintCode).trimmed()},
                                {S("UserCode"), Session::current().UserCode.trimmed()}};
    // The ledger voucher's preview always offers printing; the window stays open after a print.
    runReport(path, variables, print, true, {});
}

} // namespace meridox
