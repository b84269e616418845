#pragma once
// A list of documents the user ticks and acts on together (approve the
// ticked requisitions, clear them, take orders' approval back). Each list is
// data: its query, its tick column and the statements a ticked row runs.
//
// The act is one transaction. The first statement of a row carries the
// condition under which the row may still be changed (still unapproved, not
// deleted, not received ...): when it changes nothing, someone else got there
// first since the list was read, and the row is skipped and counted, never
// overwritten. It also moves the document's version (movedVersion), so a
// window holding the document refuses its later save as stale. A failure
// rolls everything back and keeps the ticks.
#include "framework/document/Document.h"
#include "platform/db/DataSet.h"

#include <QStringList>

namespace meridox::document {

struct TickListSpec {
    QString name;            // the data set's component name (QPohd, QPoRqHd, QLoadGrid)
    QString tickField;       // the column the user ticks ("Y"/"N")
    QString idField = QStringLiteral("Id");
    QString numberField;     // the document number, for the audit row
    // Run for each ticked row with its fields as parameters (:Id, :PoNo ...)
    // and :UserCode; the first statement is the guarded one, and moves the
    // header's version.
    QString guardedSql;
    QStringList followingSql;
    int auditAction = 2;
    QString auditSuffix;     // after the number in the audit row's remark
};

struct TickResult {
    Result::Outcome outcome = Result::Cancelled;
    int written = 0;
    int skipped = 0;         // changed by someone else since the list was read
    QString error;
};

class TickList {
public:
    TickList(db::Database& db, TickListSpec spec);

    db::DataSet& rows() { return m_rows; }
    const TickListSpec& spec() const { return m_spec; }

    // Reads the list (a statement with its parameters bound by the caller).
    void open(const QString& sql, const QVariantHash& params = {});
    bool isTicked(int row) const;
    void setTicked(int row, bool on);
    void toggle(int row) { setTicked(row, !isTicked(row)); }
    // Every row ticked or every row unticked, as one change.
    void tickAll(bool on);
    QList<int> tickedRows() const;
    // "Y" every row ticked, "N" none, "" a mix (the select-all box greyed).
    QString tickState() const;

    // The act on the ticked rows, in list order; nothing is shown here.
    TickResult apply();

private:
    db::Database& m_db;
    TickListSpec m_spec;
    db::DataSet m_rows;
};

} // namespace meridox::document
