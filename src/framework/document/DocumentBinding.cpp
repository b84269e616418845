/*
 * Binds each member of the header and line models to a data-set column through static tables of
 * getter, setter and comparer functions, resolved to column indexes whenever a data set's field
 * count changes. Signal handlers connected in the constructor mark the header or single lines
 * dirty, or shift the per-line vectors on row inserts and removals, so model() rereads only dirty
 * rows. writeBack compares the model with the shadows taken at read time and writes only differing
 * members, with m_writing set so its own value changes mark nothing dirty. run chains model, the
 * caller's calculation and writeBack.
 */
#include "framework/document/DocumentBinding.h"

#include "platform/db/Value.h"

#include <cstring>
#include <limits>

namespace meridox::document {

using arithmetic::DocumentHeader;
using arithmetic::DocumentLine;
using arithmetic::DocumentModel;

namespace {

// The converters go through db::Value so any column type reads into the member's C++ type; toInt
// narrows the 64-bit integer to int.
double toDouble(const QVariant& v)
{
    return db::Value(v).asFloat();
}
int toInt(const QVariant& v)
{
    return static_cast<int>(db::Value(v).asInteger());
}
QString toText(const QVariant& v)
{
    return db::Value(v).asString();
}
// An empty string becomes a null variant, so an empty text member writes NULL into its column
// rather than an empty string.
QVariant textValue(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// One member of the model bound to the column of the same name.
template <class T>
struct Field {
    const char* name;
    QVariant (*get)(const T&);
    void (*set)(T&, const QVariant&);
    bool (*same)(const T&, const T&);
};

// Each macro stringizes the member, so the Field name is the member name and, unless renamed, the
// column name.
#define MX_NUM(T, m) \
    Field<T> { #m, [](const T& x) { return QVariant(x.m); }, [](T& x, const QVariant& v) { x.m = toDouble(v); }, \
               [](const T& a, const T& b) { return a.m == b.m; } }
#define MX_INT(T, m) \
    Field<T> { #m, [](const T& x) { return QVariant(x.m); }, [](T& x, const QVariant& v) { x.m = toInt(v); }, \
               [](const T& a, const T& b) { return a.m == b.m; } }
#define MX_TEXT(T, m) \
    Field<T> { #m, [](const T& x) { return textValue(x.m); }, [](T& x, const QVariant& v) { x.m = toText(v); }, \
               [](const T& a, const T& b) { return a.m == b.m; } }
// The name pastes the member and the 1-based index as adjacent literals, so DiscName with 2 binds
// column "DiscName2" to DiscName[1].
#define MX_ARRAY(T, m, i, kind, conv, wrap) \
    Field<T> { #m #i, [](const T& x) { return wrap(x.m[i - 1]); }, \
               [](T& x, const QVariant& v) { x.m[i - 1] = conv(v); }, \
               [](const T& a, const T& b) { return a.m[i - 1] == b.m[i - 1]; } }

// Wrapper for numeric array elements: unlike textValue it has no null mapping, so a rate of 0
// writes 0.
QVariant plain(double d)
{
    return QVariant(d);
}

// Built once on first call; its order fixes the order of m_headerCols, since columnsOf resolves
// entries in the same sequence and index i pairs field i with column i.
const std::vector<Field<DocumentHeader>>& headerFields()
{
    static const std::vector<Field<DocumentHeader>> f{
        MX_INT(DocumentHeader, Id),
        MX_INT(DocumentHeader, TaxCode),
        MX_NUM(DocumentHeader, TaxRate),
        MX_TEXT(DocumentHeader, Price_IE),
        MX_ARRAY(DocumentHeader, DiscName, 1, text, toText, textValue),
        MX_ARRAY(DocumentHeader, DiscName, 2, text, toText, textValue),
        MX_ARRAY(DocumentHeader, DiscName, 3, text, toText, textValue),
        MX_ARRAY(DocumentHeader, DiscRate, 1, num, toDouble, plain),
        MX_ARRAY(DocumentHeader, DiscRate, 2, num, toDouble, plain),
        MX_ARRAY(DocumentHeader, DiscRate, 3, num, toDouble, plain),
        MX_ARRAY(DocumentHeader, DiscAmt, 1, num, toDouble, plain),
        MX_ARRAY(DocumentHeader, DiscAmt, 2, num, toDouble, plain),
        MX_ARRAY(DocumentHeader, DiscAmt, 3, num, toDouble, plain),
        MX_NUM(DocumentHeader, TaxAmt),
        MX_NUM(DocumentHeader, NoTaxAmt),
        MX_NUM(DocumentHeader, TaxCal),
        MX_NUM(DocumentHeader, TaxTotal),
        MX_NUM(DocumentHeader, Total),
        MX_NUM(DocumentHeader, DeliveryCost),
        MX_NUM(DocumentHeader, PrePaidAmount),
        MX_INT(DocumentHeader, CurrencyId),
        MX_NUM(DocumentHeader, Rate),
        MX_NUM(DocumentHeader, Scrap),
        MX_NUM(DocumentHeader, Part),
    };
    return f;
}

template <class M, M DocumentLine::*member>
Field<DocumentLine> optionalField(const char* name)
{
    return {name,
            [](const DocumentLine& x) { return (x.*member) ? QVariant(*(x.*member)) : QVariant(); },
            [](DocumentLine& x, const QVariant& v) {
                if (v.isNull() || !v.isValid())
                    (x.*member).reset();
                else
                    x.*member = static_cast<typename M::value_type>(toDouble(v));
            },
            [](const DocumentLine& a, const DocumentLine& b) { return a.*member == b.*member; }};
}

// As with the header table, entry i here matches m_lineCols[i].
const std::vector<Field<DocumentLine>>& lineFields()
{
    static const std::vector<Field<DocumentLine>> f{
        MX_INT(DocumentLine, Product),
        MX_TEXT(DocumentLine, ProductType),
        MX_NUM(DocumentLine, Quantity),
        MX_NUM(DocumentLine, QWeightSize),
        optionalField<std::optional<double>, &DocumentLine::Price>("Price"),
        MX_TEXT(DocumentLine, Discount),
        MX_NUM(DocumentLine, DiscountAmt),
        MX_NUM(DocumentLine, Total),
        MX_NUM(DocumentLine, ProductAmount),
        MX_NUM(DocumentLine, TaxTotal),
        MX_INT(DocumentLine, TaxCode),
        MX_NUM(DocumentLine, TaxRate),
        MX_NUM(DocumentLine, LaotaxUom),
        MX_NUM(DocumentLine, Laotax),
        MX_NUM(DocumentLine, ExciseTaxUom),
        MX_NUM(DocumentLine, ExciseTax),
        MX_NUM(DocumentLine, DeliveryCost),
        MX_NUM(DocumentLine, DeliveryCostUom),
        MX_TEXT(DocumentLine, HeadUnitName),
        optionalField<std::optional<long long>, &DocumentLine::PackQnty>("PackQnty"),
        optionalField<std::optional<long long>, &DocumentLine::PcsQnty>("PcsQnty"),
        MX_INT(DocumentLine, RecNo),
    };
    return f;
}

// The line amounts the arithmetic sets on every line it works out.
bool isWorkedOutAmount(const char* name)
{
    // Only these three names take the NaN marking in syncLine.
    for (const char* amount : {"Total", "DiscountAmt", "ProductAmount"})
        if (std::strcmp(name, amount) == 0)
            return true;
    return false;
}

#undef MX_NUM
#undef MX_INT
#undef MX_TEXT
#undef MX_ARRAY

// Each member is looked up under its renamed column when m_names has one, else under its own name;
// a negative index marks a member with no column, which every reader and writer skips.
template <class T>
std::vector<int> columnsOf(const std::vector<Field<T>>& fields, const db::DataSet& ds, const QHash<QString, QString>& names)
{
    std::vector<int> cols;
    cols.reserve(fields.size());
    for (const auto& f : fields) {
        const QString member = QString::fromLatin1(f.name);
        cols.push_back(ds.fieldIndex(names.value(member, member)));
    }
    return cols;
}

} // namespace

DocumentBinding::DocumentBinding(db::DataSet& header, db::DataSet& lines, QHash<QString, QString> fieldNames)
    : m_header(header), m_lines(lines), m_names(std::move(fieldNames))
{
    // Each connection stores a closure holding the signal by reference and its key, run by the
    // destructor, so both data sets must outlive the binding.
    auto listen = [this](auto& signal, auto f) {
        const int key = signal.connect(std::move(f));
        m_disconnect.push_back([&signal, key] { signal.disconnect(key); });
    };
    // Ignored while writeBack writes, so the binding's own writes never force the header to be
    // read again.
    listen(m_header.valueChanged, [this](int, int, const QVariant&) {
        if (!m_writing)
            m_headerDirty = true;
    });
    listen(m_header.reset, [this] { m_headerDirty = true; });
    listen(m_header.rowsInserted, [this](int, int) { m_headerDirty = true; });
    listen(m_header.rowsRemoved, [this](int, int) { m_headerDirty = true; });
    // Only the edited row is marked; when everything is already dirty, or the row is outside the
    // mirrored lines, model() will rebuild it anyway.
    listen(m_lines.valueChanged, [this](int row, int, const QVariant&) {
        if (!m_writing && !m_allDirty && row >= 0 && row < static_cast<int>(m_dirty.size()))
            m_dirty[static_cast<size_t>(row)] = 1;
    });
    // Blank dirty lines are inserted at the same position in all three vectors so later rows stay
    // index-aligned with the data set; skipped when a full rebuild is pending.
    listen(m_lines.rowsInserted, [this](int first, int count) {
        if (m_allDirty)
            return;
        m_model.lines.insert(m_model.lines.begin() + first, static_cast<size_t>(count), DocumentLine{});
        m_linesShadow.insert(m_linesShadow.begin() + first, static_cast<size_t>(count), DocumentLine{});
        m_dirty.insert(m_dirty.begin() + first, static_cast<size_t>(count), char(1));
    });
    listen(m_lines.rowsRemoved, [this](int first, int count) {
        if (m_allDirty)
            return;
        m_model.lines.erase(m_model.lines.begin() + first, m_model.lines.begin() + first + count);
        m_linesShadow.erase(m_linesShadow.begin() + first, m_linesShadow.begin() + first + count);
        m_dirty.erase(m_dirty.begin() + first, m_dirty.begin() + first + count);
    });
    // A reset can change every row, so the per-line vectors are rebuilt on the next model() call.
    listen(m_lines.reset, [this] { m_allDirty = true; });
}

DocumentBinding::~DocumentBinding()
{
    for (auto& d : m_disconnect)
        d();
}

void DocumentBinding::invalidate()
{
    m_allDirty = true;
    m_headerDirty = true;
}

// The field count serves as the layout signature: when it differs from the count last resolved,
// columns are looked up again and the affected part is marked for a full reread.
void DocumentBinding::resolve()
{
    if (m_headerLayout != m_header.fieldNames().size()) {
        m_headerCols = columnsOf(headerFields(), m_header, m_names);
        m_headerLayout = m_header.fieldNames().size();
        m_headerDirty = true;
    }
    if (m_lineLayout != m_lines.fieldNames().size()) {
        m_lineCols = columnsOf(lineFields(), m_lines, m_names);
        m_lineLayout = m_lines.fieldNames().size();
        m_allDirty = true;
    }
}

// Every bound column is read into the model line, so unbound members keep their previous value.
void DocumentBinding::syncLine(int row)
{
    DocumentLine& line = m_model.lines[static_cast<size_t>(row)];
    DocumentLine& shadow = m_linesShadow[static_cast<size_t>(row)];
    const auto& fields = lineFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (m_lineCols[i] >= 0)
            fields[i].set(line, m_lines.value(row, m_lineCols[i]));
    // The shadow then equals the line just read and only what the calculation changes will differ;
    // the NaN set below never compares equal to anything, itself included, so those amounts are
    // written every time.
    shadow = line;
    // A NULL amount reads as 0; were the arithmetic to work out 0 as well,
    // the line would keep its NULL. What it works out is always written.
    for (size_t i = 0; i < fields.size(); ++i)
        if (m_lineCols[i] >= 0 && isWorkedOutAmount(fields[i].name) && m_lines.value(row, m_lineCols[i]).isNull())
            fields[i].set(shadow, QVariant(std::numeric_limits<double>::quiet_NaN()));
    // Cleared only after the shadow is taken, so a later edit to this row marks it again.
    m_dirty[static_cast<size_t>(row)] = 0;
}

// A count mismatch also forces a rebuild: with 5 records and 4 mirrored lines, all 5 lines are
// recreated and read, not just the missing one.
DocumentModel& DocumentBinding::model()
{
    resolve();
    const int n = m_lines.recordCount();
    if (m_allDirty || static_cast<int>(m_model.lines.size()) != n) {
        m_model.lines.assign(static_cast<size_t>(n), DocumentLine{});
        m_linesShadow.assign(static_cast<size_t>(n), DocumentLine{});
        m_dirty.assign(static_cast<size_t>(n), char(1));
        m_allDirty = false;
    }
    for (int r = 0; r < n; ++r)
        if (m_dirty[static_cast<size_t>(r)])
            syncLine(r);
    if (m_headerDirty) {
        // Without a current header record the header keeps its previous values, but the shadow is
        // still reset to them, so writeBack sees no change.
        if (!m_header.eof() && m_header.recordCount() > 0) {
            const auto& fields = headerFields();
            for (size_t i = 0; i < fields.size(); ++i)
                if (m_headerCols[i] >= 0)
                    fields[i].set(m_model.header, m_header.value(m_header.recNo(), m_headerCols[i]));
        }
        m_headerShadow = m_model.header;
        m_headerDirty = false;
    }
    // A record number at or past the mirrored lines gives -1; with 5 lines, recNo 5 yields -1,
    // while smaller values pass through unchanged.
    const int cur = m_lines.recNo();
    m_model.currentLine = cur < n ? cur : -1;
    return m_model;
}

// A member that changed but has no column is not written, yet it still counts as changed and the
// shadow takes the new line, so it stops differing on later writes.
void DocumentBinding::writeLine(int row)
{
    const DocumentLine& now = m_model.lines[static_cast<size_t>(row)];
    DocumentLine& before = m_linesShadow[static_cast<size_t>(row)];
    const auto& fields = lineFields();
    bool changed = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].same(now, before))
            continue;
        changed = true;
        if (m_lineCols[i] >= 0)
            m_lines.setValue(row, m_lineCols[i], fields[i].get(now));
    }
    if (changed)
        before = now;
}

