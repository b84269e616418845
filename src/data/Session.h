#pragma once
// The session of one run: what the command line, the configuration database
// and the user's rights say. Filled once at start-up; read by every window.
#include <QDate>
#include <QHash>
#include <QString>
#include <functional>

namespace meridox {

namespace db {
class Database;
} // namespace db

struct Session {
    // Command line.
    int MenuNo = 0;
    QDate WorkDate;
    int MenuId = 0;
    int UserId = 0;
    // Company (upper-cased name as registered) and its profile.
    QString CompanyDbName;
    QString CompanyName;
    // Menu entry and rights.
    QString MenuCaption;
    QString UserCode;
    bool AccessRight = false;
    bool AddRight = false;
    bool ModifyRight = false;
    bool DeleteRight = false;
    bool LanguageThai = true;
    bool Approve_PO = false;
    bool Approved_PORQ = false;
    // The order amount levels the user may approve (the user's own row).
    bool Approve_PoLevel1 = false, Approve_PoLevel2 = false, Approve_PoLevel3 = false;
    bool CanSeeCost = false;
    bool UserSeeImport = false;
    QString SavePrompt = QStringLiteral("จัดเก็บข้อมูล ?");
    QString DeletePrompt = QStringLiteral("ลบข้อมูล ?");
    QString ExitPrompt = QStringLiteral("ออกจากโปรแกรม ?");

    // Writes one row to the suite's error log (set by the configuration data module).
    std::function<void(const QString& message)> writeErrorLog;
    // The suite's configuration database (branches, users, rights), for the
    // rules that read it; set by the configuration data module.
    std::function<db::Database&()> configDatabase;

    // The last text typed into the name field of a search window, by window,
    // offered again when Config.ShowLastSearch is "Y".
    QHash<QString, QString> LastSearchNames;

    // Picks the Thai or the English text by the user's language.
    QString tr(const QString& thai, const QString& english) const { return LanguageThai ? thai : english; }

    static Session& current();
};

} // namespace meridox
