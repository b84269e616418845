/*
 * The print window. Each showing lists the SystemForm rows of PrintCode and selects the first row.
 * Print, preview, double-click and Enter all go through RunForm. RunForm either hands a form whose
 * file name holds "fr3" to the form library, or runs a report-engine form through runReport after
 * an optional stored procedure. Table rows and m_list records match index for index, and both are
 * rebuilt by openList and cleared by closeList. done() closes at most once per showing: it clears
 * the list, resets the approval fields and may open the ledger voucher window. The caller sets
 * DocNo, DocYear, PrintCode and the approval fields before showing the window.
 */
#include "printing/Fr_DocPrintForm.h"

#include "data/ChatNotices.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/StoredProc.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/ReportPrinter.h"
#include "printing/DocumentReport.h"
#include "printing/FormLibrary.h"
#include "printing/Fr_DocPrintFormGLAuto.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace meridox {

namespace {

// Every literal in this file is UTF-8, so each one goes through this conversion.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

const char* const kNoForm = "ยังไม่ได้กำหนดรูปแบบเอกสาร เพื่อพิมพ์";

constexpr int kWidth = 420;
constexpr int kHeight = 357;
// FormShow uses this taller height only while the approval group is visible.
constexpr int kHeightWithApproval = 394;

} // namespace

TFrDocPrintForm::TFrDocPrintForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("TFrDocPrintForm"));
    setWindowTitle(S("พิมพ์เอกสาร"));
    setModal(true);
    setFixedSize(kWidth, kHeight);

    SystemFormList = new QTableWidget(0, 1, this);
    SystemFormList->setObjectName(S("SystemFormList"));
    SystemFormList->setHorizontalHeaderLabels({S("กรุณาเลือกฟอร์มที่ต้องการพิมพ์")});
    SystemFormList->setToolTip(S("คลิ๊กฟอร์มที่จะพิมพ์"));
    SystemFormList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SystemFormList->setSelectionMode(QAbstractItemView::SingleSelection);
    SystemFormList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SystemFormList->verticalHeader()->hide();
    SystemFormList->horizontalHeader()->setStretchLastSection(true);
    // Sets the first column to about sixty average characters wide, and the stretched last section
    // fills whatever width remains.
    SystemFormList->setColumnWidth(0, SystemFormList->fontMetrics().averageCharWidth() * 60);
    SystemFormList->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The filter sits on both the table and its viewport. Key presses reach the table, while a
    // right-click over the cells reaches the viewport, and eventFilter handles both.
    SystemFormList->installEventFilter(this);
    SystemFormList->viewport()->installEventFilter(this);

    LbGLAuto = new QLabel(S("พิมพ์ใบบันทึกรายการบัญชี"), this);
    LbGLAuto->setObjectName(S("LbGLAuto"));
    LbGLAuto->setAlignment(Qt::AlignCenter);
    QFont big = LbGLAuto->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    LbGLAuto->setFont(big);
    // Only the ledger voucher subclass shows this label, in the list's place within the layout.
    LbGLAuto->hide();

    BDisplay = new QPushButton(S("แสดง"), this);
    BDisplay->setObjectName(S("BDisplay"));
    BPrint = new QPushButton(S("พิมพ์"), this);
    BPrint->setObjectName(S("BPrint"));
    BSetPrinter = new QPushButton(S("กำหนดเครื่องพิมพ์"), this);
    BSetPrinter->setObjectName(S("BSetPrinter"));
    BExit = new QPushButton(S("ไม่พิมพ์"), this);
    BExit->setObjectName(S("BExit"));
    // Enter belongs to the list (Print); no button takes it as the default.
    for (QPushButton* b : {BDisplay, BPrint, BSetPrinter, BExit})
        b->setAutoDefault(false);

    GbSendApproved = new QGroupBox(this);
    GbSendApproved->setObjectName(S("GbSendApproved"));
    BTSendApproved = new QPushButton(S("ส่งเรื่องขออนุมัติ"), GbSendApproved);
    BTSendApproved->setObjectName(S("BTSendApproved"));
    BTSendApproved->setAutoDefault(false);
    auto* approval = new QHBoxLayout(GbSendApproved);
    approval->setContentsMargins(6, 2, 6, 2);
    approval->addWidget(BTSendApproved);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(S("PopupMenu"));
    MiShowFormName = PopupMenu->addAction(S("แสดงชื่อฟอร์ม.frf"));
    MiShowFormName->setObjectName(S("MiShowFormName"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BDisplay, BPrint, BSetPrinter, BExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SystemFormList, 1);
    layout->addWidget(LbGLAuto, 1);
    layout->addLayout(buttons);
    layout->addWidget(GbSendApproved);

    connect(BDisplay, &QPushButton::clicked, this, &TFrDocPrintForm::BDisplayClick);
    connect(BPrint, &QPushButton::clicked, this, &TFrDocPrintForm::BPrintClick);
    connect(BSetPrinter, &QPushButton::clicked, this, &TFrDocPrintForm::BSetPrinterClick);
    connect(BExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BTSendApproved, &QPushButton::clicked, this, &TFrDocPrintForm::BTSendApprovedClick);
    connect(MiShowFormName, &QAction::triggered, this, &TFrDocPrintForm::ShowFormName);
    // A double-click on a cell prints the current row, just as Enter does.
    connect(SystemFormList, &QTableWidget::cellDoubleClicked, this, [this] { BPrintClick(); });
}

