/*
 * Turns a line-based script into commands when it is constructed, then runs them one per timer
 * tick, each only after a few idle event-loop rounds, so work queued by the previous command is
 * handled first. While the script lives, a recording dialogs object is installed in place of the
 * previous one. The previous one goes back when the script ends as done or is destroyed, if the
 * recorder is still the installed one. Commands find controls by object name across the popup,
 * modal, working and other top-level windows, check that a person could reach them, and send key
 * and mouse events through QTest. A failure records a message with its script line, echoes it to
 * standard error and ends the script.
 */
#include "platform/ui/WindowScript.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/WindowDump.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonDocument>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSaveFile>
#include <QWindow>
#include <cstdio>

// Clicks travel the road a real click takes (the window, modality, the
// widget under the point, context menus), not straight to the widget.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

namespace meridox::ui {

namespace {

// Zero-delay rounds of the event loop between two commands: what a command
// posted (focus changes, queued calls, layouts) is handled before the next.
constexpr int QuietTicks = 3;
// How often a command still at work in a local loop of its own is looked at.
constexpr int BusyPollMs = 20;
// WaitPollMs is how often a `wait` command looks for its file. WaitLimitMs is how long it may look
// before the script fails; the message shows it in seconds.
constexpr int WaitPollMs = 50;
constexpr qint64 WaitLimitMs = 120000;

// Built once on first use and shared by parse, both to find the end of the command name and to
// split the rest into words.
const QRegularExpression& blanks()
{
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

// Any part that is unknown or encodes to zero makes the whole result empty, so "Ctrl+Foo" is
// rejected outright rather than sent in part; parse relies on the empty result to report the line.
QKeySequence keySequence(const QString& text)
{
    const QKeySequence ks = QKeySequence::fromString(text, QKeySequence::PortableText);
    for (int i = 0; i < ks.count(); ++i)
        if (ks[i].key() == Qt::Key_unknown || ks[i].toCombined() == 0)
            return {};
    return ks;
}

// The button and held keys of a click: "right", "Ctrl+Shift", in any order.
QString clickOptions(const QStringList& words, Qt::MouseButton& button, Qt::KeyboardModifiers& modifiers)
{
    // Starts from a plain left click; a later button word overrides an earlier one and modifier
    // words accumulate, so "right Ctrl+Shift" gives the right button with Control and Shift. An
    // empty return means success; otherwise the error quotes the word as written.
    button = Qt::LeftButton;
    modifiers = {};
    for (const QString& w : words) {
        const QString word = w.toLower();
        if (word == QLatin1String("left"))
            button = Qt::LeftButton;
        else if (word == QLatin1String("right"))
            button = Qt::RightButton;
        else if (word == QLatin1String("middle"))
            button = Qt::MiddleButton;
        else
            for (const QString& part : word.split(u'+')) {
                // Every '+'-separated part of a lowercased word must name a modifier, so "Ctrl+X"
                // fails at "x" and the whole word is reported.
                if (part == QLatin1String("ctrl"))
                    modifiers |= Qt::ControlModifier;
                else if (part == QLatin1String("shift"))
                    modifiers |= Qt::ShiftModifier;
                else if (part == QLatin1String("alt"))
                    modifiers |= Qt::AltModifier;
                else if (part == QLatin1String("meta"))
                    modifiers |= Qt::MetaModifier;
                else
                    return QStringLiteral("'%1' is neither a mouse button (left, right, middle) nor held keys "
                                          "(Ctrl, Shift, Alt, Meta)")
                        .arg(w);
            }
    }
    return {};
}

// A number after the name makes a click one on a cell of a grid: "click DgDt 2 Qty".
bool isCellClick(const QStringList& words)
{
    // Only the second word decides, so "click DgDt 2 Qty" is a cell click and "click Ok right" is
    // not. A zero or negative number still counts as a cell click, and parse then rejects it
    // through rowFromOne.
    bool number = false;
    if (words.size() > 1)
        words[1].toInt(&number);
    return number;
}

// The one wording used by both the click and the cell checks in parse.
QString rowFromOne(const QString& row)
{
    return QStringLiteral("the row '%1' is not a number from 1").arg(row);
}

// Walks up the parent chain from w, so a window counts as inside itself.
bool isInside(const QWidget* w, const QWidget* window)
{
    for (; w; w = w->parentWidget())
        if (w == window)
            return true;
    return false;
}

// The control that takes the focus for `w`: itself, its focus proxy, or its
// first control in tab order (a lookup frame gives it to its edit).
QWidget* focusTarget(QWidget* w)
{
    // Every bit of the requested policy must be present; StrongFocus satisfies both ClickFocus and
    // TabFocus.
    auto takes = [](QWidget* c, Qt::FocusPolicy policy) {
        return c->isVisible() && c->isEnabled() && (c->focusPolicy() & policy) == policy;
    };
    // Follows the proxy chain to its end, so a frame that hands its focus to an inner edit yields
    // that edit.
    QWidget* self = w;
    while (self->focusProxy())
        self = self->focusProxy();
    if (takes(self, Qt::ClickFocus))
        return self;
    // Otherwise the focus chain is walked once around from w, and the first descendant of w that
    // is not itself a proxy and accepts tab focus is taken; nullptr when there is none.
    for (QWidget* c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
        if (isInside(c, w) && !c->focusProxy() && takes(c, Qt::TabFocus))
            return c;
    return nullptr;
}

void echoFailure(const QString& text)
{
    // Flushed at once so the message is out before the program exits with the failure status.
    std::fprintf(stderr, "meridox: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

// The timer is single-shot, so every path through tick that wants another round re-arms it. The
// recorder is installed before parse, so a script that fails while parsing still answers every
// box. m_dialogs keeps a plain pointer while ownership moves into Dialogs, and the replaced
// instance is kept for restoreDialogs.
WindowScript::WindowScript(const QString& text, QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &WindowScript::tick);
    auto recorder = std::make_unique<RecordingDialogs>();
    m_dialogs = recorder.get();
    m_previousDialogs = Dialogs::install(std::move(recorder));
    parse(text);
}

WindowScript::~WindowScript()
{
    // Puts the previous dialogs back for scripts that ended by quit or failure, or never ended;
    // end restores them only for Done.
    restoreDialogs();
}

std::unique_ptr<WindowScript> WindowScript::fromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        auto script = std::make_unique<WindowScript>(QString());
        script->fail(0, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        return script;
    }
    return std::make_unique<WindowScript>(QString::fromUtf8(f.readAll()));
}

std::unique_ptr<WindowScript> WindowScript::fromEnvironment()
{
    // Only a quit or a failure leaves the event loop, with status 0 or 3. A script that runs out
    // (Done) leaves the program running for the user.
    const QString path = qEnvironmentVariable("MERIDOX_SCRIPT");
    if (path.isEmpty())
        return nullptr;
    auto script = fromFile(path);
    WindowScript* s = script.get();
    connect(s, &WindowScript::ended, qApp, [s] {
        if (s->outcome() != Outcome::Done)
            QCoreApplication::exit(s->exitStatus());
    });
    return script;
}

bool WindowScript::parse(const QString& text)
{
    // Each line has a trailing CR stripped, and blank or '#' lines are skipped; line numbers count
    // from 1. The first invalid line fails the whole script, so nothing runs even though the
    // commands already parsed stay in m_commands.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        Command c;
        c.line = i + 1;
        // start is the position of the first non-blank character of the untrimmed line. gap is the
        // first whitespace after it, or −1 when the name ends the line.
        const qsizetype start = line.indexOf(trimmed.at(0));
        const qsizetype gap = line.indexOf(blanks(), start);
        c.name = line.mid(start, gap < 0 ? -1 : gap - start).toLower();
        // One blank separates the command from its text; the text is kept as it stands.
        const QString rest = gap < 0 ? QString() : line.mid(gap + 1);
        // Words that split out of rest are cut at the first one starting with '#', so "focus Ok #
        // the button" keeps only "Ok".
        QStringList words = rest.split(blanks(), Qt::SkipEmptyParts);
        for (qsizetype w = 0; w < words.size(); ++w)
            if (words[w].startsWith(u'#')) {
                words = words.mid(0, w);
                break;
            }

        // Shared by the number checks of cell and sleep.
        bool ok = false;
        // Records the failure and yields false, so `return wrong(...)` both reports the line and
        // stops parsing.
        auto wrong = [&](const QString& why) {
            fail(c.line, why);
            return false;
        };
        // The bounds are inclusive; form is the usage text quoted in the error.
        auto wordCount = [&](qsizetype low, qsizetype high, const char* form) {
            if (words.size() < low || words.size() > high)
                return wrong(QStringLiteral("expected \"%1\"").arg(QLatin1String(form)));
            return true;
        };
        if (c.name == QLatin1String("type")) {
            if (rest.isEmpty())
                return wrong(QStringLiteral("expected \"type TEXT\""));
            // The untrimmed rest becomes the only word, so "type a # b" types the '#' and what
            // follows, and "type  ab" types " ab".
            words = QStringList{rest};
        } else if (c.name == QLatin1String("input")) {
            // Nothing after the command: OK on an empty box.
            words = QStringList{rest};
        } else if (c.name == QLatin1String("dump") || c.name == QLatin1String("file")
                   || c.name == QLatin1String("wait")) {
            // The rest is trimmed but kept whole, so a path may contain spaces.
            if (rest.trimmed().isEmpty())
                return wrong(QStringLiteral("expected \"%1 FILE\"").arg(c.name));
            words = QStringList{rest.trimmed()};
        } else if (c.name == QLatin1String("focus")) {
            if (!wordCount(1, 1, "focus NAME"))
                return false;
        } else if (c.name == QLatin1String("key")) {
            // The words (after any '#' cut) are joined with single blanks and checked now, so a
            // bad sequence fails before anything runs.
            words = QStringList{words.join(u' ')};
            if (words[0].isEmpty() || keySequence(words[0]).isEmpty())
                return wrong(QStringLiteral("'%1' is not a key sequence such as Enter, Esc, F10 or Ctrl+P").arg(words[0]));
        } else if (c.name == QLatin1String("answer")) {
            if (!wordCount(1, 1, "answer Yes|No"))
                return false;
            if (words[0].compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0
                && words[0].compare(QLatin1String("no"), Qt::CaseInsensitive) != 0)
                return wrong(QStringLiteral("expected \"answer Yes\" or \"answer No\""));
        } else if (c.name == QLatin1String("click")) {
            // The cell form takes grid, row and column plus an optional button and keys (3 to 5
            // words). The plain form takes a name plus up to two. b and m are thrown away: this
            // pass only validates, so click can ignore the error later.
            const bool onCell = isCellClick(words);
            if (onCell ? !wordCount(3, 5, "click GRID ROW COLUMN [BUTTON] [KEYS]")
                       : !wordCount(1, 3, "click NAME [BUTTON] [KEYS]"))
                return false;
            // "0" parses as a number and so chose the cell form, but rows count from 1.
            if (onCell && words[1].toInt() < 1)
                return wrong(rowFromOne(words[1]));
            Qt::MouseButton b;
            Qt::KeyboardModifiers m;
            if (const QString e = clickOptions(words.mid(onCell ? 3 : 1), b, m); !e.isEmpty())
                return wrong(e);
        } else if (c.name == QLatin1String("title")) {
            if (!wordCount(2, 2, "title GRID COLUMN"))
                return false;
        } else if (c.name == QLatin1String("cell")) {
            if (!wordCount(3, 3, "cell GRID ROW COLUMN"))
                return false;
            // A word such as "x" leaves ok false; "0" or "-2" fails the bound.
            if (words[1].toInt(&ok) < 1 || !ok)
                return wrong(rowFromOne(words[1]));
        } else if (c.name == QLatin1String("sleep")) {
            if (!wordCount(1, 1, "sleep MS"))
                return false;
            // 0 is allowed and still costs one timer round; negative values are rejected.
            if (words[0].toInt(&ok) < 0 || !ok)
                return wrong(QStringLiteral("'%1' is not a number of milliseconds").arg(words[0]));
        } else if (c.name == QLatin1String("quit")) {
            if (!wordCount(0, 0, "quit"))
                return false;
        } else {
            return wrong(QStringLiteral("unknown command '%1'").arg(c.name));
        }
        c.words = words;
        m_commands << c;
    }
    return true;
}

void WindowScript::start(QWidget* window)
{
    // The window is kept even when the script has already ended, so m_window is what dump and find
    // treat as the working window.
    m_window = window;
    if (m_outcome != Outcome::Running)
        return;
    if (window)
        window->activateWindow();
    m_timer.start(0);
}

void WindowScript::tick()
{
    // Order matters: a command still busy holds everything, then a pending wait, then the quiet
    // rounds, and only then the next command.
    if (m_outcome != Outcome::Running)
        return;
    // A command still at work (in a local loop of its own) is left to finish,
    // unless it opened a modal window or a menu: the next command goes there.
    if (!m_running.isEmpty()) {
        // top records what was in front when the innermost unfinished command began. If the same
        // modal and popup are still up, that command has opened nothing new, so the next one
        // waits. Once it opens a box via a local loop, the tick fires inside that loop and the
        // next command runs there.
        const Running& top = m_running.last();
        if (QApplication::activeModalWidget() == top.modal && QApplication::activePopupWidget() == top.popup) {
            m_timer.start(BusyPollMs);
            return;
        }
    }
    if (!m_waitFile.isEmpty()) {
        if (QFileInfo::exists(m_waitFile)) {
            m_waitFile.clear();
        } else if (m_waitClock.elapsed() > WaitLimitMs) {
            // m_next was already advanced past the wait command, so m_next - 1 is its line.
            fail(m_commands[m_next - 1].line,
                 QStringLiteral("%1 did not appear within %2 s").arg(m_waitFile).arg(WaitLimitMs / 1000));
            return;
        } else {
            m_timer.start(WaitPollMs);
            return;
        }
    }
    // Three zero-delay rounds must pass before each command: the first two ticks only re-arm, the
    // third runs.
    if (++m_quietTicks < QuietTicks) {
        m_timer.start(0);
        return;
    }
    m_quietTicks = 0;
    if (m_next >= m_commands.size()) {
        end(Outcome::Done);
        return;
    }
    // m_next moves on before the command runs, so a tick nested in this command's local loop takes
    // the following line instead of repeating this one.
    const Command c = m_commands[m_next++];
    m_running.push_back({QApplication::activeModalWidget(), QApplication::activePopupWidget()});
    // Armed before the command runs, so the next one runs inside any modal
    // window this one opens.
    m_timer.start(0);
    QString error;
    {
        // Popped however the command ends, so an error escaping it cannot stall the script.
        struct Pop {
            QVector<Running>& running;
            ~Pop() { running.pop_back(); }
        } pop{m_running};
        // May not return until a modal window the command opened is closed, during which nested
        // ticks run later commands.
        error = run(c);
    }
    // Skipped when a nested command has already failed or quit, so the first failure's message
    // stays.
    if (!error.isEmpty() && m_outcome == Outcome::Running)
        fail(c.line, error);
}

QString WindowScript::run(const Command& c)
{
    const QStringList& w = c.words;
    if (c.name == QLatin1String("focus"))
        return focus(w[0]);
    if (c.name == QLatin1String("type"))
        return type(w[0]);
    if (c.name == QLatin1String("key"))
        return key(w[0]);
    if (c.name == QLatin1String("answer")) {
        // Answers, inputs and files only queue up for the recorder, so they must come before the
        // command that opens the box.
        m_dialogs->answers << (w[0].compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0);
        return {};
    }
    if (c.name == QLatin1String("input")) {
        m_dialogs->inputs << w[0];
        return {};
    }
    if (c.name == QLatin1String("file")) {
        m_dialogs->files << QFileInfo(w[0]).absoluteFilePath();
        return {};
    }
    if (c.name == QLatin1String("click"))
        return click(w);
    if (c.name == QLatin1String("title"))
        return title(w[0], w[1]);
    if (c.name == QLatin1String("cell"))
        return cell(w[0], w[1], w[2]);
    if (c.name == QLatin1String("dump"))
        return dump(w[0]);
    if (c.name == QLatin1String("sleep")) {
        // Replaces the zero-delay start that tick armed before running, so the next round comes
        // after the delay.
        m_timer.start(w[0].toInt());
        return {};
    }
    if (c.name == QLatin1String("wait")) {
        // Resolved against the current directory now, not when the file appears.
        m_waitFile = QFileInfo(w[0]).absoluteFilePath();
        m_waitClock.start();
        return {};
    }
    // parse accepts no other name, so this is quit.
    end(Outcome::Quit);
    return {};
}

QWidget* WindowScript::find(const QString& name, QString& error) const
{
    // Windows are collected in the order a user looks, with duplicates removed through window():
    // menu, modal, working window, active window, then every top-level widget.
    QList<QWidget*> windows;
    auto add = [&](QWidget* w) {
        if (w && !windows.contains(w->window()))
            windows << w->window();
    };
    add(QApplication::activePopupWidget());
    add(QApplication::activeModalWidget());
    add(m_window);
    add(QApplication::activeWindow());
    for (QWidget* w : QApplication::topLevelWidgets())
        add(w);
    QWidget* hidden = nullptr;
    for (QWidget* window : windows) {
        QList<QWidget*> found = window->findChildren<QWidget*>(name);
        // The window itself may carry the name and is tried before its children.
        if (window->objectName() == name)
            found.prepend(window);
        for (QWidget* w : found) {
            if (w->isVisible())
                return w;
            // With no visible match, the first hidden one is still returned without an error, so
            // callers' reachable reports "is hidden" rather than "no control".
            if (!hidden)
                hidden = w;
        }
    }
    if (!hidden)
        error = QStringLiteral("no control named %1").arg(name);
    return hidden;
}

// Why a person could not reach the control now, or an empty text.
QString WindowScript::reachable(QWidget* w) const
{
    // Checked in this order, so a hidden control behind a modal window is reported as hidden.
    if (!w->isVisible())
        return QStringLiteral("%1 is hidden").arg(w->objectName());
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && !isInside(w, modal))
        return QStringLiteral("%1 is behind the modal window %2").arg(w->objectName(), modal->objectName());
    if (!w->isEnabled())
        return QStringLiteral("%1 is disabled").arg(w->objectName());
    return {};
}

QWidget* WindowScript::keyboardWindow() const
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Used only when no popup, modal or active window exists; a hidden working window yields
    // nullptr.
    return m_window && m_window->isVisible() ? m_window->window() : nullptr;
}

QString WindowScript::focus(const QString& name)
{
    QString error;
    QWidget* w = find(name, error);
    if (!w)
        return error;
    if (error = reachable(w); !error.isEmpty())
        return error;
    QWidget* target = focusTarget(w);
    if (!target)
        return QStringLiteral("%1 cannot take the focus").arg(name);
    // The window is activated too, since focus set in an inactive window does not reach the
    // keyboard.
    target->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    return {};
}

QString WindowScript::type(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The window is looked up again for every character, because a keypress may open a menu or
        // box that should take the rest.
        QWidget* window = keyboardWindow();
        if (!window || !window->windowHandle())
            return QStringLiteral("no window to type into");
        QString ch(text[i]);
        char32_t code = text[i].unicode();
        // A surrogate pair becomes one key event carrying both units as its text.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch += text[i + 1];
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Letters of the Latin alphabet have the key of their capital; every other character its own.
        const int key = code < 0x100 ? QChar(char16_t(code)).toUpper().unicode() : int(code);
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key(key), ch, Qt::NoModifier);
    }
    return {};
}

