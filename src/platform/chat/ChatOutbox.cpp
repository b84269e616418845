/*
 * Keeps chat notices in the ChatOutbox table and sends them. queueChatNotice writes a waiting
 * ('W') row with a fresh retry key, chatOutbox reads rows back, and sendChatOutbox sends the
 * waiting rows on a detached worker thread. Each answer is posted back to the caller's thread
 * through a receiver object, where record() marks the row sent ('S') or counts a failed attempt,
 * giving up ('G') at kChatMaxAttempts. The caller may wait in a local event loop for up to waitMs,
 * and what is still unanswered then is returned as pending. A post routine holds the program's end
 * while workers run.
 */
#include "platform/chat/ChatOutbox.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QtDebug>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace meridox {

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Worker threads still running: the program's end waits for them (each ends within one
// try's bound), so none touches the network objects after the application is gone.
struct Workers {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    // Makes sure qAddPostRoutine is registered only once, however many sends run.
    bool waitInstalled = false;
};

Workers& workers()
{
    static Workers w;
    return w;
}

// The wait is bounded: it returns after kSendLineTimeoutMs + 1000 ms even if workers are still
// running.
void waitForWorkers()
{
    Workers& w = workers();
    std::unique_lock lock(w.mutex);
    w.idle.wait_for(lock, std::chrono::milliseconds(kSendLineTimeoutMs + 1000), [&] { return w.running == 0; });
}

struct Job {
    qint64 id = 0;
    ChatSend send;
};

// What the waiting side and the recording of answers share, all on the caller's thread.
struct Round {
    QString connection;
    QString databaseName;
    ChatFailureLog log;
    ChatDelivery counts;
    // Counts down once per answer. Reaching 0 quits the waiting loop, and whatever remains at
    // return becomes pending.
    int unanswered = 0;
    // Set only while loop.exec runs; answers that arrive after the caller returned find it null.
    QEventLoop* loop = nullptr; // while the caller waits
};

QString describe(const Job& job, const QString& kind, const QString& docNo)
{
    return S("Chat notice %1 (%2 %3)").arg(job.id).arg(kind, docNo.trimmed());
}

// Records one answer on the caller's thread. A notice whose answer cannot be recorded now
// stays waiting; its next try carries the same retry key, so it is still delivered once.
void record(Round& round, qint64 id, const ChatAnswer& answer, const QString& what)
{
    // Counting happens before any database check, so the counts include answers whose rows cannot
    // be updated.
    --round.unanswered;
    answer.delivered ? ++round.counts.delivered : ++round.counts.failed;
    try {
        // If the connection is gone, now points at another database, or is inside a transaction,
        // nothing is written and the row stays 'W'.
        if (!db::Database::isOpen(round.connection))
            return;
        db::Database& db = db::Database::get(round.connection);
        if (db.databaseName() != round.databaseName || db.inTransaction())
            return;
        // A delivered answer stores its status code; a failed one stores the first 255 characters
        // of its text.
        const QString said = answer.delivered ? QString::number(answer.status) : answer.text.left(255);
        const QDateTime now = QDateTime::currentDateTime();
        if (answer.delivered) {
            // The Status <> 'S' guard stops a repeated answer from counting the attempt twice.
            db::Query(db,
                      S("UPDATE ChatOutbox SET Status = 'S', Attempts = Attempts + 1, LastTryAt = :Now, "
                        "SentAt = :Now, LastAnswer = :Answer WHERE Id = :Id AND Status <> 'S'"))
                .bind(S("Now"), now)
                .bind(S("Answer"), said)
                .bind(S("Id"), id)
                .exec();
            return;
        }
        // The CASE sees the old Attempts. For example, with kChatMaxAttempts 3 and Attempts 2, 2 +
        // 1 >= 3 gives 'G'. Only 'W' rows change, so sent or given-up rows stay as they are.
        db::Query(db,
                  S("UPDATE ChatOutbox SET Attempts = Attempts + 1, LastTryAt = :Now, LastAnswer = :Answer, "
                    "Status = CASE WHEN Attempts + 1 >= :Most THEN 'G' ELSE 'W' END "
                    "WHERE Id = :Id AND Status = 'W'"))
            .bind(S("Now"), now)
            .bind(S("Answer"), said)
            .bind(S("Most"), kChatMaxAttempts)
            .bind(S("Id"), id)
            .exec();
        // Only failures reach the log callback.
        if (round.log)
            round.log(what + S(": ") + answer.text);
    } catch (const std::exception& e) {
        qWarning("%s: the answer could not be recorded: %s", qPrintable(what), e.what());
    } catch (...) {
        qWarning("%s: the answer could not be recorded", qPrintable(what));
    }
}

} // namespace

