#pragma once
// Runs a plain-text script against the working window, one command a line,
// each once the event loop has settled, so end-to-end tests and users can
// drive the windows as a person would:
//
//   focus NAME                 the focus to a control (a frame: its edit)
//   type TEXT                  key presses into the focused control
//   key SEQ                    a key sequence: Enter, Esc, F10, Ctrl+P, ...
//   answer Yes|No              the answer to the next question
//   input TEXT                 the answer to the next input box
//   file PATH                  the answer to the next file box
//   click NAME [BUTTON] [MODS] a mouse click: left/right/middle, Ctrl+Shift ...
//   click GRID ROW COLUMN [BUTTON] [MODS]  the same on one cell of a grid
//   title GRID COLUMN          a click on a grid's column title
//   cell GRID ROW COLUMN       that cell of the grid current (rows from 1)
//   dump FILE                  the open windows and their data sets as JSON
//   sleep MS, wait FILE, quit
//
// Lines starting with "#" are comments; so is "#" after the words of a
// command that takes words (type, input, dump, file and wait take the whole
// rest of the line). The runner is driven by a timer, so it goes on inside the
// modal windows a command opens. While it runs, no box waits for a person:
// every text goes to standard error, questions take the queued answers (Yes
// when none is queued), input and file boxes the queued texts and files
// (cancelled when none is), and the error window is not shown. A command that
// cannot be carried out (a control missing, hidden, disabled or behind a modal
// window) ends the script with status 3 and a message on standard error.
#include <QElapsedTimer>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <memory>

class QWidget;

namespace meridox::ui {

class DbGrid;
class Dialogs;
class RecordingDialogs;

class WindowScript : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Done, Quit, Failed };
    // The exit status of a script that failed.
    static constexpr int FailedStatus = 3;

    // Reads the script; a line that is no command fails it at once (nothing
    // runs). From here on the script answers every box.
    explicit WindowScript(const QString& text, QObject* parent = nullptr);
    ~WindowScript() override;

    // The script named by MERIDOX_SCRIPT, or nullptr when there is none. When
    // it ends by `quit` or by a failure it ends the program with its status.
    static std::unique_ptr<WindowScript> fromEnvironment();
    // The script in a file; failed when the file cannot be read.
    static std::unique_ptr<WindowScript> fromFile(const QString& path);

    // Runs the commands on `window` once the event loop turns.
    void start(QWidget* window);

    Outcome outcome() const { return m_outcome; }
    // 0, or FailedStatus.
    int exitStatus() const { return m_outcome == Outcome::Failed ? FailedStatus : 0; }
    // The line and the reason of a failure.
    const QString& failure() const { return m_failure; }
    // Every text shown while the script ran, and the answers still queued.
    RecordingDialogs& dialogs() { return *m_dialogs; }

signals:
    // The last command ran, `quit` was read, or a command failed.
    void ended();

private:
    struct Command {
        int line = 0;
        QString name;
        QStringList words;  // the arguments, or the whole rest of the line as one
    };
    // What was in front of the user when a command began: a later command runs
    // inside it only once a new modal window or menu is up.
    struct Running {
        QPointer<QWidget> modal;
        QPointer<QWidget> popup;
    };

    bool parse(const QString& text);
    void tick();
    // Carries out one command; an empty text when done, else why not.
    QString run(const Command& c);
    QString focus(const QString& name);
    QString type(const QString& text);
    QString key(const QString& sequence);
    QString click(const QStringList& words);
    QString title(const QString& gridName, const QString& column);
    QString cell(const QString& gridName, const QString& row, const QString& column);
    // The reachable grid of that name and its column (by field name); or why not.
    QString findGrid(const QString& gridName, const QString& column, DbGrid*& grid, int& c) const;
    // The same and the cell of that row (from 1) in a column that is shown.
    QString gridCell(const QString& gridName, const QString& row, const QString& column, DbGrid*& grid,
                     QModelIndex& index) const;
    QString dump(const QString& path);
    // The control of that name, looked for where the user looks first: the
    // open menu, the modal window, the working window, then every window.
    QWidget* find(const QString& name, QString& error) const;
    QString reachable(QWidget* w) const;
    // The window the keyboard is on.
    QWidget* keyboardWindow() const;
    void fail(int line, const QString& reason);
    void end(Outcome outcome);
    void restoreDialogs();

    QVector<Command> m_commands;
    int m_next = 0;
    QPointer<QWidget> m_window;
    QTimer m_timer;
    int m_quietTicks = 0;
    QVector<Running> m_running;
    QString m_waitFile;
    QElapsedTimer m_waitClock;
    Outcome m_outcome = Outcome::Running;
    QString m_failure;
    RecordingDialogs* m_dialogs = nullptr;
    std::unique_ptr<Dialogs> m_previousDialogs;  // while the script answers
    std::unique_ptr<Dialogs> m_ownDialogs;       // after it is done
};

} // namespace meridox::ui