QString WindowScript::key(const QString& sequence)
{
    const QKeySequence ks = keySequence(sequence);
    // Each key of the sequence is sent separately, and the window is looked up between them, so a
    // second key goes to whatever the first opened.
    for (int i = 0; i < ks.count(); ++i) {
        QWidget* window = keyboardWindow();
        if (!window || !window->windowHandle())
            return QStringLiteral("no window to send %1 to").arg(sequence);
        QTest::keyClick(window->windowHandle(), ks[i].key(), ks[i].keyboardModifiers());
    }
    return {};
}

QString WindowScript::click(const QStringList& words)
{
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    const bool onCell = isCellClick(words);
    // The options were validated in parse, so the error text is ignored here.
    clickOptions(words.mid(onCell ? 3 : 1), button, modifiers);
    if (onCell) {
        DbGrid* grid = nullptr;
        QModelIndex index;
        if (QString error = gridCell(words[0], words[1], words[2], grid, index); !error.isEmpty())
            return error;
        grid->scrollTo(index);
        // After scrolling, the cell's rectangle is clipped to the viewport and its visible middle
        // is clicked; an empty clip means the cell still is not shown.
        const QRect shown = grid->visualRect(index).intersected(grid->viewport()->rect());
        if (shown.isEmpty())
            return QStringLiteral("row %1, %2 of %3 is not on screen").arg(words[1], words[2], words[0]);
        QTest::mouseClick(grid->viewport(), button, modifiers, shown.center());
        return {};
    }
    QString error;
    QWidget* w = find(words[0], error);
    if (!w)
        return error;
    if (error = reachable(w); !error.isEmpty())
        return error;
    // A plain click lands on the middle of the control's own rectangle.
    QTest::mouseClick(w, button, modifiers, w->rect().center());
    return {};
}

