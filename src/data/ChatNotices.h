#pragma once
// The chat notices of this session's company database: sent after the commit that queued
// them, and what waits from earlier runs sent at start. Failed tries go to the error log.
#include "platform/chat/ChatOutbox.h"

namespace meridox {

// ChatOutbox.Kind of each notice.
inline const QString kChatApprovalRequest = QStringLiteral(
    "PoApproveRequest");                                           // print window, LineTokenPoApproveLevel1
inline const QString kChatApproved = QStringLiteral("PoApproved"); // order approval, LineTokenPoApproveLevel4
// The goods return's notice goes to LineTokenCloseReceive of the distribution centre's
// Config. Its save will queue it inside the return's transaction (queueChatNotice with this
// kind and the return number) and call sendChatNotices after the commit, as the approval does.
inline const QString kChatReturned = QStringLiteral("CloseReceive");

// Told to the clerk when a notice waits in the outbox because the chat service did not
// take it at once.
extern const QString kChatNoticeWaits;

// Sends the notices `ids` that a committed transaction queued on `db`, waiting at most `waitMs`.
ChatDelivery sendChatNotices(db::Database& db, const QList<qint64>& ids, int waitMs = kChatWindowWaitMs);

// Sends every notice that waits from earlier runs, without waiting for the answers.
void sendWaitingChatNotices();

} // namespace meridox
