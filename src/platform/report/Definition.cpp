/*
 * Reads a report definition, a line-based text of statements, into a Definition. A Reader walks
 * the lines once: var lines are matched whole, other lines are split into words, and the first
 * word picks the statement. Query and band statements go on taking lines up to their own end line.
 * An include reads another file through the same Reader, so its statements land in the same
 * Definition, and its own folder becomes the base for its relative names. Any fault throws
 * ReportError naming the file and line, and after reading, check tests the rules that span several
 * bands.
 */
#include "platform/report/Definition.h"

#include "platform/os/Files.h"
#include "platform/report/Expression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace meridox::report {

QString SourcePlace::describe() const
{
    const QString name = file.isEmpty() ? QStringLiteral("report") : QFileInfo(file).fileName();
    return QStringLiteral("%1 line %2").arg(name).arg(line);
}

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// One word of a statement: a bare word, a quoted text, or key=value.
struct Word {
    QString key; // empty for a word without "="
    QString value;
    bool quoted = false;
};

// Holds the Definition being filled, the files whose reading is under way, and the folders
// included files may come from; one Reader serves one top-level read, and nested includes reuse
// it.
class Reader {
public:
    Reader(Definition& def, const QStringList& includeRoots) : m_def(def)
    {
        for (const QString& root : includeRoots)
            addRoot(root);
    }

    // Where included files may come from: the folder and any depth below it,
    // written as given and with links resolved.
    void addRoot(const QString& folder)
    {
        // Both forms are kept, so a path tested as written and a path tested after its links are
        // resolved each has a root to match; a folder that does not exist has an empty canonical
        // path, which is skipped.
        for (const QString& r : {QDir::cleanPath(QDir(folder).absolutePath()), QFileInfo(folder).canonicalFilePath()})
            if (!r.isEmpty() && !m_roots.contains(r))
                m_roots << r;
    }

    void readFile(const QString& path)
    {
        // A missing file has no canonical path, so it fails here as unreadable; openRegularFile
        // also refuses pipes, devices and folders without waiting.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        QFile f(path);
        if (canonical.isEmpty() || !os::openRegularFile(f))
            throw ReportError(S("The report file %1 cannot be read").arg(QDir::toNativeSeparators(path)));
        // Only files still being read up the chain count here: the same file may be included twice
        // in turn, but a file reached again from inside itself, directly or through others, fails.
        if (m_open.contains(canonical))
            throw ReportError(S("The report file %1 includes itself").arg(QFileInfo(path).fileName()));
        m_open.insert(canonical);
        // Relative names in this file, for includes and images, resolve against this file's own
        // folder, not the top file's.
        readText(QString::fromUtf8(f.readAll()), QFileInfo(path).absolutePath(), path);
        m_open.remove(canonical);
    }