// Header members are written into the current record only; lines are written up to the smaller of
// record count and mirrored count, each data set inside its own UpdateBatch scope.
void DocumentBinding::writeBack()
{
    m_writing = true;
    try {
        if (!m_header.eof() && m_header.recordCount() > 0) {
            db::UpdateBatch batch(m_header);
            const auto& fields = headerFields();
            for (size_t i = 0; i < fields.size(); ++i)
                if (m_headerCols[i] >= 0 && !fields[i].same(m_model.header, m_headerShadow))
                    m_header.setValue(m_header.recNo(), m_headerCols[i], fields[i].get(m_model.header));
        }
        m_headerShadow = m_model.header;
        {
            db::UpdateBatch batch(m_lines);
            const int n = std::min(m_lines.recordCount(), static_cast<int>(m_model.lines.size()));
            for (int r = 0; r < n; ++r)
                writeLine(r);
        }
    } catch (...) {
        m_writing = false;
        invalidate();
        throw;
    }
    m_writing = false;
}

// model() runs first so f sees current values; if f throws, whatever it already changed is still
// written back and the shadows updated before rethrowing.
void DocumentBinding::run(const std::function<void(DocumentModel&)>& f)
{
    model();
    try {
        f(m_model);
    } catch (...) {
        // Part of the model may hold values the data sets never got: read it again.
        writeBack();
        throw;
    }
    writeBack();
}

} // namespace meridox::document
