/*
 * Reaches the two databases beside the company's own and copies one head-office customer into the
 * company database. distributionCentreDatabase reuses or opens a named connection on the company's
 * server. connectHeadOffice works out the address from the settings row with headOfficeAddress,
 * probes it with headOfficeAnswers, then opens its own named connection under a shortened connect
 * limit. copyCustomerFromHeadOffice reads through a head connection and writes through TDM's
 * company connection. It translates the group, salesman and province ids by their codes, using
 * firstId and provinceId. A head office that cannot be reached gives a logged warning and nullptr
 * rather than an exception.
 */
#include "data/OtherDatabases.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Reachability.h"
#include "platform/db/Transaction.h"

#include <QDebug>
#include <QStringList>

namespace meridox {

namespace {

const QString DistributionCentre = QStringLiteral("NORLA");
// Connection names are process-wide keys: Database::isOpen, get, open and close all find the
// connection by them.
const QString DcConnection = QStringLiteral("DBNorla");
const QString HeadConnection = QStringLiteral("DBHead");

// The columns a head-office customer brings with it; the three ids among them
// (group, salesman, province) are translated by code.
const char* const kCopied[] = {
    "Code",       "Name",       "NameShort", "TaxNumber",   "TaxCode",     "Address1",      "Address2",
    "Address3",   "ZIPCode",    "PhoneNo",   "FaxNo",       "OpenAccount", "DueDays",       "CreditLimit",
    "Transport",  "PriceLevel", "DirectCus", "Remark",      "Picture",     "LocalCustomer", "DropCredit",
    "Blocked",    "Email",      "Website",   "AddDate",     "Currency",    "fob",           "statementperiod",
    "billperiod", "chqperiod",  "NameEng",   "DiscountStr", "DistanceKm",  "DistanceCost",  "PictureMap",
    "DiscName1",  "DiscName2",  "DiscName3", "DiscRate1",   "DiscRate2",   "DiscRate3",     "CustomerOther",
    "BranchHead", "BranchCode", "Zone",
};

// Returns the local Id whose Code matches, or else the smallest Id of the table. A head-office
// code unknown here, or an empty code, therefore maps to the table's first row rather than to
// null. Only an empty table gives a null variant, because MIN over no rows is NULL.
QVariant firstId(db::Database& db, const QString& table, const QString& code)
{
    db::Query byCode(db, QStringLiteral("SELECT Id FROM %1 WHERE Code = :Code").arg(table));
    // The by-code query is opened only for a non-empty code, because the check is short-circuited.
    if (!code.isEmpty() && !byCode.bind(QStringLiteral("Code"), code).open().isEmpty())
        return byCode.field(QStringLiteral("Id")).variant();
    db::Query first(db, QStringLiteral("SELECT MIN(Id) AS Id FROM %1").arg(table));
    return first.open().field(QStringLiteral("Id")).variant();
}

// A blank or all-space code returns a null variant, so the customer's Province stays empty.
// Otherwise it finds the Misc row of group CITY with that code, or inserts one carrying the head
// office's description and returns the new Id.
QVariant provinceId(db::Database& db, const QString& code, const QString& description)
{
    if (code.trimmed().isEmpty())
        return {};
    db::Query q(db, QStringLiteral("SELECT Id FROM Misc WHERE GroupCode = 'CITY' AND Code = :Code"));
    if (!q.bind(QStringLiteral("Code"), code).open().isEmpty())
        return q.field(QStringLiteral("Id")).variant();
    db::Query(db,
              QStringLiteral("INSERT INTO Misc (GroupCode, Code, Description, Blocked) "
                             "VALUES ('CITY', :Code, :Description, 'N')"))
        .bind(QStringLiteral("Code"), code)
        .bind(QStringLiteral("Description"), description)
        .exec();
    // Reads the id the INSERT just produced, using the dialect's identity SQL on the same
    // connection. It has to run straight after that INSERT.
    return db::Query(db, db.dialect().lastIdentitySql()).open().field(QStringLiteral("New_Id")).variant();
}

} // namespace

// An open connection is reused as it is. Otherwise existence is checked first, so a server without
// the database gives nullptr instead of a failing open.
db::Database* distributionCentreDatabase()
{
    if (db::Database::isOpen(DcConnection))
        return &db::Database::get(DcConnection);
    const db::ServerName server = TDM::instance().server();
    if (!db::Database::exists(server, DistributionCentre))
        return nullptr;
    return &db::Database::open(DcConnection, server, DistributionCentre);
}

QString missingDatabaseText(const QString& databaseName)
{
    return Session::current().tr(QStringLiteral("ไม่พบฐานข้อมูล %1 บนเครื่องแม่ข่าย").arg(databaseName),
                                 QStringLiteral("Database %1 is not on this server").arg(databaseName));
}

// MainServerIP takes two forms. A text containing "://" or "=", or starting with "sqlite:" or "/",
// is parsed as a whole server name. Anything else is host[:port] of a PostgreSQL server. For
// example, "hq:5433" gives host "hq" and port 5433. A plain "hq" keeps the base name's port.
HeadOfficeAddress headOfficeAddress()
{
    TDM& dm = TDM::instance();
    HeadOfficeAddress a;
    a.database = dm.config(QStringLiteral("MainDbName")).asString().trimmed();
    const QString where = dm.config(QStringLiteral("MainServerIP")).asString().trimmed();
    const db::ServerName company = dm.server();
    if (where.contains(QLatin1String("://")) || where.contains(u'=') || where.startsWith(QLatin1String("sqlite:"))
        || where.startsWith(u'/')) {
        a.server = db::ServerName::parse(where);
    } else {
        // A host (and port) of a server like the company's own.
        a.server = company.engine == db::Engine::PostgreSQL ? company
                                                            : db::ServerName::parse(QStringLiteral("postgresql://"));
        a.server.engine = db::Engine::PostgreSQL;
        a.server.host = where.section(u':', 0, 0);
        // A missing or non-numeric port gives 0 from toInt, and 0 leaves the base port unchanged.
        const int port = where.section(u':', 1, 1).toInt();
        if (port > 0)
            a.server.port = port;
    }
    // The database prefix always comes from the company's server, whichever branch built the
    // address.
    a.server.databasePrefix = company.databasePrefix;
    return a;
}

bool headOfficeAnswers(const HeadOfficeAddress& address, int tries)
{
    // An empty database name means there is no head office, so no echo is sent. An echo result of
    // 0 or more counts as an answer.
    return !address.database.isEmpty() && db::echoServer(address.server, 1000, tries) >= 0;
}

db::Database* connectHeadOffice()
{
    // Each call starts by closing DBHead, so the connection it returns is always freshly opened.
    db::Database::close(HeadConnection);
    const HeadOfficeAddress a = headOfficeAddress();
    if (a.database.isEmpty())
        return nullptr;
    if (!headOfficeAnswers(a, 4)) {
        qWarning().noquote() << "head office: no answer from" << a.server.describe() << "- working offline";
        return nullptr;
    }
    // An office that accepts the connection and never answers costs a short wait, not the usual one.
    const db::ConnectionLimits saved = db::Database::limits();
    db::ConnectionLimits limits = saved;
    limits.connectSeconds = 3;
    db::Database::setLimits(limits);
    try {
        db::Database& head = db::Database::open(HeadConnection, a.server, a.database);
        db::Database::setLimits(saved);
        return &head;
    } catch (const std::exception& e) {
        db::Database::setLimits(saved);
        // Closing after a failed open leaves no half-made DBHead entry behind. Only std::exception
        // is caught here.
        db::Database::close(HeadConnection);
        qWarning().noquote() << "head office: cannot connect to" << a.database << "on" << a.server.describe() << "-"
                             << e.what() << "- working offline";
        return nullptr;
    }
}

bool copyCustomerFromHeadOffice(db::Database& head, const QString& code)
{
    db::Query h(
        head,
        QStringLiteral("SELECT c.*, g.Code AS HeadGroupCode, s.Code AS HeadSalesmanCode, m.Code AS HeadProvinceCode, "
                       "m.Description AS HeadProvinceName FROM Customer c "
                       "LEFT JOIN CustomerGroup g ON g.Id = c.CustomerGroup LEFT JOIN Salesman s ON s.Id = c.Salesman "
                       "LEFT JOIN Misc m ON m.Id = c.Province WHERE c.Code = :Code"));
    // The code is trimmed and upper-cased before the look-up. A missing customer returns false
    // before any transaction is begun on the company database.
    if (h.bind(QStringLiteral("Code"), code.trimmed().toUpper()).open().isEmpty())
        return false;

    db::Database& local = TDM::instance().database();
    // The province insert and the customer write share this transaction. Nothing is committed
    // until the final commit, so an exception on the way leaves both uncommitted.
    db::Transaction tx(local);
    QStringList columns;
    QVariantHash values;
    for (const char* c : kCopied) {
        const QString name = QString::fromLatin1(c);
        // Only columns the head row actually has are copied. A head database lacking one of the
        // listed columns still copies the rest.
        if (h.hasField(name)) {
            columns << name;
            values.insert(name, h.field(name).variant());
        }
    }
    // The three id columns are always written, translated by code rather than taken over as
    // head-office ids.
    columns << QStringLiteral("CustomerGroup") << QStringLiteral("Salesman") << QStringLiteral("Province");
    values.insert(QStringLiteral("CustomerGroup"),
                  firstId(local, QStringLiteral("CustomerGroup"), h.field(QStringLiteral("HeadGroupCode")).asString()));
    values.insert(QStringLiteral("Salesman"),
                  firstId(local, QStringLiteral("Salesman"), h.field(QStringLiteral("HeadSalesmanCode")).asString()));
    values.insert(QStringLiteral("Province"),
                  provinceId(local, h.field(QStringLiteral("HeadProvinceCode")).asString(),
                             h.field(QStringLiteral("HeadProvinceName")).asString()));

    db::Query existing(local, QStringLiteral("SELECT Id FROM Customer WHERE Code = :Code"));
    // The match is on the Code value read from the head row, the same value the INSERT would
    // write.
    existing.bind(QStringLiteral("Code"), values.value(QStringLiteral("Code"))).open();
    QString sql;
    if (existing.isEmpty()) {
        // A new customer: not linked to a head code, a vendor or a bar code of this database.
        columns << QStringLiteral("Barcode") << QStringLiteral("HeadCode") << QStringLiteral("Vendor")
                << QStringLiteral("BarCodeId");
        values.insert(QStringLiteral("Barcode"), h.field(QStringLiteral("Barcode")).variant());
        values.insert(QStringLiteral("HeadCode"), QVariant());
        values.insert(QStringLiteral("Vendor"), QVariant());
        values.insert(QStringLiteral("BarCodeId"), 0);
        // The two joins give, for example, "INSERT INTO Customer (Code, Name) VALUES (:Code,
        // :Name)". Each parameter name is the column name.
        sql = QStringLiteral("INSERT INTO Customer (%1) VALUES (:%2)")
                  .arg(columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
    } else {
        // An existing customer keeps its own head code, vendor link and bar code.
        QStringList sets;
        // Code is left out of the SET list, compared without regard to case, so the key the row
        // was found by never changes. The row is addressed by its local Id instead.
        for (const QString& c : columns)
            if (c.compare(QLatin1String("Code"), Qt::CaseInsensitive) != 0)
                sets << c + QStringLiteral(" = :") + c;
        sql = QStringLiteral("UPDATE Customer SET %1 WHERE Id = :LocalId").arg(sets.join(QStringLiteral(", ")));
        values.insert(QStringLiteral("LocalId"), existing.field(QStringLiteral("Id")).variant());
    }
    db::Query write(local, sql);
    // Values are bound by the statement's own parameter names. Hash entries the SQL does not name,
    // such as Code in the UPDATE, are simply not used.
    for (const QString& p : write.paramNames())
        write.bind(p, values.value(p));
    write.exec();
    tx.commit();
    return true;
}

} // namespace meridox
