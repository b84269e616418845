/*
 * Implements the notify command of the server tool. It checks that the company database exists,
 * opens the configuration database when the server has one, applies the pending upgrades to both,
 * then either lists the unsent chat notices or sends them and prints the counts. notifyCommand
 * splits off "--list" and returns -1 for a wrong argument count. notify returns 0 when nothing
 * waits any more, 1 when some notices still wait and 3 on failure. Once opened, both connections
 * are closed before every return.
 */
#include "tool/Notify.h"

#include "platform/chat/ChatOutbox.h"
#include "platform/db/Database.h"
#include "platform/db/StoredProc.h"
#include "platform/os/Errors.h"
#include "platform/os/Machine.h"
#include "server/Installer.h"
#include "server/procedures/Procedures.h"
#include "server/schema/Schema.h"

#include <cstdio>

namespace meridox::server {

const char* const NotifyUsage =
    "\n"
    "  notify  sends the chat notices that wait in the outbox of the company database COMPANY\n"
    "          (approval requests and approval notices the chat service did not take at once),\n"
    "          each once, with the installation's transport and address; an installation may run\n"
    "          it from a timer. Exit status 0 when none waits any more, 1 when some still wait,\n"
    "          3 when it could not be done. With --list it sends nothing and shows every notice\n"
    "          not yet sent: when it was written, its tries and the last answer received\n";

namespace {

// The two connection names closeConnections uses to close what notify opened.
const QString Connection = QStringLiteral("notify");
const QString ConfigConnection = QStringLiteral("notify-config");

// The installation's settings and error log live in its configuration database.
db::Database* openConfig(const db::ServerName& target)
{
    // The same preference as the GUI's configuration: VANTEL_CONFIG_NORLA first. When neither
    // database exists the result is null, and failures then go only to standard error.
    for (const QString name : {QStringLiteral("VANTEL_CONFIG_NORLA"), QStringLiteral("VANTEL_CONFIG")})
        if (db::Database::exists(target, name))
            return &db::Database::open(ConfigConnection, target, name);
    return nullptr;
}

void closeConnections()
{
    db::Database::close(Connection);
    db::Database::close(ConfigConnection);
}

QString when(const QDateTime& t)
{
    // An invalid time, such as a notice never tried, prints as "-".
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

int list(db::Database& db)
{
    const std::vector<ChatOutboxRow> rows = chatOutbox(db, true);
    for (const ChatOutboxRow& r : rows)
        std::printf("%6lld %-7s %-16s %-20s written %s, %d tr%s, last %s: %s\n", static_cast<long long>(r.id),
                    r.status.trimmed() == QLatin1String("G") ? "gave up" : "waiting", qPrintable(r.kind),
                    qPrintable(r.docNo), qPrintable(when(r.createdAt)), r.attempts, r.attempts == 1 ? "y" : "ies",
                    qPrintable(when(r.lastTryAt)),
                    qPrintable(r.lastAnswer.isEmpty() ? QStringLiteral("-") : r.lastAnswer));
    std::printf("meridox-server: %d chat notice(s) not sent\n", static_cast<int>(rows.size()));
    // Listing always succeeds with status 0.
    return 0;
}

} // namespace

int notifyCommand(const QStringList& args)
{
    // "--list" counts only as the first argument: "--list T C" lists, while "T C --list" has three
    // words and returns -1.
    const bool listOnly = !args.isEmpty() && args.first() == QLatin1String("--list");
    const QStringList rest = listOnly ? args.mid(1) : args;
    if (rest.size() != 2)
        return -1;
    return notify(db::ServerName::parse(rest[0]), rest[1], listOnly);
}

int notify(const db::ServerName& target, const QString& company, bool listOnly)
{
    try {
        registerProcedures();
        // Checked before anything is opened, so this early return has nothing to close.
        if (!db::Database::exists(target, company)) {
            std::fprintf(stderr, "meridox-server: there is no company database %s on %s\n", qPrintable(company),
                         qPrintable(target.describe()));
            return 3;
        }
        db::Database* config = openConfig(target);
        if (config) {
            // The configuration is upgraded and its chat settings applied before sending, so
            // notices go out with the installation's transport and address.
            upgradeAtStart(*config, schema::configUpgrades());
            applyChatSettings(*config);
        }
        db::Database& db = db::Database::open(Connection, target, company);
        upgradeAtStart(db, schema::companyUpgrades());
        if (listOnly) {
            const int status = list(db);
            closeConnections();
            return status;
        }
        // Each failure is printed and, when a configuration database is open, also logged with
        // user and menu 0. An error while logging is swallowed, so the remaining notices are still
        // sent.
        const ChatDelivery d = sendChatOutbox(db, {}, -1, [&](const QString& failure) {
            std::fprintf(stderr, "meridox-server: %s\n", qPrintable(failure));
            if (!config)
                return;
            try {
                db::StoredProc(*config, QStringLiteral("AddErrorLog"))
                    .setParam(QStringLiteral("@CompName"), os::computerName())
                    .setParam(QStringLiteral("@LogName"), os::userName())
                    .setParam(QStringLiteral("@UserId"), 0)
                    .setParam(QStringLiteral("@MenuId"), 0)
                    .setParam(QStringLiteral("@ErrorMsg"), failure)
                    .exec();
            } catch (const Error&) {
                // Standard error has it.
            }
        });
        int waiting = 0;
        // Only rows still marked "W" count as waiting; given-up notices do not, so a run that
        // leaves only "G" rows ends with status 0.
        for (const ChatOutboxRow& r : chatOutbox(db, true))
            waiting += r.status.trimmed() == QLatin1String("W") ? 1 : 0;
        std::printf("meridox-server: %s: %d chat notice(s) delivered, %d failed, %d waiting\n", qPrintable(company),
                    d.delivered, d.failed, waiting);
        closeConnections();
        return waiting == 0 ? 0 : 1;
    } catch (const Error& e) {
        closeConnections();
        std::fprintf(stderr, "meridox-server: %s\n", qPrintable(e.message()));
        return 3;
    }
}

} // namespace meridox::server
