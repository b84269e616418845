/*
 * Turns the six command-line arguments of the menu program into a session and the windows the menu
 * opens. startUp shows the splash, creates the data modules, parses and checks the arguments,
 * selects the company, reads the user's rights and the program version, then creates the menu's
 * windows. It returns them, or nothing with exitCode 2 for bad or missing arguments, 1 for a
 * raised Error and 0 for a refusal the user has already been told about. The splash is closed as
 * soon as TDM connects, before any message box and after the rights check.
 */
#include "start/Startup.h"

#include "data/ChatNotices.h"
#include "data/Dm_Misc.h"
#include "data/Dm_Product.h"
#include "data/Dm_Service.h"
#include "data/Dm_Vendor.h"
#include "data/errors/ErrorHandler.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/WindowRegistry.h"
#include "platform/os/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "printing/DocumentReport.h"
#include "start/Dm_Config.h"
#include "start/Fr_Logo.h"

#include <QRegularExpression>
#include <cstdio>

namespace meridox {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

const char* const kUsage = "usage: meridox MENU-ID USER-ID COMPANY-DATABASE UNUSED MENU-NUMBER DD/MM/YYYY\n"
                           "\n"
                           "  The suite's menu program starts meridox once per menu choice, with the menu entry's id,\n"
                           "  the signed-in user's id, the company database, an unused argument, the menu number and\n"
                           "  the working date, for example: meridox 2 1 DEMO 0 2 11/12/2026\n";

// Surrounding blanks are ignored, so " 12 " gives 12; out is 0 when the text is not a number.
bool parseInt(const QString& text, int& out)
{
    bool ok = false;
    out = text.trimmed().toInt(&ok);
    return ok;
}
} // namespace

QDate parseWorkDate(const QString& text)
{
    // Day and month take one or two digits and the year four, so "1/2/2026" gives 1 February 2026;
    // "31/02/2026" matches but builds an invalid date, which the caller rejects.
    static const QRegularExpression form(S("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

std::optional<CommandLine> parseCommandLine(const QStringList& args, QString& error)
{
    // More than six arguments are accepted and the extra ones are ignored; args[3] is never read.
    if (args.size() < 6) {
        error = S("Expected six arguments: menu id, user id, company database, (unused), menu number, working date "
                  "dd/mm/yyyy; got %1").arg(args.size());
        return std::nullopt;
    }
    CommandLine c;
    // Checked in the order the values are read: date, menu number, menu id, user id.
    c.WorkDate = parseWorkDate(args[5]);
    if (!c.WorkDate.isValid()) {
        error = S("Argument 6 (working date) '%1' is not a date in the form dd/mm/yyyy").arg(args[5]);
        return std::nullopt;
    }
    if (!parseInt(args[4], c.MenuNo)) {
        error = S("Argument 5 (menu number) '%1' is not a whole number").arg(args[4]);
        return std::nullopt;
    }
    if (!parseInt(args[0], c.MenuId)) {
        error = S("Argument 1 (menu id) '%1' is not a whole number").arg(args[0]);
        return std::nullopt;
    }
    if (!parseInt(args[1], c.UserId)) {
        error = S("Argument 2 (user id) '%1' is not a whole number").arg(args[1]);
        return std::nullopt;
    }
    c.CompanyDbName = args[2];
    return c;
}

std::vector<TFrForm*> createMenuWindows(const MenuEntry& entry)
{
    registerWindows();
    std::vector<TFrForm*> windows;
    TFrForm* main = createWindow(entry.windowClass);
    main->mode = entry.mode;
    windows.push_back(main);
    if (!entry.auxiliaryClass.isEmpty()) {
        TFrForm* aux = createWindow(entry.auxiliaryClass);
        // The auxiliary window stays a separate top-level window but is a child of the main one,
        // so deleting the main window deletes it too.
        aux->setParent(main, aux->windowFlags() | Qt::Window);
        windows.push_back(aux);
    }
    return windows;
}

std::vector<TFrForm*> startUp(const QStringList& args, int& exitCode)
{
    exitCode = 0;
    // No parameter at all: the module was not started by the menu program;
    // whoever started it learns how to.
    if (args.isEmpty()) {
        // Exit status 2 for a run that was given no arguments.
        std::fputs(kUsage, stderr);
        exitCode = 2;
        return {};
    }

    std::unique_ptr<TFormLogo> splash;
    // Setting MERIDOX_NO_SPLASH to any non-empty value skips the splash.
    if (qEnvironmentVariableIsEmpty("MERIDOX_NO_SPLASH")) {
        splash = std::make_unique<TFormLogo>();
        splash->showNow();
    }

    installErrorHandler();
    TDM& dm = TDM::instance();
    TDMConfig& cfg = TDMConfig::instance();
    // These are called only so that each module is created now, before the company is selected.
    TDmProduct::instance();
    TDmService::instance();
    TDmMisc::instance();
    TDmVendor::instance();
    dm.setServer(cfg.server());
    // The splash is destroyed as soon as TDM reports its connection.
    dm.afterConnect = [&splash] { splash.reset(); };

    QString error;
    const auto cmd = parseCommandLine(args, error);
    if (!cmd) {
        // The splash goes first so that it cannot cover the message.
        splash.reset();
        ui::Dialogs::instance().information(error);
        exitCode = 2;
        return {};
    }
    Session& s = Session::current();
    s.WorkDate = cmd->WorkDate;
    s.MenuNo = cmd->MenuNo;
    s.MenuId = cmd->MenuId;
    s.UserId = cmd->UserId;

    try {
        // GetCompanyConfig has already told the user; the exit status stays 0.
        if (!cfg.GetCompanyConfig(cmd->CompanyDbName))
            return {};
        // Printed documents show the company's name and address.
        setReportCompany([] { return &TDMConfig::instance().QCompany(); });
        cfg.CheckRight(s.MenuId, s.UserId);
        // The version check runs even for users without access; both results are tested only after
        // the splash is gone.
        const bool versionOk = dm.CheckVersionProgramEXE(S("MERIDOX.EXE"), 6);
        splash.reset();
        if (!versionOk || !s.AccessRight) {
            ui::Dialogs::instance().information(S("No User Right Access !") + QString::number(s.MenuNo));
            return {};
        }
        // What earlier runs could not send goes now, its answers recorded as they come.
        sendWaitingChatNotices();
        const MenuEntry* entry = findMenu(s.MenuNo);
        // A menu number the table does not hold ends the run silently, with status 0.
        if (!entry)
            return {};
        auto windows = createMenuWindows(*entry);
        windows.front()->FormShow();
        // A window that refused to open has told the user why: the run ends as the classic refusals do.
        if (windows.front()->refused()) {
            // Only the main window is deleted; the auxiliary window goes with it as its child.
            delete windows.front();
            return {};
        }
        return windows;
    } catch (const Error& e) {
        splash.reset();
        handleError(e.message());
        exitCode = 1;
        return {};
    }
}

} // namespace meridox
