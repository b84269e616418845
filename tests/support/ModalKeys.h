#pragma once
// Keys for the modal windows a window test opens with real key events: the
// real search window (typed into, searched and chosen from with Enter), and
// real message boxes (each closed with Enter), so the focus leaves the
// working window and comes back as it does for a user.
#include "platform/ui/WidgetDialogs.h"
#include "support/ModalWindows.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace meridox::test {

// The modal window open now is closed if it is still open after a while, so
// a test that missed its row fails instead of waiting.
inline void closeIfForgotten()
{
    QPointer<QDialog> d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QTimer::singleShot(3000, [d] {
        if (d && d->isVisible())
            d->reject();
    });
}

// When the next modal window opens: `text` typed into its focused field (or
// the field named `field`), Enter to search, Enter to choose.
inline void inNextSearch(const QString& text, const QString& field = {})
{
    whenModal([text, field](QWidget* m) {
        closeIfForgotten();
        QWidget* f = focusIn(m);
        if (QWidget* named = field.isEmpty() ? nullptr : m->findChild<QWidget*>(field))
            f = named;
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Return);
        if (activeModal() == m)
            QTest::keyClick(focusIn(m), Qt::Key_Return);
    });
}

// The real message boxes, each closed with Enter once shown, the window
// they came from active again afterwards; the texts are kept. A box asked
// for again and again (a message that re-opens itself) is no longer shown
// after `limit` boxes, so such a test ends and fails.
class BoxDialogs : public ui::WidgetDialogs {
public:
    explicit BoxDialogs(int limit = 12) : m_limit(limit) {}
    QStringList informations;

protected:
    void showInformation(const QString& text) override
    {
        informations << text;
        if (informations.size() > m_limit)
            return;
        QWidget* back = QApplication::activeWindow();
        whenModal([](QWidget* box) { QTest::keyClick(focusIn(box), Qt::Key_Return); });
        ui::WidgetDialogs::showInformation(text);
        // The window the box came from gets the focus back, as a desktop gives it.
        if (back)
            QApplication::setActiveWindow(back);
    }

private:
    int m_limit;
};

// Installs the real boxes for a scope, then puts the previous service back.
class ScopedBoxDialogs {
public:
    ScopedBoxDialogs() : m_previous(ui::Dialogs::install(std::make_unique<BoxDialogs>())) {}
    ~ScopedBoxDialogs() { ui::Dialogs::install(std::move(m_previous)); }
    BoxDialogs& boxes() { return static_cast<BoxDialogs&>(ui::Dialogs::instance()); }

private:
    std::unique_ptr<ui::Dialogs> m_previous;
};

} // namespace meridox::test
