#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/Transaction.h"
#include "platform/os/Errors.h"
#include "support/TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace meridox;
using namespace meridox::db;

namespace {

class DatabaseTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        m_scratch = std::make_unique<test::ScratchDatabase>(GetParam());
        Database& d = m_scratch->db();
        const Dialect& x = d.dialect();
        d.execute(QStringLiteral("CREATE TABLE Item (Id %1, Code %2 NOT NULL, Name %3, Price %4 NOT NULL, "
                                 "Qty %5, Made %6, Stamp %7, Flag %8)")
                      .arg(x.columnType(ColumnKind::Id, 0), x.columnType(ColumnKind::Text, 20),
                           x.columnType(ColumnKind::Text, 100), x.columnType(ColumnKind::Double, 0),
                           x.columnType(ColumnKind::Integer, 0), x.columnType(ColumnKind::Date, 0),
                           x.columnType(ColumnKind::DateTime, 0), x.columnType(ColumnKind::Flag, 1)));
        d.execute(QStringLiteral("CREATE UNIQUE INDEX ix_item_code ON Item (Code)"));
        d.execute(QStringLiteral("CREATE TABLE ItemPart (Id %1, Item INTEGER NOT NULL REFERENCES Item (Id), Note %2)")
                      .arg(x.columnType(ColumnKind::Id, 0), x.columnType(ColumnKind::Text, 50)));
    }
    void TearDown() override { m_scratch.reset(); }

    Database& db() { return m_scratch->db(); }
    int count(const QString& table)
    {
        Query q(db(), QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        return q.open().field(QStringLiteral("n")).asInt();
    }
    void insertItem(const QString& code, double price = 1.0)
    {
        Query(db(), QStringLiteral("INSERT INTO Item (Code, Price) VALUES (:Code, :Price)"))
            .bind(QStringLiteral("Code"), code)
            .bind(QStringLiteral("Price"), price)
            .exec();
    }
    QString errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }

    std::unique_ptr<test::ScratchDatabase> m_scratch;
};

TEST_P(DatabaseTest, ParametersAndTypesRoundTrip)
{
    const QDate day(2024, 12, 31);
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 125));
    const QString thai = QStringLiteral("ปากกาลูกลื่น สีน้ำเงิน 'แท่ง' 100%_");
    Query ins(db(), QStringLiteral("INSERT INTO Item (Code, Name, Price, Qty, Made, Stamp, Flag) "
                                   "VALUES (:Code, :Name, :Price, :Qty, :Made, :Stamp, :Flag)"));
    ins.bind(QStringLiteral("Code"), QStringLiteral("A-01"))
        .bind(QStringLiteral("name"), thai)
        .bind(QStringLiteral(":PRICE"), 1234567.891234)
        .bind(QStringLiteral("Qty"), QVariant())
        .bind(QStringLiteral("Made"), day)
        .bind(QStringLiteral("Stamp"), stamp)
        .bind(QStringLiteral("Flag"), QStringLiteral("Y"));
    EXPECT_EQ(ins.exec(), 1);

    // The same name twice, a code typed in another case, a quote kept as text.
    Query q(db(), QStringLiteral("SELECT * FROM Item WHERE (Code = :Code OR Name = :Code) AND Made <= :Made AND Name LIKE :Like"));
    q.bind(QStringLiteral("Code"), QStringLiteral("a-01")).bind(QStringLiteral("Made"), day).bind(QStringLiteral("Like"), QStringLiteral("%'แท่ง'%"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(QStringLiteral("NAME")).asString(), thai);
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("price")).asFloat(), 1234567.891234);
    EXPECT_TRUE(q.field(QStringLiteral("Qty")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("Qty")).asInt(), 0);
    EXPECT_EQ(q.field(QStringLiteral("Made")).asDate(), day);
    EXPECT_EQ(q.field(QStringLiteral("Stamp")).asDateTime(), stamp);
    EXPECT_TRUE(q.field(QStringLiteral("Flag")).isYes());
    EXPECT_TRUE(q.field(QStringLiteral("Id")).asInt() > 0);
    EXPECT_THROW(q.field(QStringLiteral("NoSuchField")), DatabaseError);

    // A typed quote or percent sign is never SQL.
    Query inj(db(), QStringLiteral("SELECT * FROM Item WHERE Code = :Code"));
    inj.bind(QStringLiteral("Code"), QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(inj.open().recordCount(), 0);
}

