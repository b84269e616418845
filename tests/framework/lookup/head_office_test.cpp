// The customer field of a company linked to its head office: an office that
// never answers leaves the user with this database's list, titled
// "(Offline)", within about five seconds and without an error window; an
// office that answers lists its own customers, and the one chosen is copied
// here in one transaction (its province too), an existing customer keeping
// its own head code, vendor link and bar code.
#include "LookupFixture.h"

#include "data/OtherDatabases.h"
#include "framework/lookup/Fa_GetCustomer.h"
#include "server/Installer.h"

#include <QElapsedTimer>
#include <QTcpServer>

using namespace meridox;
using namespace meridox::test;

namespace {

class HeadOffice : public LookupFixture {
protected:
    // DBHead is closed whatever the test did. The head database is dropped only if makeHead
    // created it, and errors are swallowed so the base teardown always runs.
    void TearDown() override
    {
        db::Database::close(QStringLiteral("DBHead"));
        if (m_head)
            try {
                db::Database::close(QStringLiteral("test-head"));
                db::Database::drop(m_demo->server(), QStringLiteral("HEAD"));
            } catch (...) {
            }
        LookupFixture::TearDown();
    }
    void linkTo(const QString& server)
    {
        // Turns on the customer link and points it at the given server and a database named HEAD.
        // ReloadConfig makes the application read the new settings before the lookup is used.
        db::Query(company(),
                  QStringLiteral("UPDATE Config SET UseCustomerLinkHead = 'Y', MainServerIP = :Ip, "
                                 "MainDbName = 'HEAD'"))
            .bind(QStringLiteral("Ip"), server)
            .exec();
        TDM::instance().ReloadConfig();
    }
    // A head-office company of its own on the test server.
    db::Database& makeHead()
    {
        const db::ServerName& s = m_demo->server();
        db::Database::create(s, QStringLiteral("HEAD"));
        // m_head is set right after the create, so TearDown drops HEAD even if opening, installing
        // or seeding it throws.
        m_head = true;
        db::Database& head = db::Database::open(QStringLiteral("test-head"), s, QStringLiteral("HEAD"));
        server::installCompanyDatabase(head);
        // The head office gets its own schema and demo data. This gives it the customers, salesmen
        // and Misc rows the copy test changes and reads.
        server::seedDemoCompany(head, QDate(2026, 12, 11));
        return head;
    }
    QString serverText() const
    {
        // SQLite reaches the head through the test server's directory; any other engine uses the
        // MERIDOX_TEST_PG environment variable.
        return GetParam() == db::Engine::SQLite ? QStringLiteral("sqlite:") + m_demo->server().directory
                                                : qEnvironmentVariable("MERIDOX_TEST_PG");
    }
    bool m_head = false;
};

} // namespace

TEST_P(HeadOffice, AnOfficeThatNeverAnswersLeavesTheLocalList)
{
    // A server that takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // With accepting paused, a connection waits in the listen queue and nothing is ever sent back.
    // The lookup has to give up on its own.
    silent.pauseAccepting();
    linkTo(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));

    lookup::TFaGetCustomer f(source, &window);
    show(window);
    f.edit()->setFocus();
    QString title;
    // waited starts at -1, so EXPECT_GE proves the search window really opened.
    qint64 waited = -1;
    QElapsedTimer t;
    whenModal([&](QWidget* w) {
        // The timer starts just before F5 and is read as the search window appears. This measures
        // how long the failed attempt to reach the head office took.
        waited = t.elapsed();
        auto* s = qobject_cast<search::TFrSearch*>(w);
        title = w->windowTitle();
        // C0002 is picked from the local list. This shows the offline search still lets a customer
        // be chosen.
        s->setFieldText(QStringLiteral("Code"), QStringLiteral("C0002"));
        s->BtSearchClick();
        s->BtOkClick();
    });
    t.start();
    QTest::keyClick(f.edit(), Qt::Key_F5);
    EXPECT_EQ(title, QStringLiteral("ค้าหา รายชื่อลูกค้า/สมาชิก (Offline)"));
    EXPECT_GE(waited, 0);
    EXPECT_LT(waited, 6000);
    EXPECT_EQ(f.code(), QStringLiteral("C0002"));
    EXPECT_TRUE(dialogs().errors.isEmpty()) << dialogs().errors.join(u'|').toStdString();
    // The failed connection must not be left open under the DBHead name.
    EXPECT_FALSE(db::Database::isOpen(QStringLiteral("DBHead")));
}

