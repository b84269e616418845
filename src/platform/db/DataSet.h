#pragma once
// Rows opened from a query and edited in memory as pending changes (cached
// updates). Each row keeps its original values and a state; an update object
// (insert, modify and delete statements using ":Name" for the current value
// and ":OLD_Name" for the original) writes them inside the caller's
// transaction. Only commitUpdates(), called after the commit, marks them
// written: a failed save leaves every typed value and state in place.
//
// Two kinds of listener follow a data set. Business rules listen to
// onFieldChange, onNewRecord, beforeDelete and afterDelete. Views (edits,
// grids, footers) listen to the row events (rowsAboutToBeInserted,
// rowsInserted, rowsAboutToBeRemoved, rowsRemoved, rowsChanged, reset,
// currentChanged, valueChanged): each names the rows it touches, so a view
// keeps itself up to date at a cost that does not grow with the number of
// rows; only reset asks it to read everything again. Between beginUpdate()
// and endUpdate() values are written without calling the business listeners,
// and the views hear of the changed rows once, at the end: a calculation that
// writes back some 25 fields of many lines costs one refresh.
#include "platform/db/Query.h"
#include "platform/db/Signal.h"
#include "platform/os/Errors.h"

#include <QHash>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace meridox::db {

enum class RowState { Unchanged, Inserted, Modified, Deleted };

namespace detail {
// One row of a data set. Moved as plain memory when rows are inserted or
// removed in the middle of a long document.
struct DataSetRow {
    QVector<QVariant> values;
    QVector<QVariant> original;
    RowState state = RowState::Unchanged;
    std::optional<qint64> appliedId;  // identity given by the engine on apply
    int loadOrder = -1;               // position when read; -1 for a new row
};
} // namespace detail

} // namespace meridox::db

Q_DECLARE_TYPEINFO(meridox::db::detail::DataSetRow, Q_RELOCATABLE_TYPE);

namespace meridox::db {

struct UpdateSql {
    QString insertSql;
    QString modifySql;
    QString deleteSql;
};

// A modify or delete statement that found no row to change: someone else
// changed or removed it since it was read. Never a silent success.
class StaleRowError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class DataSet {
public:
    DataSet(Database& db, QString selectSql = {});
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // The component name (QHd, QDt, ...), shown by scripted dumps.
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    Query& query() { return m_query; }
    Database& database() { return m_query.database(); }
    void setSql(const QString& sql) { m_query.setSql(sql); }
    DataSet& bind(const QString& name, const QVariant& value)
    {
        m_query.bind(name, value);
        return *this;
    }
    void setUpdateSql(UpdateSql u) { m_update = std::move(u); m_prepared.clear(); }
    const UpdateSql& updateSql() const { return m_update; }
    // Writes the rows to `table` without an update object: an insert names
    // every field that is one of `columns` (but the identity and `skip`), a
    // modify sets only the fields whose value changed, so a column another
    // user or program wrote meanwhile is not overwritten with what this data
    // set read; a row is found by its original identity.
    void setUpdateTable(const QString& table, const QStringList& columns, const QStringList& skip = {});
    // The identity column filled from the engine after an insert (default "Id").
    void setIdentityField(const QString& name) { m_identityField = name; }

    void open();
    void close();
    bool isOpen() const { return m_open; }

    // Fields: those of the query, plus any added for calculated values.
    const QStringList& fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // The column of a field; throws when the data set has none of that name.
    int requireField(const QString& name) const;
    void addField(const QString& name, QMetaType::Type type = QMetaType::UnknownType);
    // What a column holds, as the query described it (UnknownType for a field
    // added in memory or an untyped expression); a window may say otherwise.
    QMetaType::Type fieldType(int column) const;
    void setFieldType(const QString& name, QMetaType::Type type);
    // Fields that came from the query (the rest were added in memory).
    int queryFieldCount() const { return m_queryFields; }

    // Navigation over the visible rows (deleted rows are hidden).
    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_current; }
    void setRecNo(int row);
    void first() { setRecNo(0); }
    void next() { setRecNo(m_current + 1); }
    bool eof() const { return m_current >= m_rows.size(); }

