#pragma once
// A report definition as read from its text file: the page, the queries, the
// bands and the objects on them. The format is described in
// docs/REPORT-FORMAT.md; every length is in millimetres, font sizes in points.
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace meridox::report {

struct FontDef {
    QString family = QStringLiteral("Loma");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Lines of text this far apart, as a share of the font's own line height.
    // Thai fonts leave room for two marks above and one below; a table row of
    // one line can be set closer.
    double spacing = 1.0;
};

// Where an object or band was written, for messages.
struct SourcePlace {
    QString file;
    int line = 0;
    QString describe() const;
};

struct ObjectDef {
    enum Kind { Text, Line, Box, Image, Check, Barcode };
    Kind kind = Text;
    SourcePlace place;
    QRectF rect;     // mm, from the band's top left; a line runs from topLeft to bottomRight
    QString content; // text: the text template; barcode: its data; check: the condition
    QString visible; // an expression; empty: always shown
    // text
    FontDef font;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = true;
    bool stretch = false; // the band grows so the whole text shows
    QString format;       // number picture
    QString dateFormat;   // date picture
    double padding = 0.5;
    // frames: text borders by edge, box and check outlines, lines
    Qt::Edges frame;
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    Qt::PenStyle lineStyle = Qt::SolidLine;
    QColor fill;       // invalid: none
    double radius = 0; // box corners
    // image
    QString imageFile;  // relative to the definition that names it
    QString imageValue; // an expression giving the image's bytes
    bool keepAspect = true;
    // barcode
    QString symbology = QStringLiteral("code128");
    bool humanReadable = true;
};

struct BandDef {
    enum Kind { Title, PageHeader, ColumnHeader, Master, GroupHeader, GroupFooter, PageFooter, Summary };
    Kind kind = Master;
    SourcePlace place;
    double height = 0;
    bool stretch = false;    // grows to its tallest stretching text
    QString data;            // master: the query it runs over
    QString condition;       // group header: the expression whose change starts a group
    QString name;            // group header
    QString group;           // group footer: the header it closes
    bool newPage = false;    // group header: each group starts a page
    bool onFirstPage = true; // page header and footer
    bool atBottom = false;   // summary: put at the foot of the last page
    QList<ObjectDef> objects;
};

struct QueryDef {
    QString name;
    QString sql;
    SourcePlace place;
};

struct VariableDef {
    QString name;
    QString expression;
    SourcePlace place;
};

struct PageDef {
    QSizeF size{210, 297}; // mm, as the paper stands (portrait)
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10}; // left, top, right, bottom, mm
    // The page as it is printed, orientation applied.
    QSizeF paper() const { return landscape ? size.transposed() : size; }
};

struct Definition {
    QString title;
    PageDef page;
    FontDef font;
    QList<VariableDef> variables;
    QList<QueryDef> queries;
    QList<BandDef> bands;
    QString file;   // the file it was read from (empty for a text)
    QString folder; // where names of images and included files start
};

// Reads a definition file and the files it includes. Throws ReportError naming
// the file and line of what cannot be read. Included files must lie in one of
// `includeRoots` (at any depth; without roots, the definition's own folder):
// an include reaching outside is refused without reading it.
Definition readDefinition(const QString& path, const QStringList& includeRoots = {});
// The same for a text; `folder` is where included files and images are found.
Definition parseDefinition(const QString& text, const QString& folder, const QString& fileName = {},
                           const QStringList& includeRoots = {});

} // namespace meridox::report