    // Statements fill m_def in text order, so the order of bands, queries and variables follows
    // the text, with an included file's items placed where its include stands.
    void readText(const QString& text, const QString& folder, const QString& file)
    {
        const QStringList lines = text.split(u'\n');
        int i = 0;
        while (i < lines.size()) {
            SourcePlace place{file, i + 1};
            QString line = lines[i++];
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QString trimmed = line.trimmed();
            // Here only a # at the start of the trimmed line makes the whole line a comment; split
            // handles a # that comes after words.
            if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
                continue;
            // A var line is matched before splitting, so its value stays raw text with quotes and
            // # kept, trimmed at both ends.
            static const QRegularExpression varLine(S("^var\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(.*)$"));
            if (const auto m = varLine.match(trimmed); m.hasMatch()) {
                if (m.captured(2).trimmed().isEmpty())
                    fail(place, S("a variable needs a value"));
                m_def.variables.append({m.captured(1), m.captured(2).trimmed(), place});
                continue;
            }
            const QList<Word> words = split(line, place);
            if (words.isEmpty())
                continue;
            // The statement word matches without regard to case; a first word that is key=value or
            // quoted is refused.
            const QString statement = words[0].value.toLower();
            if (!words[0].key.isEmpty() || words[0].quoted)
                fail(place, S("a statement starts with a word such as band or query"));
            const QList<Word> rest = words.mid(1);
            if (statement == QLatin1String("report")) {
                for (const Word& w : rest)
                    if (w.key == QLatin1String("title"))
                        m_def.title = w.value;
                    else
                        unknown(place, w);
            } else if (statement == QLatin1String("page")) {
                readPage(rest, place);
            } else if (statement == QLatin1String("font")) {
                readFont(m_def.font, rest, place, true);
            } else if (statement == QLatin1String("include")) {
                if (rest.size() != 1 || !rest[0].key.isEmpty())
                    fail(place, S("include names one file: include \"file\""));
                // An include takes exactly one file name, quoted or bare.
                include(place, folder, rest[0].value);
            } else if (statement == QLatin1String("query")) {
                if (rest.size() != 1 || !rest[0].key.isEmpty() || rest[0].quoted)
                    fail(place, S("a query has a name: query NAME"));
                QueryDef q{rest[0].value, QString(), place};
                QStringList sql;
                // Query lines are taken raw, with comments and blank lines kept, up to a line
                // whose trimmed text is exactly end; reaching the end of the text first fails.
                for (;;) {
                    if (i >= lines.size())
                        fail(place, S("query %1 has no end").arg(q.name));
                    const QString l = lines[i++];
                    if (l.trimmed() == QLatin1String("end"))
                        break;
                    sql << l;
                }
                q.sql = sql.join(u'\n').trimmed();
                if (q.sql.isEmpty())
                    fail(place, S("query %1 is empty").arg(q.name));
                // Query names must differ without regard to case, across included files too,
                // because all of them land in one list.
                for (const QueryDef& other : m_def.queries)
                    if (other.name.compare(q.name, Qt::CaseInsensitive) == 0)
                        fail(place, S("a second query named %1").arg(q.name));
                m_def.queries.append(q);
            } else if (statement == QLatin1String("band")) {
                BandDef band = readBand(rest, place);
                // Object lines are split with their own line numbers; blank and comment lines are
                // skipped, and the band stops at an end line.
                for (;;) {
                    if (i >= lines.size())
                        fail(band.place, S("band has no end"));
                    SourcePlace objectPlace{file, i + 1};
                    const QString l = lines[i++];
                    const QString t = l.trimmed();
                    if (t.isEmpty() || t.startsWith(u'#'))
                        continue;
                    if (t == QLatin1String("end"))
                        break;
                    band.objects.append(readObject(split(l, objectPlace), objectPlace, folder));
                }
                m_def.bands.append(band);
            } else {
                fail(place, S("unknown statement '%1'").arg(words[0].value));
            }
        }
    }

private:
    // An included file must lie inside a root, as its name reads and where
    // its links lead, so a form cannot read (and show in a message) a file
    // from elsewhere. Nothing of a refused file is read.
    void include(const SourcePlace& place, const QString& folder, const QString& name)
    {
        // The name is resolved against the including file's folder and cleaned, so .. parts are
        // gone before the root test.
        const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Both tests must pass: a path that reads as inside but links elsewhere is refused, as is
        // one outside. A missing file has no canonical path, passes the second test, and then
        // fails in readFile as unreadable. The message names only the first root.
        if (!inside(path) || (!canonical.isEmpty() && !inside(canonical)))
            fail(place,
                 S("include \"%1\" is refused: a form may only include files of its forms folder (%2)")
                     .arg(name, QDir::toNativeSeparators(m_roots.value(0))));
        readFile(path);
    }
    bool inside(const QString& path) const
    {
        // A root must match whole path parts: with the root /f/forms, both /f/forms itself and
        // /f/forms/a.rep are inside, but /f/forms2/a.rep is not.
        for (const QString& root : m_roots)
            if (path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/'))
                return true;
        return false;
    }

    [[noreturn]] static void fail(const SourcePlace& place, const QString& what)
    {
        throw ReportError(S("%1: %2").arg(place.describe(), what));
    }
    [[noreturn]] static void unknown(const SourcePlace& place, const Word& w)
    {
        // A bare word is reported as unexpected and a key=value as an unknown setting, each naming
        // the word as written.
        fail(place, w.key.isEmpty() ? S("unexpected '%1'").arg(w.value) : S("unknown setting '%1'").arg(w.key));
    }

    // Whitespace separates words, a quoted text may hold spaces, and a # outside quotes ends the
    // line. Keys are lowercased; values are kept as written.
    static QList<Word> split(const QString& line, const SourcePlace& place)
    {
        QList<Word> words;
        int i = 0;
        // Reads from the opening quote at i to the closing one and leaves i just past it. A
        // backslash before n or t gives a newline or a tab; before any other character it gives
        // that character, so a backslash and a quote put a quote in the text. A line that ends
        // before the closing quote fails.
        auto quoted = [&]() {
            QString s;
            ++i; // opening quote
            for (;;) {
                if (i >= line.size())
                    fail(place, S("a text is not closed with \""));
                const QChar c = line[i++];
                if (c == u'"')
                    return s;
                if (c == u'\\' && i < line.size()) {
                    const QChar e = line[i++];
                    s += e == u'n' ? QChar(u'\n') : (e == u't' ? QChar(u'\t') : e);
                } else {
                    s += c;
                }
            }
        };
        while (i < line.size()) {
            if (line[i].isSpace()) {
                ++i;
                continue;
            }
            // A # starts a comment only where a word would begin; inside a bare word or a quoted
            // text it is kept.
            if (line[i] == u'#')
                break; // a comment to the end of the line
            Word w;
            if (line[i] == u'"') {
                w.value = quoted();
                w.quoted = true;
            } else {
                const int start = i;
                // A bare word stops at whitespace or =, but a value after = stops only at
                // whitespace, so a=b=c gives the key a and the value b=c.
                while (i < line.size() && !line[i].isSpace() && line[i] != u'=')
                    ++i;
                const QString bare = line.mid(start, i - start);
                if (i < line.size() && line[i] == u'=') {
                    ++i;
                    w.key = bare.toLower();
                    if (i < line.size() && line[i] == u'"') {
                        w.value = quoted();
                        w.quoted = true;
                    } else {
                        const int vs = i;
                        while (i < line.size() && !line[i].isSpace())
                            ++i;
                        w.value = line.mid(vs, i - vs);
                    }
                } else {
                    w.value = bare;
                }
            }
            words.append(w);
        }
        return words;
    }

    static double number(const SourcePlace& place, const Word& w)
    {
        bool ok = false;
        const double v = w.value.toDouble(&ok);
        if (!ok)
            fail(place, S("%1 must be a number, not '%2'").arg(w.key, w.value));
        return v;
    }

    // A flag word with no = means yes, so bold alone sets bold. With a key, the value must be yes,
    // true or 1, or no, false or 0, in any case; anything else fails.
    static bool yesNo(const SourcePlace& place, const Word& w)
    {
        const QString v = w.value.toLower();
        if (w.key.isEmpty() || v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        fail(place, S("%1 must be yes or no, not '%2'").arg(w.key, w.value));
    }

    // Accepts whatever QColor::fromString accepts, both names and # codes.
    static QColor colour(const SourcePlace& place, const Word& w)
    {
        const QColor c = QColor::fromString(w.value);
        if (!c.isValid())
            fail(place, S("%1 is not a colour: '%2'").arg(w.key, w.value));
        return c;
    }

    // The flag words (bold, stretch...) stand alone; everything else is key=value.
    static QString keyOf(const Word& w) { return w.key.isEmpty() ? w.value.toLower() : w.key; }

    // Each page setting overwrites what an earlier one set, so a later page statement, even one in
    // an included file, wins setting by setting.
    void readPage(const QList<Word>& words, const SourcePlace& place)
    {
        static const QHash<QString, QSizeF> sizes{{S("a4"), {210, 297}},
                                                  {S("a5"), {148, 210}},
                                                  {S("a3"), {297, 420}},
                                                  {S("letter"), {215.9, 279.4}},
                                                  {S("legal"), {215.9, 355.6}}};
        for (const Word& w : words) {
            if (w.key == QLatin1String("size")) {
                const QString v = w.value.toLower();
                if (sizes.contains(v)) {
                    m_def.page.size = sizes.value(v);
                } else {
                    // Any other size is WIDTHxHEIGHT in mm, so 100x150 gives 100 by 150; a missing
                    // or extra part, a non-number, or a side not above 0 fails.
                    const QStringList wh = v.split(u'x');
                    bool okW = false, okH = false;
                    const double pw = wh.value(0).toDouble(&okW), ph = wh.value(1).toDouble(&okH);
                    if (wh.size() != 2 || !okW || !okH || pw <= 0 || ph <= 0)
                        fail(place,
                             S("size is A4, A5, A3, Letter, Legal or WIDTHxHEIGHT in mm, not '%1'").arg(w.value));
                    m_def.page.size = {pw, ph};
                }
            } else if (w.key == QLatin1String("orientation")) {
                const QString v = w.value.toLower();
                if (v != QLatin1String("portrait") && v != QLatin1String("landscape"))
                    fail(place, S("orientation is portrait or landscape"));
                m_def.page.landscape = v == QLatin1String("landscape");
            } else if (w.key == QLatin1String("margins")) {
                const QStringList parts = w.value.split(u',');
                QList<double> m;
                for (const QString& p : parts) {
                    bool ok = false;
                    m << p.toDouble(&ok);
                    if (!ok || m.last() < 0)
                        fail(place, S("margins are LEFT,TOP,RIGHT,BOTTOM in mm, not '%1'").arg(w.value));
                }
                // One number sets all four margins, so 10 gives 10,10,10,10; four numbers set
                // left, top, right and bottom; any other count fails, as does a negative or
                // non-numeric part.
                if (m.size() == 1)
                    m_def.page.margins = {m[0], m[0], m[0], m[0]};
                else if (m.size() == 4)
                    m_def.page.margins = {m[0], m[1], m[2], m[3]};
                else
                    fail(place, S("margins are LEFT,TOP,RIGHT,BOTTOM in mm, not '%1'").arg(w.value));
            } else {
                unknown(place, w);
            }
        }
    }

    // Applies one word to a font when it is a font setting, and returns false otherwise so the
    // caller decides whether to refuse it. After any change, size and spacing are both checked
    // again, so size=0 fails at once.
    static bool readFont(FontDef& f, const Word& w, const SourcePlace& place)
    {
        const QString k = keyOf(w);
        if (k == QLatin1String("font") || k == QLatin1String("family"))
            f.family = w.value;
        else if (k == QLatin1String("size"))
            f.size = number(place, w);
        else if (k == QLatin1String("bold"))
            f.bold = yesNo(place, w);
        else if (k == QLatin1String("italic"))
            f.italic = yesNo(place, w);
        else if (k == QLatin1String("underline"))
            f.underline = yesNo(place, w);
        else if (k == QLatin1String("spacing"))
            f.spacing = number(place, w);
        else
            return false;
        if (f.size <= 0)
            fail(place, S("a font size must be above 0"));
        if (f.spacing < 0.5 || f.spacing > 3)
            fail(place, S("spacing is a share of the font's line height from 0.5 to 3"));
        return true;
    }

    // With all set, as for the font statement, a word that is not a font setting fails; readObject
    // uses the one-word form so that other settings can still be tried.
    static void readFont(FontDef& f, const QList<Word>& words, const SourcePlace& place, bool all)
    {
        for (const Word& w : words)
            if (!readFont(f, w, place) && all)
                unknown(place, w);
    }

    // The first word names the kind, and each further setting is accepted only for the kinds it
    // belongs to; data=, for example, is taken only on a master band and fails as unknown
    // elsewhere.
    BandDef readBand(const QList<Word>& words, const SourcePlace& place)
    {
        static const QHash<QString, BandDef::Kind> kinds{{S("title"), BandDef::Title},
                                                         {S("pageheader"), BandDef::PageHeader},
                                                         {S("columnheader"), BandDef::ColumnHeader},
                                                         {S("master"), BandDef::Master},
                                                         {S("groupheader"), BandDef::GroupHeader},
                                                         {S("groupfooter"), BandDef::GroupFooter},
                                                         {S("pagefooter"), BandDef::PageFooter},
                                                         {S("summary"), BandDef::Summary}};
        if (words.isEmpty() || !words[0].key.isEmpty() || !kinds.contains(words[0].value.toLower()))
            fail(place,
                 S("a band is one of title, pageheader, columnheader, master, groupheader, groupfooter, "
                   "pagefooter, summary"));
        BandDef b;
        b.kind = kinds.value(words[0].value.toLower());
        b.place = place;
        for (const Word& w : words.mid(1)) {
            const QString k = keyOf(w);
            if (k == QLatin1String("height"))
                b.height = number(place, w);
            else if (k == QLatin1String("stretch"))
                b.stretch = yesNo(place, w);
            else if (k == QLatin1String("data") && b.kind == BandDef::Master)
                b.data = w.value;
            else if (k == QLatin1String("condition") && b.kind == BandDef::GroupHeader)
                b.condition = w.value;
            else if (k == QLatin1String("name") && b.kind == BandDef::GroupHeader)
                b.name = w.value;
            else if (k == QLatin1String("group") && b.kind == BandDef::GroupFooter)
                b.group = w.value;
            else if (k == QLatin1String("newpage") && b.kind == BandDef::GroupHeader)
                b.newPage = yesNo(place, w);
            else if (k == QLatin1String("onfirstpage")
                     && (b.kind == BandDef::PageHeader || b.kind == BandDef::PageFooter))
                b.onFirstPage = yesNo(place, w);
            else if (k == QLatin1String("atbottom") && b.kind == BandDef::Summary)
                b.atBottom = yesNo(place, w);
            else
                unknown(place, w);
        }
        if (b.height < 0)
            fail(place, S("a band's height cannot be below 0"));
        // A master band must name its query, and a group header must have a condition.
        if (b.kind == BandDef::Master && b.data.isEmpty())
            fail(place, S("a master band names its query: data=NAME"));
        if (b.kind == BandDef::GroupHeader && b.condition.isEmpty())
            fail(place, S("a group header has a condition"));
        return b;
    }

    // Builds one object of a band from its words. Settings are tried in a fixed order: geometry
    // first, then font and text settings for texts, then pen settings, then those of a single
    // kind. A key shared by two groups goes to the first group that takes it, so color on a text
    // sets the text colour, while on the other kinds it sets both the pen colour and the text
    // colour.
    ObjectDef readObject(const QList<Word>& words, const SourcePlace& place, const QString& folder)
    {
        static const QHash<QString, ObjectDef::Kind> kinds{
            {S("text"), ObjectDef::Text},   {S("line"), ObjectDef::Line},   {S("box"), ObjectDef::Box},
            {S("image"), ObjectDef::Image}, {S("check"), ObjectDef::Check}, {S("barcode"), ObjectDef::Barcode}};
        if (words.isEmpty() || !words[0].key.isEmpty() || !kinds.contains(words[0].value.toLower()))
            fail(place, S("an object is one of text, line, box, image, check, barcode"));
        ObjectDef o;
        o.kind = kinds.value(words[0].value.toLower());
        o.place = place;
        // The font is copied from the report font as it stands when this line is read, so a font
        // statement placed after a band leaves the objects already read unchanged.
        o.font = m_def.font;
        if (o.kind == ObjectDef::Box || o.kind == ObjectDef::Check)
            o.frame = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
        double x = 0, y = 0, w = 0, h = 0, x2 = 0, y2 = 0;
        bool hasEnd = false;
        bool hasContent = false;
        for (const Word& word : words.mid(1)) {
            const QString k = keyOf(word);
            // A quoted word without a key is the content; it is allowed once, and only on text and
            // barcode objects.
            if (word.key.isEmpty() && word.quoted) {
                if (hasContent || (o.kind != ObjectDef::Text && o.kind != ObjectDef::Barcode))
                    unknown(place, word);
                o.content = word.value;
                hasContent = true;
            } else if (k == QLatin1String("x")) {
                x = number(place, word);
            } else if (k == QLatin1String("y")) {
                y = number(place, word);
            } else if (k == QLatin1String("w")) {
                w = number(place, word);
            } else if (k == QLatin1String("h")) {
                h = number(place, word);
            } else if (k == QLatin1String("x2") && o.kind == ObjectDef::Line) {
                x2 = number(place, word);
                hasEnd = true;
            } else if (k == QLatin1String("y2") && o.kind == ObjectDef::Line) {
                y2 = number(place, word);
                hasEnd = true;
            } else if (k == QLatin1String("visible")) {
                o.visible = word.value;
            } else if (k == QLatin1String("name")) {
                // a name for the reader of the definition; the engine does not use it
            } else if (o.kind == ObjectDef::Text && readFont(o.font, word, place)) {
            } else if (o.kind == ObjectDef::Text && readTextSetting(o, word, place)) {
            } else if (readDrawing(o, word, place)) {
            } else if (o.kind == ObjectDef::Image && k == QLatin1String("file")) {
                // The image file resolves against the folder of the file being read, which for an
                // included file is that file's own folder.
                o.imageFile = QDir(folder).filePath(word.value);
            } else if (o.kind == ObjectDef::Image && k == QLatin1String("value")) {
                o.imageValue = word.value;
            } else if (o.kind == ObjectDef::Image && k == QLatin1String("keepaspect")) {
                o.keepAspect = yesNo(place, word);
            } else if (o.kind == ObjectDef::Check && k == QLatin1String("value")) {
                o.content = word.value;
            } else if (o.kind == ObjectDef::Barcode && k == QLatin1String("type")) {
                o.symbology = word.value.toLower();
            } else if (o.kind == ObjectDef::Barcode && k == QLatin1String("text")) {
                o.humanReadable = yesNo(place, word);
            } else {
                unknown(place, word);
            }
        }
        // A line given x2 or y2 runs from (x,y) to (x2,y2), and an end coordinate left unset is 0.
        // Otherwise the object takes x,y,w,h, so x=10 y=5 w=40 h=8 spans 10 to 50 across.
        if (o.kind == ObjectDef::Line && hasEnd)
            o.rect = QRectF(QPointF(x, y), QPointF(x2, y2));
        else
            o.rect = QRectF(x, y, w, h);
        // A line may have zero or negative extent; every other kind needs both sides above 0.
        if (o.kind != ObjectDef::Line && (w <= 0 || h <= 0))
            fail(place, S("an object needs a width and a height above 0 (w=, h=)"));
        // Equal emptiness means both or neither were given, and an image needs exactly one of
        // them.
        if (o.kind == ObjectDef::Image && o.imageFile.isEmpty() == o.imageValue.isEmpty())
            fail(place, S("an image has either file= or value="));
        return o;
    }

    // Applies one text-only setting and returns false for any other key, so readObject moves on to
    // the next group.
    static bool readTextSetting(ObjectDef& o, const Word& w, const SourcePlace& place)
    {
        const QString k = keyOf(w);
        if (k == QLatin1String("align")) {
            const QString v = w.value.toLower();
            // align replaces only the horizontal bits and valign only the vertical ones, so
            // align=right after valign=bottom leaves right and bottom.
            const Qt::Alignment vertical = o.align & Qt::AlignVertical_Mask;
            if (v == QLatin1String("left"))
                o.align = Qt::AlignLeft | vertical;
            else if (v == QLatin1String("center") || v == QLatin1String("centre"))
                o.align = Qt::AlignHCenter | vertical;
            else if (v == QLatin1String("right"))
                o.align = Qt::AlignRight | vertical;
            else
                fail(place, S("align is left, center or right"));
        } else if (k == QLatin1String("valign")) {
            const QString v = w.value.toLower();
            const Qt::Alignment horizontal = o.align & Qt::AlignHorizontal_Mask;
            if (v == QLatin1String("top"))
                o.align = Qt::AlignTop | horizontal;
            else if (v == QLatin1String("middle") || v == QLatin1String("center"))
                o.align = Qt::AlignVCenter | horizontal;
            else if (v == QLatin1String("bottom"))
                o.align = Qt::AlignBottom | horizontal;
            else
                fail(place, S("valign is top, middle or bottom"));
        } else if (k == QLatin1String("wrap")) {
            o.wrap = yesNo(place, w);
        } else if (k == QLatin1String("stretch")) {
            o.stretch = yesNo(place, w);
        } else if (k == QLatin1String("format")) {
            o.format = w.value;
        } else if (k == QLatin1String("dateformat")) {
            o.dateFormat = w.value;
        } else if (k == QLatin1String("padding")) {
            o.padding = number(place, w);
        } else if (k == QLatin1String("color")) {
            o.color = colour(place, w);
        } else if (k == QLatin1String("frame")) {
            // frame starts from nothing, then takes all, none, or any mix of the letters l, t, r
            // and b; lb frames the left and bottom edges, a repeated letter changes nothing, and
            // any other letter fails.
            const QString v = w.value.toLower();
            o.frame = {};
            if (v == QLatin1String("all"))
                o.frame = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
            else if (v != QLatin1String("none"))
                for (QChar c : v) {
                    if (c == u'l')
                        o.frame |= Qt::LeftEdge;
                    else if (c == u't')
                        o.frame |= Qt::TopEdge;
                    else if (c == u'r')
                        o.frame |= Qt::RightEdge;
                    else if (c == u'b')
                        o.frame |= Qt::BottomEdge;
                    else
                        fail(place, S("frame is all, none, or letters of l t r b"));
                }
        } else if (k == QLatin1String("framewidth")) {
            // framewidth and framecolor fill the same pen fields that width and color fill on the
            // drawn kinds.
            o.lineWidth = number(place, w);
        } else if (k == QLatin1String("framecolor")) {
            o.lineColor = colour(place, w);
        } else {
            return false;
        }
        return true;
    }

    // Settings of everything drawn with a pen: lines, boxes, check boxes, fills.
    static bool readDrawing(ObjectDef& o, const Word& w, const SourcePlace& place)
    {
        const QString k = keyOf(w);
        // pen marks the kinds drawn with a pen. fill is open to every kind but a line, and color
        // to every kind but texts and images.
        const bool pen = o.kind == ObjectDef::Line || o.kind == ObjectDef::Box || o.kind == ObjectDef::Check;
        if (k == QLatin1String("fill") && o.kind != ObjectDef::Line) {
            o.fill = colour(place, w);
        } else if (k == QLatin1String("width") && pen) {
            o.lineWidth = number(place, w);
        } else if (k == QLatin1String("color") && o.kind != ObjectDef::Text && o.kind != ObjectDef::Image) {
            o.lineColor = colour(place, w);
            o.color = o.lineColor;
        } else if (k == QLatin1String("style") && pen) {
            const QString v = w.value.toLower();
            if (v == QLatin1String("solid"))
                o.lineStyle = Qt::SolidLine;
            else if (v == QLatin1String("dash"))
                o.lineStyle = Qt::DashLine;
            else if (v == QLatin1String("dot"))
                o.lineStyle = Qt::DotLine;
            else
                fail(place, S("style is solid, dash or dot"));
        } else if (k == QLatin1String("radius") && o.kind == ObjectDef::Box) {
            o.radius = number(place, w);
        } else {
            return false;
        }
        return true;
    }

    Definition& m_def;
    // Canonical paths of the files whose reading is under way.
    QSet<QString> m_open;
    QStringList m_roots; // where included files may come from
};

// Rules that need every band at once, tested after all files are read: at most one master band,
// groups only with a master, and, with more than one group header, each group footer naming one of
// them. With one group header or none, a footer's group= is not compared.
void check(const Definition& def)
{
    int masters = 0;
    QStringList groups;
    for (const BandDef& b : def.bands) {
        // A second master band is reported at its own place.
        if (b.kind == BandDef::Master && ++masters > 1)
            throw ReportError(S("%1: a report has one master band").arg(b.place.describe()));
        if (b.kind == BandDef::GroupHeader)
            groups << b.name;
    }
    for (const BandDef& b : def.bands) {
        if ((b.kind == BandDef::GroupHeader || b.kind == BandDef::GroupFooter) && masters == 0)
            throw ReportError(S("%1: groups need a master band").arg(b.place.describe()));
        // Group names compare exactly, case included, and a header without name= adds an empty
        // name to the list.
        if (b.kind == BandDef::GroupFooter && groups.size() > 1 && !groups.contains(b.group))
            throw ReportError(
                S("%1: with more than one group a footer names its group (group=NAME)").arg(b.place.describe()));
    }
}

} // namespace

// Reads and checks a definition file; when no roots are given, includes may come only from the
// file's own folder and below it.
Definition readDefinition(const QString& path, const QStringList& includeRoots)
{
    Definition def;
    def.file = path;
    def.folder = QFileInfo(path).absolutePath();
    Reader(def, includeRoots.isEmpty() ? QStringList{def.folder} : includeRoots).readFile(path);
    check(def);
    return def;
}

// Works as readDefinition does, but on text already in memory. folder is the base for relative
// names and, when no roots are given, the only include root; fileName is stored and labels
// messages.
Definition parseDefinition(const QString& text, const QString& folder, const QString& fileName,
                           const QStringList& includeRoots)
{
    Definition def;
    def.file = fileName;
    def.folder = folder;
    Reader(def, includeRoots.isEmpty() ? QStringList{folder} : includeRoots).readText(text, folder, fileName);
    check(def);
    return def;
}

} // namespace meridox::report
