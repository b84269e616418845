// Many clerks saving purchase orders on one server at once, some of them
// killed in the middle of a save, then the promises checked: no partial
// document, no gap and no duplicate in the numbers, every document with its
// audit row and no audit row without its document, and a sound database.
// Run by hand (it is not part of the test suite):
//
//   stress_saves ENGINE [WRITERS] [DOCUMENTS] [KILLS] [LINES]
//
// ENGINE is sqlite or postgresql (PostgreSQL needs MERIDOX_TEST_PG, a libpq
// connection string). Each of WRITERS processes saves DOCUMENTS orders of
// LINES lines in the series PO-01; meanwhile KILLS times a writer is killed
// at a random moment and started again for what it has left. Prints the
// documents saved per second, the median and 99th percentile save time, and
// the checks; exits 1 when a check fails.
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "server/procedures/Procedures.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>

using namespace meridox;

namespace {

// Turns UTF-8 literals into QString, which the Thai remark needs.
QString S(const char* s) { return QString::fromUtf8(s); }

// checkInvariants reads the series for DocYear 2026 and expects numbers beginning PO26, both of
// which assume this date.
const QDate DocDate(2026, 12, 11);

// --- One writer: saves orders as the order window does ----------------------

int writer(const QStringList& args)
{
    // Arguments as start() passes them after "--writer": server target, database prefix, documents
    // still to save, lines per document.
    db::ServerName server = db::ServerName::parse(args.value(0));
    server.databasePrefix = args.value(1);
    const int count = args.value(2).toInt(), lines = args.value(3).toInt();
    server::registerProcedures();
    // Dialog boxes go to the recorder so no writer ever waits on one.
    ui::Dialogs::install(std::make_unique<ui::RecordingDialogs>());
    Session& session = Session::current();
    session.UserId = 2;
    session.MenuId = 2;
    session.CompanyDbName = S("DEMO");
    TDM& dm = TDM::instance();
    dm.setServer(server);
    // saved only grows after a commit; a lock timeout goes round again without counting.
    for (int saved = 0; saved < count;) {
        // An empty PoNo matches no header, so the set opens with the columns and no rows, ready
        // for one appended insert.
        db::DataSet hd(dm.database(), S("SELECT * FROM PoHd WHERE PoNo = :PoNo AND PoType = '1'"));
        hd.setUpdateSql({S("INSERT INTO PoHd (PoType, PoNo, PoDate, Vendor, Remark) VALUES ('1', :PoNo, :PoDate, "
                           ":Vendor, :Remark)"),
                         {},
                         {}});
        hd.bind(S("PoNo"), QString()).open();
        hd.append();
        hd.setField(S("PoDate"), DocDate);
        hd.setField(S("Vendor"), 1);
        hd.setField(S("Remark"), S("ทดสอบหลายผู้ใช้"));
        // PoHd = -1 matches no line, giving an empty set with PoDt's columns.
        db::DataSet dt(dm.database(), S("SELECT * FROM PoDt WHERE PoHd = -1"));
        dt.setUpdateSql(
            {S("INSERT INTO PoDt (PoHd, PoRecNo, PoDate, Product, ProductUnits, Fraction, Quantity, Price, Total) "
               "VALUES (:PoHd, :PoRecNo, :PoDate, :Product, :ProductUnits, :Fraction, :Quantity, :Price, :Total)"),
             {},
             {}});
        dt.open();
        // Products and units cycle 1..20; Total is 25.5 times the quantity, e.g. l = 2 gives 12 ×
        // 25.5 = 306.
        for (int l = 0; l < lines; ++l) {
            dt.append();
            dt.setField(S("PoRecNo"), l + 1);
            dt.setField(S("PoDate"), DocDate);
            dt.setField(S("Product"), 1 + l % 20);
            dt.setField(S("ProductUnits"), 1 + l % 20);
            dt.setField(S("Fraction"), 1);
            dt.setField(S("Quantity"), 10.0 + l);
            dt.setField(S("Price"), 25.5);
            dt.setField(S("Total"), 25.5 * (10.0 + l));
        }
        // Only the transaction is timed, not building the data sets.
        QElapsedTimer clock;
        clock.start();
        try {
            // The numbered header and its lines commit together or not at all; the controller's
            // "no partial document" and "no gap" checks rely on a killed writer leaving nothing
            // behind.
            db::Transaction tx(dm.database());
            // A negative id means the data module refused the save; its refusal becomes the thrown
            // error.
            const qint64 id = dm.PostWithNewNumber(hd, DocDate, S("PO-01"), S("PoNo"), S("PoNo"));
            if (id < 0)
                throw DatabaseError(dm.takeRefusal());
            // Each line gets the new header's Id before the lines are inserted.
            for (int l = 0; l < dt.recordCount(); ++l)
                dt.setField(l, S("PoHd"), id);
            dt.applyUpdates();
            tx.commit();
        } catch (const db::LockTimeoutError&) {
            std::printf("wait\n"); // another writer held the series too long: save again
            std::fflush(stdout);
            continue;
        } catch (const Error& e) {
            std::printf("error %s\n", qPrintable(e.message()));
            std::fflush(stdout);
            return 1;
        }
        // Pending changes are marked applied only once the transaction has committed.
        hd.commitUpdates();
        dt.commitUpdates();
        ++saved;
        // The save time goes out in microseconds; readOutput turns it into milliseconds.
        std::printf("saved %lld\n", static_cast<long long>(clock.nsecsElapsed() / 1000));
        std::fflush(stdout);
    }
    TDM::reset();
    db::Database::closeAll();
    return 0;
}

// --- The controller ----------------------------------------------------------

struct Writer {
    // left counts documents not yet reported saved and becomes the count for a restarted writer. A
    // save committed just before a kill but not yet printed is therefore made again; the checks
    // compare the series with the stored documents, not with WRITERS × DOCUMENTS.
    std::unique_ptr<QProcess> process;
    int left = 0;
    // Holds a trailing partial line until its newline arrives.
    QByteArray pending; // output not yet read to the end of a line
};

struct Tally {
    std::vector<double> saveMs;
    int waits = 0;
    QStringList errors;
};

// Consumes every complete line read so far and leaves any unfinished tail in pending for the next
// call.
void readOutput(Writer& w, Tally& tally)
{
    w.pending += w.process->readAllStandardOutput();
    int nl;
    while ((nl = w.pending.indexOf('\n')) >= 0) {
        const QByteArray line = w.pending.left(nl);
        w.pending.remove(0, nl + 1);
        if (line.startsWith("saved ")) {
            tally.saveMs.push_back(line.mid(6).toDouble() / 1000.0);
            --w.left;
        } else if (line == "wait") {
            ++tally.waits;
        } else if (line.startsWith("error ")) {
            tally.errors << QString::fromUtf8(line.mid(6));
        }
    }
}

// Starts this same program in writer mode for w.left documents; pending is cleared because a
// killed process's half line would otherwise join the new process's first line.
void start(Writer& w, const QString& target, const QString& prefix, int lines)
{
    w.process = std::make_unique<QProcess>();
    w.pending.clear();
    w.process->start(QCoreApplication::applicationFilePath(),
                     {S("--writer"), target, prefix, QString::number(w.left), QString::number(lines)});
    w.process->waitForStarted();
}

// Sorts a copy and rounds p × (n − 1) to an index: for 200 saves, p = 0.99 gives 197.01 + 0.5,
// index 197. Empty input gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

struct Check {
    QString what;
    bool ok;
    QString detail;
};

std::vector<Check> checkInvariants(db::Database& db, int lines)
{
    // The first column of the first row as an integer.
    auto scalar = [&](const QString& sql) { return db::Query(db, sql).open().rowValues(0).value(0).toLongLong(); };
    std::vector<Check> out;
    const qint64 docs = scalar(S("SELECT COUNT(*) FROM PoHd"));
    const qint64 lastNo = scalar(S("SELECT LastNo FROM DocumentNo WHERE Code = 'PO-01' AND DocYear = 2026"));
    const qint64 distinct = scalar(S("SELECT COUNT(DISTINCT PoNo) FROM PoHd"));
    const qint64 partial = scalar(
        S("SELECT COUNT(*) FROM PoHd h WHERE (SELECT COUNT(*) FROM PoDt d WHERE d.PoHd = h.Id) <> ")
        + QString::number(lines));
    const qint64 unaudited = scalar(S("SELECT COUNT(*) FROM PoHd h WHERE NOT EXISTS "
                                      "(SELECT 1 FROM UserLog l WHERE l.FunctionListId = 1 AND l.Remark = h.PoNo)"));
    const qint64 orphanAudit = scalar(S("SELECT COUNT(*) FROM UserLog l WHERE l.FunctionListId = 1 AND NOT EXISTS "
                                        "(SELECT 1 FROM PoHd h WHERE h.PoNo = l.Remark)"));
    const QString last = db::Query(db, S("SELECT MAX(PoNo) AS N FROM PoHd")).open().field(S("N")).asString();
    out.push_back({S("no duplicate number"), distinct == docs, S("%1 documents, %2 numbers").arg(docs).arg(distinct)});
    // Holds when the series counter equals the document count and the highest number is PO26 plus
    // the counter in eight digits, e.g. 800 gives PO2600000800.
    out.push_back({S("no gap in the numbers"),
                   lastNo == docs && last == S("PO26%1").arg(lastNo, 8, 10, QLatin1Char('0')),
                   S("series at %1, highest number %2").arg(lastNo).arg(last)});
    out.push_back(
        {S("no partial document"), partial == 0, S("%1 documents without exactly %2 lines").arg(partial).arg(lines)});
    out.push_back({S("one audit row per document"), unaudited == 0 && orphanAudit == 0,
                   S("%1 without, %2 left over").arg(unaudited).arg(orphanAudit)});
    // SQLite passes only when integrity_check answers "ok" and foreign_key_check returns no rows.
    if (db.engine() == db::Engine::SQLite) {
        const QString integrity = db::Query(db, S("PRAGMA integrity_check")).open().rowValues(0).value(0).toString();
        const int badKeys = db::Query(db, S("PRAGMA foreign_key_check")).open().recordCount();
        out.push_back({S("integrity check"), integrity == QLatin1String("ok") && badKeys == 0,
                       S("integrity_check: %1, foreign_key_check: %2 rows").arg(integrity).arg(badKeys)});
    } else {
        // amcheck's bt_index_check raises an error on a damaged B-tree index, which lands in the
        // catch below as a failed check.
        try {
            db.execute(S("CREATE EXTENSION IF NOT EXISTS amcheck"));
            const int checked =
                db::Query(db,
                          S("SELECT bt_index_check(c.oid) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                            "JOIN pg_am a ON a.oid = c.relam JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE a.amname = 'btree' AND n.nspname = current_schema()"))
                    .open()
                    .recordCount();
            out.push_back({S("integrity check"), true, S("amcheck: %1 indexes sound").arg(checked)});
        } catch (const DatabaseError& e) {
            out.push_back({S("integrity check"), false, e.message()});
        }
    }
    return out;
}

int controller(const QStringList& args)
{
    // Any word other than "postgresql" means SQLite; main has already rejected anything but the
    // two names.
    const db::Engine engine = args.value(0) == QLatin1String("postgresql") ? db::Engine::PostgreSQL
                                                                           : db::Engine::SQLite;
    // Defaults: 8 writers, 100 documents each, twice as many kills as writers, 5 lines per
    // document.
    const int writers = args.value(1, S("8")).toInt(), documents = args.value(2, S("100")).toInt(),
              kills = args.value(3, QString::number(2 * writers)).toInt(), lines = args.value(4, S("5")).toInt();
    if (!test::engineAvailable(engine)) {
        std::fprintf(stderr, "stress_saves: PostgreSQL needs MERIDOX_TEST_PG\n");
        return 2;
    }
    test::DemoServer demo(engine);
    const db::ServerName& server = demo.server();
    // Writers get the SQLite directory or the PostgreSQL connection string.
    const QString target = engine == db::Engine::SQLite ? server.directory : qEnvironmentVariable("MERIDOX_TEST_PG");

    std::vector<Writer> ws(static_cast<size_t>(writers));
    Tally tally;
    QElapsedTimer wall;
    wall.start();
    for (Writer& w : ws) {
        w.left = documents;
        start(w, target, server.databasePrefix, lines);
    }
    int killed = 0;
    // A fixed seed repeats the same random numbers, though when a kill lands still depends on the
    // clock.
    QRandomGenerator random(20261211);
    // The first kill comes 100 to 399 ms after the start.
    qint64 nextKill = 100 + random.bounded(300);
    // Polls each writer for up to 2 ms, restarting any that crashed with documents left; a writer
    // that ended normally, even on an error, stays stopped.
    for (;;) {
        bool running = false;
        for (Writer& w : ws) {
            w.process->waitForReadyRead(2);
            readOutput(w, tally);
            if (w.process->state() != QProcess::NotRunning) {
                running = true;
            } else if (w.left > 0 && w.process->exitStatus() == QProcess::CrashExit) {
                start(w, target, server.databasePrefix, lines); // killed: it carries on with what is left
                running = true;
            }
        }
        if (!running)
            break;
        // A chosen writer that has already stopped is not killed and the attempt does not count,
        // but the next kill time still moves on, 50 to 349 ms later.
        if (killed < kills && wall.elapsed() >= nextKill) {
            Writer& victim = ws[random.bounded(writers)];
            if (victim.process->state() == QProcess::Running) {
                victim.process->kill();
                // Its last output is read after it ends so saves it reported before dying are
                // counted.
                victim.process->waitForFinished();
                readOutput(victim, tally);
                ++killed;
            }
            nextKill = wall.elapsed() + 50 + random.bounded(300);
        }
    }
    const double seconds = wall.nsecsElapsed() / 1e9;

    const auto checks = checkInvariants(demo.company(), lines);
    // Any writer error fails the run even when every check passes.
    bool ok = tally.errors.isEmpty();
    std::printf("%s, %d writers x %d documents of %d lines, %d kills\n",
                engine == db::Engine::SQLite ? "SQLite" : "PostgreSQL", writers, documents, lines, killed);
    std::printf(
        "  %zu saves in %.1f s: %.1f documents/s; save time median %.1f ms, p99 %.1f ms; %d lock waits ran out\n",
        tally.saveMs.size(), seconds, tally.saveMs.size() / seconds, percentile(tally.saveMs, 0.5),
        percentile(tally.saveMs, 0.99), tally.waits);
    for (const Check& c : checks) {
        std::printf("  %-28s %s  (%s)\n", qPrintable(c.what), c.ok ? "ok  " : "FAIL", qPrintable(c.detail));
        ok = ok && c.ok;
    }
    for (const QString& e : tally.errors)
        std::printf("  writer error: %s\n", qPrintable(e));
    // Exit code 0 when every check passes and no writer reported an error, 1 otherwise.
    return ok ? 0 : 1;
}

} // namespace

// One executable plays both roles; the controller starts copies of itself with "--writer".
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--writer"))
        return writer(args.mid(1));
    // Exit code 2 for bad usage, as for a missing PostgreSQL server.
    if (args.isEmpty() || (args[0] != QLatin1String("sqlite") && args[0] != QLatin1String("postgresql"))) {
        std::fprintf(stderr, "usage: stress_saves sqlite|postgresql [WRITERS] [DOCUMENTS] [KILLS] [LINES]\n");
        return 2;
    }
    const int rc = controller(args);
    db::Database::closeAll();
    return rc;
}
