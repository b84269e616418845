/*
 * Turns a report definition, the program's variables and tables and the definition's queries into
 * a PreparedReport of laid-out pages. Report::prepare builds a Run, which answers names at compile
 * time and values at run time: fields at each table's current row, variables, page and line
 * numbers, dates. It runs the queries read-only into tables, then a Layout compiles every band and
 * flows the bands onto pages. Before building each band, Layout sets the Run's current master row,
 * its aggregate row range and its page number, so expressions see the rows the band belongs to.
 * The total page count is printed as a mark and replaced once the last page exists.
 */
#include "platform/report/Report.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/Value.h"
#include "platform/report/Barcode.h"
#include "platform/report/ReportText.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace meridox::report {

namespace {
QString S(const char* s)
{
    return QString::fromUtf8(s);
}
// Stands for the number of pages until every page is laid out.
const QChar kTotalPagesMark(0xE000);
} // namespace

// ---- tables

int DataTable::fieldIndex(const QString& name) const
{
    // Case-insensitive; with duplicate names the first wins; -1 when the name is absent.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Copies every row of the query; text values in columns typed as date or date-time are converted
// through db::Value, while nulls, other values and columns without a listed type stay as they are.
DataTable DataTable::fromQuery(const db::Query& query)
{
    DataTable t;
    t.fields = query.fieldNames();
    const QVector<QMetaType::Type>& types = query.fieldTypes();
    t.rows.reserve(query.recordCount());
    for (int r = 0; r < query.recordCount(); ++r) {
        QVector<QVariant> row = query.rowValues(r);
        for (int c = 0; c < row.size() && c < types.size(); ++c) {
            if (row[c].isNull() || row[c].metaType().id() != QMetaType::QString)
                continue;
            // The embedded engine keeps dates as text.
            if (types[c] == QMetaType::QDate)
                row[c] = db::Value(row[c]).asDate();
            else if (types[c] == QMetaType::QDateTime)
                row[c] = db::Value(row[c]).asDateTime();
        }
        t.rows.append(std::move(row));
    }
    return t;
}

// ---- the run of one report: names, values, rows

namespace {

// The values a Special NameRef keeps in its index.
enum Special { PageNo, TotalPages, LineNo, Today, TimeNow, Now };

// Serves both as the scope of compilation and as the runtime of evaluation; it owns the tables,
// the variables and one current row per table.
class Run : public Scope, public Runtime {
public:
    // Program values are added first, so a definition variable of the same name, ignoring case, is
    // skipped and the program's value wins; the other definition variables keep their expression
    // and are compiled when first read.
    Run(const QList<QPair<QString, QVariant>>& values, const QList<VariableDef>& defaults,
        const Report::UserFunction& user, const QDateTime& now)
        : m_user(user), m_now(now)
    {
        for (const auto& [name, value] : values)
            addVariable(name, value, QString(), {});
        for (const VariableDef& d : defaults)
            if (variableIndex(d.name) < 0)
                addVariable(d.name, QVariant(), d.expression, d.place);
    }

    // A table of a name already present is replaced in place and keeps its index, so compiled
    // references stay valid; its current row is left as it was. A new table starts at row 0.
    int addTable(const QString& name, DataTable table)
    {
        const int existing = tableIndex(name);
        if (existing >= 0) {
            m_tables[existing] = std::move(table);
            return existing;
        }
        m_tableNames << name;
        m_tables.append(std::move(table));
        m_current.append(0);
        return static_cast<int>(m_tables.size()) - 1;
    }
    int tableIndex(const QString& name) const
    {
        for (int i = 0; i < m_tableNames.size(); ++i)
            if (m_tableNames[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    const DataTable& table(int i) const { return m_tables[i]; }
    void setRow(int table, int row) { m_current[table] = row; }
    int row(int table) const { return m_current[table]; }

    // The rows aggregates (SUM, COUNT...) run over: [begin, end) of the master's rows.
    void setAggregateRows(int master, int begin, int end)
    {
        m_master = master;
        m_aggBegin = begin;
        m_aggEnd = end;
    }
    void setPage(int page) { m_page = page; }

    // Used to bind query parameters: an unknown name throws rather than giving null, and a
    // variable defined by an expression is computed now.
    QVariant variable(const QString& name)
    {
        const int i = variableIndex(name);
        if (i < 0)
            throw ReportError(S("The report has no variable %1").arg(name));
        return value(NameRef{NameRef::Variable, i, 0});
    }

    // "Table.Column" splits at the first dot; a dotted name whose table or column is unknown is
    // unknown as a whole and not tried as a variable. Other names are tried as variables first,
    // then as special names, ignoring case, so a variable named Page# hides the page number.
    std::optional<NameRef> resolve(const QString& name) const override
    {
        const int dot = name.indexOf(u'.');
        if (dot > 0) {
            const int t = tableIndex(name.left(dot));
            if (t < 0)
                return std::nullopt;
            const int c = m_tables[t].fieldIndex(name.mid(dot + 1));
            if (c < 0)
                return std::nullopt;
            return NameRef{NameRef::Field, t, c};
        }
        if (const int v = variableIndex(name); v >= 0)
            return NameRef{NameRef::Variable, v, 0};
        static const QHash<QString, Special> specials{{S("PAGE#"), PageNo},
                                                      {S("TOTALPAGES#"), TotalPages},
                                                      {S("TOTALPAGES"), TotalPages},
                                                      {S("LINE#"), LineNo},
                                                      {S("DATE"), Today},
                                                      {S("TIME"), TimeNow},
                                                      {S("NOW"), Now}};
        if (const auto s = specials.constFind(name.toUpper()); s != specials.constEnd())
            return NameRef{NameRef::Special, *s, 0};
        return std::nullopt;
    }

    QVariant value(const NameRef& ref) override
    {
        switch (ref.kind) {
        case NameRef::Field: {
            const DataTable& t = m_tables[ref.index];
            const int r = m_current[ref.index];
            // An out-of-range row, such as row 0 of an empty table, reads as null rather than
            // failing.
            if (r < 0 || r >= t.rows.size())
                return {};
            return t.rows[r][ref.column];
        }
        case NameRef::Variable: {
            // Variables with an expression are evaluated on every read, not stored; busy catches a
            // cycle: with A = B + 1 and B = A, reading A marks A busy, B then reads A and the
            // error is thrown.
            Var& v = m_vars[ref.index];
            if (v.source.isEmpty())
                return v.value;
            if (v.busy)
                throw ReportError(S("%1: the variable %2 refers to itself").arg(v.place.describe(), v.name));
            // Compiled on first read only, so a faulty expression fails only when something reads
            // it, with the place of the variable added to the message.
            if (v.compiled.isEmpty()) {
                try {
                    v.compiled = Expression::compile(v.source, *this);
                } catch (const ReportError& e) {
                    throw ReportError(S("%1: %2").arg(v.place.describe(), e.message()));
                }
            }
            v.busy = true;
            try {
                const QVariant result = v.compiled.evaluate(*this);
                v.busy = false;
                return result;
            } catch (...) {
                v.busy = false;
                throw;
            }
        }
        case NameRef::Special:
            switch (ref.index) {
            case PageNo: return static_cast<double>(m_page);
            // The mark stands in for the count; fillTotalPages replaces it in item texts after
            // layout, so only texts that carry the mark into an item get the number.
            case TotalPages: return QString(kTotalPagesMark);
            // The current master row counted from 1 in the whole table, not restarted per group or
            // page; 0 when there is no master band.
            case LineNo: return m_master >= 0 ? static_cast<double>(m_current[m_master] + 1) : 0.0;
            case Today: return m_now.date();
            // The time is given as HH:mm:ss text, while DATE and NOW give date values.
            case TimeNow: return m_now.time().toString(QStringLiteral("HH:mm:ss"));
            case Now: return m_now;
            }
        }
        return {};
    }

    bool userFunction(const QString& name, const QVariantList& args, QVariant& result) override
    {
        // False when the program set no user function, so the name stays unknown.
        return m_user && m_user(name, args, result);
    }

    // Makes each row of the aggregate range current on the master table in turn and then puts back
    // the row that was current, so the rest of the band still sees its own row; with no master it
    // runs nothing.
    void forEachAggregateRow(const std::function<void()>& each) override
    {
        if (m_master < 0)
            return;
        const int saved = m_current[m_master];
        for (int r = m_aggBegin; r < m_aggEnd; ++r) {
            m_current[m_master] = r;
            each();
        }
        m_current[m_master] = saved;
    }

private:
    // One variable: value holds a program value, compiled caches the expression, busy is set while
    // it is being evaluated.
    struct Var {
        QString name;
        QVariant value;
        QString source; // an expression of the definition; empty for a value of the program
        SourcePlace place;
        Expression compiled;
        bool busy = false;
    };

    int variableIndex(const QString& name) const
    {
        for (int i = 0; i < m_vars.size(); ++i)
            if (m_vars[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    void addVariable(const QString& name, const QVariant& value, const QString& source, const SourcePlace& place)
    {
        m_vars.append(Var{name, value, source, place, {}, false});
    }

    QVector<Var> m_vars;
    QStringList m_tableNames;
    QVector<DataTable> m_tables;
    QVector<int> m_current;
    int m_master = -1;
    int m_aggBegin = 0;
    int m_aggEnd = 0;
    int m_page = 0;
    // A reference to the Report's function object, which lives longer than the Run made in
    // prepare.
    const Report::UserFunction& m_user;
    // Taken once per run, so DATE, TIME and NOW are the same on every page.
    QDateTime m_now;
};

// ---- compiled bands

struct CObject {
    const ObjectDef* def = nullptr;
    const FontEntry* font = nullptr;
    TextTemplate text;
    Expression visible;
    Expression value; // check: the condition; image: the bytes
    std::shared_ptr<const QImage> fileImage;
    // A text without expressions is wrapped once for every page it is on.
    bool constant = false;
    QString constantText;
    std::shared_ptr<const WrappedText> constantWrapped;
};

// A compiled band; condition is compiled only for group headers, and its text value is the key of
// the group.
struct CBand {
    const BandDef* def = nullptr;
    QVector<CObject> objects;
    Expression condition;
};

// A band filled for one place in the flow; height may exceed the defined height when objects
// stretched.
struct BuiltBand {
    double height = 0;
    QVector<PreparedItem> items; // y from the band's top
};

// The width inside the padding, never negative; the wrapping of texts and the wrap cache key both
// use it.
double textWidth(const ObjectDef& o)
{
    return std::max(0.0, o.rect.width() - 2 * o.padding);
}

} // namespace

// Lays out the bands into pages.
class Layout {
public:
    // Writes pages straight into the report it is given; compile must run before run, and run only
    // once.
    Layout(const Definition& def, Run& run, FontCache& fonts, PreparedReport& out)
        : m_def(def), m_run(run), m_fonts(fonts), m_out(out)
    {
    }

    // A later band of a kind that has one band, such as title or page header, replaces an earlier
    // one; group headers and footers keep their order, which is their level, outermost first.
    void compile()
    {
        for (const BandDef& b : m_def.bands) {
            CBand c = compileBand(b);
            switch (b.kind) {
            case BandDef::Title: m_title = c; break;
            case BandDef::PageHeader: m_pageHeader = c; break;
            case BandDef::ColumnHeader: m_columnHeader = c; break;
            case BandDef::Master:
                m_masterBand = c;
                m_master = m_run.tableIndex(b.data);
                if (m_master < 0)
                    throw ReportError(S("%1: the master band runs over %2, which is no query of the report")
                                          .arg(b.place.describe(), b.data));
                break;
            case BandDef::GroupHeader: m_groupHeaders.append(c); break;
            case BandDef::GroupFooter: m_groupFooters.append(c); break;
            case BandDef::PageFooter: m_pageFooter = c; break;
            case BandDef::Summary: m_summary = c; break;
            }
        }
        // Footers belong to their header by name, or by order when no names are used.
        m_footerOf.fill(-1, m_groupHeaders.size());
        // A named footer belongs to the last header of that name; an unnamed one to the header at
        // its own position. A name matching no header, or an unnamed footer past the last header,
        // throws; two footers of one header leave the later one.
        for (int f = 0; f < m_groupFooters.size(); ++f) {
            int g = -1;
            for (int h = 0; h < m_groupHeaders.size(); ++h)
                if (!m_groupFooters[f].def->group.isEmpty()
                    && m_groupHeaders[h].def->name.compare(m_groupFooters[f].def->group, Qt::CaseInsensitive) == 0)
                    g = h;
            if (g < 0 && m_groupFooters[f].def->group.isEmpty() && f < m_groupHeaders.size())
                g = f;
            if (g < 0)
                throw ReportError(S("%1: no group header named %2")
                                      .arg(m_groupFooters[f].def->place.describe(), m_groupFooters[f].def->group));
            m_footerOf[g] = f;
        }
    }

    // Order: title, column header, then for each master row its starting group headers outer to
    // inner, the master band and its ending group footers inner to outer; then the summary, the
    // last page footer and the total pages.
    void run()
    {
        const int rows = m_master >= 0 ? static_cast<int>(m_run.table(m_master).rows.size()) : 0;
        // Aggregates cover all master rows by default; with no master the range is empty and
        // aggregates run over nothing.
        m_run.setAggregateRows(m_master, 0, rows);
        findGroups(rows);
        startPage(false);
        if (m_title.def)
            flow(m_title, build(m_title));
        if (m_master >= 0) {
            if (m_columnHeader.def)
                flow(m_columnHeader, build(m_columnHeader));
            m_inMaster = true;
            for (int r = 0; r < rows; ++r) {
                m_run.setRow(m_master, r);
                for (int g = 0; g < m_groupHeaders.size(); ++g) {
                    if (!m_starts[g][r])
                        continue;
                    // A header's aggregates cover its group from this row to the group's end, so
                    // it can show the group's sum before the rows print.
                    m_run.setAggregateRows(m_master, r, m_groupEnd[g][r]);
                    // newPage breaks only when bands already flowed on the page, so the first
                    // group does not leave an empty page behind.
                    if (m_groupHeaders[g].def->newPage && m_flowOnPage)
                        breakPage();
                    // Keeping one master row's height after the header moves it to the next page
                    // rather than leaving it alone at a page foot.
                    flow(m_groupHeaders[g], build(m_groupHeaders[g]), m_masterBand.def->height);
                }
                m_run.setAggregateRows(m_master, 0, rows);
                flow(m_masterBand, build(m_masterBand));
                // Set after flow, so when the row moved to a new page, which resets these, it
                // counts as the first row of that page for the footer's sums.
                if (m_pageFirstRow < 0)
                    m_pageFirstRow = r;
                m_pageLastRow = r;
                for (int g = static_cast<int>(m_groupHeaders.size()) - 1; g >= 0; --g) {
                    if (!m_ends[g][r] || m_footerOf[g] < 0)
                        continue;
                    // A footer's aggregates run from its group's first row to this row, the
                    // group's last.
                    m_run.setAggregateRows(m_master, m_groupStart[g][r], r + 1);
                    CBand& footer = m_groupFooters[m_footerOf[g]];
                    flow(footer, build(footer));
                }
            }
            m_inMaster = false;
            m_run.setAggregateRows(m_master, 0, rows);
            // The last row stays current, so fields in the summary and the last page footer show
            // its values.
            if (rows > 0)
                m_run.setRow(m_master, rows - 1);
        }
        if (m_summary.def) {
            BuiltBand s = build(m_summary);
            // A summary at the bottom is placed so its foot meets the body's foot; when it does
            // not fit below what is printed, it goes onto a new page and is built again for that
            // page.
            if (m_summary.def->atBottom) {
                if (m_y + s.height > bodyBottom() + 1e-6) {
                    breakPage();
                    s = build(m_summary);
                }
                // The max keeps it below what the page already holds.
                m_y = std::max(m_y, bodyBottom() - s.height);
                put(s);
            } else {
                flow(m_summary, s);
            }
        }
        finishPage();
        fillTotalPages();
    }

private:
    // Compiles the condition and each object's expressions, fonts and fixed pictures; every error
    // is rethrown with the place of the band or object.
    CBand compileBand(const BandDef& b)
    {
        CBand c;
        c.def = &b;
        try {
            if (b.kind == BandDef::GroupHeader)
                c.condition = Expression::compile(b.condition, m_run);
        } catch (const ReportError& e) {
            throw ReportError(S("%1: %2").arg(b.place.describe(), e.message()));
        }
        for (const ObjectDef& o : b.objects) {
            CObject co;
            co.def = &o;
            try {
                co.visible = Expression::compile(o.visible, m_run);
                switch (o.kind) {
                case ObjectDef::Text:
                    co.font = &m_fonts.get(o.font);
                    co.text = TextTemplate::compile(o.content, m_run);
                    // A constant text is wrapped once here, with "[[" turned into "[" by hand
                    // since no template evaluation runs for it.
                    if (co.text.isConstant()) {
                        co.constant = true;
                        co.constantText = o.content;
                        co.constantText.replace(QStringLiteral("[["), QStringLiteral("["));
                        co.constantWrapped = std::make_shared<WrappedText>(
                            wrapText(co.constantText, *co.font, textWidth(o), o.wrap));
                    }
                    break;
                case ObjectDef::Barcode:
                    // An unknown bar code type fails while compiling, before any page is laid out.
                    if (!knownSymbology(o.symbology))
                        throw ReportError(S("unknown bar code type %1").arg(o.symbology));
                    co.font = &m_fonts.get(o.font);
                    co.text = TextTemplate::compile(o.content, m_run);
                    break;
                case ObjectDef::Check: co.value = Expression::compile(o.content, m_run); break;
                case ObjectDef::Image:
                    // A picture file is read once; an unreadable one is an error naming only the
                    // file name. Otherwise the picture's bytes come from an expression per band.
                    if (!o.imageFile.isEmpty()) {
                        QImage img(o.imageFile);
                        if (img.isNull())
                            throw ReportError(
                                S("the picture %1 cannot be read").arg(QFileInfo(o.imageFile).fileName()));
                        co.fileImage = std::make_shared<const QImage>(img);
                    } else {
                        co.value = Expression::compile(o.imageValue, m_run);
                    }
                    break;
                case ObjectDef::Line:
                case ObjectDef::Box: break;
                }
            } catch (const ReportError& e) {
                throw ReportError(S("%1: %2").arg(o.place.describe(), e.message()));
            }
            c.objects.append(co);
        }
        return c;
    }

    // Where every group of every level starts and ends, read from the rows once,
    // so headers and footers know their rows in advance.
    void findGroups(int rows)
    {
        const int levels = static_cast<int>(m_groupHeaders.size());
        m_starts.assign(levels, std::vector<bool>(rows, false));
        m_ends.assign(levels, std::vector<bool>(rows, false));
        m_groupStart.assign(levels, std::vector<int>(rows, 0));
        m_groupEnd.assign(levels, std::vector<int>(rows, 0));
        if (!levels || !rows)
            return;
        // A level starts on the first row, where its key text differs from the previous row's, or
        // where any outer level starts: keys (A,1), (A,1), (B,1) start the inner level on the
        // third row too.
        std::vector<QString> previous(levels);
        for (int r = 0; r < rows; ++r) {
            m_run.setRow(m_master, r);
            bool outerStarted = r == 0;
            for (int g = 0; g < levels; ++g) {
                const QString key = toText(m_groupHeaders[g].condition.evaluate(m_run));
                const bool starts = outerStarted || key != previous[g];
                previous[g] = key;
                m_starts[g][r] = starts;
                outerStarted = starts;
            }
        }
        // Turns start flags into ranges. Starts at rows 0 and 3 of 5 give groupStart 0,0,0,3,3;
        // ends on rows 2 and 4; groupEnd 3,3,3,5,5.
        for (int g = 0; g < levels; ++g) {
            int start = 0;
            for (int r = 0; r < rows; ++r) {
                if (m_starts[g][r])
                    start = r;
                m_groupStart[g][r] = start;
                // m_starts[g][r + 1] is read only when r + 1 < rows, by the short-circuit of ||.
                m_ends[g][r] = r + 1 == rows || m_starts[g][r + 1];
            }
            int end = rows;
            for (int r = rows - 1; r >= 0; --r) {
                m_groupEnd[g][r] = end;
                if (m_starts[g][r])
                    end = r;
            }
        }
    }

    double pageHeight() const { return m_def.page.paper().height(); }
    // The page footer's height is reserved only on pages where the footer prints; the count of
    // pages decides whether this is the first page, so it is asked with the current page already
    // added.
    double bodyBottom() const
    {
        double bottom = pageHeight() - m_def.page.margins.bottom();
        if (m_pageFooter.def && (m_out.m_pages.size() > 1 || m_pageFooter.def->onFirstPage))
            bottom -= m_pageFooter.def->height;
        return bottom;
    }

    // The page number is the new count of pages, from 1; the page header and a repeated column
    // header are put without flow, so they do not mark the page as used.
    void startPage(bool continuingMaster)
    {
        m_out.m_pages.append(PreparedPage{});
        m_run.setPage(static_cast<int>(m_out.m_pages.size()));
        m_y = m_def.page.margins.top();
        m_flowOnPage = false;
        m_pageFirstRow = m_pageLastRow = -1;
        if (m_pageHeader.def && (m_out.m_pages.size() > 1 || m_pageHeader.def->onFirstPage))
            put(build(m_pageHeader));
        if (continuingMaster && m_columnHeader.def)
            put(build(m_columnHeader));
    }

    // The footer is pinned to the bottom margin; its aggregates cover the master rows placed on
    // this page, none when the page has no rows, and the full range is set again afterwards.
    void finishPage()
    {
        if (!m_pageFooter.def || (m_out.m_pages.size() == 1 && !m_pageFooter.def->onFirstPage))
            return;
        // The footer's sums cover the lines of its own page.
        const int first = m_pageFirstRow < 0 ? 0 : m_pageFirstRow;
        const int end = m_pageFirstRow < 0 ? 0 : m_pageLastRow + 1;
        m_run.setAggregateRows(m_master, first, end);
        BuiltBand f = build(m_pageFooter);
        m_y = pageHeight() - m_def.page.margins.bottom() - m_pageFooter.def->height;
        put(f);
        m_run.setAggregateRows(m_master, 0, m_master >= 0 ? static_cast<int>(m_run.table(m_master).rows.size()) : 0);
    }

    void breakPage()
    {
        finishPage();
        startPage(m_inMaster);
    }

    // A band in the flow of the page: on a new page when it (and `keepWith`
    // millimetres after it) does not fit, unless the page holds nothing yet.
    void flow(CBand& band, BuiltBand built, double keepWith = 0)
    {
        // A band that does not fit, with keepWith, goes to a new page, unless the page is still
        // empty, where even a band taller than the body is put; the 1e-6 absorbs rounding.
        if (m_y + built.height + keepWith > bodyBottom() + 1e-6 && m_flowOnPage) {
            breakPage();
            // Built again after the break because the page number may show on it.
            built = build(band); // the page number may show on it
        }
        put(built);
        m_flowOnPage = true;
    }

    // Items are moved down to the current position, which then advances by the band's height.
    void put(const BuiltBand& b)
    {
        PreparedPage& page = m_out.m_pages.last();
        for (PreparedItem item : b.items) {
            item.rect.translate(0, m_y);
            page.items.append(std::move(item));
        }
        m_y += b.height;
    }

    std::shared_ptr<const WrappedText> wrap(const QString& text, const CObject& o)
    {
        // The key joins the text, a separator, the font's address in hex, the width and the wrap
        // flag, so equal texts share one wrapping only with the same font, width and mode.
        const QString key = text + QChar(0x1f) + QString::number(reinterpret_cast<quintptr>(o.font), 16) + u'|'
            + QString::number(textWidth(*o.def)) + (o.def->wrap ? u'w' : u'n');
        auto it = m_wrapCache.constFind(key);
        if (it != m_wrapCache.constEnd())
            return *it;
        auto w = std::make_shared<const WrappedText>(wrapText(text, *o.font, textWidth(*o.def), o.def->wrap));
        // The whole cache is dropped once it passes 20000 entries, which bounds its memory.
        if (m_wrapCache.size() > 20000)
            m_wrapCache.clear();
        m_wrapCache.insert(key, w);
        return w;
    }

    BuiltBand build(const CBand& band)
    {
        const BandDef& bd = *band.def;
        BuiltBand out;
        out.height = bd.height;
        double needed = bd.height;
        const double left = m_def.page.margins.left();
        for (const CObject& co : band.objects) {
            const ObjectDef& o = *co.def;
            try {
                // An object whose visible expression is false is left out of the band.
                if (!co.visible.isEmpty() && !isTrue(co.visible.evaluate(m_run)))
                    continue;
                PreparedItem item;
                item.def = &o;
                // Positions are shifted by the left margin; y stays relative to the band's top
                // until put.
                item.rect = o.rect.translated(left, 0);
                switch (o.kind) {
                case ObjectDef::Text: {
                    item.font = co.font;
                    if (co.constant) {
                        item.text = co.constantText;
                        item.wrapped = co.constantWrapped;
                    } else {
                        item.text = co.text.evaluate(m_run, o.format, o.dateFormat);
                        item.wrapped = wrap(item.text, co);
                    }
                    // Stretching only grows: 3 lines of 4 mm with 1 mm padding need 14 mm; in a 5
                    // mm box at y 2 the item becomes 14 mm and the band needs at least 16 mm.
                    if (o.stretch || bd.stretch) {
                        const double height = item.wrapped->lines.size() * co.font->lineSpacing + 2 * o.padding;
                        if (height > o.rect.height()) {
                            item.rect.setHeight(height);
                            needed = std::max(needed, o.rect.y() + height);
                        }
                    }
                    break;
                }
                case ObjectDef::Barcode: {
                    item.font = co.font;
                    item.text = co.text.evaluate(m_run, o.format, o.dateFormat);
                    // Bar codes are encoded once per type and text for the whole run.
                    auto it = m_barcodes.constFind(o.symbology + u'|' + item.text);
                    if (it == m_barcodes.constEnd())
                        it = m_barcodes.insert(
                            o.symbology + u'|' + item.text,
                            std::make_shared<const BarcodeSymbol>(encodeBarcode(o.symbology, item.text)));
                    item.barcode = *it;
                    break;
                }
                case ObjectDef::Check: item.checked = isTrue(co.value.evaluate(m_run)); break;
                case ObjectDef::Image:
                    if (co.fileImage) {
                        item.image = co.fileImage;
                    } else {
                        // Empty or undecodable bytes leave no item; decoded pictures are cached by
                        // their bytes, failures included, so a bad value is decoded only once.
                        const QByteArray bytes = co.value.evaluate(m_run).toByteArray();
                        if (bytes.isEmpty())
                            continue;
                        auto it = m_images.constFind(bytes);
                        if (it == m_images.constEnd())
                            it = m_images.insert(bytes, std::make_shared<const QImage>(QImage::fromData(bytes)));
                        if ((*it)->isNull())
                            continue;
                        item.image = *it;
                    }
                    break;
                case ObjectDef::Line:
                case ObjectDef::Box: break;
                }
                out.items.append(std::move(item));
            } catch (const ReportError& e) {
                throw ReportError(S("%1: %2").arg(o.place.describe(), e.message()));
            }
        }
        if (needed > bd.height + 1e-6) {
            // What reaches the band's foot grows with it: the cells of a table row keep one height.
            const double grow = needed - bd.height;
            for (PreparedItem& item : out.items) {
                const QRectF& r = item.def->rect;
                if (item.def->kind == ObjectDef::Line) {
                    QLineF l(item.rect.topLeft(), item.rect.bottomRight());
                    if (r.top() >= bd.height - 0.01)
                        l.setP1(l.p1() + QPointF(0, grow));
                    if (r.bottom() >= bd.height - 0.01)
                        l.setP2(l.p2() + QPointF(0, grow));
                    item.rect = QRectF(l.p1(), l.p2());
                } else if (std::max(r.bottom(), r.top()) >= bd.height - 0.01) {
                    item.rect.setHeight(std::max(item.rect.height(), r.height() + grow));
                }
            }
            out.height = needed;
        }
        return out;
    }

    void fillTotalPages()
    {
        // Runs after every page exists; each text holding the mark gets the count and is wrapped
        // or encoded again, outside the caches, since its content changed.
        const QString total = QString::number(m_out.m_pages.size());
        for (PreparedPage& page : m_out.m_pages)
            for (PreparedItem& item : page.items) {
                if (!item.text.contains(kTotalPagesMark))
                    continue;
                item.text.replace(kTotalPagesMark, total);
                if (item.def->kind == ObjectDef::Text)
                    item.wrapped = std::make_shared<const WrappedText>(
                        wrapText(item.text, *item.font, textWidth(*item.def), item.def->wrap));
                else if (item.def->kind == ObjectDef::Barcode)
                    item.barcode = std::make_shared<const BarcodeSymbol>(encodeBarcode(item.def->symbology, item.text));
            }
    }

    const Definition& m_def;
    Run& m_run;
    FontCache& m_fonts;
    PreparedReport& m_out;

    CBand m_title, m_pageHeader, m_columnHeader, m_masterBand, m_pageFooter, m_summary;
    QVector<CBand> m_groupHeaders, m_groupFooters;
    QVector<int> m_footerOf;
    int m_master = -1;
    std::vector<std::vector<bool>> m_starts, m_ends;
    std::vector<std::vector<int>> m_groupStart, m_groupEnd;

    // The top of the next band on the current page, in millimetres.
    double m_y = 0;
    bool m_flowOnPage = false;
    // True while the master rows run, so a page break then repeats the column header.
    bool m_inMaster = false;
    int m_pageFirstRow = -1;
    int m_pageLastRow = -1;
    QHash<QString, std::shared_ptr<const WrappedText>> m_wrapCache;
    QHash<QString, std::shared_ptr<const BarcodeSymbol>> m_barcodes;
    QHash<QByteArray, std::shared_ptr<const QImage>> m_images;
};

// ---- Report

Report::Report() : m_definition(std::make_shared<Definition>()) {}
Report::~Report() = default;

void Report::load(const QString& path, const QStringList& includeRoots)
{
    // Replaces only the definition; variables and tables stay for the next prepare.
    m_definition = std::make_shared<const Definition>(readDefinition(path, includeRoots));
}

void Report::setDefinition(Definition definition)
{
    m_definition = std::make_shared<const Definition>(std::move(definition));
}

void Report::clear()
{
    // Leaves an empty definition with no variables or tables; the database, user function and time
    // stay as they were.
    m_definition = std::make_shared<Definition>();
    m_variables.clear();
    m_tables.clear();
}

void Report::setVariable(const QString& name, const QVariant& value)
{
    // The name is matched ignoring case; a replaced variable keeps the spelling it was first
    // given.
    for (auto& [n, v] : m_variables)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    m_variables.append({name, value});
}

QVariant Report::variable(const QString& name) const
{
    for (const auto& [n, v] : m_variables)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

void Report::setTable(const QString& name, DataTable table)
{
    for (auto& [n, t] : m_tables)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            t = std::move(table);
            return;
        }
    m_tables.append({name, std::move(table)});
}

PreparedReport Report::prepare() const
{
    const Definition& def = *m_definition;
    // A fixed time when one was set, so the output can be repeated; otherwise the current time.
    Run run(m_variables, def.variables, m_userFunction, m_now.isValid() ? m_now : QDateTime::currentDateTime());
    // Program tables come first; a query of the same name replaces its table through addTable.
    for (const auto& [name, table] : m_tables)
        run.addTable(name, table);
    // A form only reads, whatever its queries say: they run in one transaction
    // in which the engine itself refuses any change, rolled back at the end.
    std::optional<db::ReadOnlyTransaction> reading;
    for (const QueryDef& q : def.queries) {
        // A database is needed only when the definition has queries.
        if (!m_database)
            throw ReportError(S("%1: the report has no database for query %2").arg(q.place.describe(), q.name));
        if (!reading)
            reading.emplace(*m_database);
        db::Query query(*m_database, q.sql);
        // Each parameter is bound from the variable of the same name; an unknown one throws with
        // the query named.
        for (const QString& p : query.paramNames()) {
            try {
                query.bind(p, run.variable(p));
            } catch (const ReportError& e) {
                throw ReportError(S("%1: query %2: %3").arg(q.place.describe(), q.name, e.message()));
            }
        }
        try {
            query.open();
        } catch (const db::WriteRefusedError& e) {
            throw db::WriteRefusedError(S("%1: query %2: %3").arg(q.place.describe(), q.name, e.message()));
        }
        run.addTable(q.name, DataTable::fromQuery(query));
    }
    // The transaction ends before layout, which only reads tables copied into memory.
    reading.reset();
    PreparedReport out;
    // The prepared report shares the definition and owns the fonts, since its items point into
    // both.
    out.m_definition = m_definition;
    out.m_fonts = std::make_shared<FontCache>();
    Layout layout(def, run, *out.m_fonts, out);
    layout.compile();
    layout.run();
    return out;
}

} // namespace meridox::report
