/*
 * Builds fonts whose pixel size is in hundredths of a millimetre, and lays text out into lines of
 * positioned glyph runs. FontCache::get creates each distinct font once and returns a reference to
 * an entry held by shared_ptr, so the reference stays valid after later inserts rehash the table.
 * wrapText takes such an entry, lays the text out with QTextLayout in the same units, and converts
 * the widths back to millimetres.
 */
#include "platform/report/ReportText.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace meridox::report {

const FontEntry& FontCache::get(const FontDef& def)
{
    // Definitions that agree in all six fields share one entry.
    const QString key = QStringLiteral("%1|%2|%3|%4%5%6")
                            .arg(def.family)
                            .arg(def.size)
                            .arg(def.spacing)
                            .arg(def.bold ? u'b' : u'-')
                            .arg(def.italic ? u'i' : u'-')
                            .arg(def.underline ? u'u' : u'-');
    auto it = m_entries.constFind(key);
    if (it != m_entries.constEnd())
        return **it;
    auto e = std::make_shared<FontEntry>();
    e->font = QFont(def.family);
    // Points to hundredths of a millimetre.
    e->font.setPixelSize(std::max(1, static_cast<int>(std::lround(def.size * 25.4 / 72.0 * kUnitsPerMm))));
    e->font.setBold(def.bold);
    e->font.setItalic(def.italic);
    e->font.setUnderline(def.underline);
    // Outlines without hinting: the same advances whatever the device.
    e->font.setHintingPreference(QFont::PreferNoHinting);
    e->font.setStyleStrategy(QFont::PreferOutline);
    const QFontMetricsF fm(e->font);
    const double natural = fm.lineSpacing() / kUnitsPerMm;
    // Example: natural 5 mm with spacing 0.8 gives 4 mm lines, a 0.5 mm shift, and an ascent 0.5
    // mm shorter.
    e->lineSpacing = natural * def.spacing;
    // Closer lines take the room off above and below the glyphs alike.
    e->baselineShift = (natural - e->lineSpacing) / 2;
    e->ascent = fm.ascent() / kUnitsPerMm - e->baselineShift;
    return **m_entries.insert(key, e);
}

WrappedText wrapText(const QString& text, const FontEntry& font, double width, bool wrap)
{
    WrappedText out;
    // Empty text yields no lines at all, rather than one empty line.
    if (text.isEmpty())
        return out;
    QString t = text;
    t.remove(u'\r');
    // QTextLayout breaks at LineSeparator in both wrap modes, so each newline becomes a hard break
    // and a CRLF pair gives one break.
    t.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(t, font.font);
    QTextOption option;
    // With wrapping, a word wider than the box is broken inside the word.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    // Without wrapping, 1e9 units is about 10 km, so only hard breaks end a line.
    const double lineWidth = wrap ? std::max(1.0, width * kUnitsPerMm) : 1e9;
    layout.beginLayout();
    int i = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        // Lines are stacked at the entry's spaced line height, so the FontDef spacing applies
        // instead of the font's natural leading.
        line.setPosition(QPointF(0, i * font.lineSpacing * kUnitsPerMm));
        ++i;
    }
    layout.endLayout();
    out.lines.reserve(layout.lineCount());
    for (int l = 0; l < layout.lineCount(); ++l) {
        const QTextLine line = layout.lineAt(l);
        WrappedText::Line w;
        w.start = line.textStart();
        w.length = line.textLength();
        w.width = line.naturalTextWidth() / kUnitsPerMm;
        // Glyph positions relative to the line: left end at 0, baseline at the font's ascent.
        const QPointF origin(0, line.y() + font.baselineShift * kUnitsPerMm);
        for (QGlyphRun run : layout.glyphRuns(w.start, w.length)) {
            QVector<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p -= origin;
            run.setPositions(positions);
            w.glyphs.append(run);
        }
        out.lines.append(w);
    }
    return out;
}

} // namespace meridox::report