QString WindowScript::findGrid(const QString& gridName, const QString& column, DbGrid*& grid, int& c) const
{
    QString error;
    QWidget* w = find(gridName, error);
    if (!w)
        return error;
    if (error = reachable(w); !error.isEmpty())
        return error;
    // The reachable control must be a DbGrid; columnOf gives a negative value for a column it does
    // not know.
    grid = qobject_cast<DbGrid*>(w);
    if (!grid)
        return QStringLiteral("%1 is not a grid").arg(gridName);
    c = grid->columnOf(column);
    if (c < 0)
        return QStringLiteral("%1 has no column %2").arg(gridName, column);
    return {};
}

QString WindowScript::gridCell(const QString& gridName, const QString& row, const QString& column, DbGrid*& grid,
                               QModelIndex& index) const
{
    int c = -1;
    if (QString error = findGrid(gridName, column, grid, c); !error.isEmpty())
        return error;
    // Rows count from 1 and parse already ensured at least 1, so "3" becomes r = 2 and needs at
    // least 3 rows.
    const int r = row.toInt() - 1;
    if (r >= grid->model()->rowCount())
        return QStringLiteral("%1 has no row %2").arg(gridName, row);
    if (grid->isColumnHidden(c))
        return QStringLiteral("the column %1 of %2 is hidden").arg(column, gridName);
    index = grid->model()->index(r, c);
    return {};
}

