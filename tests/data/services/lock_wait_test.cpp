// A save that meets another user's save, or a client that froze in the
// middle of one: the wait is bounded, the user reads why in Thai, nothing
// typed is lost, and saving again succeeds once the other goes away.
#include "ServicesFixture.h"

#include "data/errors/ErrorHandler.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>
#include <QThread>

using namespace meridox;
using db::DataSet;
using db::Query;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

class LockWaitTest : public test::ServicesTest {
protected:
    void SetUp() override
    {
        m_limits = db::Database::limits();
        db::ConnectionLimits quick = m_limits;
        quick.lockWaitMs = 1000;
        quick.idleInTransactionMs = 2000;
        db::Database::setLimits(quick);
        test::ServicesTest::SetUp();
    }
    void TearDown() override
    {
        test::ServicesTest::TearDown();
        db::Database::setLimits(m_limits);
    }

    // Another user's connection to the company.
    db::Database& other() { return db::Database::open(S("other-user"), m_demo->server(), S("DEMO")); }

    // A new order as the order window holds it before saving.
    std::unique_ptr<DataSet> typedOrder()
    {
        auto hd = std::make_unique<DataSet>(dm().database(), S("SELECT * FROM PoHd WHERE PoNo = :PoNo AND PoType = '1'"));
        hd->setUpdateSql({S("INSERT INTO PoHd (PoType, PoNo, PoDate, Vendor, Remark) VALUES ('1', :PoNo, :PoDate, :Vendor, :Remark)"),
                          {}, {}});
        hd->bind(S("PoNo"), QString()).open();
        hd->append();
        hd->setField(S("PoDate"), QDate(2026, 12, 11));
        hd->setField(S("Vendor"), 1);
        hd->setField(S("Remark"), S("ด่วน"));
        return hd;
    }
    // Saves it; the message of the error, or "" when saved.
    QString save(DataSet& hd)
    {
        try {
            db::Transaction tx(dm().database());
            dm().PostWithNewNumber(hd, QDate(2026, 12, 11), S("PO-01"), S("PoNo"), S("PoNo"));
            tx.commit();
        } catch (const db::LockTimeoutError& e) {
            return e.message();
        }
        hd.commitUpdates();
        return {};
    }
    void expectStillTyped(DataSet& hd)
    {
        EXPECT_EQ(hd.state(), db::RowState::Inserted);
        EXPECT_EQ(hd.field(S("Remark")).asString(), S("ด่วน"));
        EXPECT_TRUE(hd.field(S("PoNo")).asString().isEmpty());
    }

    db::ConnectionLimits m_limits;
};

TEST_P(LockWaitTest, ASaverWaitsForAnotherUsersSaveOnlySoLong)
{
    auto hd = typedOrder();
    {
        // The other user has drawn a number of the same series and not yet committed.
        db::Transaction holding(other());
        Query(other(), S("UPDATE DocumentNo SET LastNo = LastNo WHERE Code = 'PO-01'")).exec();

        QElapsedTimer clock;
        clock.start();
        const QString message = save(*hd);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(message, db::lockTimeoutMessage());
        expectStillTyped(*hd);

        // What the user reads.
        handleError(message);
        ASSERT_EQ(dialogs().errors.size(), 1);
        EXPECT_TRUE(dialogs().errors[0].startsWith(TDM::AnotherUserSavingText() + u'\n')) << dialogs().errors[0].toStdString();
    }  // the other user's save ends

    EXPECT_EQ(save(*hd), QString());
    EXPECT_EQ(hd->field(S("PoNo")).asString(), S("PO2600000001"));
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoHd")).asInt(), 1);
}

// A client that froze (or died) inside its transaction holds the series row
// only until the server ends its idle session.
TEST_P(LockWaitTest, AFrozenClientIsEndedByTheServer)
{
    if (GetParam() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded engine's write lock dies with its process";
    auto hd = typedOrder();
    auto frozen = std::make_unique<db::Transaction>(other());
    Query(other(), S("UPDATE DocumentNo SET LastNo = LastNo + 1 WHERE Code = 'PO-01'")).exec();
    QElapsedTimer idle;
    idle.start();

    EXPECT_EQ(save(*hd), db::lockTimeoutMessage());
    expectStillTyped(*hd);

    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 2600 - idle.elapsed())));
    EXPECT_EQ(save(*hd), QString());
    EXPECT_EQ(hd->field(S("PoNo")).asString(), S("PO2600000001"));  // the frozen client's number was never used

    // The frozen client learns it lost its work, in words, and carries on afterwards.
    try {
        Query(other(), S("SELECT 1 AS X")).open();
        ADD_FAILURE() << "the ended session still answered";
    } catch (const db::ConnectionLostError& e) {
        EXPECT_TRUE(e.message().contains(S("Possible network error"))) << e.message().toStdString();
    }
    EXPECT_THROW(frozen->commit(), db::ConnectionLostError);
    frozen.reset();
    EXPECT_EQ(Query(other(), S("SELECT LastNo FROM DocumentNo WHERE Code = 'PO-01' AND DocYear = 2026")).open().field(S("LastNo")).asInt(), 1);
}

MERIDOX_ON_ENGINES(LockWaitTest);

} // namespace