TFrDocPrintForm::~TFrDocPrintForm() = default;

void TFrDocPrintForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Cleared on each showing, so a window reused after a close can close again through done().
    m_closing = false;
    FormShow();
}

void TFrDocPrintForm::placeAndLabel()
{
    // Puts the window at the screen's top-right corner. For example, on a screen 1920 wide with a
    // frame 430 wide it moves to x 1490, y 0.
    if (const QScreen* screen = this->screen())
        move(screen->geometry().width() - frameGeometry().width(), 0);
    // The printed flag belongs to one showing, and the caller reads it after the window closes.
    m_printed = false;
    const Session& s = Session::current();
    // The Thai branch keeps the constructor's button texts and sets only tooltips. The English
    // branch replaces both texts and tooltips.
    if (s.LanguageThai) {
        BDisplay->setToolTip(S("แสดงเอกสารบนจอภาพ"));
        BPrint->setToolTip(S("พิมพ์เอกสารทางเครื่องพิมพ์"));
        BSetPrinter->setToolTip(S("กำหนดเครื่องพิมพ์"));
        BExit->setToolTip(S("ยกเลิก หรือ ไม่ต้องการพิมพ์"));
    } else {
        BDisplay->setText(S("Preview"));
        BDisplay->setToolTip(S("Display Document To Screen"));
        BPrint->setText(S("Print"));
        BPrint->setToolTip(S("Print Document To Printer"));
        BSetPrinter->setText(S("Set Printer"));
        BSetPrinter->setToolTip(S("Setup Printer"));
        BExit->setText(S("Cancel"));
        BExit->setToolTip(S("Cancel or don't want to print"));
    }
}

