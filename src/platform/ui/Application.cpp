#include "platform/ui/Application.h"

#include "platform/os/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/WidgetDialogs.h"

#include <QFont>

namespace meridox::ui {

namespace {
Application::ExceptionHandler& handler()
{
    static Application::ExceptionHandler h;
    return h;
}
} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    if (Dialogs::isInstalledDefault())
        Dialogs::install(std::make_unique<WidgetDialogs>());
    // One font for every window: a Thai face whose vowels and tone marks
    // stack cleanly and whose Latin letters suit the English captions. The
    // first of them installed is taken when text is first drawn; listing
    // every font on the machine here would cost each start some milliseconds.
    QFont f;
    f.setFamilies({QStringLiteral("Loma"), QStringLiteral("Garuda"), QStringLiteral("Norasi")});
    f.setPointSize(10);
    setFont(f);
    // Where the focus is shows on every control: edits show their caret, and
    // buttons and check boxes, which have none, get a blue frame while focused.
    setStyleSheet(
        QStringLiteral("QPushButton:focus, QToolButton:focus { border: 2px solid #1E64C8; border-radius: 3px; "
                       "background-color: #E6F0FF; padding: 2px 6px; }"
                       "QCheckBox:focus, QRadioButton:focus { background-color: #E6F0FF; }"));
}

void Application::setExceptionHandler(ExceptionHandler h)
{
    handler() = std::move(h);
}

void Application::handleException(const QString& message)
{
    if (handler())
        handler()(message);
    else
        Dialogs::instance().error(message);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& e) {
        handleException(e.message());
    } catch (const std::exception& e) {
        handleException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // Anything else would end the program from inside the event loop.
        handleException(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace meridox::ui
