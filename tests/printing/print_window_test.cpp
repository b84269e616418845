// The print window on a demo company: its forms by trimmed print code in their
// order, preview and print through the engine or the form library, the
// procedure before each run, the audit rows, closing after a print, the
// approval request, the ledger voucher window with its print codes, the keys
// and menu of the list, and a document window printing through the entry point.
#include "PrintFixture.h"

#include "data/U_DM.h"
#include "framework/DocPrint.h"
#include "framework/Fr_Form.h"
#include "data/ChatNotices.h"
#include "platform/chat/ChatOutbox.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/report/ReportPrinter.h"
#include "printing/Fr_DocPrintForm.h"
#include "printing/Fr_DocPrintFormGLAuto.h"
#include "printing/Fr_FormDesigner.h"
#include "printing/PrintingWindows.h"
#include "tool/Notify.h"
#include "support/LocalHttpServer.h"
#include "support/DemoDocuments.h"

#include <QAction>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace meridox;
using namespace meridox::test;
using meridox::ui::RecordingDialogs;

namespace {

// Reads the literal's bytes as UTF-8, so the Thai texts written in these tests reach Qt as the
// same characters.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// The print window with its ledger voucher window watched instead of shown.
class PrintWindow : public TFrDocPrintForm {
public:
    // Counts the calls of the override below. Tests expect 0 or 1 to tell whether closing the
    // window would have shown the ledger voucher window.
    int ledgerShown = 0;

protected:
    // Counting in place of showing keeps a second window from opening during a test.
    void ShowLedgerWindow() override { ++ledgerShown; }
};

// Calls of the procedure a form names in SpName.
struct ProcedureCall {
    // The number exactly as the window passed it, padding included.
    QString no;
    int year;
    QString docCode;
};
// A function-local static, so the capture-less procedure lambdas and the test bodies share one
// list. SetUp clears it for each test.
std::vector<ProcedureCall>& procedureCalls()
{
    static std::vector<ProcedureCall> calls;
    return calls;
}

} // namespace

class PrintWindowTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // On a skipped engine or a failed base setup no demo data is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Windows are shown and closed many times in one run, and closing the last one must not
        // end the application.
        qApp->setQuitOnLastWindowClosed(false);
        order = insertDemoOrder(company(), U("PO2600000001"), 3);
        procedureCalls().clear();
        // Records @No, @DocYear and @DocCode of each run so tests can compare them with what the
        // window was given.
        db::registerProcedure(U("PrepareOrderForm"), [](db::Database&, db::ProcParams& p) {
            procedureCalls().push_back(
                {p.get(U("@No")).toString(), p.get(U("@DocYear")).toInt(), p.get(U("@DocCode")).toString()});
        });
        // Throws like a missing procedure, so the failure test can check that a DatabaseError
        // reaches the caller.
        db::registerProcedure(U("FailingPrepare"), [](db::Database&, db::ProcParams&) {
            throw DatabaseError(U("Could not find stored procedure 'FailingPrepare'."));
        });
    }

    // A form row of the print code TEST.
    void addForm(const QString& code, int order, const QString& desc, const QString& frf, const QString& spName = {},
                 const QString& showPreview = U("Y"))
    {
        db::Query q(company(),
                    U("INSERT INTO SystemForm (FormCode, FormOrderNo, FormDesc, FrfName, SpName, DocCode, "
                      "ShowPrintPreview) VALUES (:c, :o, :d, :f, :s, :dc, :p)"));
        q.bind(U("c"), code).bind(U("o"), order).bind(U("d"), desc).bind(U("f"), frf).bind(U("s"), spName);
        // DocCode is the trimmed code, a dash and the order: " TEST " with order 2 gives "TEST-2",
        // and the procedure test expects "SP-1" in @DocCode.
        q.bind(U("dc"), code.trimmed() + u'-' + QString::number(order)).bind(U("p"), showPreview).exec();
    }

    // Shows the window for the demo order (number as stored, padded) and the print code.
    void open(PrintWindow& w, const QString& printCode)
    {
        // Two leading spaces check that the window finds the order through a padded number and
        // hands the number to the procedure untouched.
        w.DocNo = U("  ") + order.number;
        w.DocYear = 2026;
        w.PrintCode = printCode;
        w.show();
        // Lets the work posted on showing run, such as a window without forms closing itself.
        QApplication::processEvents();
    }

    QStringList listed(const PrintWindow& w)
    {
        QStringList out;
        // Column 0 holds each form's FormDesc, in the order the list shows them.
        for (int r = 0; r < w.SystemFormList->rowCount(); ++r)
            out << w.SystemFormList->item(r, 0)->text();
        return out;
    }

    DemoDocument order;
};