// Writes nothing and returns 0 when the recipient is blank or the text is empty. The new id is
// read back through its unique retry key.
qint64 queueChatNotice(db::Database& db, const ChatNotice& notice)
{
    if (notice.sendTo.trimmed().isEmpty() || notice.text.isEmpty())
        return 0;
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    db::Query(db,
              S("INSERT INTO ChatOutbox (Kind, DocNo, SendTo, Message, RetryKey, Status, Attempts, CreatedAt) "
                "VALUES (:Kind, :DocNo, :SendTo, :Message, :RetryKey, 'W', 0, :Now)"))
        .bind(S("Kind"), notice.kind)
        .bind(S("DocNo"), notice.docNo.trimmed())
        .bind(S("SendTo"), notice.sendTo.trimmed())
        .bind(S("Message"), notice.text)
        .bind(S("RetryKey"), key)
        .bind(S("Now"), QDateTime::currentDateTime())
        .exec();
    return db::Query(db, S("SELECT Id FROM ChatOutbox WHERE RetryKey = :RetryKey"))
        .bind(S("RetryKey"), key)
        .open()
        .field(S("Id"))
        .asInteger();
}

// With unsentOnly set, both 'W' and 'G' rows are returned, since only 'S' is excluded.
std::vector<ChatOutboxRow> chatOutbox(db::Database& db, bool unsentOnly)
{
    db::Query q(
        db, S("SELECT * FROM ChatOutbox") + (unsentOnly ? S(" WHERE Status <> 'S'") : QString()) + S(" ORDER BY Id"));
    q.open();
    std::vector<ChatOutboxRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        ChatOutboxRow r;
        r.id = q.field(S("Id")).asInteger();
        r.kind = q.field(S("Kind")).asString();
        r.docNo = q.field(S("DocNo")).asString();
        r.sendTo = q.field(S("SendTo")).asString();
        r.text = q.field(S("Message")).asString();
        r.retryKey = q.field(S("RetryKey")).asString();
        r.status = q.field(S("Status")).asString();
        r.lastAnswer = q.field(S("LastAnswer")).asString();
        r.attempts = q.field(S("Attempts")).asInt();
        r.createdAt = q.field(S("CreatedAt")).asDateTime();
        r.lastTryAt = q.field(S("LastTryAt")).asDateTime();
        r.sentAt = q.field(S("SentAt")).asDateTime();
        rows.push_back(std::move(r));
    }
    return rows;
}

