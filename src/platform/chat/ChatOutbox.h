#pragma once
// The chat outbox of a company database. A notice is written to ChatOutbox in the same
// transaction as the event it tells of, so it exists exactly when the event does, and it is
// sent after the commit from a worker thread. What could not be sent waits there for a later
// try (the next start of the program, or `meridox-server notify`), up to kChatMaxAttempts.
// Each notice keeps one retry key for all its tries, so the service delivers it once.
#include "platform/chat/SendLine.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace meridox::db {
class Database;
} // namespace meridox::db

namespace meridox {

// Failed tries after which a notice is given up.
inline constexpr int kChatMaxAttempts = 20;
// The longest a window waits for its notice to be answered.
inline constexpr int kChatWindowWaitMs = 3000;

// ChatOutbox.Status: waiting, sent, given up.
inline constexpr char kChatWaiting = 'W';
inline constexpr char kChatSent = 'S';
inline constexpr char kChatGivenUp = 'G';

struct ChatNotice {
    QString kind;   // what it tells of, such as "PoApproveRequest"
    QString docNo;  // the document it is about
    QString sendTo; // the group id (push) or the group's token (form post)
    QString text;
};

// Writes `notice` with a new retry key, joining the transaction open on `db`. Returns the
// new row's id; writes nothing and returns 0 when the notice has nowhere to go.
qint64 queueChatNotice(db::Database& db, const ChatNotice& notice);

struct ChatOutboxRow {
    qint64 id = 0;
    QString kind, docNo, sendTo, text, retryKey, status, lastAnswer;
    int attempts = 0;
    QDateTime createdAt, lastTryAt, sentAt;
};

// The outbox, oldest first: every notice not yet sent (waiting or given up), or all of them.
std::vector<ChatOutboxRow> chatOutbox(db::Database& db, bool unsentOnly);

// Where failed tries are written: the text names the notice and the answer received.
using ChatFailureLog = std::function<void(const QString&)>;

struct ChatDelivery {
    int delivered = 0; // answered and delivered (409: delivered before)
    int failed = 0;    // answered otherwise, or not answered within a try's bound
    int pending = 0;   // not answered within the wait: recorded when the answer comes
};

// Sends the waiting notices of `db` (those of `ids` only, when not empty) from a worker
// thread and waits at most `waitMs` (negative: until every one is answered) with the event
// loop running, user input excepted, so the window keeps painting. Answers are recorded on
// this thread as they come, also after the wait: a delivered notice is marked sent, a failed
// try is counted and written to `log`, and a notice is given up at kChatMaxAttempts. The
// channel access token is Config.LineChannelToken; the transport and address are the
// installation's (chatTransport, chatNotifyEndpoint).
ChatDelivery sendChatOutbox(db::Database& db, const QList<qint64>& ids, int waitMs, const ChatFailureLog& log);

// Reads the installation's chat transport and address from softwareconfig of the
// configuration database (ChatTransport, ChatNotifyUrl) and applies them.
void applyChatSettings(db::Database& configDb);

} // namespace meridox
