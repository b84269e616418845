#pragma once
// Behaviour that depends on the installation: the company database's name
// ("NORLA", the distribution centre; "KWT"; "RIM_OS"), the branch's
// franchise flag, and the vendors a branch may buy from.
#include <QString>
#include <QVariantHash>

namespace meridox {

// Whether the company database is the installation `name`: compared trimmed
// and without regard to case.
bool isInstallation(const QString& name);

// The Franchise flag of the branch whose company database this is (the
// configuration database's Branch.ServerName); false without such a branch.
bool branchIsFranchise();

// Whether the company lives on one of the installation's central servers
// (softwareconfig.CentralServers, names separated by commas, compared with
// the server's host without regard to case): there orders are approved
// without amount levels and without chat notices. Never on the embedded server.
bool isCentralServer();

// Which vendors may be offered and typed. The search and the vendor field
// ask the same rule, so a search never offers a vendor the field refuses.
struct VendorRule {
    bool includeBlocked = false;     // the search may be asked to list blocked vendors too
    bool seeImport = false;          // the user's UserSeeImport
    bool franchise = false;          // the branch is a franchise
    bool distributionCentre = false; // the company database is NORLA
    bool excludeDirectItem = false;  // in NORLA: no 'Direct Item' vendors
    bool activeOnly = false;         // only VendorCurrentStatus "A"
    qint64 productFilter = 0;        // > 0: only vendors listed for this product (ProductVendorOther)

    // The rule of this session: the user's rights, the branch and the installation.
    static VendorRule forSession();
    // The condition on the vendor table under `alias`, with its parameters.
    // Flags that are NULL read as "N"; 'Direct Item' is compared trimmed.
    QString condition(const QString& alias, QVariantHash& params) const;
};

} // namespace meridox