TEST_P(PrintWindowTest, TheFormsOfTheTrimmedPrintCodeInTheirOrder)
{
    // " TEST " and "TEST" both match the print code once trimmed, so they are listed by
    // FormOrderNo. "TEST-2" is another code and stays out.
    addForm(U(" TEST "), 2, U("second"), U("forms/PO-P.frf"));
    addForm(U("TEST"), 1, U("first"), U("forms/PO-P.frf"));
    addForm(U("TEST-2"), 1, U("other code"), U("forms/PO-P.frf"));
    PrintWindow w;
    open(w, U("TEST  "));
    EXPECT_EQ(listed(w), QStringList({U("first"), U("second")}));
    EXPECT_EQ(w.FormCount(), 2);
    EXPECT_EQ(w.SystemFormList->currentRow(), 0);
    EXPECT_EQ(w.windowTitle(), U("พิมพ์เอกสาร MFG18.06.14"));
    // 357 is the height without the approval group; the approval test expects 394 with it shown.
    EXPECT_EQ(w.height(), 357);
    EXPECT_FALSE(w.GbSendApproved->isVisible());
    EXPECT_TRUE(w.isVisible());
    w.reject();

    // No form: the window goes at once, nothing printed.
    PrintWindow none;
    open(none, U("NOTHING"));
    QApplication::processEvents();
    EXPECT_FALSE(none.isVisible());
    EXPECT_FALSE(none.Printed());
    EXPECT_EQ(none.ledgerShown, 0);
}

TEST_P(PrintWindowTest, PreviewAndPrintWriteTheirAuditRowsAndThePrintedResult)
{
    // Row 0 has ShowPrintPreview N and row 1 has Y, so the two previews differ only in whether
    // they offer printing.
    addForm(U("TEST"), 1, U("order"), U("forms/PO-P.frf"), {}, U("N"));
    addForm(U("TEST"), 2, U("order with printing in its preview"), U("forms/PO-P.frf"), {}, U("Y"));
    PrintWindow w;
    open(w, U("TEST"));
    w.BDisplayClick();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FALSE(previews[0].options.printing) << "ShowPrintPreview N: no print and page setup buttons";
    EXPECT_TRUE(previews[0].pages.pageTexts(0).contains(order.number));
    // The audit row is counted under the padded number the window was given.
    EXPECT_EQ(auditRows(TDM::LogPreview, w.DocNo), 1);
    EXPECT_EQ(auditRows(TDM::LogPrint), 0);
    EXPECT_FALSE(w.Printed());

    w.SystemFormList->selectRow(1);
    w.BDisplayClick();
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_TRUE(previews[1].options.printing);
    // Printing from the preview counts as printing.
    previews[1].onPrinted();
    EXPECT_TRUE(w.Printed());
    EXPECT_EQ(auditRows(TDM::LogPrint, w.DocNo), 1);

    w.BPrintClick();
    // A direct print adds a second print row and sends one page to the printer.
    EXPECT_EQ(auditRows(TDM::LogPrint, w.DocNo), 2);
    EXPECT_EQ(printedPages(), 1);
    EXPECT_TRUE(w.isVisible()) << "two forms: the window stays for the next";
    w.reject();
}

