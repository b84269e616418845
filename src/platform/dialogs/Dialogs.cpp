#include "platform/dialogs/Dialogs.h"

#include "platform/os/Files.h"

#include <cstdio>

namespace meridox::ui {

namespace {

std::unique_ptr<Dialogs>& current()
{
    // MERIDOX_DIALOGS_ECHO: texts go to standard error only and every question
    // is answered Yes, so scripted checks never wait on a box. Otherwise the
    // application object installs the real boxes when it starts.
    static std::unique_ptr<Dialogs> d = qEnvironmentVariableIsEmpty("MERIDOX_DIALOGS_ECHO")
                                            ? std::make_unique<Dialogs>()
                                            : std::unique_ptr<Dialogs>(std::make_unique<RecordingDialogs>());
    return d;
}

Dialogs::ErrorWindow& errorWindow()
{
    static Dialogs::ErrorWindow w;
    return w;
}

void echo(const QString& text)
{
    std::fprintf(stderr, "meridox: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

Dialogs& Dialogs::instance()
{
    return *current();
}

std::unique_ptr<Dialogs> Dialogs::install(std::unique_ptr<Dialogs> dialogs)
{
    auto old = std::move(current());
    current() = dialogs ? std::move(dialogs) : std::make_unique<Dialogs>();
    return old;
}

bool Dialogs::isInstalledDefault()
{
    return typeid(*current()) == typeid(Dialogs);
}

void Dialogs::setErrorWindow(ErrorWindow w)
{
    errorWindow() = std::move(w);
}

void Dialogs::information(const QString& text)
{
    echo(text);
    showInformation(text);
}

bool Dialogs::question(const QString& text, const QColor& colour)
{
    echo(text);
    return askQuestion(text, colour);
}

void Dialogs::error(const QString& text)
{
    echo(text);
    showError(text);
}

bool Dialogs::input(const QString& caption, const QString& prompt, QString& value)
{
    echo(prompt);
    return askInput(caption, prompt, value);
}

bool Dialogs::askFile(FileMode mode, const QString& caption, const QString& filter, QString& path)
{
    echo(caption);
    if (!chooseFile(mode, caption, filter, path))
        return false;
    // A named pipe, a device or a folder would hold the program in open (or
    // is no file at all): refused at once, whatever box or script chose it.
    const os::FileKind kind = os::fileKind(path);
    if (kind == os::FileKind::Regular || kind == os::FileKind::Missing)
        return true;
    information(QStringLiteral("ไม่สามารถใช้ไฟล์ %1 ได้\n%2").arg(path, os::notRegularFileReason()));
    return false;
}

// Without a window system nothing can be asked: the text is on standard
// error already, and a question is answered No so nothing is written unasked.
void Dialogs::showInformation(const QString&) {}
bool Dialogs::askQuestion(const QString&, const QColor&)
{
    return false;
}
void Dialogs::showError(const QString& text)
{
    if (errorWindow())
        errorWindow()(text);
}

bool Dialogs::hasErrorWindow()
{
    return static_cast<bool>(errorWindow());
}
bool Dialogs::askInput(const QString&, const QString&, QString&)
{
    return false;
}
bool Dialogs::chooseFile(FileMode, const QString&, const QString&, QString&)
{
    return false;
}

void RecordingDialogs::showInformation(const QString& text)
{
    informations << text;
    m_all << text;
}

bool RecordingDialogs::askQuestion(const QString& text, const QColor&)
{
    questions << text;
    m_all << text;
    return answers.isEmpty() ? true : answers.takeFirst();
}

void RecordingDialogs::showError(const QString& text)
{
    errors << text;
    m_all << text;
}

bool RecordingDialogs::askInput(const QString&, const QString& prompt, QString& value)
{
    m_all << prompt;
    if (inputs.isEmpty())
        return false;
    value = inputs.takeFirst();
    return true;
}

bool RecordingDialogs::chooseFile(FileMode, const QString& caption, const QString&, QString& path)
{
    m_all << caption;
    if (files.isEmpty())
        return false;
    path = files.takeFirst();
    return true;
}

} // namespace meridox::ui
