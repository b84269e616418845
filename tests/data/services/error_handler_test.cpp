/*
 * Tests how caught errors become the error window's text and how that window behaves. For a known
 * message, the text is a Thai explanation line, then the message in capitals, then a newline, and
 * the raw message goes to the session's error log. ErrorHandlerTest runs on each engine, installs
 * the handler and records each log write in m_logged. Its handled() runs one statement, catches
 * the engine's DatabaseError and passes the message to handleError. The recorded dialog text is
 * then compared against the explanation constants. ErrorTranslation and ErrorFamilies call
 * errorWindowText directly, and ShowErrorTest drives the real TFrShowError window with a shortened
 * tick.
 */
#include "ServicesFixture.h"

#include "data/errors/ErrorHandler.h"
#include "data/errors/Fr_ShowError.h"
#include "platform/db/Query.h"
#include "platform/os/Errors.h"
#include "platform/ui/Application.h"
#include "platform/ui/WidgetDialogs.h"

#include "platform/report/Expression.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QtEndian>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

using namespace meridox;
using db::Query;

namespace {

// Converts a UTF-8 literal, which the Thai literals below need to reach QString intact.
QString S(const char* s) { return QString::fromUtf8(s); }

// Each constant is the expected first line of the window text and is matched as this text followed
// by a newline.
const QString Price = S("กำหนดราคาไม่ครบถ้วน");
const QString Warehouse = S("ไม่ได้ป้อนข้อมูลคลัง");
const QString Vendor = S("ไม่ได้ป้อนข้อมูลเจ้าหนี้");
const QString Fraction = S("ไม่ได้ป้อนข้อมูลหน่วย หรือ ข้อมูลหน่วยผิดพลาด");
const QString Salesman = S("ไม่ได้ป้อนข้อมูลพนักงานขาย");
const QString Network = S("ระบบเครือข่าย หรือ คอมพิวเตอร์แม่ข่ายมีปัญหา ติดต่อเครื่องแม่ข่ายไม่ได้");
const QString Referenced = S("ข้อมูลที่ลบถูกอ้างโดยข้อมูลอื่น ไม่สามารถลบข้อมูลนี้ได้");
const QString TimedOut = S("เครื่องแม่ข่ายตัดการติดต่อ เพราะเครื่องนี้อาจเรียกข้อมูลปริมาณมากเกินไป");
const QString Duplicate = S("ข้อมูลที่เพิ่มซ้ำกับข้อมูลที่มีอยู่แล้ว");
const QString BadDate = S("ป้อนวันที่ไม่ถูกต้อง");
const QString Printer = S("ยังไม่ได้กำหนดเครื่องพิมพ์ หรือ เครื่องพิมพ์มีปัญหา");
const QString Transport = S("ไม่ได้ป้อนข้อมูลการขนส่ง");
const QString General = S("เกิดข้อผิดพลาด ทำรายการนี้ไม่สำเร็จ กรุณาแจ้งผู้ดูแลระบบพร้อมข้อความด้านล่าง");

// The message of the database error a statement raises, or "" when it succeeds.
QString engineError(const std::function<void()>& run)
{
    // Only DatabaseError is turned into a message; any other exception leaves the test as a
    // failure.
    try {
        run();
    } catch (const DatabaseError& e) {
        // The raw engine message is what handleError later receives and what must reach the error
        // log unchanged.
        return e.message();
    }
    // An empty string means the statement raised nothing, and handled() stops before any dialog
    // check.
    return {};
}

class ErrorHandlerTest : public test::ServicesTest {
protected:
    void SetUp() override
    {
        test::ServicesTest::SetUp();
        // A skipped engine returns before the handler and the log hook are installed, so nothing
        // is left hooked for a test that never runs.
        if (IsSkipped())
            return;
        installErrorHandler();
        // The log writer is replaced by a recorder, and entries keep call order so tests can check
        // them by index.
        Session::current().writeErrorLog = [this](const QString& m) { m_logged << m; };
    }
    // Handles the error of one statement on the company connection.
    QString handled(const QString& statement)
    {
        // Statements run on dm().database(), so the error comes from the same connection the
        // program's own actions use.
        const QString message = engineError([&] { Query(dm().database(), statement).exec(); });
        if (message.isEmpty())
            return {};
        // Clearing first makes the size check below count only this error's dialog.
        dialogs().clear();
        handleError(message);
        // value() on an empty list gives an empty string, so a missing log write fails the check
        // instead of indexing out of range.
        EXPECT_EQ(m_logged.value(m_logged.size() - 1), message);  // the raw message is logged
        EXPECT_EQ(dialogs().errors.size(), 1);
        // value(0) gives an empty string when no dialog was shown, which the caller's non-empty
        // assertion reports.
        return dialogs().errors.value(0);
    }
    QStringList m_logged;
};

// Columns of the table that are NOT NULL nowhere in the schema (Customer,
// Transportation) cannot raise their error from the engine.
TEST_P(ErrorHandlerTest, EngineErrorsGetTheirExplanation)
{
    // Seeds header PO1 of kind 1, which gives PoDt a parent and makes the later repeated insert of
    // PO1 collide.
    sql(S("INSERT INTO PoHd (PoType, PoNo, PoDate, Vendor) VALUES ('1', 'PO1', '2026-12-01', 1)"));
    const QString hd = scalar(S("SELECT Id FROM PoHd")).asString();
    // A product that already has a unit row, so deleting it hits a reference and adding another
    // unit for it is valid apart from the missing Fraction.
    const QString product = scalar(S("SELECT MIN(Product) FROM ProductUnits")).asString();
    ASSERT_FALSE(product.isEmpty());

    struct Case {
        QString statement;
        QString explanation;
        const char* found;  // the row of the table, as the engine's message carries it in capitals
    };
    // Each statement leaves out exactly one required column or repeats an existing key, so the
    // engine raises exactly the error its row names.
    const Case cases[] = {
        {S("INSERT INTO PoDt (PoHd, Fraction, Quantity) VALUES (") + hd + S(", 1, 2)"), Price,
         "CANNOT INSERT THE VALUE NULL INTO COLUMN 'PRICE'"},
        {S("INSERT INTO LotOnHand (Product, LotNo, BalanceYear) VALUES (1, 1, 2026)"), Warehouse,
         "CANNOT INSERT THE VALUE NULL INTO COLUMN 'WAREHOUSE'"},
        {S("INSERT INTO PoHd (PoType, PoNo) VALUES ('1', 'PO2')"), Vendor, "CANNOT INSERT THE VALUE NULL INTO COLUMN 'VENDOR'"},
        {S("INSERT INTO ProductUnits (Product, UnitName) VALUES (") + product + S(", 'BOX')"), Fraction,
         "CANNOT INSERT THE VALUE NULL INTO COLUMN 'FRACTION'"},
        {S("INSERT INTO Customer (Code) VALUES ('C-NEW')"), Salesman, "CANNOT INSERT THE VALUE NULL INTO COLUMN 'SALESMAN'"},
        {S("INSERT INTO PoHd (PoType, PoNo, PoDate, Vendor) VALUES ('1', 'PO1', '2026-12-02', 2)"), Duplicate,
         "CANNOT INSERT DUPLICATE KEY"},
        {S("DELETE FROM Product WHERE Id = ") + product, Referenced, "DELETE STATEMENT CONFLICTED WITH COLUMN REFERENCE"},
    };
    for (const Case& c : cases) {
        const QString shown = handled(c.statement);
        ASSERT_FALSE(shown.isEmpty()) << "no error from " << c.statement.toStdString();
        // The explanation must be the whole first line, with the newline right after it.
        EXPECT_TRUE(shown.startsWith(c.explanation + u'\n')) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(c.found))) << shown.toStdString();
        // The text always ends with a newline after the message.
        EXPECT_TRUE(shown.endsWith(u'\n'));
        // Upper-casing the whole text and then putting the explanation back unchanged leaves the
        // text equal only if everything outside the explanation was already in capitals.
        EXPECT_EQ(shown, shown.toUpper().replace(c.explanation.toUpper(), c.explanation));  // message in capitals
    }
}

