// meridox-server: creates the servers the suite is installed on.
//   meridox-server demo TARGET    configuration database and the company DEMO
//   meridox-server large TARGET   the company LARGE for benchmarks
//   meridox-server forms FOLDER   the printed forms, into a working directory
//   meridox-server check TARGET COMPANY
//                                 the purchases' postings against their documents
//   meridox-server notify [--list] TARGET COMPANY
//                                 the chat notices waiting in the company's outbox
// TARGET is a directory or a PostgreSQL connection string, as in Server.Dat.
#include "platform/db/Database.h"
#include "platform/os/Errors.h"
#include "receipts/document/DemoReceipts.h"
#include "receipts/document/PostingCheck.h"
#include "server/Installer.h"
#include "server/schema/Schema.h"
#include "server/demo/Demo.h"
#include "server/demo/Forms.h"
#include "server/procedures/Procedures.h"
#include "tool/Notify.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Printed to standard output for help, with NotifyUsage after it, and to standard error with
// status 2 for arguments the tool does not accept.
const char* const Usage = "usage: meridox-server demo|large TARGET\n"
                          "       meridox-server forms FOLDER\n"
                          "       meridox-server check TARGET COMPANY\n"
                          "       meridox-server notify [--list] TARGET COMPANY\n"
                          "\n"
                          "  demo    creates the configuration database VANTEL_CONFIG and the demo company DEMO\n"
                          "  large   creates the company LARGE (100,000 products) for the benchmarks,\n"
                          "          and the configuration database when the server has none\n"
                          "  forms   writes the printed forms of the demo's SystemForm rows into the working\n"
                          "          directory FOLDER (its forms folder, and Form_GLAuto.frf); files already\n"
                          "          there are kept\n"
                          "  check   recomputes from the receipts and cash purchases of the company database\n"
                          "          COMPANY what their saves keep elsewhere, and prints every figure that\n"
                          "          differs: the purchases' part of stock (by warehouse and by lot) and of what\n"
                          "          is owed to each vendor, moving-average costs, ledger vouchers, the order\n"
                          "          lines' received quantities and serial pieces on hand. Writes nothing but\n"
                          "          the company's pending upgrades. Exit status 0 when everything agrees,\n"
                          "          1 when something differs, 3 when the check could not be made\n"
                          "\n"
                          "  TARGET  where the databases go, written as the first line of Server.Dat:\n"
                          "          a folder (or sqlite:FOLDER) for the embedded server, one file per database;\n"
                          "          a PostgreSQL address, postgresql://USER@HOST:PORT, or a libpq string such as\n"
                          "          \"host=HOST port=5432 user=vantel\"; the account needs the right to create\n"
                          "          databases, and its password comes from PGPASSWORD or ~/.pgpass\n"
                          "\n"
                          "  MERIDOX_SERVER_TIME (ISO date-time) makes the company for that working date:\n"
                          "  its run year, numbering series and accounting periods follow it.\n";

