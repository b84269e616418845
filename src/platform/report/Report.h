#pragma once
// The report engine: a definition (Definition.h) filled from queries on a
// database and from tables the program gives, laid out into pages. A report
// is prepared whole before anything is shown, printed or written, so a query
// or a calculation that fails leaves nothing printed half.
//
//   report::Report r;
//   r.load(path);                        // ReportError when it cannot be read
//   r.setDatabase(&TDM::instance().database());
//   r.setVariable("DocNo", "PO26000001");
//   report::PreparedReport pages = r.prepare();
//   pages.exportPdf(file);
#include "platform/report/Definition.h"
#include "platform/report/Expression.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace meridox::db {
class Database;
class Query;
} // namespace meridox::db

namespace meridox::report {

// Rows a report reads: the result of one of its queries, or a table the
// program gives (the company's name and address).
struct DataTable {
    QStringList fields;
    QVector<QVector<QVariant>> rows;

    // The column of a field, names compared without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;
    // The rows of an opened query; dates stored as text by the engine come back as dates.
    static DataTable fromQuery(const db::Query& query);
};

struct BarcodeSymbol;
struct FontEntry;
struct WrappedText;

// One thing drawn on a page, in millimetres from the page's top left corner.
struct PreparedItem {
    const ObjectDef* def = nullptr;
    QRectF rect;
    QString text;
    const FontEntry* font = nullptr;            // texts and bar codes
    std::shared_ptr<const WrappedText> wrapped; // a text as it wraps in its box
    bool checked = false;
    std::shared_ptr<const QImage> image;
    std::shared_ptr<const BarcodeSymbol> barcode;
};

struct PreparedPage {
    QVector<PreparedItem> items;
};

class FontCache;

// The pages of a report, ready to be shown, printed or written.
class PreparedReport {
public:
    PreparedReport();
    ~PreparedReport();
    PreparedReport(const PreparedReport&);
    PreparedReport& operator=(const PreparedReport&);
    PreparedReport(PreparedReport&&) noexcept;
    PreparedReport& operator=(PreparedReport&&) noexcept;

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const PreparedPage& page(int index) const { return m_pages[index]; }
    // The paper in millimetres, orientation applied.
    QSizeF paperSize() const;
    bool landscape() const;
    QString title() const;

    // Draws a page with the painter at the paper's top left corner, `dotsPerMm`
    // device pixels to a millimetre.
    void paintPage(QPainter& painter, int page, double dotsPerMm) const;
    QImage renderPage(int page, double dotsPerMm) const;
    // Writes every page to a PDF file; throws ReportError when it cannot be written.
    void exportPdf(const QString& path) const;
    // Writes the texts as comma-separated rows (UTF-8), one row for every line
    // of texts on a page, pages one after another without breaks.
    void exportCsv(const QString& path) const;
    QString csvText() const;

    // The texts of a page in reading order (top to bottom, left to right).
    QStringList pageTexts(int page) const;

    // The next text holding `needle` (without regard to case) after the given
    // place; nothing when there is none.
    struct Hit {
        int page = 0;
        int item = 0;
    };
    std::optional<Hit> find(const QString& needle, std::optional<Hit> after = {}) const;

private:
    friend class Layout;
    friend class Report;
    std::shared_ptr<const Definition> m_definition;
    std::shared_ptr<FontCache> m_fonts;
    QVector<PreparedPage> m_pages;
};

class Report {
public:
    Report();
    ~Report();

    // Reads the definition file, its includes only from `includeRoots` (see
    // readDefinition); throws ReportError.
    void load(const QString& path, const QStringList& includeRoots = {});
    void setDefinition(Definition definition);
    const Definition& definition() const { return *m_definition; }
    // Forgets the definition, the variables and the tables.
    void clear();

    // A variable's value (a plain value, not an expression). Values the program
    // sets win over the definition's own "var" defaults.
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;
    // Where the queries run.
    void setDatabase(db::Database* database) { m_database = database; }
    // A table the definition reads by name like a query's rows.
    void setTable(const QString& name, DataTable table);
    // Functions of the program offered to expressions; true when it answered the name.
    using UserFunction = std::function<bool(const QString& name, const QVariantList& args, QVariant& result)>;
    void setUserFunction(UserFunction f) { m_userFunction = std::move(f); }
    // The time the report is printed (Date, Time and Now in expressions).
    void setNow(const QDateTime& now) { m_now = now; }

    // Runs the queries and lays out every page. Throws ReportError for a
    // definition that cannot be run, DatabaseError for a query that fails.
    PreparedReport prepare() const;

private:
    std::shared_ptr<const Definition> m_definition;
    QList<QPair<QString, QVariant>> m_variables;
    QList<QPair<QString, DataTable>> m_tables;
    db::Database* m_database = nullptr;
    UserFunction m_userFunction;
    QDateTime m_now;
};

} // namespace meridox::report