ChatDelivery sendChatOutbox(db::Database& db, const QList<qint64>& ids, int waitMs, const ChatFailureLog& log)
{
    const ChatTransport transport = chatTransport();
    std::vector<Job> jobs;
    QStringList kinds, docNos;
    // Only 'W' rows are sent, so given-up rows never go again. An empty ids list means every
    // waiting row.
    for (const ChatOutboxRow& r : chatOutbox(db, true)) {
        if (r.status.trimmed() != QLatin1String("W") || (!ids.isEmpty() && !ids.contains(r.id)))
            continue;
        Job job;
        job.id = r.id;
        job.send.transport = transport;
        job.send.to = r.sendTo;
        job.send.text = r.text;
        job.send.retryKey = r.retryKey;
        jobs.push_back(std::move(job));
        kinds << r.kind;
        docNos << r.docNo;
    }
    if (jobs.empty())
        return {};
    // Answers come back through the event loop; without an application there is none.
    if (!QCoreApplication::instance())
        return {0, 0, int(jobs.size())};
    const QString channelToken =
        db::Query(db, S("SELECT LineChannelToken FROM Config")).open().field(S("LineChannelToken")).asString();
    for (Job& job : jobs)
        job.send.channelToken = channelToken;
    // Shared because the answers posted by the worker may outlive this call when the caller stops
    // waiting.
    auto round = std::make_shared<Round>();
    round->connection = db.connectionName();
    round->databaseName = db.databaseName();
    round->log = log;
    round->unanswered = int(jobs.size());

    // Answers come back to this thread through `receiver`, which lives until the last one.
    auto* receiver = new QObject;
    QDeadlineTimer deadline = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    // A try inside the wait ends a little before it, so its answer is still recorded.
    // Without a wait (or past it), each try has the full bound of its own.
    const qint64 tryBound = waitMs <= 0 ? kSendLineTimeoutMs : std::min<qint64>(kSendLineTimeoutMs, waitMs - 100);
    {
        Workers& w = workers();
        std::lock_guard lock(w.mutex);
        // Counted before the thread starts, so the end-of-program wait cannot miss it.
        ++w.running;
        if (!w.waitInstalled && QCoreApplication::instance()) {
            qAddPostRoutine(waitForWorkers);
            w.waitInstalled = true;
        }
    }
    std::thread([jobs, kinds, docNos, round, receiver, tryBound, waitMs, started = QDeadlineTimer(waitMs)] {
        for (size_t i = 0; i < jobs.size(); ++i) {
            Job job = jobs[i];
            // Each try gets what remains of the wait minus 100 ms, never below 200 ms. Past the
            // wait, or without one, it gets the full kSendLineTimeoutMs.
            const qint64 left = waitMs <= 0 || started.hasExpired() ? kSendLineTimeoutMs
                                                                    : started.remainingTime() - 100;
            job.send.timeoutMs = int(std::max<qint64>(200, std::min(tryBound, left)));
            const ChatAnswer answer = sendChat(job.send);
            const bool last = i + 1 == jobs.size();
            const QString what = describe(job, kinds[int(i)], docNos[int(i)]);
            // The lambda is queued to the receiver's thread, so record() and the loop's quit run
            // there, never on the worker.
            QMetaObject::invokeMethod(
                receiver,
                [round, receiver, id = job.id, answer, what, last] {
                    record(*round, id, answer, what);
                    if (round->loop && round->unanswered == 0)
                        round->loop->quit();
                    if (last)
                        receiver->deleteLater();
                },
                Qt::QueuedConnection);
        }
        // Decremented only after the last answer was posted; notify_all wakes waitForWorkers.
        Workers& w = workers();
        std::lock_guard lock(w.mutex);
        --w.running;
        w.idle.notify_all();
    }).detach();

    // A waitMs of 0 returns at once with everything pending. A negative waitMs starts no timer and
    // waits until every answer has come.
    if (waitMs != 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (!deadline.isForever())
            timer.start(int(std::max<qint64>(0, deadline.remainingTime())));
        round->loop = &loop;
        // Excluding user input keeps the user from acting in the window during the wait.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        round->loop = nullptr;
    }
    ChatDelivery counts = round->counts;
    // Answers arriving after this point are still recorded in the table but are not in the
    // returned counts.
    counts.pending = round->unanswered;
    return counts;
}

void applyChatSettings(db::Database& configDb)
{
    db::Query q(configDb, S("SELECT * FROM softwareconfig"));
    q.open();
    if (q.isEmpty())
        return;
    // Both columns are optional. An unrecognised transport word only logs a warning and does not
    // call setChatTransport.
    if (q.hasField(S("ChatTransport"))) {
        ChatTransport transport = ChatTransport::Push;
        const QString word = q.field(S("ChatTransport")).asString();
        if (chatTransportFromText(word, transport))
            setChatTransport(transport);
        else
            qWarning("softwareconfig.ChatTransport \"%s\" is neither push nor form; chat notices are pushed",
                     qPrintable(word));
    }
    if (q.hasField(S("ChatNotifyUrl")))
        setChatNotifyEndpoint(q.field(S("ChatNotifyUrl")).asString());
}

} // namespace meridox
