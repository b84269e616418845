#pragma once
// What a document on screen is (new or stored, and the flags it was stored
// with) and what that allows. The rule from state and rights to the actions
// is a pure function, so it is tested on tables of cases.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace meridox {
struct Session;
}

namespace meridox::document {

struct DocumentState {
    bool existing = false;    // a stored header was read
    qint64 id = 0;            // its Id
    QString number;           // the number as stored (or typed for a new document)
    qint64 version = 0;       // RowVersion as read: a save or delete re-checks it
    int vendor = 0;           // Vendor as read
    double total = 0;         // Total as read (0 for a new document): the credit check uses the increase
    bool periodLocked = false;  // the date falls in a closed accounting period
    // The state columns as read, by upper-case name, trimmed ("" for NULL).
    QHash<QString, QString> columns;

    QString value(const QString& column) const { return columns.value(column.toUpper()); }
    // A one-letter flag: NULL and empty read as "N".
    bool isYes(const QString& column) const { return value(column).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }
    bool deleted() const { return isYes(QStringLiteral("DelFlag")); }
};

// What the toolbar allows for the document on screen.
struct DocumentActions {
    bool save = false;
    bool del = false;
    bool print = false;
    bool copy = false;
    bool approve = false;
    bool operator==(const DocumentActions&) const = default;
};

// A state in which a document kind takes actions away, and what it tells
// the user when such a document is opened (empty: nothing).
struct StateRule {
    std::function<bool(const DocumentState&)> applies;
    QString message;
    bool blocksSave = true;
    bool blocksDelete = true;
    bool blocksCopy = true;
    bool blocksApprove = false;
    bool blocksPrint = false;
};

// The rule every document follows: Save needs AddRight for a new document and
// ModifyRight for a stored one; Delete a stored, undeleted document and
// DeleteRight; Print a stored document; Copy a new one. Approve is offered
// only when `approvable` says the kind and the user may approve. The kind's
// rules can only take actions away. `messages` receives the texts of the
// rules that apply, in order.
DocumentActions documentActions(const DocumentState& state, const Session& rights, const std::vector<StateRule>& rules,
                                bool approvable = false, QStringList* messages = nullptr);

// The rules every purchase document shares: a deleted document is shown
// read-only; a posted one cannot be changed ("ผ่านรายการเข้างบแล้วไม่สามารถแก้ไขได้").
std::vector<StateRule> commonStateRules();

} // namespace meridox::document
