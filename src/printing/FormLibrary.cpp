/*
 * Runs the form-library entry points on the report engine: both resolve the form file under the
 * forms folder and pick a database by the company name given. DllPrintForm builds the report, sets
 * DocNo and UserCode, prepares every page, then prints or previews. DllDesignForm opens the
 * designer modal on the same file and database.
 */
#include "printing/FormLibrary.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/os/Errors.h"
#include "platform/report/ReportPrinter.h"
#include "printing/DocumentReport.h"
#include "printing/Fr_FormDesigner.h"

#include <QApplication>
#include <QFileInfo>

namespace meridox {

namespace {

// The company database the library was named: the session's own connection,
// or another database of the same server.
db::Database& companyDatabase(const QString& companyDb)
{
    // A blank name, or one equal to the session's or TDM's company name ignoring case, gives TDM's
    // own connection. For example, "acme" against a session "ACME" reuses it.
    TDM& dm = TDM::instance();
    const QString name = companyDb.trimmed();
    if (name.isEmpty() || name.compare(Session::current().CompanyDbName, Qt::CaseInsensitive) == 0
        || name.compare(dm.CompanyDbName, Qt::CaseInsensitive) == 0)
        return dm.database();
    // Any other company gets a connection of the same server named "FormLibrary-" plus the name in
    // upper case.
    return db::Database::open(QStringLiteral("FormLibrary-") + name.toUpper(), dm.server(), name.toUpper());
}

} // namespace

void DllPrintForm(const QString& companyDb, const QString& formFile, const QString& userCode, const QString& docNo,
                  int printFlag, int /*reserved*/)
{
    const QString path = FormPath(formFile);
    if (!QFileInfo::exists(path))
        throw report::ReportError(QStringLiteral("The form %1 cannot be found").arg(path));
    auto r = MakeDocumentReport(path);
    r->setDatabase(&companyDatabase(companyDb));
    r->setVariable(QStringLiteral("DocNo"), docNo.trimmed());
    r->setVariable(QStringLiteral("UserCode"), userCode.trimmed());
    const report::PreparedReport pages = r->prepare();
    // Only a flag of exactly 1 prints. Any other value opens the preview, which offers printing
    // and calls back nothing afterwards.
    if (printFlag == 1)
        report::printReport(pages, report::sharedPrinter());
    else
        ShowPreview(QApplication::activeWindow(), pages, {true, Session::current().LanguageThai}, {});
}

void DllDesignForm(const QString& companyDb, const QString& formFile, const QString& docNo)
{
    TFrFormDesigner designer(FormPath(formFile), QApplication::activeWindow());
    designer.setDatabase(&companyDatabase(companyDb));
    designer.setDocNo(docNo.trimmed());
    designer.exec();
}

} // namespace meridox
