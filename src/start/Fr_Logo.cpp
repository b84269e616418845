/*
 * TFormLogo is a frameless splash window of fixed size, centred on the primary screen, that paints
 * its own gradient background, the product name and a caption. showNow puts it on screen at once,
 * without waiting for the event loop.
 */
#include "start/Fr_Logo.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace meridox {

TFormLogo::TFormLogo() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormLogo"));
    setFixedSize(301, 166);
    setCursor(Qt::PointingHandCursor);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TFormLogo::showNow()
{
    show();
    repaint();
    // Handles the pending show and paint events but not user input, so clicks cannot act while
    // start-up goes on.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0xb4));
    g.setColorAt(1, QColor(0x0b, 0x24, 0x6b));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Meridox"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    // One line drawn at a point: no line breaking, so the splash does not
    // wait for the Thai word-break dictionary to load.
    const QString caption = QStringLiteral("ระบบจัดซื้อ");
    const QFontMetrics metrics(f);
    // x centres the caption, (301 − advance) / 2; y puts the baseline 30 pixels below the middle,
    // lowered by half the ascent.
    p.drawText(QPoint((width() - metrics.horizontalAdvance(caption)) / 2, height() / 2 + 30 + metrics.ascent() / 2), caption);
}

} // namespace meridox