void TFrDocPrintForm::FormShow()
{
    placeAndLabel();
    // Reset before openList so that a query returning no rows leaves the count at zero.
    m_formCount = 0;
    setFixedHeight(ApproveRequest ? kHeightWithApproval : kHeight);
    GbSendApproved->setVisible(ApproveRequest);
    // The approval button is enabled again here, after BTSendApprovedClick disabled it in an
    // earlier showing.
    BTSendApproved->setEnabled(ApproveRequest);
    const Session& s = Session::current();
    setWindowTitle(s.tr(S("พิมพ์เอกสาร"), S("Print Document")) + u' ' + QLatin1String(VersionTag));
    openList();
    // The reject is queued rather than called, so it runs after the show has finished. It still
    // passes through done(), so FormClose and a possible ledger voucher window still run.
    if (m_formCount == 0) {
        // Nothing to print for this code: the window goes at once, its closing still runs.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    SystemFormList->selectRow(0);
    SystemFormList->setFocus();
}

void TFrDocPrintForm::openList()
{
    // The old table rows and query go first, so the table never outlives the records it mirrors.
    closeList();
    m_list = std::make_unique<db::Query>(
        TDM::instance().database(),
        S("SELECT Id, FormCode, FormOrderNo, FormDesc, FrfName, SpName, DocCode, DocParaName, ShowPrintPreview "
          "FROM SystemForm WHERE LTRIM(RTRIM(FormCode)) = :PrintCode ORDER BY FormOrderNo, Id"));
    m_list->bind(S("PrintCode"), PrintCode.trimmed()).open();
    m_formCount = m_list->recordCount();
    SystemFormList->setRowCount(m_formCount);
    for (int r = 0; r < m_formCount; ++r)
        SystemFormList->setItem(r, 0, new QTableWidgetItem(m_list->field(r, S("FormDesc")).asString()));
}

void TFrDocPrintForm::closeList()
{
    // Rows are cleared before the query is released, so no row ever points past m_list.
    SystemFormList->setRowCount(0);
    m_list.reset();
}

QString TFrDocPrintForm::SelectedFrfName() const
{
    const int row = SystemFormList->currentRow();
    // Returns empty when the list is closed or nothing is selected, for example when currentRow is
    // -1.
    if (!m_list || row < 0 || row >= m_list->recordCount())
        return {};
    return m_list->field(row, S("FrfName")).asString();
}

void TFrDocPrintForm::BDisplayClick()
{
    RunForm(false);
}

void TFrDocPrintForm::BPrintClick()
{
    RunForm(true);
}

void TFrDocPrintForm::RunForm(bool print)
{
    const int row = SystemFormList->currentRow();
    // With no list or no valid current row, for example when no form is listed, the call does
    // nothing.
    if (!m_list || row < 0 || row >= m_list->recordCount())
        return;
    const QString frfName = m_list->field(row, S("FrfName")).asString();
    const QString path = FormPath(frfName);
    if (!QFileInfo::exists(path)) {
        ui::Dialogs::instance().information(S(kNoForm));
        return;
    }
    const Session& s = Session::current();
    // "fr3" in lower case names a form of the form library; the library itself reports what goes wrong.
    if (frfName.contains(QLatin1String("fr3"))) {
        // The library receives a trimmed user code and document number, 1 or 0 for print or
        // preview, and 1 for the reserved argument.
        DllPrintForm(s.CompanyDbName, frfName, s.UserCode.trimmed(), DocNo.trimmed(), print ? 1 : 0, 1);
        if (print)
            m_printed = true;
        return;
    }
    const QString spName = m_list->field(row, S("SpName")).asString().trimmed();
    const QString docCode = m_list->field(row, S("DocCode")).asString();
    // Runs only when SpName is set. It commits its own transaction before the form is read, so the
    // form's queries see what the procedure wrote. The lambda captures by reference and is called
    // inside runReport, while this frame is still alive.
    auto prepareData = [&] {
        if (spName.isEmpty())
            return;
        db::Database& d = TDM::instance().database();
        db::Transaction tx(d);
        db::StoredProc sp(d, spName);
        // The procedure gets DocNo as stored, untrimmed, while the report variables get the
        // trimmed value.
        sp.setParam(S("@No"), DocNo).setParam(S("@DocYear"), DocYear).setParam(S("@DocCode"), docCode);
        sp.setParam(S("@NewDocNo"), QString());
        sp.exec();
        tx.commit();
    };
    const QVariantMap variables{{S("DocNo"), DocNo.trimmed()}, {S("UserCode"), s.UserCode.trimmed()}};
    // Printing from the preview is offered only for exactly "Y", case-sensitive and untrimmed.
    const bool previewPrinting = m_list->field(row, S("ShowPrintPreview")).asString() == QLatin1String("Y");
    // Every shown return of runReport is true, so a failure arrives as an exception and skips the
    // closing below. A preview never closes the window.
    if (!runReport(path, variables, print, previewPrinting, prepareData) || !print)
        return;
    // After a print, the window closes accepted only when this is the sole form listed or the
    // company database is RIM_OS ignoring case. Otherwise it stays open for another form.
    if (m_formCount == 1 || s.CompanyDbName.compare(QLatin1String("RIM_OS"), Qt::CaseInsensitive) == 0)
        done(QDialog::Accepted);
}

bool TFrDocPrintForm::runReport(const QString& path, const QVariantMap& variables, bool print, bool previewPrinting,
                                const std::function<void()>& beforeRun)
{
    // The data step runs before the form file is even read.
    if (beforeRun)
        beforeRun();
    auto r = MakeDocumentReport(path);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        r->setVariable(it.key(), it.value());
    // Everything is laid out before anything is logged, shown or printed: a
    // form that fails leaves no audit row and no half print.
    const report::PreparedReport pages = r->prepare();
    TDM& dm = TDM::instance();
    if (!print) {
        dm.AddUserLog(TDM::LogPreview, 0, DocNo);
        // dm refers to the TDM singleton. The callback runs while the modal preview is open, so
        // this frame is still alive. A print from the preview adds a print log row, as a direct
        // print does.
        ShowPreview(this, pages, {previewPrinting, Session::current().LanguageThai}, [this, &dm] {
            dm.AddUserLog(TDM::LogPrint, 0, DocNo);
            m_printed = true;
        });
        return true;
    }
    // A direct print logs only the print, with no preview row.
    report::printReport(pages, report::sharedPrinter());
    dm.AddUserLog(TDM::LogPrint, 0, DocNo);
    m_printed = true;
    return true;
}

void TFrDocPrintForm::BSetPrinterClick()
{
    report::choosePrinter(this);
}

void TFrDocPrintForm::BTSendApprovedClick()
{
    ui::Dialogs& d = ui::Dialogs::instance();
    // The token is checked after trimming, but the message is checked as given, so a message of
    // only spaces still passes.
    if (LineToken.trimmed().isEmpty()) {
        d.information(S("ไม่ได้กำหนด LineToken"));
        return;
    }
    if (LineMessage.isEmpty()) {
        d.information(S("ไม่ได้กำหนดข้อความ Line"));
        return;
    }
    // The request is sent for approval once it is safely in the outbox; from there it goes
    // out now or, when the chat service does not take it, at a later try.
    db::Database& db = TDM::instance().database();
    // The queued notice's id, so that the send below targets only this request.
    qint64 notice = 0;
    {
        db::Transaction t(db);
        notice = queueChatNotice(db, {kChatApprovalRequest, DocNo, LineToken, LineMessage});
        t.commit();
    }
    // One showing sends at most once.
    BTSendApproved->setEnabled(false);
    const bool sent = sendChatNotices(db, {notice}).delivered > 0;
    // Either way the request was queued. When nothing was delivered, the message gains a CRLF and
    // kChatNoticeWaits.
    d.information(sent ? S("ส่งเรื่องขออนุมัติเรียบร้อย") : S("ส่งเรื่องขออนุมัติเรียบร้อย\r\n") + kChatNoticeWaits);
}

void TFrDocPrintForm::ShowFormName()
{
    // With rows listed but none selected, the message is empty.
    if (SystemFormList->rowCount() > 0)
        ui::Dialogs::instance().information(SelectedFrfName());
}

void TFrDocPrintForm::DesignSelectedForm()
{
    if (SystemFormList->currentRow() < 0)
        return;
    // The designer opens on the session's company database and on this window's document.
    DllDesignForm(Session::current().CompanyDbName, SelectedFrfName(), DocNo.trimmed());
}

bool TFrDocPrintForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == SystemFormList && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The keypad modifier is masked out, so keypad Enter counts like Return. Ctrl+Shift
            // must be exactly the modifiers held: Shift alone, Ctrl alone or Ctrl+Alt+Shift print.
            const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
            if (mods == (Qt::ShiftModifier | Qt::ControlModifier))
                DesignSelectedForm();
            else
                BPrintClick();
            // Consumed so the table does not also act on the key.
            return true;
        }
        if (k->key() == Qt::Key_F11) {
            ui::Dialogs::instance().information(SelectedFrfName());
            return true;
        }
    }
    if ((watched == SystemFormList || watched == SystemFormList->viewport()) && e->type() == QEvent::ContextMenu) {
        PopupMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TFrDocPrintForm::done(int result)
{
    // Guards against a second close during the same showing, such as a queued reject arriving
    // while the ledger window runs from FormClose.
    if (m_closing)
        return;
    m_closing = true;
    closeList();
    try {
        // If FormClose throws, the dialog still closes, and the exception then goes on to the
        // caller.
        FormClose();
    } catch (...) {
        // The window goes all the same; the error window tells what failed.
        QDialog::done(result);
        throw;
    }
    QDialog::done(result);
}

void TFrDocPrintForm::FormClose()
{
    TDM& dm = TDM::instance();
    dm.QConfig();
    // The approval request belongs to one showing.
    ApproveRequest = false;
    LineMessage.clear();
    LineToken.clear();
    // The ledger window opens only when the AutoGenGL setting, trimmed, is exactly "Y".
    if (dm.config(S("AutoGenGL")).asString().trimmed() == QLatin1String("Y"))
        ShowLedgerWindow();
}

void TFrDocPrintForm::ShowLedgerWindow()
{
    // Created once, parented to this window's parent, and reused by later closings.
    if (!m_glAuto)
        m_glAuto = std::make_unique<TFrDocPrintFormGLAuto>(parentWidget());
    m_glAuto->DocNo = DocNo;
    m_glAuto->DocYear = DocYear;
    m_glAuto->PrintCode = PrintCode;
    // Modal: this window's done() returns only after the ledger voucher window closes.
    m_glAuto->exec();
}

} // namespace meridox