TEST_P(DatabaseTest, RollbackLeavesNothingAndInnerScopesJoin)
{
    {
        Transaction t(db());
        insertItem(QStringLiteral("R1"));
        {
            Transaction inner(db());
            insertItem(QStringLiteral("R2"));
            inner.commit();  // joins; only the outer one commits
        }
    }  // no commit: rolled back
    EXPECT_EQ(count(QStringLiteral("Item")), 0);

    {
        Transaction t(db());
        insertItem(QStringLiteral("C1"));
        t.commit();
    }
    EXPECT_EQ(count(QStringLiteral("Item")), 1);

    {
        Transaction t(db());
        insertItem(QStringLiteral("C2"));
        { Transaction inner(db()); }  // an inner failure dooms the outer
        EXPECT_THROW(t.commit(), DatabaseError);
    }
    EXPECT_EQ(count(QStringLiteral("Item")), 1);
}

// Statements a printed form may hold, run where only reading is allowed: the
// engine refuses every change (a write hidden in a CTE or behind RETURNING,
// a statement lifting the refusal before the next one writes), nothing
// changes, and the connection writes again once the scope is left.
TEST_P(DatabaseTest, AReadOnlyTransactionRefusesEveryChangeAndEndsAbleToWrite)
{
    insertItem(QStringLiteral("A1"), 5.0);
    const auto rows = [&] {
        return Query(db(), QStringLiteral("SELECT Code || '=' || CAST(Price AS TEXT) AS R FROM Item ORDER BY Id"))
            .open()
            .field(QStringLiteral("R"))
            .asString();
    };
    const QString before = rows();
    const struct {
        const char* sql;
        bool refusedAsAWrite; // else refused by the engine in other words
    } writes[] = {
        {"UPDATE Item SET Price = 0 WHERE Code = 'A1' RETURNING Code", true},
        {"UPDATE Item SET Price = 0", true},
        {"DELETE FROM Item", true},
        {"INSERT INTO Item (Code, Price) VALUES ('B1', 1)", true},
        {"WITH x AS (SELECT Id FROM Item) DELETE FROM Item WHERE Id IN (SELECT Id FROM x)", true},
        // A write inside the WITH: PostgreSQL refuses it as a write, SQLite cannot read it.
        {"WITH gone AS (DELETE FROM Item RETURNING Id) SELECT COUNT(*) AS N FROM gone", false},
        {"CREATE TABLE Other (Id INTEGER)", false}, // PostgreSQL cannot even prepare it
        {"COMMIT", false},
        {"PRAGMA query_only = OFF", false},
        {"SET TRANSACTION READ WRITE", false},
    };
    for (const auto& w : writes) {
        // One scope per statement, and an UPDATE after it in the same scope:
        // whatever the first did, the second is refused too.
        QString first, second;
        {
            ReadOnlyTransaction reading(db());
            first = errorOf([&] { Query(db(), QString::fromUtf8(w.sql)).open(); });
            try {
                Query(db(), QStringLiteral("UPDATE Item SET Price = 7")).exec();
                second = QStringLiteral("(no error)");
            } catch (const WriteRefusedError& e) {
                second = e.message();
            } catch (const DatabaseError& e) {
                // The transaction may already be failed (PostgreSQL), which refuses everything.
                second = e.message();
            }
        }
        EXPECT_NE(first, QStringLiteral("(no error)")) << w.sql;
        EXPECT_NE(second, QStringLiteral("(no error)")) << w.sql;
        if (w.refusedAsAWrite)
            EXPECT_TRUE(first.startsWith(writeRefusedMessage())) << w.sql << ": " << first.toStdString();
        EXPECT_EQ(rows(), before) << w.sql;
    }
    // Reading works, parameters bound; the refusal is its own kind of error.
    {
        ReadOnlyTransaction reading(db());
        EXPECT_EQ(Query(db(), QStringLiteral("SELECT Code FROM Item WHERE Price = :P"))
                      .bind(QStringLiteral("P"), 5.0)
                      .open()
                      .field(QStringLiteral("Code"))
                      .asString(),
                  QStringLiteral("A1"));
        EXPECT_THROW(Query(db(), QStringLiteral("DELETE FROM Item")).exec(), WriteRefusedError);
    }
    // Left able to write, in and out of a transaction.
    insertItem(QStringLiteral("A2"));
    {
        Transaction t(db());
        insertItem(QStringLiteral("A3"));
        t.commit();
    }
    EXPECT_EQ(count(QStringLiteral("Item")), 3);
    // It cannot lend its refusal to a transaction that writes.
    {
        Transaction t(db());
        EXPECT_THROW(ReadOnlyTransaction reading(db()), DatabaseError);
        insertItem(QStringLiteral("A4"));
        t.commit();
    }
    EXPECT_EQ(count(QStringLiteral("Item")), 4);
}

