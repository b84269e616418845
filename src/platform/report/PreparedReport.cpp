/*
 * Paints the pages of a prepared report onto any QPainter and turns them into page images, PDF
 * files, CSV text, page texts and search hits. paintPage scales the painter from device dots per
 * millimetre to the internal unit, then hands each item to a painter function chosen by the kind
 * of its definition; renderPage and exportPdf only set up a device and call paintPage for each
 * page. Item rectangles are in millimetres and pass through units() before drawing. The CSV,
 * page-text and search functions use only the item texts, and the first two group text items into
 * rows by their top edge.
 */
#include "platform/report/Barcode.h"
#include "platform/report/Report.h"
#include "platform/report/ReportText.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace meridox::report {

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Converts a millimetre rectangle to painter units; paintPage has scaled the painter so these
// units land on the right device dots.
QRectF units(const QRectF& mm)
{
    return {mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm};
}

// The line width is in millimetres, scaled like positions; flat caps and mitre joins keep frame
// edges from reaching past their end points.
QPen pen(const ObjectDef& o)
{
    QPen p(o.lineColor, o.lineWidth * kUnitsPerMm, o.lineStyle, Qt::FlatCap, Qt::MiterJoin);
    return p;
}

// Draws the fill, then each framed edge on its own, then the pre-wrapped lines; the wrapping and
// line widths come from the item, so nothing is measured here.
void paintText(QPainter& p, const PreparedItem& item)
{
    const ObjectDef& o = *item.def;
    const QRectF r = units(item.rect);
    if (o.fill.isValid())
        p.fillRect(r, o.fill);
    if (o.frame) {
        p.setPen(pen(o));
        if (o.frame & Qt::LeftEdge)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (o.frame & Qt::TopEdge)
            p.drawLine(r.topLeft(), r.topRight());
        if (o.frame & Qt::RightEdge)
            p.drawLine(r.topRight(), r.bottomRight());
        if (o.frame & Qt::BottomEdge)
            p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    // An item with no wrapped text, or with no lines, keeps its fill and frame only.
    if (!item.wrapped || item.wrapped->lines.isEmpty())
        return;
    const FontEntry& f = *item.font;
    const double pad = o.padding;
    const double inner = item.rect.width() - 2 * pad;
    const double textHeight = item.wrapped->lines.size() * f.lineSpacing;
    // The space left over below the lines; when the text is taller than the box, room is not
    // positive and the text starts at the top. Example: a 10 mm box, 1 mm padding, two lines of
    // 3.5 mm give room = 10 - 2 - 7 = 1, so centred text starts 0.5 mm down.
    const double room = item.rect.height() - 2 * pad - textHeight;
    double top = 0;
    if (room > 0) {
        if (o.align & Qt::AlignVCenter)
            top = room / 2;
        else if (o.align & Qt::AlignBottom)
            top = room;
    }
    p.setPen(o.color);
    for (int i = 0; i < item.wrapped->lines.size(); ++i) {
        const WrappedText::Line& line = item.wrapped->lines[i];
        // The offset comes from each line's own measured width, so every line of a centred or
        // right-aligned block is placed by itself.
        double x = 0;
        if (o.align & Qt::AlignRight)
            x = inner - line.width;
        else if (o.align & Qt::AlignHCenter)
            x = (inner - line.width) / 2;
        // The glyph runs are drawn relative to each line's top-left corner inside the padding,
        // converted to painter units.
        const QPointF origin((item.rect.x() + pad + x) * kUnitsPerMm,
                             (item.rect.y() + pad + top + i * f.lineSpacing) * kUnitsPerMm);
        for (const QGlyphRun& run : line.glyphs)
            p.drawGlyphRun(origin, run);
    }
}

void paintCheck(QPainter& p, const PreparedItem& item)
{
    const ObjectDef& o = *item.def;
    const QRectF r = units(item.rect);
    if (o.fill.isValid())
        p.fillRect(r, o.fill);
    p.setPen(pen(o));
    p.setBrush(Qt::NoBrush);
    if (o.frame)
        p.drawRect(r);
    if (!item.checked)
        return;
    // A tick drawn in the box's colour, a little heavier than its frame.
    QPen tick = pen(o);
    // The tick is 1.8 times the frame width but at least 0.3 mm: a 0.1 mm frame gives 0.3 mm, a
    // 0.5 mm frame 0.9 mm.
    tick.setWidthF(std::max(o.lineWidth * 1.8, 0.3) * kUnitsPerMm);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    p.setPen(tick);
    QPainterPath path;
    // The three points are fractions of the box, so the tick scales with the box and needs no
    // font.
    path.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.78);
    path.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.22);
    p.drawPath(path);
}