TEST_P(PrintWindowTest, OneFormClosesAfterPrintingTwoStayAndRimOsAlwaysCloses)
{
    const struct {
        int forms;
        const char* company;
        bool closes;
    } cases[] = {{1, "DEMO", true}, {2, "DEMO", false}, {2, "RIM_OS", true}, {1, "RIM_OS", true}};
    int n = 0;
    for (const auto& c : cases) {
        // A new print code per case (CLOSE1 to CLOSE4), so forms added in earlier rounds stay out
        // of this round's list.
        const QString code = U("CLOSE%1").arg(++n);
        for (int f = 1; f <= c.forms; ++f)
            addForm(code, f, U("form %1").arg(f), U("forms/PO-P.frf"));
        Session::current().CompanyDbName = U(c.company);
        PrintWindow w;
        open(w, code);
        // Return on the list prints the selected row, the first one.
        QTest::keyClick(w.SystemFormList, Qt::Key_Return);
        EXPECT_TRUE(w.Printed()) << code.toStdString();
        EXPECT_EQ(!w.isVisible(), c.closes) << c.forms << " form(s), " << c.company;
        w.reject();
    }
    // Puts the company name back for the tests that follow.
    Session::current().CompanyDbName = U("DEMO");
}

TEST_P(PrintWindowTest, Fr3InLowerCaseGoesToTheFormLibraryInUpperCaseToTheEngine)
{
    // The copy gives the same form with both extensions on disk: lower-case .fr3 goes to the form
    // library and upper-case .FR3 to the engine.
    QFile::copy(U("forms/PO-P-COPY.fr3"), U("forms/PO-P-COPY.FR3"));
    addForm(U("LIB"), 1, U("library"), U("forms/PO-P-COPY.fr3"), U("PrepareOrderForm"));
    addForm(U("LIB"), 2, U("engine"), U("forms/PO-P-COPY.FR3"), U("PrepareOrderForm"));
    PrintWindow w;
    open(w, U("LIB"));
    w.BDisplayClick();
    w.BPrintClick();
    // The library shows and prints the form itself: no procedure, no audit row.
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].options.printing);
    // The library form shows its own copy text, and its preview still offers printing.
    EXPECT_TRUE(previews[0].pages.pageTexts(0).contains(U("สำเนา / COPY")));
    EXPECT_EQ(printedPages(), 1);
    EXPECT_TRUE(w.Printed());
    EXPECT_TRUE(procedureCalls().empty());
    EXPECT_EQ(auditRows(TDM::LogPreview) + auditRows(TDM::LogPrint), 0);

    w.SystemFormList->selectRow(1);
    w.BDisplayClick();
    // The engine form runs the procedure before its preview and writes a preview row, which the
    // library form did not.
    EXPECT_EQ(procedureCalls().size(), 1u);
    EXPECT_EQ(auditRows(TDM::LogPreview), 1);
    w.reject();
}

TEST_P(PrintWindowTest, TheProcedureRunsBeforeEveryPreviewAndPrintAndNoneWhenBlank)
{
    // The spaces around the procedure name do not stop it from running. A name of spaces only runs
    // nothing.
    addForm(U("SP"), 1, U("with procedure"), U("forms/PO-P.frf"), U(" PrepareOrderForm "));
    addForm(U("SP"), 2, U("without"), U("forms/PO-P.frf"), U("   "));
    PrintWindow w;
    open(w, U("SP"));
    w.BDisplayClick();
    w.BPrintClick();
    // Row 0 runs the procedure twice, once before the preview and once before the print.
    ASSERT_EQ(procedureCalls().size(), 2u);
    for (const ProcedureCall& c : procedureCalls()) {
        EXPECT_EQ(c.no, U("  PO2600000001")) << "the number as the caller passed it";
        EXPECT_EQ(c.year, 2026);
        EXPECT_EQ(c.docCode, U("SP-1"));
    }
    w.SystemFormList->selectRow(1);
    w.BDisplayClick();
    w.BPrintClick();
    // Row 1 adds no call, but it still previews.
    EXPECT_EQ(procedureCalls().size(), 2u);
    EXPECT_EQ(previews.size(), 2u);
    w.reject();
}

