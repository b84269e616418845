/*
 * Sends chat notices queued in the outbox through sendChatOutbox, and reports each failed try to
 * standard error and, when the session provides one, to the error log.
 */
#include "data/ChatNotices.h"

#include "data/Session.h"
#include "data/U_DM.h"

#include <QtDebug>

namespace meridox {

const QString kChatNoticeWaits = QString::fromUtf8("บริการแชทยังไม่ตอบรับ ข้อความจะถูกส่งเข้ากลุ่ม Line เมื่อบริการแชทตอบรับ");

namespace {

void logFailure(const QString& text)
{
    qWarning("%s", qPrintable(text));
    // Writing the error log may itself throw; catching everything keeps a logging failure from
    // escaping into the caller's send.
    try {
        if (Session::current().writeErrorLog)
            Session::current().writeErrorLog(text);
    } catch (...) {
        // The configuration database may be out of reach too; standard error has it.
    }
}

} // namespace

ChatDelivery sendChatNotices(db::Database& db, const QList<qint64>& ids, int waitMs)
{
    // Ids of zero or less are dropped, and with nothing left the default ChatDelivery returns
    // without reaching the outbox.
    QList<qint64> queued;
    for (qint64 id : ids)
        if (id > 0)
            queued << id;
    if (queued.isEmpty())
        return {};
    return sendChatOutbox(db, queued, waitMs, logFailure);
}

void sendWaitingChatNotices()
{
    // Unlike sendChatNotices, which never passes an empty list, this gives no ids and a zero wait
    // on TDM's company database.
    sendChatOutbox(TDM::instance().database(), {}, 0, logFailure);
}

} // namespace meridox