TEST_P(DatabaseTest, CachedUpdatesStayPendingAfterAFailedApplyAndApplyOnRetry)
{
    insertItem(QStringLiteral("OLD1"), 5);
    insertItem(QStringLiteral("OLD2"), 6);
    DataSet ds(db(), QStringLiteral("SELECT Id, Code, Price FROM Item ORDER BY Code"));
    ds.setUpdateSql({QStringLiteral("INSERT INTO Item (Code, Price) VALUES (:Code, :Price)"),
                     QStringLiteral("UPDATE Item SET Code = :Code, Price = :Price WHERE Id = :OLD_Id"),
                     QStringLiteral("DELETE FROM Item WHERE Id = :OLD_Id")});
    ds.open();
    ASSERT_EQ(ds.recordCount(), 2);
    ds.first();
    ds.setField(QStringLiteral("Price"), 7.5);  // OLD1 modified
    ds.next();
    ds.remove();                               // OLD2 deleted
    ds.append();
    ds.setField(QStringLiteral("Code"), QStringLiteral("NEW1"));
    ds.setField(QStringLiteral("Price"), 1.25);
    ds.append();
    ds.setField(QStringLiteral("Code"), QStringLiteral("NEW2"));  // Price missing: the engine refuses

    {
        Transaction t(db());
        EXPECT_THROW(ds.applyUpdates(), DatabaseError);
    }
    EXPECT_TRUE(ds.hasPendingChanges());
    EXPECT_EQ(count(QStringLiteral("Item")), 2);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.field(2, QStringLiteral("Code")).asString(), QStringLiteral("NEW2"));
    EXPECT_TRUE(ds.field(1, QStringLiteral("Id")).isNull());

    ds.setField(2, QStringLiteral("Price"), 2.0);
    {
        Transaction t(db());
        ds.applyUpdates();
        t.commit();
    }
    ds.commitUpdates();
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_GT(ds.field(1, QStringLiteral("Id")).asInt(), 0);  // identity given back after the commit

    Query q(db(), QStringLiteral("SELECT Code, Price FROM Item ORDER BY Code"));
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.field(0, QStringLiteral("Code")).asString(), QStringLiteral("NEW1"));
    EXPECT_EQ(q.field(1, QStringLiteral("Code")).asString(), QStringLiteral("NEW2"));
    EXPECT_EQ(q.field(2, QStringLiteral("Code")).asString(), QStringLiteral("OLD1"));
    EXPECT_DOUBLE_EQ(q.field(2, QStringLiteral("Price")).asFloat(), 7.5);
}

TEST_P(DatabaseTest, EngineErrorsComeInTheClassicWording)
{
    insertItem(QStringLiteral("DUP"));
    const QString dup = errorOf([&] { insertItem(QStringLiteral("dup")); });
    EXPECT_TRUE(dup.startsWith(QStringLiteral("Cannot insert duplicate key"))) << dup.toStdString();

    const QString nul = errorOf([&] {
        Query(db(), QStringLiteral("INSERT INTO Item (Code) VALUES (:Code)")).bind(QStringLiteral("Code"), QStringLiteral("N1")).exec();
    });
    EXPECT_TRUE(nul.toUpper().contains(QStringLiteral("CANNOT INSERT THE VALUE NULL INTO COLUMN 'PRICE'"))) << nul.toStdString();

    Query(db(), QStringLiteral("INSERT INTO ItemPart (Item, Note) SELECT Id, 'x' FROM Item")).exec();
    const QString ref = errorOf([&] { Query(db(), QStringLiteral("DELETE FROM Item")).exec(); });
    EXPECT_TRUE(ref.startsWith(QStringLiteral("DELETE statement conflicted with COLUMN REFERENCE"))) << ref.toStdString();

    EXPECT_THROW(StoredProc(db(), QStringLiteral("NoSuchProcedure")).exec(), DatabaseError);
}