// Returns 0 when the postings agree, 1 when they differ and 3 when the database is missing or an
// Error is raised. The company's pending upgrades are its only writes.
int check(const meridox::db::ServerName& target, const QString& company)
{
    using namespace meridox;
    try {
        if (!db::Database::exists(target, company)) {
            std::fprintf(stderr, "meridox-server: there is no company database %s on %s\n", qPrintable(company),
                         qPrintable(target.describe()));
            return 3;
        }
        db::Database& db = db::Database::open(QStringLiteral("check"), target, company);
        server::upgradeAtStart(db, schema::companyUpgrades());
        const std::vector<receipts::PostingDifference> differences = receipts::checkPostings(db);
        // One line per difference, with the area padded to eight columns, then the subject, the
        // stored value and the value the documents give.
        for (const auto& d : differences)
            std::printf("%-8s %s: stored %s, documents say %s\n", qPrintable(d.area), qPrintable(d.subject),
                        qPrintable(d.stored), qPrintable(d.expected));
        if (differences.empty())
            std::printf("meridox-server: %s on %s: stock, amounts owed, costs, vouchers, orders and serials agree "
                        "with the purchase documents\n",
                        qPrintable(company), qPrintable(target.describe()));
        else
            std::printf("meridox-server: %s on %s: %d difference(s)\n", qPrintable(company),
                        qPrintable(target.describe()), static_cast<int>(differences.size()));
        // Every connection is closed before the status is returned.
        db::Database::closeAll();
        return differences.empty() ? 0 : 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "meridox-server: %s\n", qPrintable(e.message()));
        return 3;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Help is given only when the help word is the sole argument; "help x" falls through to the
    // checks below.
    if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h")
                             || args[1] == QLatin1String("help"))) {
        std::fputs(Usage, stdout);
        std::fputs(meridox::server::NotifyUsage, stdout);
        return 0;
    }
    // Handled before the general checks, since notify takes three or four words after the program.
    // A -1 from notifyCommand prints the usage and gives status 2.
    if (args.size() >= 2 && args[1] == QLatin1String("notify")) {
        const int status = meridox::server::notifyCommand(args.mid(2));
        if (status >= 0)
            return status;
        std::fputs(Usage, stderr);
        return 2;
    }
    // Status 2 for a first word other than the four, and for any count other than three that is
    // not four with "check".
    if ((args.size() != 3 && !(args.size() == 4 && args[1] == QLatin1String("check")))
        || (args[1] != QLatin1String("check") && args[1] != QLatin1String("demo") && args[1] != QLatin1String("large")
            && args[1] != QLatin1String("forms"))) {
        std::fputs(Usage, stderr);
        return 2;
    }
    using namespace meridox;
    if (args.size() == 4 && args[1] == QLatin1String("check"))
        return check(db::ServerName::parse(args[2]), args[3]);
    if (args[1] == QLatin1String("forms")) {
        try {
            // The forms are read from the ":/forms" resource folder; n is the number of files the
            // call reports as written. An Error gives status 1.
            const int n = server::installForms(QStringLiteral(":/forms"), args[2]);
            std::printf("meridox-server: %d form file(s) written to %s\n", n, qPrintable(args[2]));
            return 0;
        } catch (const Error& e) {
            std::fprintf(stderr, "meridox-server: %s\n", qPrintable(e.message()));
            return 1;
        }
    }
    try {
        // The procedures are registered before any database is created or seeded.
        server::registerProcedures();
        const db::ServerName target = db::ServerName::parse(args[2]);
        // A single date is passed to every creation and seeding step below.
        const QDate today = server::serverToday();
        if (args[1] == QLatin1String("demo")) {
            // The server and the DEMO company are created first. The requisitions are then seeded
            // through a connection opened on DEMO and closed before the next steps, which are
            // given the target rather than an open database.
            server::createDemoServer(target, today);
            server::seedDemoRequisitions(
                db::Database::open(QStringLiteral("demo-documents"), target, QStringLiteral("DEMO")), today);
            db::Database::close(QStringLiteral("demo-documents"));
            server::seedDemoOrders(target, today);
            server::seedDemoCheckIns(target, today);
            receipts::seedDemoReceipts(target, today);
            server::seedDemoFollowUp(target, today);
        } else
            server::createLargeCompany(target, 100000, 2000, 20, today);
        std::printf("meridox-server: %s company created on %s for %s\n", args[1] == QLatin1String("demo") ? "DEMO" : "LARGE",
                    qPrintable(target.describe()), qPrintable(today.toString(QStringLiteral("dd/MM/yyyy"))));
    } catch (const Error& e) {
        // Any Error from creation or seeding gives status 1.
        std::fprintf(stderr, "meridox-server: %s\n", qPrintable(e.message()));
        return 1;
    }
    // Reached only on success, after the summary line has been printed.
    db::Database::closeAll();
    return 0;
}
