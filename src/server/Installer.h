#pragma once
// Creates databases from the schema declaration and runs the upgrade
// scripts, on either engine.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/schema/Schema.h"

#include <QSet>
#include <QStringList>
#include <optional>

namespace meridox::server {

// The statements that create one table with its keys and indexes.
QStringList createTableStatements(const db::Dialect& dialect, const schema::Table& table);

// Creates every table, index and view of `schema` in an empty database.
void createSchema(db::Database& db, const schema::DatabaseSchema& schema);

// What the database holds (tables 'T', columns 'C', indexes 'I'), read in one
// query and kept up to date as steps add to it, so the scripts of one start
// test the catalogue without a query per step.
class Catalogue {
public:
    explicit Catalogue(db::Database& db);
    // From rows already read (Kind, TableName, ObjectName); rows of other kinds are left out.
    explicit Catalogue(const db::Query& rows);
    bool has(const char* kind, const QString& table, const QString& name = {}) const;
    void add(const char* kind, const QString& table, const QString& name = {});

private:
    static QString key(const QString& kind, const QString& table, const QString& name);
    QSet<QString> m_names;
};

// Runs one upgrade script; each step first tests the catalogue and changes
// nothing when its object exists. Returns the number of steps that changed something.
int runUpgrade(db::Database& db, const schema::UpgradeScript& script);
int runUpgrade(db::Database& db, const schema::UpgradeScript& script, Catalogue& catalogue);
int runUpgrades(db::Database& db, const std::vector<schema::UpgradeScript>& scripts);

// A program's row in CheckVersionProgramEXE: inserted with version 1 when
// missing and raised to `version` when lower, at every start.
struct ProgramVersion {
    QString programExe;
    int version = 0;
};

struct StartCheck {
    int storedVersion = 0;  // the program's row after the check (0 without a program)
    bool changed = false;   // whether anything was written
};

// Brings a database up to its upgrade scripts at the start of a run, safe
// however many users start at once. When nothing is missing (one read:
// pending fills, the version row, and the database's upgrade stamp or, on an
// engine that keeps none, the catalogue) nothing is written; a stamp that does
// not hold costs a read of the catalogue, and a database found complete is
// stamped once. Otherwise one transaction takes the database's upgrade lock,
// reads the catalogue afresh, runs every script, writes the version row and
// stamps the database, so two starts never add the same column or row.
StartCheck upgradeAtStart(db::Database& db, const std::vector<schema::UpgradeScript>& scripts,
                          const std::optional<ProgramVersion>& program = std::nullopt);

// Runs `statement`, one the embedded engine counts as a schema change though it
// adds nothing (gathering statistics), so that a database stamped as brought up
// to `scripts` stays stamped; one that was not stays as it was.
void executeKeepingStamp(db::Database& db, const std::vector<schema::UpgradeScript>& scripts,
                         const QString& statement);

// A fresh configuration or company database: base schema, then every upgrade, stamped.
void installConfigDatabase(db::Database& db);
void installCompanyDatabase(db::Database& db);

// After rows were inserted with explicit ids, identities continue after them.
void resetIdentities(db::Database& db, const schema::DatabaseSchema& schema);

} // namespace meridox::server