// The server ends the session (a restart, an administrator, a dead network):
// the failure is worded as a network error, never empty, and the next action
// connects again and carries on.
TEST_P(DatabaseTest, ALostConnectionIsOpenedAgainByTheNextAction)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no connection to lose";
    test::ScratchDatabase other(GetParam(), QStringLiteral("kill"));
    auto terminate = [&] {
        const int backend = Query(db(), QStringLiteral("SELECT pg_backend_pid() AS Pid")).open().field(QStringLiteral("Pid")).asInt();
        Query(other.db(), QStringLiteral("SELECT pg_terminate_backend(:Pid)")).bind(QStringLiteral("Pid"), backend).open();
    };

    // A write outside a transaction is not repeated: it may have happened.
    terminate();
    const QString lost = errorOf([&] { insertItem(QStringLiteral("W1")); });
    EXPECT_TRUE(lost.contains(QStringLiteral("Possible network error"))) << lost.toStdString();
    EXPECT_TRUE(db().isLost());
    insertItem(QStringLiteral("W2"));  // the next action connects again
    EXPECT_FALSE(db().isLost());

    // A read, and the start of a transaction, simply run on a new connection.
    terminate();
    EXPECT_EQ(count(QStringLiteral("Item")), 1);
    terminate();
    {
        Transaction t(db());
        insertItem(QStringLiteral("T1"));
        t.commit();
    }
    EXPECT_EQ(count(QStringLiteral("Item")), 2);

    // Lost in the middle of a transaction: nothing of it is saved and the
    // commit does not pretend otherwise; the next transaction works.
    {
        Transaction t(db());
        insertItem(QStringLiteral("T2"));
        terminate();
        const QString midway = errorOf([&] { insertItem(QStringLiteral("T3")); });
        EXPECT_TRUE(midway.contains(QStringLiteral("Possible network error"))) << midway.toStdString();
        const QString commit = errorOf([&] { t.commit(); });
        EXPECT_TRUE(commit.contains(QStringLiteral("Possible network error"))) << commit.toStdString();
    }
    {
        Transaction t(db());
        insertItem(QStringLiteral("T4"));
        t.commit();
    }
    Query codes(db(), QStringLiteral("SELECT Code FROM Item ORDER BY Code"));
    codes.open();
    QStringList all;
    for (int r = 0; r < codes.recordCount(); ++r)
        all << codes.field(r, QStringLiteral("Code")).asString();
    EXPECT_EQ(all, (QStringList{QStringLiteral("T1"), QStringLiteral("T4"), QStringLiteral("W2")}));
}

// The connection drops while the rows of an answer are still arriving: the
// driver closes it without calling it lost. The rows read so far never pass
// for the whole answer; a read outside a transaction runs again, one inside
// reports the loss; and the next statement, whatever it is, connects again.
TEST_P(DatabaseTest, ADropWhileRowsArriveIsALostConnection)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no connection to lose";
    db().execute(QStringLiteral("CREATE SEQUENCE drops"));
    // Ends its own session once the sequence says so, half-way through the rows.
    const QString rows = QStringLiteral(
        "SELECT g, repeat('x', 200) AS Pad, CASE WHEN g = 20000 THEN "
        "CASE WHEN nextval('drops') <= :Drops THEN pg_terminate_backend(pg_backend_pid()) END END AS Ended "
        "FROM generate_series(1, 40000) g");
    auto read = [&](int drops) {
        db().execute(QStringLiteral("SELECT setval('drops', 1, false)"));
        return Query(db(), rows).bind(QStringLiteral("Drops"), drops).open().recordCount();
    };
    EXPECT_EQ(read(1), 40000); // read again on a new connection

    {
        Transaction t(db());
        insertItem(QStringLiteral("T1"));
        const QString lost = errorOf([&] { read(1); });
        EXPECT_TRUE(lost.contains(QStringLiteral("Possible network error"))) << lost.toStdString();
        const QString commit = errorOf([&] { t.commit(); });
        EXPECT_TRUE(commit.contains(QStringLiteral("Possible network error"))) << commit.toStdString();
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(QStringLiteral("Item")), 0);

    // Every kind of next statement connects again: a write, a transaction.
    const QString lost = errorOf([&] { read(2); }); // dropped again on the second try
    EXPECT_TRUE(lost.contains(QStringLiteral("Possible network error"))) << lost.toStdString();
    insertItem(QStringLiteral("W1"));
    {
        Transaction t(db());
        insertItem(QStringLiteral("T2"));
        t.commit();
    }
    EXPECT_EQ(count(QStringLiteral("Item")), 2);
}

