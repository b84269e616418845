/*
 * Lays out a lookup field in one row: the caption, then the input a subclass passes to `setInput`,
 * then the optional search button and description label, in the order they are added. A watcher on
 * the application's focus changes enables the button when the focus enters the frame and disables
 * it when the focus goes elsewhere in the same window. An event filter on the input turns a plain
 * F5 into `BtSearchClick`. `commit` forwards to the input when the input is itself a PendingEdit.
 */
#include "framework/lookup/Fa_Frame.h"

#include "data/Session.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace meridox::lookup {

TFaFrame::TFaFrame(const QString& frameClass, const QString& caption, const QString& captionEn, QWidget* parent)
    : QFrame(parent), m_frameClass(frameClass)
{
    // The class name loses its first letter and gains "1", so "TFaGetVendor" becomes
    // "FaGetVendor1".
    setObjectName(frameClass.mid(1) + u'1');
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    // An empty English caption falls back to the Thai one.
    LbCaption = new QLabel(Session::current().tr(caption, captionEn.isEmpty() ? caption : captionEn), this);
    LbCaption->setObjectName(QStringLiteral("LbCaption"));
    LbCaption->setMinimumWidth(70);
    m_layout->addWidget(LbCaption);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &TFaFrame::focusMoved);
}

TFaFrame::~TFaFrame()
{
    // The application-wide signal is disconnected so that it no longer reaches this frame once the
    // frame is gone.
    disconnect(m_focusWatch);
}

void TFaFrame::setInput(QWidget* input, int width)
{
    m_input = input;
    input->setParent(this);
    if (width > 0)
        input->setFixedWidth(width);
    // The filter is what lets `eventFilter` see F5 in the input.
    input->installEventFilter(this);
    m_layout->addWidget(input);
    LbCaption->setBuddy(input);
    // Focusing the frame focuses the input, and the caption's mnemonic jumps to it too.
    setFocusProxy(input);
}

void TFaFrame::focusInput()
{
    if (!m_input)
        return;
    // The window is activated first, so the focus lands even after a dialog closed over it.
    window()->activateWindow();
    m_input->setFocus(Qt::OtherFocusReason);
}

QPushButton* TFaFrame::addButton(const QString& name)
{
    m_button = new QPushButton(QStringLiteral("..."), this);
    m_button->setObjectName(name);
    m_button->setFixedWidth(28);
    m_button->setAutoDefault(false);
    m_button->setCursor(Qt::PointingHandCursor);
    // Enabled only while the frame has the focus.
    m_button->setEnabled(false);
    m_layout->addWidget(m_button);
    // The lambda calls the virtual method, so a subclass's search runs.
    connect(m_button, &QPushButton::clicked, this, [this] { BtSearchClick(); });
    return m_button;
}

QLabel* TFaFrame::addDescription(const QString& name)
{
    m_description = new QLabel(this);
    m_description->setObjectName(name);
    m_description->setMinimumWidth(120);
    m_layout->addWidget(m_description, 1);
    return m_description;
}

void TFaFrame::focusMoved(QWidget* old, QWidget* now)
{
    if (!m_button)
        return;
    // Focus moving to another window, such as a search dialog, or to no widget at all leaves the
    // button as it is.
    const bool isIn = now && (now == this || isAncestorOf(now));
    const bool wasIn = old && (old == this || isAncestorOf(old));
    if (isIn && !wasIn)
        m_button->setEnabled(true);
    else if (wasIn && !isIn && now && now->window() == window())
        m_button->setEnabled(false);
}

bool TFaFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_input && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // F5 with any modifier, or in a frame without a button, passes on unhandled.
        if (k->key() == Qt::Key_F5 && k->modifiers() == Qt::NoModifier && m_button) {
            BtSearchClick();
            return true;
        }
    }
    return QFrame::eventFilter(watched, e);
}

bool TFaFrame::commit()
{
    // An input that is not a PendingEdit, or one already deleted (the QPointer is then null), is
    // accepted without writing anything.
    auto* pending = dynamic_cast<ui::PendingEdit*>(m_input.data());
    return pending ? pending->commit() : true;
}

} // namespace meridox::lookup