QString WindowScript::title(const QString& gridName, const QString& column)
{
    DbGrid* grid = nullptr;
    int c = -1;
    if (QString error = findGrid(gridName, column, grid, c); !error.isEmpty())
        return error;
    QHeaderView* header = grid->horizontalHeader();
    if (!header->isVisible() || header->isSectionHidden(c))
        return QStringLiteral("the title of %1 in %2 is hidden").arg(column, gridName);
    // Scrolls horizontally to the column, staying on the current row or row 0 when there is none;
    // an empty grid is not scrolled.
    if (grid->model()->rowCount() > 0)
        grid->scrollTo(grid->model()->index(qMax(0, grid->currentIndex().row()), c));
    // The click goes to the middle of the section, half its width past its viewport position and
    // half the header height down.
    const int x = header->sectionViewportPosition(c) + header->sectionSize(c) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    return {};
}

QString WindowScript::cell(const QString& gridName, const QString& row, const QString& column)
{
    DbGrid* grid = nullptr;
    QModelIndex index;
    if (QString error = gridCell(gridName, row, column, grid, index); !error.isEmpty())
        return error;
    // No mouse event is sent: the grid takes the focus and the cell becomes current directly.
    grid->activateWindow();
    grid->setFocus(Qt::OtherFocusReason);
    grid->scrollTo(index);
    grid->setCurrentIndex(index);
    return {};
}