MERIDOX_ON_ENGINES(DatabaseTest);

TEST(NamedParameters, ParsedOutsideLiteralsCommentsAndCasts)
{
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
    };
    const std::vector<Case> cases{
        {"SELECT * FROM T WHERE A = :A AND B = :a", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "a"}},
        {"SELECT ':X', \"c:Y\" FROM T WHERE Z = :Z", "SELECT ':X', \"c:Y\" FROM T WHERE Z = ?", {"Z"}},
        {"SELECT 'it''s :no' WHERE x = :Yes", "SELECT 'it''s :no' WHERE x = ?", {"Yes"}},
        {"SELECT x::int -- :Comment\n FROM T WHERE Id = :OLD_Id", "SELECT x::int -- :Comment\n FROM T WHERE Id = ?", {"OLD_Id"}},
        {"SELECT 1", "SELECT 1", {}},
    };
    for (const Case& c : cases) {
        const ParsedSql p = parseNamedParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST(ServerNames, ReadFromServerDat)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(ServerName::fromServerDat(folder).directory, QDir(folder).filePath(QStringLiteral("data")));

    struct Case {
        const char* line;
        Engine engine;
        const char* host;
        int port;
        const char* user;
    };
    const std::vector<Case> cases{
        {"postgresql://erp@db.local:5433/ignored?sslmode=require", Engine::PostgreSQL, "db.local", 5433, "erp"},
        {"postgresql://db.local", Engine::PostgreSQL, "db.local", 0, "vantel"},
        {"host=/run/pg port=5432 dbname=x", Engine::PostgreSQL, "/run/pg", 5432, "vantel"},
        {"sqlite:store", Engine::SQLite, "", 0, "vantel"},
    };
    for (const Case& c : cases) {
        QFile f(QDir(folder).filePath(QStringLiteral("Server.Dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(c.line) + "\r\nsecond line ignored\r\n");
        f.close();
        const ServerName s = ServerName::fromServerDat(folder);
        EXPECT_EQ(s.engine, c.engine) << c.line;
        EXPECT_EQ(s.host, QString::fromUtf8(c.host)) << c.line;
        EXPECT_EQ(s.port, c.port) << c.line;
        EXPECT_EQ(s.user, QString::fromUtf8(c.user)) << c.line;
    }
    EXPECT_EQ(ServerName::fromServerDat(folder).directory, QDir(folder).filePath(QStringLiteral("store")));
}

TEST(ServerNames, AnUnreachableServerOrFolderIsOneClearError)
{
    auto messageOf = [](const ServerName& s) {
        try {
            Database::open(QStringLiteral("unreachable"), s, QStringLiteral("DEMO"));
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QString();
    };
    const QString pg = messageOf(ServerName::parse(QStringLiteral("host=127.0.0.1 port=1 connect_timeout=2")));
    EXPECT_TRUE(pg.contains(QStringLiteral("host=127.0.0.1 port=1"))) << pg.toStdString();
    const QString dir = messageOf(ServerName::parse(QStringLiteral("/nonexistent/meridox")));
    EXPECT_TRUE(dir.contains(QStringLiteral("/nonexistent/meridox"))) << dir.toStdString();
    QTemporaryDir empty;
    const QString missing = messageOf(ServerName::parse(empty.path()));
    EXPECT_TRUE(missing.contains(QStringLiteral("'DEMO'"))) << missing.toStdString();
}

// A company file that is not a database, is empty or was cut short: the
// message names the database and its file and says what is wrong.
TEST(BadDatabases, AFileThatIsNotADatabaseIsNamedWithItsFile)
{
    QTemporaryDir dir;
    const ServerName server = ServerName::parse(dir.path());
    auto file = [&](const char* name) { return QDir(dir.path()).filePath(QString::fromUtf8(name) + QStringLiteral(".db")); };
    Database::create(server, QStringLiteral("GOOD"));
    {
        Database& good = Database::open(QStringLiteral("good"), server, QStringLiteral("GOOD"));
        good.execute(QStringLiteral("CREATE TABLE Filler (Id INTEGER PRIMARY KEY, Note TEXT)"));
        good.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                    "INSERT INTO Filler (Note) SELECT printf('%.200c', 'x') FROM n"));
        Database::close(QStringLiteral("good"));
    }
    QFile::copy(file("GOOD"), file("CUT"));
    QFile cut(file("CUT"));
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    QFile notDb(file("NOTDB"));
    ASSERT_TRUE(notDb.open(QIODevice::WriteOnly));
    notDb.write(QByteArray(8192, 'z'));
    notDb.close();
    QFile empty(file("EMPTY"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    struct Case {
        const char* database;
        const char* says;
    };
    for (const Case& c : {Case{"NOTDB", "file is not a database"}, Case{"CUT", "disk image is malformed"},
                          Case{"EMPTY", "the file is empty"}}) {
        QString message;
        try {
            Database::open(QStringLiteral("bad"), server, QString::fromUtf8(c.database));
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("database '%1'").arg(QString::fromUtf8(c.database)))) << message.toStdString();
        EXPECT_TRUE(message.contains(file(c.database))) << message.toStdString();
        EXPECT_FALSE(Database::isOpen(QStringLiteral("bad")));
    }
}

// A new company's data are its owner's alone: the folders made for it, its
// file, and the files the engine makes beside it (-wal, -shm), whatever the
// process's umask lets others read.
TEST(NewDatabases, TheFoldersAndFilesMadeAreTheOwnersOnly)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("srv/data"));
    const mode_t previous = ::umask(022);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const ServerName server = ServerName::parse(folder);
    Database::create(server, QStringLiteral("OWN"));
    {
        Database& d = Database::open(QStringLiteral("own"), server, QStringLiteral("OWN"));
        d.execute(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY)"));
        d.execute(QStringLiteral("INSERT INTO T (Id) VALUES (1)"));
        const auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        const QString file = QDir(folder).filePath(QStringLiteral("OWN.db"));
        EXPECT_EQ(mode(QDir(dir.path()).filePath(QStringLiteral("srv"))), 0700);
        EXPECT_EQ(mode(folder), 0700);
        for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
            EXPECT_EQ(mode(f), 0600) << f.toStdString();
        Database::close(QStringLiteral("own"));
    }
    // A folder that was there keeps its permissions.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &st), 0);
    EXPECT_EQ(int(st.st_mode & 0777), 0755);
    ::umask(previous);
}

// A server that accepts the connection and never answers: given up on within
// the bound, naming the server, in the network wording.
TEST(BadDatabases, AServerThatNeverAnswersIsGivenUpOnInTime)
{
    QTcpServer hung;  // the system completes the connection; nothing ever answers
    ASSERT_TRUE(hung.listen(QHostAddress::LocalHost));
    const ConnectionLimits before = Database::limits();
    ConnectionLimits quick = before;
    quick.connectSeconds = 2;
    Database::setLimits(quick);
    const QString where = QStringLiteral("host=127.0.0.1 port=%1").arg(hung.serverPort());
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        Database::open(QStringLiteral("hung"), ServerName::parse(where), QStringLiteral("DEMO"));
    } catch (const DatabaseError& e) {
        message = e.message();
    }
    const qint64 waited = clock.elapsed();
    Database::setLimits(before);
    EXPECT_LT(waited, 6000);
    EXPECT_TRUE(message.contains(where)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Possible network error"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("did not answer within 2 s"))) << message.toStdString();
}

} // namespace
