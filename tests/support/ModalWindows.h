#pragma once
// Window tests drive modal windows (searches, lists, questions) from the
// event loop, since the key that opens one returns only when it closes.
// These wait for the window itself instead of a fixed delay: a check every
// few milliseconds, run also by the modal window's own event loop, with a
// time limit so a window that never comes fails the test instead of
// stalling it. Header only: the widget-free test programs share the support
// library.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace meridox::test {

// Runs `action` once `ready` holds; gives up after `timeoutMs` without running it.
inline void when(std::function<bool()> ready, std::function<void()> action, int timeoutMs = 5000)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, qApp,
                     [timer, clock, ready = std::move(ready), action = std::move(action), timeoutMs] {
                         const bool now = ready();
                         if (!now && clock.elapsed() < timeoutMs)
                             return;
                         timer->stop();
                         timer->deleteLater();
                         if (now)
                             action();
                     });
    timer->start();
}

// The modal window that is open and active now, if any.
inline QWidget* activeModal()
{
    QWidget* m = QApplication::activeModalWidget();
    return m && m->isVisible() && m->isActiveWindow() ? m : nullptr;
}

// Runs `action` on the next modal window as soon as it is open and active.
inline void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000)
{
    when([] { return activeModal() != nullptr; }, [action = std::move(action)] { action(activeModal()); }, timeoutMs);
}

// Where keys typed into a modal window go: its focused control, else the window.
inline QWidget* focusIn(QWidget* modal)
{
    return modal->focusWidget() ? modal->focusWidget() : modal;
}

// Shows a working window as a user has it: at `size`, shown, active, and its
// first focus settled.
inline void showAsUser(QWidget* window, QSize size = QSize(1366, 768))
{
    window->resize(size);
    window->show();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window);
    QApplication::processEvents();
}

} // namespace meridox::test
