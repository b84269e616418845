/*
 * Supplies toolbar icons that are drawn as vector strokes each time they are painted, with no
 * image loaded. toolIcon wraps a ToolIconEngine that holds nothing but the picture it stands for.
 * On each paint, paint() centres a square in the requested rectangle, scales a 24 x 24 drawing
 * grid onto it and picks the ink and accent colours from the mode. It then hands off to draw(),
 * whose switch lays out that picture's strokes, using sheet() for the folded-paper outline that
 * several pictures share.
 */
#include "framework/ToolIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace meridox {

namespace {

// Qt asks this engine to paint whenever a button needs its icon, so the drawing follows whatever
// size and mode the button requests.
class ToolIconEngine final : public QIconEngine {
public:
    explicit ToolIconEngine(ToolPicture picture) : m_picture(picture) {}

    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The pen, brush and transform changes below stay inside this save/restore pair, so the
        // caller's painter comes back unchanged.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Drawn on a 24 x 24 grid, scaled to the size asked for.
        const qreal side = std::min(rect.width(), rect.height());
        // A 32 x 24 rectangle at the origin gives side 24, a shift of 4 to the right and scale 1,
        // so the picture sits centred and keeps its square shape.
        p->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        p->scale(side / 24.0, side / 24.0);
        // Only the Disabled mode changes the look: ink and accent both turn grey. The icon state
        // is ignored.
        const bool off = mode == QIcon::Disabled;
        const QColor ink = off ? QColor(160, 160, 160) : QColor(40, 60, 110);
        const QColor accent = off ? QColor(190, 190, 190) : accentColour();
        p->setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        draw(*p, accent);
        p->restore();
    }
    // The picture is the engine's only state, so a copy made from it paints the same icon.
    QIconEngine* clone() const override { return new ToolIconEngine(m_picture); }
    QString key() const override { return QStringLiteral("meridox-tool"); }

private:
    // Red marks pictures that remove or leave, green marks those that keep or confirm, and amber
    // marks all the others.
    QColor accentColour() const
    {
        switch (m_picture) {
        case ToolPicture::Delete:
        case ToolPicture::Exit: return QColor(200, 50, 40);
        case ToolPicture::Save:
        case ToolPicture::Approve: return QColor(30, 140, 60);
        default: return QColor(230, 160, 30);
        }
    }

    // A sheet of paper with a folded corner.
    static void sheet(QPainter& p, qreal x, qreal y, qreal w, qreal h)
    {
        // The top edge stops 5 units short of the right side, and the diagonal to (x + w, y + 5)
        // cuts off the corner that the fold line below outlines.
        QPainterPath s;
        s.moveTo(x, y);
        s.lineTo(x + w - 5, y);
        s.lineTo(x + w, y + 5);
        s.lineTo(x + w, y + h);
        s.lineTo(x, y + h);
        s.closeSubpath();
        // The sheet is filled white before its outline is drawn, so a later sheet hides whatever
        // lies beneath it.
        p.fillPath(s, Qt::white);
        p.drawPath(s);
        p.drawPolyline(QPolygonF{{x + w - 5, y}, {x + w - 5, y + 5}, {x + w, y + 5}});
    }

    void draw(QPainter& p, const QColor& accent) const
    {
        // The body strokes use the thin ink pen from paint(). The accent marks switch to a thicker
        // pen in the accent colour, and no case switches back.
        const QPen ink = p.pen();
        QPen mark = ink;
        mark.setColor(accent);
        mark.setWidthF(2.2);
        switch (m_picture) {
        case ToolPicture::New:
            sheet(p, 5, 3, 14, 18);
            p.setPen(mark);
            p.drawLine(QPointF(12, 9), QPointF(12, 17));
            p.drawLine(QPointF(8, 13), QPointF(16, 13));
            break;
        case ToolPicture::Delete:
            sheet(p, 5, 3, 14, 18);
            p.setPen(mark);
            p.drawLine(QPointF(8, 9), QPointF(16, 17));
            p.drawLine(QPointF(16, 9), QPointF(8, 17));
            break;
        case ToolPicture::Save:
            p.fillRect(QRectF(4, 4, 16, 16), QColor(220, 228, 245));
            p.drawRect(QRectF(4, 4, 16, 16));
            p.drawRect(QRectF(8, 4, 8, 5));
            p.setPen(mark);
            p.drawRect(QRectF(7, 13, 10, 7));
            break;
        case ToolPicture::ChangeCode:
            p.drawRect(QRectF(3, 7, 18, 10));
            p.setPen(mark);
            p.drawLine(QPointF(6, 12), QPointF(12, 12));
            p.drawPolyline(QPolygonF{{10, 10}, {12, 12}, {10, 14}});
            break;
        case ToolPicture::History:
            sheet(p, 5, 3, 14, 18);
            for (qreal y : {9.0, 12.5, 16.0})
                p.drawLine(QPointF(8, y), QPointF(16, y));
            break;
        case ToolPicture::Copy:
            // The second sheet is drawn down and to the right of the first, and its white fill
            // covers the overlap, so it reads as a copy on top.
            sheet(p, 3, 2, 12, 15);
            sheet(p, 9, 7, 12, 15);
            break;
        case ToolPicture::Print:
            p.fillRect(QRectF(3, 9, 18, 8), QColor(220, 228, 245));
            p.drawRect(QRectF(3, 9, 18, 8));
            sheet(p, 7, 3, 10, 6);
            sheet(p, 7, 14, 10, 7);
            p.setPen(mark);
            p.drawPoint(QPointF(18, 12));
            break;
        case ToolPicture::Exit:
            p.drawPolyline(QPolygonF{{14, 7}, {14, 3}, {4, 3}, {4, 21}, {14, 21}, {14, 17}});
            p.setPen(mark);
            p.drawLine(QPointF(9, 12), QPointF(21, 12));
            p.drawPolyline(QPolygonF{{17, 8}, {21, 12}, {17, 16}});
            break;
        case ToolPicture::Approve:
            p.setPen(mark);
            p.drawPolyline(QPolygonF{{4, 13}, {10, 19}, {20, 6}});
            break;
        }
    }

    ToolPicture m_picture;
};

} // namespace

QIcon toolIcon(ToolPicture picture)
{
    return QIcon(new ToolIconEngine(picture));
}

} // namespace meridox
