#pragma once
// The declaration of one kind of purchase document: its tables and columns,
// how it is numbered, the state it is opened in, and the checks and effects
// its save and delete add to the one pipeline every document shares. A
// document class fills one in its constructor; nothing of the pipeline is
// written again per document.
#include "framework/document/DocumentState.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace meridox::document {

class Document;
struct WriteContext;

// Why an action stops, and the field where the user mends it.
struct Refusal {
    QString message;  // shown in an information box; empty when the step told the user itself
    QString field;    // the column (or component name) to focus; empty: none
    int row = -1;     // the line to go to when the field is a line column
};

// Thrown by a step inside the save or delete transaction to refuse: the
// pipeline rolls back first and shows the message afterwards.
class Refused : public std::exception {
public:
    explicit Refused(Refusal r) : m_refusal(std::move(r)) {}
    const Refusal& refusal() const { return m_refusal; }
    const char* what() const noexcept override { return "refused"; }

private:
    Refusal m_refusal;
};

using Check = std::function<std::optional<Refusal>(Document&)>;
// A step inside the transaction; refuses by throwing Refused.
using Effect = std::function<void(WriteContext&)>;

struct DocumentColumns {
    QString headerTable;   // PoHd
    QString lineTable;     // PoDt; empty: the document has no lines
    QString number;        // PoNo
    QString kind;          // PoType; empty when the table has no kind column
    QString date;          // PoDate
    QString lineLink;      // PoHd: the line column holding the header id
    QString lineNumber;    // PoRecNo; empty: lines are not numbered
    QString lineDate;      // PoDate of the line; empty: none
    QString vendor = QStringLiteral("Vendor");
    QString total = QStringLiteral("Total");
    QString delFlag = QStringLiteral("DelFlag");  // empty: a delete removes the header row
    QString version = QStringLiteral("RowVersion");
    // A condition on the header table (SQL) that limits which rows a typed
    // number must not repeat; empty: every row of the kind.
    QString numberScope;
    // Read when the document is opened and read again inside every save and delete.
    QStringList stateColumns{QStringLiteral("DelFlag"), QStringLiteral("Posted")};
};

// What a write to a document's header from outside its window (a list's
// approval or clearing, another document's effect) adds to its SET list: the
// version moves on, so the window holding the document refuses its later
// save or delete as stale instead of writing back what it read before.
inline QString movedVersion(const QString& column = QStringLiteral("RowVersion"))
{
    return QStringLiteral("%1 = COALESCE(%1, 0) + 1").arg(column);
}

// An extra data set of the document (a delivery row, serial rows, ...),
// written after the lines with its link column set to the header id.
struct ExtraSet {
    QString name;        // component name, e.g. QPoShip
    QString table;       // the table it writes
    QString selectSql;   // parameter :GetHdId
    QString linkColumn;  // the column holding the header id
};

struct DocumentKind {
    DocumentColumns columns;
    // Document code of the window (DocKind), written into the kind column.
    QString kindValue;
    // Numbering: the series code of the document as it stands (e.g. "PO-" + SubType);
    // empty while it cannot be built yet (no subtype).
    std::function<QString(const Document&)> seriesCode;
    // The year whose series numbers the document; default: Config.RunYear.
    std::function<int(const Document&)> seriesYear;
    // Defaults of a new, empty header, set before its series is looked up.
    std::function<void(Document&)> onNew;
    // After load(): whether a stored document was found (defaults, recalculation).
    std::function<void(Document&, bool found)> afterLoad;
    // Typed numbers are trimmed and padded on the left to the series length.
    bool padTypedNumber = true;
    // Header query (parameters :GetNo and :GetType); default: every column of
    // the header table, a live document before a deleted one of the same number.
    QString headerSql;
    // Line query; default: every column of the line table, in line-number order.
    QString lineSql;
    std::vector<ExtraSet> extras;

    // State.
    std::vector<StateRule> stateRules = commonStateRules();
    // Whether the user may approve a stored document of this kind.
    std::function<bool(const Document&)> approvable;

    // Save: checks before the question; prepare steps after it (spread,
    // recalculation, credit check); then inside the transaction:
    // recheck -> number -> newHeader/header -> beforeHeaderWrite -> header ->
    // stampLine per line -> lines -> extras -> afterLines -> audit -> commit.
    std::vector<Check> saveChecks;
    std::vector<Check> savePrepare;
    std::vector<Effect> saveRecheck;        // the kind's own re-checks against what others saved
    // Values a new header takes when it is first written (column, value).
    std::vector<std::pair<QString, QVariant>> newHeaderValues;
    // Date columns whose time of day is cut before writing (header and lines).
    QStringList dateOnlyColumns;
    std::vector<Effect> beforeHeaderWrite;
    std::function<void(WriteContext&, int row)> stampLine;
    std::vector<Effect> afterLines;
    std::vector<Effect> afterHeaderWrite;   // after the header, before the lines

    // Delete: the reason asked first (its column; empty: no reason asked).
    QString deleteReasonColumn;
    // Whether a delete removes the lines (the header is flagged either way).
    bool deleteRemovesLines = false;
    std::vector<Check> deleteChecks;
    std::vector<Effect> deleteEffects;      // after DelFlag is set, before the header is written
    std::vector<Effect> afterDelete;        // after the header (and lines) are written
};

} // namespace meridox::document