    Value field(const QString& name) const;
    Value field(int row, const QString& name) const;
    // By column, for code that resolved its fields once (no name look-up).
    const QVariant& value(int row, int column) const;
    Value oldField(const QString& name) const;
    Value oldField(int row, const QString& name) const;
    void setField(const QString& name, const QVariant& value);
    void setField(int row, const QString& name, const QVariant& value);
    void setValue(int row, int column, const QVariant& value);
    RowState state() const;
    RowState state(int row) const;

    // Appends a new row and makes it current.
    void append();
    // Inserts a new row before `row` and makes it current.
    void insert(int row);
    // Marks the current row deleted (a row never written simply goes).
    void remove();
    void remove(int row);
    // Drops every pending change.
    void cancelUpdates();

    // Batches writes: see the class comment. Nestable.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

    bool hasPendingChanges() const;
    // Writes the pending changes through the update object, in row order,
    // deletions first. Throws on the first failure (StaleRowError when a
    // modify or delete found no row); nothing is marked.
    void applyUpdates();
    // The identity the engine gave a row inserted by the last applyUpdates(),
    // before the commit marks it written; nullopt for other rows.
    std::optional<qint64> insertedId(int row) const { return this->row(row).appliedId; }
    // Marks everything applied as written; call after the commit.
    void commitUpdates();

private:
    using Row = detail::DataSetRow;

public:
    // Rows, states and current row as they stand, to put back when a save
    // fails after it stamped values into the rows. Cheap: rows are shared
    // until one of them is written.
    class Snapshot {
        friend class DataSet;
        QVector<Row> rows, deleted;
        int current = 0;
        bool open = false;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& s);

    // Business events. onFieldChange runs with the changed row current.
    Signal<> afterOpen;
    Signal<> onNewRecord;
    Signal<const QString&> onFieldChange;
    Signal<int> beforeDelete;   // the row about to go (visible index)
    Signal<int> afterDelete;    // the index the removed row had
    Signal<> beforePost;

    // View events.
    Signal<int, int> rowsChanged;             // first, last visible row whose values changed
    Signal<int, int> rowsAboutToBeInserted;   // first, count; the rows are not there yet
    Signal<int, int> rowsInserted;            // first, count
    Signal<int, int> rowsAboutToBeRemoved;    // first, count; the rows can still be read
    Signal<int, int> rowsRemoved;             // first, count
    Signal<> reset;                           // opened, closed, changes dropped or written
    Signal<int> currentChanged;               // the new current row
    Signal<int, int, const QVariant&> valueChanged;  // row, column, the value before

private:
    Row& row(int visibleRow);
    const Row& row(int visibleRow) const;
    // An update statement, prepared once per data set, with the column that
    // gives each placeholder its value (negative: -1 - column of the original).
    struct Prepared {
        std::unique_ptr<Query> query;
        QVector<int> sources;
        QVector<QVariant> values;  // the row being written, by placeholder
    };
    Prepared& prepared(const QString& sql);
    QString modifySqlFor(const Row& r) const;
    QString insertSqlFor() const;
    const QVector<QVariant>& rowValues(Prepared& p, const Row& r);
    void noteChanged(int row);
    Row newRow() const;

    QString m_name;
    Query m_query;
    UpdateSql m_update;
    QString m_identityField = QStringLiteral("Id");
    QString m_table;                   // setUpdateTable
    QVector<int> m_tableColumns;       // fields written to it
    QStringList m_tableColumnNames, m_tableSkip;
    QStringList m_fields;
    QVector<QMetaType::Type> m_fieldTypes;
    int m_queryFields = 0;
    QVector<Row> m_rows;     // the visible rows, in order
    QVector<Row> m_deleted;  // stored rows deleted since they were read
    int m_current = 0;
    bool m_open = false;
    int m_updateDepth = 0;
    int m_changedFirst = -1, m_changedLast = -1;  // rows changed inside a batch
    std::vector<std::unique_ptr<Prepared>> m_prepared;
    QHash<QString, int> m_fieldIndex;  // upper-case name -> column
};

// Runs beginUpdate() now and endUpdate() at the end of the scope.
class UpdateBatch {
public:
    explicit UpdateBatch(DataSet& ds) : m_ds(ds) { m_ds.beginUpdate(); }
    ~UpdateBatch() { m_ds.endUpdate(); }
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

private:
    DataSet& m_ds;
};

} // namespace meridox::db