// Stretches the image over the rectangle, or with keepAspect fits it and centres it both ways: a
// 200×100 image in a 40×40 mm box becomes 40×20 mm with 10 mm above and below.
void paintImage(QPainter& p, const PreparedItem& item)
{
    const QRectF r = units(item.rect);
    QRectF target = r;
    const QSizeF size = item.image->size();
    // An empty image size skips the fitting, which would otherwise scale from nothing.
    if (item.def->keepAspect && !size.isEmpty()) {
        const QSizeF fitted = size.scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.x() + (r.width() - fitted.width()) / 2, r.y() + (r.height() - fitted.height()) / 2,
                        fitted.width(), fitted.height());
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, *item.image);
}

void paintBarcode(QPainter& p, const PreparedItem& item)
{
    const ObjectDef& o = *item.def;
    QRectF r = units(item.rect);
    const BarcodeSymbol& b = *item.barcode;
    if (!b.error.isEmpty()) {
        // Plainly not a bar code: a crossed box, so nobody scans a blank.
        p.setPen(QPen(Qt::black, 0.2 * kUnitsPerMm));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
        return;
    }
    // A symbol without a size has nothing to draw; returning here also keeps the scale factors
    // below from dividing by zero.
    if (b.size.isEmpty())
        return;
    // The readable text takes one line at the foot of the rectangle and the bars get only what
    // remains above it.
    if (o.humanReadable && item.font) {
        const double textHeight = item.font->lineSpacing * kUnitsPerMm;
        QRectF textRect(r.left(), r.bottom() - textHeight, r.width(), textHeight);
        p.setFont(item.font->font);
        p.setPen(o.color);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, item.text);
        r.setBottom(r.bottom() - textHeight);
    }
    QRectF area = r;
    // Square symbols keep their proportions, centred across but kept at the top; other symbols
    // stretch over the whole area.
    if (b.square) {
        const QSizeF fitted = b.size.scaled(r.size(), Qt::KeepAspectRatio);
        area = QRectF(r.x() + (r.width() - fitted.width()) / 2, r.y(), fitted.width(), fitted.height());
    }
    // Bars are given in the symbol's own coordinates, sized by b.size; sx and sy map them onto the
    // area.
    const double sx = area.width() / b.size.width();
    const double sy = area.height() / b.size.height();
    for (const QRectF& bar : b.bars)
        p.fillRect(QRectF(area.x() + bar.x() * sx, area.y() + bar.y() * sy, bar.width() * sx, bar.height() * sy),
                   o.color);
}

} // namespace

PreparedReport::PreparedReport() = default;
PreparedReport::~PreparedReport() = default;
PreparedReport::PreparedReport(const PreparedReport&) = default;
PreparedReport& PreparedReport::operator=(const PreparedReport&) = default;
PreparedReport::PreparedReport(PreparedReport&&) noexcept = default;
PreparedReport& PreparedReport::operator=(PreparedReport&&) noexcept = default;

QSizeF PreparedReport::paperSize() const
{
    return m_definition ? m_definition->page.paper() : QSizeF(210, 297);
}

bool PreparedReport::landscape() const
{
    return m_definition && m_definition->page.landscape;
}

QString PreparedReport::title() const
{
    return m_definition ? m_definition->title : QString();
}

// An index outside the pages paints nothing; save and restore leave the caller's painter as it was
// after the page.
void PreparedReport::paintPage(QPainter& p, int index, double dotsPerMm) const
{
    if (index < 0 || index >= m_pages.size())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // After this scale all item geometry is in units; with exportPdf's 1200 dots per inch,
    // dotsPerMm is about 47.24.
    p.scale(dotsPerMm / kUnitsPerMm, dotsPerMm / kUnitsPerMm);
    for (const PreparedItem& item : m_pages[index].items) {
        const ObjectDef& o = *item.def;
        switch (o.kind) {
        case ObjectDef::Text: paintText(p, item); break;
        case ObjectDef::Line:
            p.setPen(pen(o));
            p.drawLine(units(item.rect).topLeft(), units(item.rect).bottomRight());
            break;
        case ObjectDef::Box: {
            const QRectF r = units(item.rect);
            // A box of zero line width gets no outline, only its fill when it has one.
            p.setPen(o.lineWidth > 0 ? pen(o) : QPen(Qt::NoPen));
            p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            if (o.radius > 0)
                p.drawRoundedRect(r, o.radius * kUnitsPerMm, o.radius * kUnitsPerMm);
            else
                p.drawRect(r);
            // Clears the brush so it is not left set for the items painted after this box.
            p.setBrush(Qt::NoBrush);
            break;
        }
        case ObjectDef::Check: paintCheck(p, item); break;
        case ObjectDef::Image: paintImage(p, item); break;
        case ObjectDef::Barcode: paintBarcode(p, item); break;
        }
    }
    p.restore();
}