TEST_P(ErrorHandlerTest, ALostConnectionAndATimeOutOnTheServer)
{
    // The timeout and the ended session below need a separate server process.
    if (GetParam() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no server to lose";
    // A 50 ms session-wide statement timeout makes the two-second sleep be cancelled by the
    // server, which handled() must explain with TimedOut.
    Query(dm().database(), S("SELECT set_config('statement_timeout', '50', false)")).open();
    const QString slow = handled(S("SELECT pg_sleep(2)"));
    EXPECT_TRUE(slow.startsWith(TimedOut + u'\n')) << slow.toStdString();
    // Zero removes the limit again, so the later statements are not cancelled.
    Query(dm().database(), S("SELECT set_config('statement_timeout', '0', false)")).open();

    // The server process behind dm().database() is looked up and ended from another connection, so
    // the next statement on it meets a lost connection.
    const qint64 pid = Query(dm().database(), S("SELECT pg_backend_pid() AS Pid")).open().field(S("Pid")).asInteger();
    Query(company(), S("SELECT pg_terminate_backend(:Pid)")).bind(S("Pid"), pid).open();
    // Gives the server time to end the session before the write is tried.
    QThread::msleep(200);
    // A write is not repeated on a new connection; it fails in the network wording.
    const QString message = engineError([&] { Query(dm().database(), S("UPDATE Tax SET Rate = Rate")).exec(); });
    ASSERT_FALSE(message.isEmpty());
    // The failed write leaves the connection marked as down until something reconnects it.
    EXPECT_FALSE(dm().isConnected());
    // A read through dm() reconnects and succeeds; 7.0 is the rate the test data holds for tax 1.
    EXPECT_DOUBLE_EQ(dm().GetTaxRate(1), 7.0);  // the next action connects again
    EXPECT_TRUE(dm().isConnected());
    dialogs().clear();
    handleError(message);
    ASSERT_EQ(dialogs().errors.size(), 1);
    EXPECT_TRUE(dialogs().errors[0].startsWith(Network + u'\n')) << dialogs().errors[0].toStdString();
    // The raw message carries the phrase the Network explanation is chosen by, shown in capitals.
    EXPECT_TRUE(dialogs().errors[0].contains(QLatin1String("POSSIBLE NETWORK ERROR")));
}

// An error inside an event handler of a window goes through the application
// object to the handler; the window stays open and answers the next event.
TEST_P(ErrorHandlerTest, AnErrorInAnEventHandlerReachesTheHandlerAndTheWindowStaysOpen)
{
    // Seeds PO1 so the first case's insert repeats an existing key.
    sql(S("INSERT INTO PoHd (PoType, PoNo, PoDate, Vendor) VALUES ('1', 'PO1', '2026-12-01', 1)"));
    QWidget window;
    auto* save = new QPushButton(S("Save"), &window);
    auto* other = new QPushButton(S("Other"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(save);
    layout->addWidget(other);
    std::function<void()> action;
    int others = 0;
    // The button calls through action, so each case swaps what a click raises without reconnecting
    // the signal.
    QObject::connect(save, &QPushButton::clicked, [&] { action(); });
    QObject::connect(other, &QPushButton::clicked, [&] { ++others; });
    window.show();
    // Clicks are only delivered reliably once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case {
        std::function<void()> raise;
        QString explanation;
    };
    const Case cases[] = {
        {[&] {
             // Raises a real engine error, which is the same duplicate insert as the seeded row.
             Query(dm().database(),
                   S("INSERT INTO PoHd (PoType, PoNo, PoDate, Vendor) VALUES ('1', 'PO1', '2026-12-01', 1)"))
                 .exec();
         },
         Duplicate},
        {[] { throw ConversionError(S("'31/02/2026' is not a valid date")); }, BadDate},
        {[] { throw PrinterError(S("Printer selected is not valid")); }, Printer},
        {[] { throw 42; }, General}, // not an error object at all: still caught, the program goes on
    };
    for (const Case& c : cases) {
        dialogs().clear();
        action = c.raise;
        // The exception leaves the slot during the click and must be caught and shown before
        // mouseClick returns.
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_EQ(dialogs().errors.size(), 1);
        EXPECT_TRUE(dialogs().errors[0].startsWith(c.explanation + u'\n')) << dialogs().errors[0].toStdString();
        // The window must survive each error, including the thrown int.
        EXPECT_TRUE(window.isVisible());
    }
    // The second button still answers after four errors, which shows the event loop kept running.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(others, 1);
    // Four cases give four log entries, one for each error, in order.
    EXPECT_EQ(m_logged.size(), 4);
    EXPECT_EQ(m_logged.value(2), S("Printer selected is not valid"));
    // A throw that is not an error object is logged with the fixed text "Unknown error".
    EXPECT_EQ(m_logged.value(3), S("Unknown error"));
}

TEST_P(ErrorHandlerTest, AFailingErrorLogStillShowsTheError)
{
    // The log writer itself fails, and that failure must not replace or suppress the original
    // error's window.
    Session::current().writeErrorLog = [](const QString&) {
        throw DatabaseError(S("General SQL error.\nPossible network error: config database gone"));
    };
    handleError(S("Cannot insert duplicate key row in object 'PoHd'"));
    // Exactly one dialog is shown, with the duplicate explanation, and nothing of the log failure
    // appears.
    EXPECT_EQ(dialogs().errors,
              QStringList{Duplicate + S("\nCANNOT INSERT DUPLICATE KEY ROW IN OBJECT 'POHD'\n")});
}

// Runs every ErrorHandlerTest case once on each engine.
MERIDOX_ON_ENGINES(ErrorHandlerTest);

// errorWindowText needs no database, so these cases check only how a message is matched to a row
// of the table.
TEST(ErrorTranslation, FirstRowOfTheTableWinsAndUnknownMessagesGetAGeneralExplanation)
{
    struct Case {
        const char* message;
        QString shown;
    };
    // The first case names Price before Transportation, yet Transport wins because the table is
    // searched in its own order and not by position in the message. The date row likewise comes
    // before the duplicate row. Matching ignores case, as "possible NETWORK error" shows, and
    // upper-casing changes only the Latin letters of a mixed Thai message.
    const Case cases[] = {
        // Transportation comes before Price in the table.
        {"Cannot insert the value NULL into column 'Price' ... Cannot insert the value NULL into column "
         "'Transportation'",
         Transport
             + S("\nCANNOT INSERT THE VALUE NULL INTO COLUMN 'PRICE' ... CANNOT INSERT THE VALUE NULL INTO COLUMN "
                 "'TRANSPORTATION'\n")},
        {"Cannot insert duplicate key; '1/13/2026' is not a valid date",
         BadDate + S("\nCANNOT INSERT DUPLICATE KEY; '1/13/2026' IS NOT A VALID DATE\n")},
        {"possible NETWORK error", Network + S("\nPOSSIBLE NETWORK ERROR\n")},
        {"Insufficient memory for this operation",
         S("Memory หน่วยความจำของเครื่องไม่เพียงพอ\nINSUFFICIENT MEMORY FOR THIS OPERATION\n")},
        {"Cannot insert the value NULL into column 'Customer', table 'SoHd'",
         S("ไม่ได้ป้อนข้อมูลลูกค้า\nCANNOT INSERT THE VALUE NULL INTO COLUMN 'CUSTOMER', TABLE 'SOHD'\n")},
        {"List index out of bounds (3)", General + S("\nLIST INDEX OUT OF BOUNDS (3)\n")},
        {"ข้อผิดพลาด abc", General + S("\nข้อผิดพลาด ABC\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorWindowText(S(c.message)), c.shown) << c.message;
}

// A PostgreSQL server that asks for a password: answers "no encryption" to
// the requests for it, then asks for a clear-text password, then waits.
class PasswordAskingServer {
public:
    // Binding port 0 on loopback lets the system pick a free port, which getsockname reads back
    // into port.
    PasswordAskingServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_socket, 4);
        socklen_t n = sizeof a;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
        // The thread starts only after port is set, so a client can connect as soon as the
        // constructor returns.
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting down and closing the listening socket before join lets a serve() still waiting in
    // accept return, so the destructor does not hang when no client came.
    ~PasswordAskingServer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    int port = 0;

private:
    void serve()
    {
        // Serves a single client; a failed accept, as after the destructor's shutdown, ends the
        // thread.
        const int c = ::accept(m_socket, nullptr, nullptr);
        if (c < 0)
            return;
        for (;;) {
            unsigned char head[8];
            // Every packet starts with a 4-byte big-endian length that counts itself, then a
            // 4-byte code, and MSG_WAITALL waits for all eight bytes.
            if (::recv(c, head, 8, MSG_WAITALL) != 8)
                break;
            const quint32 length = qFromBigEndian<quint32>(head);
            const quint32 code = qFromBigEndian<quint32>(head + 4);
            // The body is whatever the length leaves after the header. For example, length 8 gives
            // an empty body, so nothing more is read.
            std::vector<char> rest(length > 8 ? length - 8 : 0);
            if (!rest.empty() && ::recv(c, rest.data(), rest.size(), MSG_WAITALL) != static_cast<ssize_t>(rest.size()))
                break;
            if (code == 80877103 || code == 80877104) { // SSL or GSS encryption request
                ::send(c, "N", 1, 0);
                // After the refusal, the client sends its next packet on the same socket, so the
                // loop reads again.
                continue;
            }
            // Sent in answer to the first packet that is not an encryption request, as the
            // password request the class comment describes.
            const unsigned char askPassword[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
            ::send(c, askPassword, sizeof askPassword, 0);
            char ignored[64];
            // Reads and discards until the client closes, so the client decides the outcome, which
            // here is giving up for lack of a password.
            while (::recv(c, ignored, sizeof ignored, 0) > 0) {
            }
            break;
        }
        ::close(c);
    }
    int m_socket = -1;
    std::thread m_thread;
};

// One error of each family the program can meet, raised by the code that
// raises it where that costs nothing, shows a Thai explanation that fits it.
TEST(ErrorFamilies, EachShowsAFittingThaiExplanation)
{
    // A scratch SQLite database whose file path some messages must name.
    test::ScratchDatabase scratch(db::Engine::SQLite);
    db::Database& sqlite = scratch.db();
    const QString file = QDir::toNativeSeparators(scratch.server().directory + u'/' + scratch.name() + S(".db"));
    sqlite.execute(S("CREATE TABLE Filler (Pad TEXT)"));
    // Catches the common Error base. "(no error)" matches no explanation, so a case that raises
    // nothing fails.
    auto fails = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const Error& e) {
            return e.message();
        }
        return S("(no error)");
    };
    // The server is destroyed when the lambda returns, so its port is free and a connection to it
    // is refused.
    const QString unreachable = [] {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        return S("host=127.0.0.1 port=%1").arg(closed.serverPort());
    }();
    PasswordAskingServer asking;
    // With no password file and no PGPASSWORD, the client library has no password to answer the
    // asking server with.
    qputenv("PGPASSFILE", "/nonexistent/pgpass");
    qunsetenv("PGPASSWORD");

    struct Case {
        const char* family;
        std::function<QString()> message;
        QString explanation; // words the explanation has
        QString named;       // what the message must name, when anything
    };
    const Case cases[] = {
        {"disk full",
         [&] {
             return fails([&] {
                 // Capping the file at 8 pages makes the inserts, each 4000 hex characters, fill
                 // it well before 100 rows.
                 sqlite.execute(S("PRAGMA max_page_count = 8"));
                 for (int i = 0; i < 100; ++i)
                     sqlite.execute(S("INSERT INTO Filler VALUES (hex(randomblob(2000)))"));
             });
         },
         S("ดิสก์เต็ม"),
         {}},
        {"read-only database",
         [&] {
             sqlite.execute(S("PRAGMA query_only = 1"));
             const QString m = fails([&] { sqlite.execute(S("INSERT INTO Filler VALUES ('x')")); });
             // Writes are allowed again so the later cases can use the database.
             sqlite.execute(S("PRAGMA query_only = 0"));
             return m;
         },
         S("อ่านอย่างเดียว"), file},
        {"database folder missing (Server.Dat)",
         [&] {
             // The folder does not exist; the message must name the full file path that was looked
             // for.
             return fails(
                 [&] { db::Database::open(S("nowhere"), db::ServerName::parse(S("/nonexistent/data")), S("DEMO")); });
         },
         S("Server.Dat"), S("/nonexistent/data/DEMO.db")},
        {"company database missing",
         [&] { return fails([&] { db::Database::open(S("missing"), scratch.server(), S("NOSUCHCOMPANY")); }); },
         S("ไม่พบฐานข้อมูลของบริษัท"), S("NOSUCHCOMPANY")},
        {"database file deleted under the program",
         [&] {
             const QString path = scratch.server().directory + u'/' + scratch.name() + S(".db");
             QFile::rename(path, path + S(".away"));
             const QString m = fails([&] { db::Query(sqlite, S("SELECT COUNT(*) AS N FROM Filler")).open(); });
             // The file is put back so the scratch database can still be used and removed.
             QFile::rename(path + S(".away"), path);
             return m;
         },
         S("ถูกลบหรือย้าย"), file},
        {"server refuses the connection at start",
         [&] { return fails([&] { db::Database::exists(db::ServerName::parse(unreachable), S("VANTEL_CONFIG")); }); },
         Network, unreachable},
        {"password missing",
         [&] {
             // Connects to the asking server, which requests a password the client cannot supply.
             return fails([&] {
                 db::Database::open(S("asking"), db::ServerName::parse(S("host=127.0.0.1 port=%1").arg(asking.port)),
                                    S("DEMO"));
             });
         },
         S("ไม่ได้กำหนดรหัสผ่าน"), S("Password missing")},
        {"form error",
         [] {
             const report::ReportError inner(S("unknown name 'Hd.Missing'"));
             // Wraps an inner form error with the form file and line, as a report error reaching
             // the handler would carry it.
             return report::ReportError(S("PO.mxr line 3: ") + inner.message()).message();
         },
         S("แบบฟอร์ม"), S("Form error: unknown name")},
        {"discount text not numbers", [] { return S("'31/02x' is not a valid floating point value"); }, S("ส่วนลด"), {}},
        {"discount more than the line",
         [] { return S("The discount '31/02/2025' is more than the amount of its line (100.00)"); },
         S("ส่วนลด"),
         {}},
        {"anything else", [] { return S("List index out of bounds (3)"); }, General, {}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the family of the case it came from.
        SCOPED_TRACE(c.family);
        const QString message = c.message();
        const QString shown = errorWindowText(message);
        // The explanation is the first line of the window text.
        const QString thai = shown.section(u'\n', 0, 0);
        EXPECT_TRUE(thai.contains(c.explanation)) << shown.toStdString();
        // A case with no name to check passes this trivially, since every string contains the
        // empty string.
        EXPECT_TRUE(message.contains(c.named)) << message.toStdString();
    }
    // Restores the environment so later tests look for a password file normally.
    qunsetenv("PGPASSFILE");
}

// ---- the error window itself

class ShowErrorTest : public ::testing::Test {
protected:
    // A 5 ms tick lets the window's timed close finish quickly; TearDown restores the 1000 ms
    // interval for the tests that follow.
    void SetUp() override { TFrShowError::setTickInterval(5); }
    void TearDown() override { TFrShowError::setTickInterval(1000); }
};

// With no click, the window counts nine ticks and then closes as if Don't Send had been pressed.
TEST_F(ShowErrorTest, LeftAloneItClosesAtTheNinthTickAsDontSend)
{
    TFrShowError w;
    w.setText(S("กำหนดราคาไม่ครบถ้วน\nTEXT\n"));
    QString text, focus;
    QPoint at;
    bool readOnly = false;
    // Runs once exec's event loop has started, so the text, focus and position are read while the
    // window is open.
    QTimer::singleShot(0, &w, [&] {
        text = w.ErrorBox->toPlainText();
        readOnly = w.ErrorBox->isReadOnly();
        focus = w.focusWidget() ? w.focusWidget()->objectName() : QString();
        at = w.pos();
    });
    // Rejected is the Don't Send result.
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_EQ(w.ticks(), 9);
    EXPECT_FALSE(w.timerActive());
    EXPECT_EQ(text, S("กำหนดราคาไม่ครบถ้วน\nTEXT\n"));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(focus, S("BCancel"));
    EXPECT_EQ(at, QPoint(50, 100));
    EXPECT_EQ(w.windowTitle(), S("Windows Error Message"));
    EXPECT_EQ(w.BOk->text(), S("Send Error"));
    EXPECT_EQ(w.BCancel->text(), S("Don't Send"));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowSystemMenuHint);
}

TEST_F(ShowErrorTest, SendErrorStopsTheCountAndCloses)
{
    // A one-second tick cannot fire before the click queued below, so the count stays at zero.
    TFrShowError::setTickInterval(1000);
    TFrShowError w;
    // The click happens inside exec's loop and both stops the timer and accepts.
    QTimer::singleShot(0, &w, [&] { QTest::mouseClick(w.BOk, Qt::LeftButton); });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_EQ(w.ticks(), 0);
    EXPECT_FALSE(w.timerActive());
}

// Without a recorder the handler opens the real window, even when the error
// log cannot be written; the window closes by itself.
TEST_F(ShowErrorTest, TheHandlerShowsTheRealWindowWhenTheLogFails)
{
    // Real widget dialogs replace the recorder; the previous one is kept to restore.
    auto previous = ui::Dialogs::install(std::make_unique<ui::WidgetDialogs>());
    auto previousLog = Session::current().writeErrorLog;
    installErrorHandler();
    Session::current().writeErrorLog = [](const QString&) { throw DatabaseError(S("Cannot reach the database server")); };
    QStringList seen;
    // Fires in the window's own event loop, the first loop to run once the handler opens the
    // window, and records the text of every visible error window.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<TFrShowError*>(w); e && e->isVisible())
                seen << e->ErrorBox->toPlainText();
    });
    // Blocks until the window closes by itself after its ticks.
    ui::Application::handleException(S("Possible network error: gone"));
    // Dialogs and log writer are restored before the checks, so a failing check cannot leave them
    // installed.
    ui::Dialogs::install(std::move(previous));
    Session::current().writeErrorLog = previousLog;
    EXPECT_EQ(seen, QStringList{Network + S("\nPOSSIBLE NETWORK ERROR: GONE\n")});
    // The error window must be destroyed after it closes.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFrShowError*>(w), nullptr);  // destroyed after showing
}

} // namespace
