#pragma once
// The chat notices of this session's company database: sent after the commit that queued
// them, and what waits from earlier runs sent at start. Failed tries go to the error log.
#include "platform/chat/ChatOutbox.h"

namespace meridox {

// Told to the clerk when a notice waits in the outbox because the chat service did not
// take it at once.
extern const QString kChatNoticeWaits;

// Sends the notices `ids` that a committed transaction queued on `db`, waiting at most `waitMs`.
ChatDelivery sendChatNotices(db::Database& db, const QList<qint64>& ids, int waitMs = kChatWindowWaitMs);

// Sends every notice that waits from earlier runs, without waiting for the answers.
void sendWaitingChatNotices();

} // namespace meridox