QString WindowScript::dump(const QString& path)
{
    // QSaveFile writes to a temporary file and commit replaces the target in one step, so a test
    // reading the dump never sees it half written.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
    f.write(QJsonDocument(dumpWindows(m_window)).toJson(QJsonDocument::Indented));
    if (!f.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
    return {};
}

void WindowScript::fail(int line, const QString& reason)
{
    m_failure = line > 0 ? QStringLiteral("script line %1: %2").arg(line).arg(reason) : QStringLiteral("script: ") + reason;
    echoFailure(m_failure);
    end(Outcome::Failed);
}

void WindowScript::end(Outcome outcome)
{
    // The outcome is set and the timer stopped before ended is emitted, so handlers see the final
    // state and no further tick runs.
    m_outcome = outcome;
    m_timer.stop();
    // A script that ran out leaves the program to the user, with real boxes
    // again; one that ends the program keeps answering until it is gone.
    if (outcome == Outcome::Done)
        restoreDialogs();
    emit ended();
}

void WindowScript::restoreDialogs()
{
    // Restores at most once, because m_previousDialogs is emptied afterwards.
    if (!m_previousDialogs)
        return;
    // The previous instance goes back only while the recorder is still installed; install then
    // hands the recorder back, and it is kept in m_ownDialogs so m_dialogs stays valid for
    // dialogs() after the script is done.
    if (&Dialogs::instance() == m_dialogs)
        m_ownDialogs = Dialogs::install(std::move(m_previousDialogs));
    m_previousDialogs.reset();
}

} // namespace meridox::ui
