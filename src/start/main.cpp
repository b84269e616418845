// meridox: the purchasing module, started once per menu choice with six
// arguments: menu id, user id, company database, (unused), menu number,
// working date dd/mm/yyyy.
#include "framework/Fr_Form.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowScript.h"
#include "start/Startup.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// Leaving the run: every database is closed first, each closing its file or
// session itself (what was committed is on disk, a transaction still open is
// rolled back). What a normal return would do after that (destroying the
// windows, the toolkit, the fonts and every library's own clean-up) only
// gives back memory of a process that is ending, and costs each run some
// milliseconds, so the process ends here.
[[noreturn]] void leave(int code)
{
    meridox::db::Database::closeAll();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace

int main(int argc, char** argv)
{
    meridox::ui::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Meridox"));
    // MERIDOX_SCRIPT: from here on no box waits for a person; a script that
    // cannot be read ends the run before anything opens.
    const auto script = meridox::ui::WindowScript::fromEnvironment();
    if (script && script->outcome() == meridox::ui::WindowScript::Outcome::Failed)
        return script->exitStatus();
    int exitCode = 0;
    const auto windows = meridox::startUp(app.arguments().mid(1), exitCode);
    if (windows.empty())
        leave(exitCode);
    meridox::TFrForm* main = windows.front();
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    // For timing start-up: leave as soon as the first window is on screen.
    if (!qEnvironmentVariableIsEmpty("MERIDOX_EXIT_WHEN_SHOWN"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    if (script)
        script->start(main);
    leave(app.exec());
}