TEST_P(PrintWindowTest, FailuresAreReportedAndLeaveNoAuditRowAndNothingPrinted)
{
    QFile bad(U("forms/bad-query.frf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A form whose query asks for a column that PoHd lacks, so opening it fails in the database.
    bad.write("query Hd\n  SELECT NoSuchColumn FROM PoHd WHERE PoNo = :DocNo\nend\n");
    bad.close();
    addForm(U("FAIL"), 1, U("missing file"), U("forms/none.frf"));
    addForm(U("FAIL"), 2, U("failing query"), U("forms/bad-query.frf"));
    addForm(U("FAIL"), 3, U("failing procedure"), U("forms/PO-P.frf"), U("FailingPrepare"));
    addForm(U("FAIL"), 4, U("missing library form"), U("forms/none.fr3"));
    addForm(U("FAIL"), 5, U("good"), U("forms/PO-P.frf"));
    PrintWindow w;
    open(w, U("FAIL"));
    RecordingDialogs& boxes = demo->dialogs();

    // A missing file gives an information box rather than an exception. The library form in row 3
    // gives the same message.
    w.BPrintClick();
    EXPECT_EQ(boxes.informations.value(0), U("ยังไม่ได้กำหนดรูปแบบเอกสาร เพื่อพิมพ์"));
    w.SystemFormList->selectRow(1);
    // Query and procedure errors reach the caller as DatabaseError.
    EXPECT_THROW(w.BPrintClick(), DatabaseError);
    w.SystemFormList->selectRow(2);
    EXPECT_THROW(w.BDisplayClick(), DatabaseError);
    w.SystemFormList->selectRow(3);
    w.BDisplayClick();
    EXPECT_EQ(boxes.informations.value(1), U("ยังไม่ได้กำหนดรูปแบบเอกสาร เพื่อพิมพ์"));
    // A printer that does not take the job: the error, no audit row, not printed.
    w.SystemFormList->selectRow(4);
    // A path inside a folder that does not exist makes the printer refuse the job.
    report::sharedPrinter().setOutputFileName(workDir.filePath(U("no/such/folder/out.pdf")));
    EXPECT_THROW(w.BPrintClick(), PrinterError);

    // None of the five failures leaves an audit row, a preview or a printed mark, and the window
    // stays open.
    EXPECT_EQ(auditRows(TDM::LogPreview) + auditRows(TDM::LogPrint), 0);
    EXPECT_TRUE(previews.empty());
    EXPECT_FALSE(w.Printed());
    EXPECT_TRUE(w.isVisible());
    w.reject();
}

TEST_P(PrintWindowTest, TheApprovalRequestAsksForTokenAndMessageAndSendsOnce)
{
    // A local server answers 200 with an empty object, and the environment variable points chat
    // notices at it.
    LocalHttpServer chat(LocalHttpServer::Mode::Answer, 200, "{}");
    qputenv(kChatNotifyEndpointVariable, chat.url("/v2/bot/message/push").toUtf8());
    // The Authorization header checked below carries this channel token, not the LineToken set on
    // the window.
    sql(U("UPDATE Config SET LineChannelToken = 'channel-T'"));
    addForm(U("APP"), 1, U("order"), U("forms/PO-P.frf"));
    const struct {
        const char* token;
        const char* message;
        const char* answer;
        bool sent;
    } cases[] = {{"", "PO waiting", "ไม่ได้กำหนด LineToken", false},
                 {"token", "", "ไม่ได้กำหนดข้อความ Line", false},
                 {"C-group", "PO waiting", "ส่งเรื่องขออนุมัติเรียบร้อย", true}};
    for (const auto& c : cases) {
        demo->dialogs().clear();
        PrintWindow w;
        w.ApproveRequest = true;
        w.LineToken = U(c.token);
        w.LineMessage = U(c.message);
        open(w, U("APP"));
        // The approval group is shown and makes the window 394 high.
        EXPECT_EQ(w.height(), 394);
        EXPECT_TRUE(w.GbSendApproved->isVisible());
        ASSERT_TRUE(w.BTSendApproved->isEnabled());
        QTest::mouseClick(w.BTSendApproved, Qt::LeftButton);
        EXPECT_EQ(demo->dialogs().informations, QStringList{U(c.answer)});
        // After a send the button is disabled, so one showing sends at most once. A refused
        // request leaves it enabled.
        EXPECT_EQ(!w.BTSendApproved->isEnabled(), c.sent) << "one showing sends at most once";
        w.reject();
        // The request belonged to that showing.
        EXPECT_FALSE(w.ApproveRequest);
        EXPECT_TRUE(w.LineToken.isEmpty() && w.LineMessage.isEmpty());
    }
    // One request in all, from the third case. The empty outbox shows that a delivered request
    // leaves nothing waiting.
    ASSERT_EQ(chat.requests().size(), 1);
    EXPECT_EQ(chat.requests()[0].headers.value("authorization"), "Bearer channel-T");
    EXPECT_TRUE(chatOutbox(company(), true).empty());
    qunsetenv(kChatNotifyEndpointVariable);
}

// The chat service is down when the clerk asks: the request waits in the outbox, the clerk is
// told so, and it arrives once when the installation's command runs after the service is back.
TEST_P(PrintWindowTest, AnApprovalRequestTheChatServiceDidNotTakeWaitsAndArrivesOnceLater)
{
    // Unsets the endpoint variable when the test ends, even if an ASSERT leaves early.
    struct Reset {
        ~Reset() { qunsetenv(kChatNotifyEndpointVariable); }
    } reset;
    sql(U("UPDATE Config SET LineChannelToken = 'channel-T'"));
    addForm(U("APP"), 1, U("order"), U("forms/PO-P.frf"));
    // Leading spaces, CRLF breaks and a trailing space check that the text is stored and delivered
    // without change.
    const QString message = U(" PO2600000001\r\n  Vendor Code : V001\r\n  รออนุมัติ \r\nhttp://approve.example/1");
    // Each attempt opens a fresh window with the request set. The bound allows kChatWindowWaitMs
    // plus 300 ms of slack.
    const auto ask = [&] {
        demo->dialogs().clear();
        PrintWindow w;
        w.ApproveRequest = true;
        w.LineToken = U("C-approvers");
        w.LineMessage = message;
        open(w, U("APP"));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w.BTSendApproved, Qt::LeftButton);
        EXPECT_LE(clock.elapsed(), kChatWindowWaitMs + 300) << "the window waits no longer than its bound";
        EXPECT_FALSE(w.BTSendApproved->isEnabled());
        w.reject();
    };
    // The clerk is told it was sent, and the waiting notice follows on the next line.
    const QString waits = U("ส่งเรื่องขออนุมัติเรียบร้อย\r\n") + kChatNoticeWaits;

    {
        // Took the request and never answered: the window goes on after its bound.
        LocalHttpServer silent(LocalHttpServer::Mode::NeverAnswer);
        qputenv(kChatNotifyEndpointVariable, silent.url().toUtf8());
        ask();
        EXPECT_EQ(demo->dialogs().informations, QStringList{waits});
    }
    // Removes the row the silent server left, so the next check counts only the second attempt.
    sql(U("DELETE FROM ChatOutbox"));

    quint16 port = 0;
    {
        // Listening on port 0 takes a free port. The probe closes at the end of the block, so
        // nothing listens there and the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    qputenv(kChatNotifyEndpointVariable, QStringLiteral("http://127.0.0.1:%1/v2/bot/message/push").arg(port).toUtf8());
    ask();
    EXPECT_EQ(demo->dialogs().informations, QStringList{waits});
    const std::vector<ChatOutboxRow> waiting = chatOutbox(company(), true);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].kind, U("PoApproveRequest"));
    EXPECT_EQ(waiting[0].text, message);
    // One failed attempt is recorded on the waiting row.
    EXPECT_EQ(waiting[0].attempts, 1);

    // The chat service answers again.
    LocalHttpServer chat(LocalHttpServer::Mode::Answer, 200, "{}");
    qputenv(kChatNotifyEndpointVariable, chat.url("/v2/bot/message/push").toUtf8());
    // The second run finds nothing waiting, so the service gets exactly one request.
    EXPECT_EQ(server::notify(demo->server(), U("DEMO"), false), 0);
    EXPECT_EQ(server::notify(demo->server(), U("DEMO"), false), 0);
    ASSERT_EQ(chat.requests().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(chat.requests()[0].body).object();
    EXPECT_EQ(body.value(U("to")).toString(), U("C-approvers"));
    EXPECT_EQ(body.value(U("messages")).toArray().at(0).toObject().value(U("text")).toString(), message);
    // The retry key stored with the row goes out in the header, which lets the service spot a
    // repeat.
    EXPECT_EQ(chat.requests()[0].headers.value("x-line-retry-key"), waiting[0].retryKey.toUtf8());
    EXPECT_TRUE(chatOutbox(company(), true).empty());
}

TEST_P(PrintWindowTest, ClosingShowsTheLedgerVoucherWindowWhenTheCompanyPostsItsOwnVouchers)
{
    addForm(U("GL"), 1, U("order"), U("forms/PO-P.frf"));
    for (const char* autoGenGl : {"N", "Y"}) {
        // ReloadConfig makes the data module see the changed AutoGenGL before the window opens.
        sql(U("UPDATE Config SET AutoGenGL = '%1'").arg(U(autoGenGl)));
        TDM::instance().ReloadConfig();
        const int expected = QString::fromLatin1(autoGenGl) == QLatin1String("Y") ? 1 : 0;
        PrintWindow w;
        open(w, U("GL"));
        // Closing shows the ledger voucher window only when AutoGenGL is Y.
        w.reject();
        EXPECT_EQ(w.ledgerShown, expected) << autoGenGl;
        // Also when the window closed itself for lack of forms.
        PrintWindow none;
        // A code with no forms closes the window by itself, which still counts as closing.
        open(none, U("NONE"));
        QApplication::processEvents();
        EXPECT_EQ(none.ledgerShown, expected) << autoGenGl;
    }
}

TEST(LedgerPrintCode, TheFirstMatchingRuleWins)
{
    const struct {
        const char* code;
        const char* ledger;
    } cases[] = {
        {"ARRCPT", "A-RCPT"},   {"PRERCPT", "A-RCPT"},  {"MISCRCPT", "A-RCPT"},
        {"RCPTVEN", "A-RCPT"},  {"APPAID", "A-PAID"},   {"PREPAID", "A-PAID"},
        {"MISCPAID", "A-PAID"}, {"MR-P", "A-PURC"},     {"PC-A-NOPRICE", "A-PURC"},
        {"PR-P", "A-PURC"},     {"VCN-S", "A-PURC"},    {"VDN-M", "A-PURC"},
        {"ACLUPAID", "A-PURC"}, {"IV-01", "A-SALE"},    {"SR-01", "A-SALE"},
        {"POS-01", "A-SALE"},   {"CCN", "A-SALE"},      {"CDN-1", "A-SALE"},
        {"ACLURCPT", "A-SALE"}, {"BANKCASH", "A-BANK"}, {"BANKTR-01", "A-BANK"},
        {"RCCHQDP", "A-BANK"},  {"PDCHQRD", "A-BANK"},  {"PO-P", "PO-P"},
        {"PORQ-A", "PORQ-A"},   {"VBILL", "VBILL"},     {"mr-p", "mr-p"},
        {" MR-P", " MR-P"},     {"ARRCPT2", "ARRCPT2"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LedgerPrintCode(U(c.code)), U(c.ledger)) << c.code;
}

TEST_P(PrintWindowTest, TheLedgerVoucherWindowPrintsItsOneFormAndStaysOpen)
{
    const DemoDocument receipt = insertDemoReceipt(company(), U("MR2600000001"), false, 3);
    insertDemoVoucher(company(), receipt);
    TFrDocPrintFormGLAuto w;
    // The trailing spaces check that the number is found when padded on the right as well.
    w.DocNo = receipt.number + U("  ");
    w.DocYear = 2026;
    w.PrintCode = U("MR-P");
    w.show();
    QApplication::processEvents();
    // The voucher window hides the form list and shows its label instead, with an empty title.
    EXPECT_FALSE(w.SystemFormList->isVisible());
    EXPECT_TRUE(w.LbGLAuto->isVisible());
    EXPECT_EQ(w.windowTitle(), QString());
    w.BDisplayClick();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].options.printing) << "its preview always offers printing";
    EXPECT_TRUE(previews[0].pages.pageTexts(0).contains(U("สมุดรายวันซื้อ / Purchase Journal")));
    w.BPrintClick();
    EXPECT_TRUE(w.Printed());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(auditRows(TDM::LogPreview, w.DocNo), 1);
    EXPECT_EQ(auditRows(TDM::LogPrint, w.DocNo), 1);
    w.reject();

    // With its one form file gone the voucher window reports the missing form and prints nothing.
    // No number is set here.
    QFile::remove(U("Form_GLAuto.frf"));
    TFrDocPrintFormGLAuto missing;
    missing.show();
    missing.BPrintClick();
    EXPECT_EQ(demo->dialogs().informations.last(), U("ไม่พบฟอร์ม บันทึกบัญชี"));
    EXPECT_FALSE(missing.Printed());
    missing.reject();
}