// The image is the paper in millimetres times dotsPerMm, at least one pixel each way: 210×297 mm
// at 4 dots per mm gives 840×1188 pixels. The fill is needed because a new QImage holds no defined
// pixels.
QImage PreparedReport::renderPage(int index, double dotsPerMm) const
{
    const QSizeF paper = paperSize();
    QImage image(std::max(1, qRound(paper.width() * dotsPerMm)), std::max(1, qRound(paper.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, index, dotsPerMm);
    return image;
}

void PreparedReport::exportPdf(const QString& path) const
{
    {
        // QPdfWriter says nothing when its file cannot be made; find out first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw ReportError(S("The file %1 cannot be written: %2").arg(path, probe.errorString()));
    }
    QPdfWriter writer(path);
    // 1200 dots per inch; the dots per millimetre handed to paintPage are derived from this below.
    writer.setResolution(1200);
    writer.setTitle(title());
    writer.setCreator(QStringLiteral("Meridox"));
    // The page layout takes the definition's page size with the orientation set apart; with no
    // definition it is 210×297 mm portrait.
    const QSizeF portrait = m_definition ? m_definition->page.size : QSizeF(210, 297);
    writer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                     landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&writer))
        throw ReportError(S("The file %1 cannot be written").arg(path));
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int i = 0; i < pageCount(); ++i) {
        // A new page before every page but the first, so each prepared page becomes one PDF page.
        if (i > 0)
            writer.newPage();
        paintPage(p, i, dotsPerMm);
    }
    p.end();
}

namespace {

// The texts of a page as rows: items whose tops lie within a millimetre of
// each other are one row, left to right.
QList<QList<const PreparedItem*>> rowsOf(const PreparedPage& page)
{
    // Only text items with non-blank text take part; bar codes, checks and pictures are left out
    // of rows.
    QList<const PreparedItem*> texts;
    for (const PreparedItem& item : page.items)
        if (item.def->kind == ObjectDef::Text && !item.text.trimmed().isEmpty())
            texts << &item;
    // A stable sort by top, so items with the same top keep their page order; the 1e-9 margin
    // makes nearly equal tops compare as equal.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PreparedItem* a, const PreparedItem* b) { return a->rect.top() < b->rect.top() - 1e-9; });
    QList<QList<const PreparedItem*>> rows;
    for (const PreparedItem* item : texts) {
        // A new row starts when an item's top lies more than 1 mm below the first item of the
        // current row, not the previous item: tops 0, 0.6 and 1.2 make rows {0, 0.6} and {1.2}.
        if (rows.isEmpty() || item->rect.top() - rows.last().first()->rect.top() > 1.0)
            rows.append(QList<const PreparedItem*>());
        rows.last().append(item);
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const PreparedItem* a, const PreparedItem* b) { return a->rect.left() < b->rect.left(); });
    return rows;
}

// Unicode line separators become newlines first, so text on several lines is quoted as one field;
// quotes are doubled, so a "b" is written "a ""b""" inside quotes.
QString csvField(QString text)
{
    text.replace(QChar::LineSeparator, u'\n');
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }
    return text;
}

} // namespace

// One CSV line per row of every page, each ending in CR LF; pages follow one another with no
// separator and rows may have different numbers of fields.
QString PreparedReport::csvText() const
{
    QString out;
    for (const PreparedPage& page : m_pages)
        for (const auto& row : rowsOf(page)) {
            QStringList fields;
            for (const PreparedItem* item : row)
                fields << csvField(item->text);
            out += fields.join(u',') + QStringLiteral("\r\n");
        }
    return out;
}

// QSaveFile replaces the target only on commit, so a failed write leaves an existing file at that
// path as it was.
void PreparedReport::exportCsv(const QString& path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw ReportError(S("The file %1 cannot be written: %2").arg(path, f.errorString()));
    // A byte-order mark, so spreadsheet programs read the Thai as UTF-8.
    f.write("\xEF\xBB\xBF");
    f.write(csvText().toUtf8());
    if (!f.commit())
        throw ReportError(S("The file %1 cannot be written: %2").arg(path, f.errorString()));
}

// The same row order as the CSV, but flat and with the raw texts unquoted; an index outside the
// pages gives an empty list.
QStringList PreparedReport::pageTexts(int index) const
{
    QStringList out;
    if (index < 0 || index >= m_pages.size())
        return out;
    for (const auto& row : rowsOf(m_pages[index]))
        for (const PreparedItem* item : row)
            out << item->text;
    return out;
}

// Searches case-insensitively in text and bar code items, starting just after `after`; item
// numbers count every item of the page, so a returned Hit can be passed back to find the next one.
// An empty needle or no later match gives nothing, and the search does not wrap round to the
// start.
std::optional<PreparedReport::Hit> PreparedReport::find(const QString& needle, std::optional<Hit> after) const
{
    if (needle.isEmpty())
        return std::nullopt;
    int page = after ? after->page : 0;
    int item = after ? after->item + 1 : 0;
    // Only the first page searched starts after after->item; each later page starts again at its
    // first item.
    for (; page < m_pages.size(); ++page, item = 0)
        for (; item < m_pages[page].items.size(); ++item) {
            const PreparedItem& it = m_pages[page].items[item];
            if ((it.def->kind == ObjectDef::Text || it.def->kind == ObjectDef::Barcode)
                && it.text.contains(needle, Qt::CaseInsensitive))
                return Hit{page, item};
        }
    return std::nullopt;
}

} // namespace meridox::report
