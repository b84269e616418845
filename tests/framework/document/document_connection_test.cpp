// A save whose connection goes away at any step of the pipeline reports the
// loss, stores nothing of itself, and the next save and the next lookup work;
// a save into a database file deleted under the running program fails naming
// the file.
#include "DocumentFixture.h"

#include "platform/db/Query.h"

#include <QDir>
#include <QFileInfo>

using namespace meridox;
using namespace meridox::document;
using db::Query;

namespace {

const QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class ConnectionDropTest : public test::DocumentTest {
protected:
    void fillOrder(Document& d)
    {
        d.startNew();
        db::DataSet& hd = d.header();
        hd.setField(S("SubType"), S("01"));
        hd.setField(S("PoDate"), QDate(2026, 12, 11));
        hd.setField(S("Vendor"), 1);
        hd.setField(S("Total"), 66.0);
        d.lookUpSeries();
        d.lines().append();
        d.lines().setField(S("Product"), 1);
        d.lines().setField(S("ProductUnits"), 1);
        d.lines().setField(S("Fraction"), 1);
        d.lines().setField(S("Quantity"), 1.0);
        d.lines().setField(S("Price"), 66.0);
    }
    // What a save leaves behind: headers, lines, the series, audit rows.
    QString stored()
    {
        return scalar(S("SELECT (SELECT COUNT(*) FROM PoHd) || '/' || (SELECT COUNT(*) FROM PoDt) || '/' || "
                        "(SELECT LastNo FROM DocumentNo WHERE Code = 'PO-01') || '/' || (SELECT COUNT(*) FROM UserLog) "
                        "|| '/' || (SELECT MAX(Remark) FROM PoHd)"))
            .asString();
    }
    void expectNothingShownInTransaction()
    {
        EXPECT_TRUE(dialogs().shownInTransaction.isEmpty()) << dialogs().shownInTransaction.join(u'|').toStdString();
    }
};

// The server ends the saving session at each step: inside the statement of
// that step (a trigger terminates its own backend; at the commit, a deferred
// one; while the rows of a read arrive), or between two statements (another
// session terminates it while the client is busy).
TEST_P(ConnectionDropTest, ADropAtAnyStepOfTheSaveIsReportedAndTheNextActionsWork)
{
    if (GetParam() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no connection to lose";
    db::Database& other = company();
    other.execute(S("CREATE TABLE KillAt (Step TEXT)"));
    other.execute(S("CREATE FUNCTION kill_at() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "IF EXISTS (SELECT 1 FROM KillAt WHERE Step = TG_ARGV[0]) THEN "
                    "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); END IF; "
                    "RETURN NULL; END $$"));
    other.execute(
        S("CREATE TRIGGER kill_recheck AFTER UPDATE ON PoHd FOR EACH ROW EXECUTE FUNCTION kill_at('recheck')"));
    other.execute(
        S("CREATE TRIGGER kill_number AFTER UPDATE ON DocumentNo FOR EACH ROW EXECUTE FUNCTION kill_at('number')"));
    other.execute(S("CREATE TRIGGER kill_header AFTER INSERT ON PoHd FOR EACH ROW EXECUTE FUNCTION kill_at('header')"));
    other.execute(
        S("CREATE TRIGGER kill_lines AFTER INSERT OR UPDATE ON PoDt FOR EACH ROW EXECUTE FUNCTION kill_at('lines')"));
    other.execute(
        S("CREATE TRIGGER kill_effects AFTER UPDATE ON PoRQHd FOR EACH STATEMENT EXECUTE FUNCTION kill_at('effects')"));
    other.execute(
        S("CREATE TRIGGER kill_audit AFTER INSERT ON UserLog FOR EACH ROW EXECUTE FUNCTION kill_at('audit')"));
    other.execute(
        S("CREATE CONSTRAINT TRIGGER kill_commit AFTER INSERT OR UPDATE ON PoHd DEFERRABLE INITIALLY DEFERRED "
          "FOR EACH ROW EXECUTE FUNCTION kill_at('commit')"));

    QString dropAfter; // the step after which another session ends the saving one
    auto dropHere = [&](const char* step) {
        return [&, step](WriteContext&) {
            if (dropAfter != S(step))
                return;
            const int pid = Query(dm(), S("SELECT pg_backend_pid() AS Pid")).open().field(S("Pid")).asInt();
            Query(other, S("SELECT pg_terminate_backend(:Pid, 5000)")).bind(S("Pid"), pid).open();
        };
    };
    auto kind = test::orderKind();
    kind.saveRecheck.push_back(dropHere("recheck"));
    kind.afterHeaderWrite.push_back(dropHere("header"));
    // The kind's effects: one on another table, as an order clears its requisition.
    kind.afterLines.push_back([&](WriteContext& ctx) {
        Query(ctx.doc.database(), S("UPDATE PoRQHd SET Clear = Clear WHERE Id = 0")).exec();
    });
    kind.afterLines.push_back(dropHere("effects"));
    // An effect that reads many rows (as a stock effect reads balances): the
    // session ends while they arrive, which the driver reports as no error.
    kind.afterLines.push_back([&](WriteContext& ctx) {
        Query(ctx.doc.database(),
              S("SELECT g, repeat('x', 200) AS Pad, CASE WHEN g = 20000 AND EXISTS "
                "(SELECT 1 FROM KillAt WHERE Step = 'reading') THEN "
                "pg_terminate_backend(pg_backend_pid()) END AS Ended FROM generate_series(1, 40000) g"))
            .open();
    });

    Document d(dm(), kind);
    fillOrder(d);
    ASSERT_TRUE(d.save().done());
    int saved = 1;

    struct Case {
        const char* step;
        bool inside;   // in the statement of the step; else between it and the next
        bool existing; // saving a stored document (the re-check runs) or a new one
    };
    const Case cases[] = {
        {"recheck", true, true},   {"recheck", false, true}, {"number", true, false},  {"header", true, false},
        {"header", false, false},  {"lines", true, true},    {"lines", true, false},   {"effects", true, false},
        {"effects", false, false}, {"reading", true, true},  {"reading", true, false}, {"audit", true, true},
        {"audit", true, false},    {"commit", true, true},   {"commit", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.inside ? " inside" : " after") + (c.existing ? " existing" : " new"));
        if (!c.existing)
            fillOrder(d);
        d.header().setField(S("Remark"), S("try %1").arg(saved));
        d.lines().setField(0, S("Quantity"), saved + 1.0); // a stored document writes its line too
        const QString before = stored();
        if (c.inside)
            Query(other, S("INSERT INTO KillAt VALUES (:Step)")).bind(S("Step"), S(c.step)).exec();
        else
            dropAfter = S(c.step);
        const Result r = d.save();
        Query(other, S("DELETE FROM KillAt")).exec();
        dropAfter.clear();

        EXPECT_EQ(r.outcome, Result::Failed) << r.refusal.message.toStdString();
        EXPECT_TRUE(r.error.contains(S("Possible network error"))) << r.error.toStdString();
        EXPECT_EQ(stored().toStdString(), before.toStdString());
        EXPECT_EQ(d.header().field(S("Remark")).asString(), S("try %1").arg(saved)); // what was typed stays

        // The next lookup and the next save go through on a new connection.
        EXPECT_EQ(Query(dm(), S("SELECT COUNT(*) AS N FROM Product WHERE Id = 1")).open().field(S("N")).asInt(), 1);
        const Result again = d.save();
        ASSERT_TRUE(again.done()) << again.error.toStdString() << again.refusal.message.toStdString();
        ++saved;
        EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoHd WHERE Remark = 'try %1'").arg(saved - 1)).asInt(), 1);
    }
    EXPECT_EQ(count(S("PoHd")), scalar(S("SELECT LastNo FROM DocumentNo WHERE Code = 'PO-01'")).asInt());
    EXPECT_FALSE(dm().inTransaction());
    expectNothingShownInTransaction();
}

// The data folder of the embedded engine is deleted under the running
// program: the engine would go on writing into the deleted file. The save
// fails naming the file, and saves again once the file is back.
TEST_P(ConnectionDropTest, ASaveIntoADeletedDatabaseFileFailsNamingTheFile)
{
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "a server keeps its own files";
    const QString file = m_demo->server().directory + S("/DEMO.db");
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString moved = m_demo->server().directory + S("-moved");
    Document d(dm(), test::orderKind());
    fillOrder(d);
    ASSERT_TRUE(d.save().done());
    fillOrder(d);

    // Moved away, as when the folder is deleted (the open file lives on unseen).
    ASSERT_TRUE(QDir().rename(m_demo->server().directory, moved));
    Result r = d.save();
    EXPECT_EQ(r.outcome, Result::Failed);
    EXPECT_TRUE(r.error.contains(QDir::toNativeSeparators(file))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(S("deleted or moved"))) << r.error.toStdString();
    // Still gone: the next action says so again, naming the file.
    r = d.save();
    EXPECT_EQ(r.outcome, Result::Failed);
    EXPECT_TRUE(r.error.contains(QDir::toNativeSeparators(file))) << r.error.toStdString();

    ASSERT_TRUE(QDir().rename(moved, m_demo->server().directory));
    r = d.save();
    ASSERT_TRUE(r.done()) << r.error.toStdString();
    EXPECT_EQ(count(S("PoHd")), 2);
    expectNothingShownInTransaction();
}

MERIDOX_ON_ENGINES(ConnectionDropTest);

} // namespace
