#pragma once
// A purchase document without a window: its header, line and extra data sets,
// the state it was opened in, and the one save and the one delete every
// document shares. What differs between documents is their DocumentKind.
//
// Save: the kind's checks -> the save question -> the kind's prepare steps ->
// one transaction { re-check what the user saw -> number -> header -> lines
// stamped with the header id and line numbers -> extras -> the kind's effects
// -> audit } -> commit -> every data set marked written. Delete has the same
// shape. A refusal rolls back first and then shows its message; an error
// rolls back and is handed back for the error window; either way every typed
// value is as it was before Save was pressed. No question or message is shown
// while the transaction is open.
#include "framework/document/DocumentBinding.h"
#include "framework/document/DocumentKind.h"
#include "framework/document/DocumentState.h"
#include "platform/db/DataSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace meridox::document {

// How a save or delete ended.
struct Result {
    enum Outcome { Done, Cancelled, Refused, Failed };
    Outcome outcome = Cancelled;
    document::Refusal refusal;  // Refused: what was shown and where to mend it
    QString error;              // Failed: the error, for the error window
    bool done() const { return outcome == Done; }
};

// What a step inside the transaction works with.
struct WriteContext {
    explicit WriteContext(Document& d) : doc(d) {}
    Document& doc;
    bool isNew = false;        // the header is being inserted
    qint64 headerId = 0;       // known once the header is written
    QString number;            // the document number being written
    // A text shown after the commit (the save goes on).
    void notice(const QString& text) { notices << text; }
    [[noreturn]] void refuse(const QString& message, const QString& field = {}, int row = -1) const
    {
        throw document::Refused({message, field, row});
    }
    QStringList notices;
};

// The texts the pipeline itself shows.
extern const QString kStaleDocumentMessage;   // changed or deleted by another user meanwhile
extern const QString kNumberMissingMessage;   // typed numbering and no number
extern const QString kNumberRequiredMessage;  // the number field left empty where a number must be typed
QString numberInUseMessage(const QString& number);

class Document {
public:
    Document(db::Database& db, DocumentKind kind);
    virtual ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const DocumentKind& kind() const { return m_kind; }
    db::Database& database() { return m_db; }
    db::DataSet& header() { return *m_header; }
    const db::DataSet& header() const { return *m_header; }
    db::DataSet& lines() { return *m_lines; }
    const db::DataSet& lines() const { return *m_lines; }
    db::DataSet* extra(const QString& name);
    // Header, lines and extras, in the order they are written.
    QList<db::DataSet*> dataSets();

    // A new, empty document: an empty header row, no lines, the series of
    // the document code looked up. A kind with state of its own beside the
    // data sets (lists kept by the window) extends both.
    virtual void startNew();
    // Opens the stored document of this number (padded to the series length
    // when the kind pads typed numbers). Returns true when one is stored;
    // otherwise the document stays new and takes the number.
    virtual bool load(const QString& typedNumber);
    // The header's value of a column (current row).
    db::Value headerValue(const QString& column) const;

    const DocumentState& state() const { return m_state; }
    bool isNew() const { return !m_state.existing; }
    void setPeriodLocked(bool locked) { m_state.periodLocked = locked; }
    // What the session's rights and the document's state allow.
    DocumentActions actions(QStringList* messages = nullptr) const;

    // Numbering of the series in force: looked up by startNew() and again
    // whenever the code may have changed (the window calls lookUpSeries()
    // after the date or the subtype changes).
    void lookUpSeries();
    QString seriesCode() const { return m_seriesCode; }
    bool autoNumber() const { return m_autoNumber; }
    int numberLength() const { return m_numberLength; }
    // A typed number as the kind stores it.
    QString normalisedNumber(const QString& typed) const;

    // The calculator's view of the document (see DocumentBinding).
    DocumentBinding& binding() { return *m_binding; }

    Result save();
    Result remove();
    // An action of the kind on the stored document (approval, say): one
    // transaction that first re-checks what the user saw, then runs `body`,
    // then writes the audit row `auditAction` (0: none). Refusals and errors
    // roll back as in save().
    Result act(const std::function<void(WriteContext&)>& body, int auditAction = 0);

protected:
    DocumentKind& mutableKind() { return m_kind; }

private:
    struct Snapshot;
    std::optional<Refusal> runChecks(const std::vector<Check>& checks);
    void recheck(WriteContext& ctx, bool forDelete);
    void number(WriteContext& ctx);
    void writeHeader(WriteContext& ctx);
    void writeLines(WriteContext& ctx);
    void audit(WriteContext& ctx, int action);
    // `markWritten`: the data sets' changes were written (save, delete); an action writes none of them.
    Result finish(const std::function<void(WriteContext&)>& body, WriteContext& ctx, bool markWritten = true);
    void readState();
    QString headerSql() const;

    db::Database& m_db;
    DocumentKind m_kind;
    std::unique_ptr<db::DataSet> m_header, m_lines;
    std::vector<std::unique_ptr<db::DataSet>> m_extras;
    std::unique_ptr<DocumentBinding> m_binding;
    DocumentState m_state;
    QString m_seriesCode;
    bool m_autoNumber = false;
    int m_numberLength = 0;
    QStringList m_headerColumns, m_lineColumns;  // the tables' own columns
};

} // namespace meridox::document