TEST_P(HeadOffice, TheCustomerChosenAtTheOfficeIsCopiedHere)
{
    db::Database& head = makeHead();
    // The head's C0001 gets new values that the copy should bring over, and also a HeadCode and
    // Barcode that the copy must not impose on the local row.
    db::Query(head,
              QStringLiteral("UPDATE Customer SET Name = 'สยามรีเทล สำนักงานใหญ่', CreditLimit = 250000, "
                             "HeadCode = 'H-C1', Barcode = 'HEADBAR' WHERE Code = 'C0001'"))
        .exec();
    // Province 99 exists only at the head. The copied customer must bring it along, created once
    // here.
    server::insertRow(head, QStringLiteral("Misc"),
                      {{"GroupCode", "CITY"}, {"Code", "99"}, {"Description", "จังหวัดใหม่"}});
    const qint64 province =
        db::Query(head, QStringLiteral("SELECT Id FROM Misc WHERE Code = '99'")).open().field("Id").asInteger();
    const qint64 salesman =
        db::Query(head, QStringLiteral("SELECT Id FROM Salesman WHERE Code = 'S02'")).open().field("Id").asInteger();
    server::insertRow(head, QStringLiteral("Customer"),
                      {{"Code", "H0009"},
                       {"Name", "ลูกค้าใหม่จากสำนักงานใหญ่"},
                       {"Province", province},
                       {"Salesman", salesman},
                       {"Blocked", "N"},
                       {"HeadCode", "H-9"},
                       {"BarCodeId", 42},
                       {"Barcode", "B9"}});
    // The local C0001 gets its own HeadCode, Vendor, Barcode and BarCodeId. The check after
    // copyCustomerFromHeadOffice shows they survive it.
    db::Query(company(),
              QStringLiteral("UPDATE Customer SET HeadCode = 'LOCAL', Vendor = 5, Barcode = 'LOCALBAR', "
                             "BarCodeId = 7 WHERE Code = 'C0001'"))
        .exec();
    linkTo(serverText());

    // Chosen in the office's list: copied, then taken by the field.
    lookup::TFaGetCustomer f(source, &window, QStringLiteral("Customer"));
    // The header needs a Customer column for the frame to write the chosen id into.
    header->addField(QStringLiteral("Customer"));
    show(window);
    f.edit()->setFocus();
    QString title;
    whenModal([&title](QWidget* w) {
        auto* s = qobject_cast<search::TFrSearch*>(w);
        title = w->windowTitle();
        s->setFieldText(QStringLiteral("Code"), QStringLiteral("H0009"));
        s->BtSearchClick();
        s->BtOkClick();
    });
    QTest::keyClick(f.edit(), Qt::Key_F5);
    EXPECT_EQ(title, QStringLiteral("ค้าหา รายชื่อลูกค้า/สมาชิก (Online สำนักงานใหญ่)"));
    EXPECT_EQ(f.code(), QStringLiteral("H0009"));
    // The header must hold the id of the local copy, since the head's ids belong to another
    // database.
    const qint64 copied = id(QStringLiteral("Customer"), QStringLiteral("Code = 'H0009'"));
    ASSERT_GT(copied, 0);
    EXPECT_EQ(header->field(QStringLiteral("Customer")).asInteger(), copied);
    // Province and salesman are compared by code through joins because their ids differ between
    // the two databases. S02 must point to the local salesman.
    db::Query c(company(),
                QStringLiteral("SELECT c.*, m.Code AS ProvinceCode, s.Code AS SalesmanCode FROM Customer c "
                               "LEFT JOIN Misc m ON m.Id = c.Province LEFT JOIN Salesman s ON s.Id = c.Salesman "
                               "WHERE c.Id = :Id"));
    c.bind(QStringLiteral("Id"), copied).open();
    EXPECT_EQ(c.field(QStringLiteral("ProvinceCode")).asString(), QStringLiteral("99"));
    EXPECT_EQ(c.field(QStringLiteral("SalesmanCode")).asString(), QStringLiteral("S02"));
    // The new customer arrives without the head's HeadCode "H-9" and with BarCodeId 0 instead of
    // 42.
    EXPECT_TRUE(c.field(QStringLiteral("HeadCode")).isNull());
    EXPECT_EQ(c.field(QStringLiteral("BarCodeId")).asInt(), 0);
    EXPECT_EQ(count(QStringLiteral("Misc"), QStringLiteral("GroupCode = 'CITY' AND Code = '99'")), 1);

    // An existing customer takes the office's values but keeps its own links.
    ASSERT_TRUE(copyCustomerFromHeadOffice(head, QStringLiteral("c0001")));
    // The copy was asked for "c0001" in lower case, yet it updated the existing C0001 rather than
    // adding a second row.
    db::Query mine(company(), QStringLiteral("SELECT * FROM Customer WHERE Code = 'C0001'"));
    mine.open();
    EXPECT_EQ(mine.field(QStringLiteral("Name")).asString(), QStringLiteral("สยามรีเทล สำนักงานใหญ่"));
    EXPECT_DOUBLE_EQ(mine.field(QStringLiteral("CreditLimit")).asFloat(), 250000.0);
    EXPECT_EQ(mine.field(QStringLiteral("HeadCode")).asString(), QStringLiteral("LOCAL"));
    EXPECT_EQ(mine.field(QStringLiteral("Vendor")).asInt(), 5);
    EXPECT_EQ(mine.field(QStringLiteral("Barcode")).asString(), QStringLiteral("LOCALBAR"));
    EXPECT_EQ(mine.field(QStringLiteral("BarCodeId")).asInt(), 7);
    EXPECT_EQ(count(QStringLiteral("Customer"), QStringLiteral("Code = 'C0001'")), 1);
    // A code the head does not have makes the copy return false, and no error window is shown.
    EXPECT_FALSE(copyCustomerFromHeadOffice(head, QStringLiteral("NO-SUCH")));
    EXPECT_TRUE(dialogs().errors.isEmpty()) << dialogs().errors.join(u'|').toStdString();
}

// Instantiates the parameterised tests for the database engines; serverText chooses the head's
// address by GetParam().
MERIDOX_ON_ENGINES(HeadOffice);
