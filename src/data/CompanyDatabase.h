#pragma once
// Which company database the company connection (TDM, "DMdata") works on:
// the command line's, unless a window switched it to another database of
// the same server (check-in at a branch the distribution centre owns works
// on the centre's database). CompanyDbName stays the command line's.
#include <QString>

namespace meridox {

// Closes the company connection and opens it again on `name`, under the same
// account, without the after-connect steps; the settings, periods and
// currencies are then read from there.
void useCompanyDatabase(const QString& name);
// The database the company connection works on.
QString companyDatabaseName();

} // namespace meridox
