/*
 * TDMConfig is a lazily created single instance that owns the connection to the installation's
 * configuration database, registered under one fixed connection name, and the datasets read from
 * it. The first call to database() registers the server procedures, opens the configuration
 * database, runs its upgrades and loads the software and chat settings. GetCompanyConfig selects
 * the company whose database the run works on and fills the session with its name. CheckRight then
 * fills the session with the menu's rights, the user's own flags and the group's rights. The
 * constructor points the session's error-log and configuration-database hooks back at this
 * instance.
 */
#include "start/Dm_Config.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/chat/ChatOutbox.h"
#include "platform/db/StoredProc.h"
#include "platform/os/Machine.h"
#include "platform/dialogs/Dialogs.h"
#include "server/Installer.h"
#include "server/procedures/Procedures.h"

#include <QDir>
#include <QFile>

namespace meridox {

using db::DataSet;
using db::Query;

namespace {
// Decodes the literal as UTF-8, so the Thai literals below keep their characters.
QString S(const char* s) { return QString::fromUtf8(s); }
// Name under which database() opens the connection and by which reset() closes it, so it must
// differ from every other connection name in the process.
const QString Connection = QStringLiteral("DmCfg");
std::unique_ptr<TDMConfig>& single()
{
    // A function-local static is created on first use, so the instance does not depend on the
    // order in which other files' statics are initialised.
    static std::unique_ptr<TDMConfig> t;
    return t;
}
} // namespace

// The server is read from the Server.Dat of the working directory as it is when the instance is
// built.
TDMConfig::TDMConfig() : m_server(db::ServerName::fromServerDat(QDir::currentPath()))
{
    // Several runs may share one PostgreSQL server, each with its own databases (end-to-end tests).
    m_server.databasePrefix = qEnvironmentVariable("MERIDOX_DATABASE_PREFIX");
    // The session reaches the error log and the configuration database through these callbacks,
    // each calling back into this instance.
    Session::current().writeErrorLog = [this](const QString& m) { WriteErrorLog(m); };
    Session::current().configDatabase = [this]() -> db::Database& { return database(); };
}

TDMConfig& TDMConfig::instance()
{
    // After reset() the next call builds a fresh instance, which runs the constructor again and
    // re-points the session hooks.
    if (!single())
        single().reset(new TDMConfig());
    return *single();
}

void TDMConfig::reset()
{
    // The connection is closed before the instance goes, so a later database() finds it closed and
    // runs afterConnect again.
    db::Database::close(Connection);
    single().reset();
}

QString TDMConfig::ReadServerName()
{
    // Only the first line is read; an unreadable or missing file gives an empty string.
    QFile f(QDir::current().filePath(S("Server.Dat")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString line = QString::fromUtf8(f.readLine());
    // Strips every trailing CR and LF, so "host=x\r\n" gives "host=x".
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

QString TDMConfig::configDatabaseName()
{
    // Checked on every call: the VANTEL_CONFIG_NORLA database wins whenever it exists on the
    // server.
    return db::Database::exists(m_server, S("VANTEL_CONFIG_NORLA")) ? S("VANTEL_CONFIG_NORLA") : S("VANTEL_CONFIG");
}

db::Database& TDMConfig::database()
{
    // Everything in this branch runs only while no connection of this name is open, so each open
    // is followed by exactly one afterConnect.
    if (!db::Database::isOpen(Connection)) {
        server::registerProcedures();
        db::Database::open(Connection, m_server, configDatabaseName());
        afterConnect();
    }
    return db::Database::get(Connection);
}

// After connecting: the configuration upgrade script, then the software settings.
void TDMConfig::afterConnect()
{
    db::Database& db = db::Database::get(Connection);
    server::upgradeAtStart(db, schema::configUpgrades());
    // Drops any settings read through an earlier connection. QSoftware then reloads them; its call
    // to database() finds the connection already open, so it does not re-enter afterConnect.
    m_software.reset();
    QSoftware();
    // The installation's chat transport and address.
    applyChatSettings(db);
}

DataSet& TDMConfig::QSoftware()
{
    // Read once, on first use, and kept until afterConnect discards it.
    if (!m_software) {
        m_software = std::make_unique<DataSet>(database(), S("SELECT * FROM softwareconfig"));
        m_software->open();
    }
    return *m_software;
}

bool TDMConfig::GetCompanyConfig(const QString& rawName)
{
    // The name is upper-cased before it is matched against DatabaseList, so "demo" finds the row
    // for "DEMO".
    const QString name = rawName.toUpper();
    m_companyConfig = std::make_unique<DataSet>(
        database(), S("SELECT cc.*, d.DatabaseName, d.Description AS DatabaseDescription, d.YearNo, c.Code, c.NameThai, "
                      "c.NameEng, m.Description AS DefaultPosMenu FROM CompanyConfig cc "
                      "JOIN DatabaseList d ON d.Company = cc.Company JOIN Company c ON c.Id = d.Company "
                      "LEFT JOIN Menu m ON m.Id = cc.DefaultPosMenuId WHERE d.DatabaseName = :GetName"));
    m_companyConfig->bind(S("GetName"), name).open();
    // With no matching row the user is told, the session is left untouched and false is returned.
    if (m_companyConfig->isEmpty()) {
        ui::Dialogs::instance().information(S("Not Found Database : ") + name);
        return false;
    }
    Session& s = Session::current();
    // The session's company name is the NameThai of the first row.
    s.CompanyName = m_companyConfig->field(0, S("NameThai")).asString();
    s.CompanyDbName = name;
    // Lists each company whose Id appears in DatabaseList under this database name.
    m_company = std::make_unique<DataSet>(
        database(), S("SELECT Id, Code, NameThai, NameEng, ShortName, Address1, Address2, Address3, Address4, Province, Zip, "
                      "Telephone, Fax, EMail, Logo, TaxNo, RunYear AS RUNYEAR, FUNDNAME, "
                      "COALESCE(TaxBranchHead, 'N') AS TaxBranchHead, COALESCE(TaxBranchCode, '') AS TaxBranchCode, "
                      "TaxBranchName FROM Company WHERE Id IN (SELECT DISTINCT Company FROM DatabaseList "
                      "WHERE DatabaseName = :GetName)"));
    m_company->bind(S("GetName"), name).open();
    // Makes sure the software settings are loaded before the caller goes on.
    QSoftware();
    return true;
}

void TDMConfig::CheckRight(int menuId, int userId)
{
    Session& s = Session::current();
    db::StoredProc sp(database(), S("MENUCAPTION"));
    sp.setParam(S("@MENUID"), menuId).setParam(S("@USERID"), userId);
    sp.exec();
    // Only an output that trims to exactly "Y" counts as granted; "y", "N" or null all give false.
    auto yes = [&](const char* p) { return sp.param(S(p)).toString().trimmed() == QLatin1String("Y"); };
    s.MenuCaption = sp.param(S("@CAPTION")).toString().trimmed();
    s.UserCode = sp.param(S("@USERCODE")).toString();
    s.AccessRight = yes("@ACCESS_R");
    s.AddRight = yes("@ADD_R");
    s.ModifyRight = yes("@MODIFY_R");
    s.DeleteRight = yes("@DELETE_R");

    Query user(database(), S("SELECT * FROM UserName WHERE Id = :uid"));
    user.bind(S("uid"), userId).open();
    // With no user row the group is 0, and the group query below then looks up Id 0.
    const int group = user.isEmpty() ? 0 : user.field(S("GroupId")).asInt();
    s.LanguageThai = !user.isEmpty() && user.field(S("LanguageNo")).asInt() == 1;
    // A missing user row or a missing column gives false rather than an error.
    auto own = [&](const char* column) { return !user.isEmpty() && user.hasField(S(column)) && user.field(S(column)).isYes(); };
    s.Approve_PoLevel1 = own("Approve_PoLevel1");
    s.Approve_PoLevel2 = own("Approve_PoLevel2");
    s.Approve_PoLevel3 = own("Approve_PoLevel3");

    // Every right but the menu's four comes from the group's own row.
    Query g(database(), S("SELECT * FROM UserName WHERE Id = :uid"));
    g.bind(S("uid"), group).open();
    // Same rule as for the user's own flags: a missing row or column withholds the right.
    auto right = [&](const char* column) { return !g.isEmpty() && g.hasField(S(column)) && g.field(S(column)).isYes(); };
    s.Approve_PO = right("Approve_PO");
    s.Approved_PORQ = right("Approved_PORQ");
    s.CanSeeCost = right("CanSeeCost");
    s.UserSeeImport = right("UserSeeImport");

    // Each prompt is given in both languages, and s.tr chooses between them.
    s.SavePrompt = s.tr(S("จัดเก็บข้อมูล ?"), S("Save Data ?"));
    s.DeletePrompt = s.tr(S("ลบข้อมูล ?"), S("Delete Data ?"));
    s.ExitPrompt = s.tr(S("ออกจากโปรแกรม ?"), S("Exit Program ?"));
}

bool TDMConfig::AskConfirm(const QString& message)
{
    return ui::Dialogs::instance().question(message, Qt::blue);
}

void TDMConfig::WriteErrorLog(const QString& message)
{
    const Session& s = Session::current();
    // Runs through database(), so logging can be what first opens the configuration connection.
    db::StoredProc sp(database(), S("AddErrorLog"));
    sp.setParam(S("@CompName"), os::computerName())
        .setParam(S("@LogName"), os::userName())
        .setParam(S("@UserId"), s.UserId)
        .setParam(S("@MenuId"), s.MenuId)
        .setParam(S("@ErrorMsg"), message);
    sp.exec();
}

DataSet& TDMConfig::Qfranchise(const QString& dbName)
{
    // Each call replaces the dataset, so only the reference returned by the latest call stays
    // valid.
    m_franchise = std::make_unique<DataSet>(database(), S("SELECT Franchise FROM Branch WHERE ServerName = :dbName"));
    m_franchise->bind(S("dbName"), dbName).open();
    return *m_franchise;
}

} // namespace meridox
