/*
 * Answers questions about the installation from the company database's name, the configuration
 * database's Branch and softwareconfig tables, and the session's user. It also builds the vendor
 * condition that VendorRule applies. Without a configuration database, the franchise and
 * central-server checks give false.
 */
#include "data/Installation.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace meridox {

namespace {

QString companyDbName()
{
    // TDM's name wins when it is set; the session's name is only the fallback.
    const QString dm = TDM::instance().CompanyDbName;
    return (dm.isEmpty() ? Session::current().CompanyDbName : dm).trimmed();
}

} // namespace

bool isInstallation(const QString& name)
{
    return companyDbName().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

bool branchIsFranchise()
{
    const Session& s = Session::current();
    if (!s.configDatabase)
        return false;
    db::Query q(s.configDatabase(), QStringLiteral("SELECT Franchise FROM Branch WHERE ServerName = :dbName"));
    q.bind(QStringLiteral("dbName"), companyDbName()).open();
    return !q.isEmpty() && q.field(QStringLiteral("Franchise")).isYes();
}

bool isCentralServer()
{
    const Session& s = Session::current();
    if (!s.configDatabase)
        return false;
    db::Database& cfg = s.configDatabase();
    // Only a PostgreSQL configuration server can be central; any other engine gives false without
    // a query.
    if (cfg.engine() != db::Engine::PostgreSQL)
        return false;
    db::Query q(cfg, QStringLiteral("SELECT CentralServers FROM softwareconfig"));
    q.open();
    const QString host = cfg.server().host.trimmed();
    // Every softwareconfig row is searched, and blank entries between commas are skipped, so
    // "a,,b" never matches an empty host.
    for (int r = 0; r < q.recordCount(); ++r)
        for (const QString& name : q.field(r, QStringLiteral("CentralServers")).asString().split(u','))
            if (!name.trimmed().isEmpty() && name.trimmed().compare(host, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

VendorRule VendorRule::forSession()
{
    VendorRule r;
    r.seeImport = Session::current().UserSeeImport;
    r.distributionCentre = isInstallation(QStringLiteral("NORLA"));
    // The franchise flag is read only outside the distribution centre, where it would not change
    // the condition.
    r.franchise = !r.distributionCentre && branchIsFranchise();
    return r;
}

QString VendorRule::condition(const QString& alias, QVariantHash& params) const
{
    // With alias "v", columns become "v.Blocked"; an empty alias leaves them bare.
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    // Trimmed and upper-cased: a function's result compares by its bytes on both engines.
    const QString direct = QStringLiteral("UPPER(TRIM(%1ReplenishmentType)) = 'DIRECT ITEM'").arg(a);
    const QString notDirect = QStringLiteral("COALESCE(UPPER(TRIM(%1ReplenishmentType)), '') <> 'DIRECT ITEM'").arg(a);
    const QString franchiseVendor = QStringLiteral("COALESCE(%1UseFranchise, 'N') = 'Y'").arg(a);
    const QString notFranchiseVendor = QStringLiteral("COALESCE(%1UseFranchise, 'N') <> 'Y'").arg(a);
    QStringList c;
    if (!includeBlocked)
        c << QStringLiteral("COALESCE(%1Blocked, 'N') <> 'Y'").arg(a);
    if (!seeImport)
        c << QStringLiteral("COALESCE(%1VendorImport, 'N') <> 'Y'").arg(a);
    // The centre excludes franchise vendors, a franchise branch takes direct-item or franchise
    // vendors, and any other branch takes only direct-item vendors that are not franchise vendors.
    if (distributionCentre) {
        c << notFranchiseVendor;
        if (excludeDirectItem)
            c << notDirect;
    } else if (franchise) {
        c << QStringLiteral("(%1 OR %2)").arg(direct, franchiseVendor);
    } else {
        c << direct << notFranchiseVendor;
    }
    if (activeOnly)
        c << QStringLiteral("%1VendorCurrentStatus = 'A'").arg(a);
    if (productFilter > 0) {
        // The product id goes in as the RuleProduct parameter, which the caller must bind with the
        // rest of `params`.
        c << QStringLiteral("%1Id IN (SELECT o.Vendor FROM ProductVendorOther o WHERE o.Product = :RuleProduct)")
                 .arg(a);
        params.insert(QStringLiteral("RuleProduct"), productFilter);
    }
    return c.join(QStringLiteral(" AND "));
}

} // namespace meridox
