/*
 * The red modal error window. The constructor builds a read-only text box and two buttons, and
 * either button stops the timer and closes the dialog. showEvent fills in the text set earlier,
 * resets the countdown and starts the timer, whose ticks close the window as "Don't Send". The
 * tick length is one shared static that each window reads when it is built, so setTickInterval
 * changes only windows made afterwards.
 */
#include "data/errors/Fr_ShowError.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace meridox {

namespace {
// A function-local static, shared by every window and by the two static accessors.
int& interval()
{
    static int ms = 1000;
    return ms;
}
} // namespace

TFrShowError::TFrShowError(QWidget* parent)
    // A title and nothing else: no close box, so the user answers with a button.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrShowError"));
    setWindowTitle(QStringLiteral("Windows Error Message"));
    setModal(true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QDialog#FrShowError { background-color: red; }"
                                 "QPlainTextEdit#ErrorBox { background-color: red; color: white; }"));
    resize(520, 260);

    ErrorBox = new QPlainTextEdit(this);
    ErrorBox->setObjectName(QStringLiteral("ErrorBox"));
    ErrorBox->setReadOnly(true);
    BOk = new QPushButton(QStringLiteral("Send Error"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BCancel = new QPushButton(QStringLiteral("Don't Send"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    // Enter presses "Don't Send", not "Send Error".
    BCancel->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ErrorBox, 1);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    // Read only here, at construction; changing the interval later does not reach this window.
    Timer1->setInterval(interval());
    connect(Timer1, &QTimer::timeout, this, &TFrShowError::Timer1Timer);
    connect(BOk, &QPushButton::clicked, this, &TFrShowError::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFrShowError::BCancelClick);
}

void TFrShowError::setTickInterval(int ms)
{
    interval() = ms;
}

int TFrShowError::tickInterval()
{
    return interval();
}

bool TFrShowError::timerActive() const
{
    return Timer1->isActive();
}

// Each showing resets the count and starts again, and the text is applied here, so setText must
// come before the window is shown.
void TFrShowError::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    move(50, 100);
    ErrorBox->setPlainText(m_text);
    BCancel->setFocus();
    m_count = 10;
    m_ticks = 0;
    Timer1->start();
}

// With the default of 1000 ms the window closes by itself about nine seconds after it appears.
void TFrShowError::Timer1Timer()
{
    ++m_ticks;
    --m_count;
    // The count starts at 10 and the window goes when it reaches 1: the ninth tick.
    if (m_count <= 1)
        BCancelClick();
}

void TFrShowError::BOkClick()
{
    // Stopped before the dialog closes, so no later tick can call BCancelClick on a finished
    // dialog.
    Timer1->stop();
    accept();
}

void TFrShowError::BCancelClick()
{
    Timer1->stop();
    reject();
}

void TFrShowError::showText(const QString& text)
{
    // The window lives on the stack: exec blocks until a button or the countdown closes it, and it
    // is destroyed when the function returns.
    TFrShowError w;
    w.setText(text);
    w.exec();
}

} // namespace meridox