TEST_P(PrintWindowTest, TheListAnswersItsKeysAndMenu)
{
    addForm(U("KEYS"), 1, U("first"), U("forms/PO-P.frf"));
    addForm(U("KEYS"), 2, U("second"), U("forms/PO-P-COPY.fr3"));
    PrintWindow w;
    open(w, U("KEYS"));
    RecordingDialogs& boxes = demo->dialogs();

    // F11 and the menu item both show the selected row's FrfName in an information box.
    QTest::keyClick(w.SystemFormList, Qt::Key_F11);
    EXPECT_EQ(boxes.informations.value(0), U("forms/PO-P.frf"));
    w.SystemFormList->selectRow(1);
    w.MiShowFormName->trigger();
    EXPECT_EQ(boxes.informations.value(1), U("forms/PO-P-COPY.fr3"));

    // Shift+Ctrl+Enter opens the designer on the selected form.
    QString designed;
    // The designer is modal, so the key press below would block. A zero timer runs inside its
    // event loop, reads the title and closes it.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TFrFormDesigner*>(QApplication::activeModalWidget())) {
            designed = d->windowTitle();
            d->reject();
        }
    });
    QTest::keyClick(w.SystemFormList, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(designed.endsWith(U("PO-P-COPY.fr3"))) << designed.toStdString();
    // Opening the designer does not print.
    EXPECT_FALSE(w.Printed());

    // A double click prints the row.
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitForWindowActive(&w);
    w.SystemFormList->selectRow(0);
    const QRect cell = w.SystemFormList->visualRect(w.SystemFormList->model()->index(0, 0));
    // A double click comes after the click of its first press, as from the mouse.
    QTest::mouseClick(w.SystemFormList->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.SystemFormList->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(w.Printed());
    EXPECT_EQ(auditRows(TDM::LogPrint), 1);

    // Esc closes.
    QTest::keyClick(w.SystemFormList, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_P(PrintWindowTest, ADocumentWindowPrintsThroughTheEntryPointWithCtrlP)
{
    // Registers the print window that ShowDocPrintForm opens.
    registerPrintingWindows();
    // A working window that prints its stored order, as the order window will.
    class OrderWindow : public TFrForm {
    public:
        // The result of ShowDocPrintForm is kept so the test can tell a print from a close without
        // printing.
        void AcPrintExecute() override { printed = ShowDocPrintForm(this, {U("  PO2600000001"), 2026, U("PO-P")}); }
        bool printed = false;
    } window;
    window.AcPrint->setEnabled(true);
    window.show();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);

    // Inside the print window: the order's forms; print the first (the copy stays).
    QStringList forms;
    // Runs inside the modal print window's loop. An ASSERT here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TFrDocPrintForm*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        for (int r = 0; r < w->SystemFormList->rowCount(); ++r)
            forms << w->SystemFormList->item(r, 0)->text();
        w->BPrintClick();
        w->reject();
    });
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    // The demo order's print code PO-P has the order and its copy. Printing the first gives one
    // page.
    EXPECT_EQ(forms, QStringList({U("ใบสั่งซื้อสินค้า"), U("ใบสั่งซื้อสินค้า (สำเนา)")}));
    EXPECT_TRUE(window.printed);
    EXPECT_EQ(printedPages(), 1);

    // Closed without printing: false.
    QApplication::setActiveWindow(&window);
    bool shown = false;
    // Closing the print window without printing makes ShowDocPrintForm return false.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = true;
            w->close();
        }
    });
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(window.printed);
    // Clears the print window registered above so it does not carry into other tests.
    setDocPrintWindow({});
}

// Runs every TEST_P of the fixture once for each database engine.
MERIDOX_ON_ENGINES(PrintWindowTest);
