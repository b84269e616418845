#pragma once
// Text in reports: fonts sized in a fixed unit of a hundredth of a millimetre,
// so a text wraps and measures the same on screen, on paper and in PDF, and
// each line kept as shaped glyphs, drawn at any scale without being laid out again.
#include "platform/report/Definition.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QVector>
#include <memory>

class QPainter;

namespace meridox::report {

// Lengths inside the engine's painter: 100 to the millimetre.
inline constexpr double kUnitsPerMm = 100.0;

struct FontEntry {
    QFont font;
    double ascent = 0;        // mm, from a line's top to its baseline
    double lineSpacing = 0;   // mm, spacing applied
    double baselineShift = 0; // mm the glyphs move up when lines are set closer
};

class FontCache {
public:
    const FontEntry& get(const FontDef& def);

private:
    QHash<QString, std::shared_ptr<FontEntry>> m_entries;
};

// A text broken into the lines of a box `width` mm wide (no breaks but the
// text's own line breaks when `wrap` is off). Thai text breaks between words.
struct WrappedText {
    struct Line {
        int start = 0;
        int length = 0;
        double width = 0;        // mm, without trailing blanks
        QList<QGlyphRun> glyphs; // positioned from the line's left end, baseline included
    };
    QVector<Line> lines;
};
WrappedText wrapText(const QString& text, const FontEntry& font, double width, bool wrap);

} // namespace meridox::report
