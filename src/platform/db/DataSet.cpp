/*
 * Holds the rows of one query in memory and writes edits back as cached updates. open copies every
 * row into m_rows along with an original copy and its read position, then closes the query. Edits
 * go through setValue, which marks rows Modified and tells views either at once or once per
 * beginUpdate/endUpdate batch. remove moves stored rows into m_deleted. applyUpdates writes
 * deletions first, then inserts and modifies, through statements cached by their SQL text, and
 * only records engine identities. commitUpdates, called after the commit, folds those identities
 * in and makes the current values the new originals. cancelUpdates and restore go back to an
 * earlier state.
 */
#include "platform/db/DataSet.h"

#include <algorithm>

namespace meridox::db {

// The query only holds its SQL here. Nothing runs until open().
DataSet::DataSet(Database& db, QString selectSql) : m_query(db, std::move(selectSql)) {}

void DataSet::open()
{
    m_query.open();
    m_fields = m_query.fieldNames();
    m_fieldTypes = m_query.fieldTypes();
    m_queryFields = m_fields.size();
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].toUpper(), i);
    // Prepared statements map placeholders to column numbers, and table columns are computed from
    // the field list, so both are rebuilt against the new fields.
    m_prepared.clear();
    m_tableColumns.clear();
    m_rows.clear();
    m_deleted.clear();
    m_rows.reserve(m_query.recordCount());
    for (int r = 0; r < m_query.recordCount(); ++r) {
        Row row;
        row.values = m_query.rowValues(r);
        row.original = row.values;
        row.loadOrder = r;
        m_rows.push_back(std::move(row));
    }
    // The query is closed after copying, so from here on the rows exist only in m_rows.
    m_query.close();
    m_current = 0;
    m_open = true;
    // Views rebuild on reset before afterOpen, so the business listeners see a view that is
    // already filled.
    reset();
    currentChanged(m_current);
    afterOpen();
}

void DataSet::close()
{
    m_rows.clear();
    m_deleted.clear();
    m_current = 0;
    m_open = false;
    reset();
}

int DataSet::fieldIndex(const QString& name) const
{
    return m_fieldIndex.value(name.toUpper(), -1);
}

int DataSet::requireField(const QString& name) const
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return c;
}

void DataSet::addField(const QString& name, QMetaType::Type type)
{
    // A name that is already present, in any case, is ignored.
    if (hasField(name))
        return;
    m_fieldIndex.insert(name.toUpper(), m_fields.size());
    m_fields << name;
    m_fieldTypes << type;
    m_prepared.clear();
    // Deleted rows are padded too, so every row's values and original keep the width of m_fields.
    for (QVector<Row>* rows : {&m_rows, &m_deleted})
        for (Row& r : *rows) {
            r.values.push_back(QVariant());
            r.original.push_back(QVariant());
        }
}

QMetaType::Type DataSet::fieldType(int column) const
{
    // An out-of-range column gives UnknownType instead of throwing.
    return column >= 0 && column < m_fieldTypes.size() ? m_fieldTypes[column] : QMetaType::UnknownType;
}

void DataSet::setFieldType(const QString& name, QMetaType::Type type)
{
    m_fieldTypes[requireField(name)] = type;
}

void DataSet::setRecNo(int r)
{
    // The row count itself is allowed and is the eof position. For example, with 3 rows,
    // setRecNo(7) gives 3 and eof() is true. No signal fires when the row does not move.
    const int row = std::clamp(r, 0, static_cast<int>(m_rows.size()));
    if (row == m_current)
        return;
    m_current = row;
    currentChanged(m_current);
}

DataSet::Row& DataSet::row(int visibleRow)
{
    // The eof position is not a row, so it throws here.
    if (visibleRow < 0 || visibleRow >= m_rows.size())
        throw DatabaseError(QStringLiteral("No current record"));
    return m_rows[visibleRow];
}

const DataSet::Row& DataSet::row(int visibleRow) const
{
    if (visibleRow < 0 || visibleRow >= m_rows.size())
        throw DatabaseError(QStringLiteral("No current record"));
    return m_rows[visibleRow];
}

Value DataSet::field(const QString& name) const
{
    return field(m_current, name);
}

Value DataSet::field(int r, const QString& name) const
{
    // An unknown name throws, but a row out of range, eof included, gives an empty Value.
    const int c = requireField(name);
    if (r < 0 || r >= m_rows.size())
        return {};
    return Value(m_rows[r].values[c]);
}

const QVariant& DataSet::value(int r, int column) const
{
    return row(r).values[column];
}

Value DataSet::oldField(const QString& name) const
{
    return oldField(m_current, name);
}

Value DataSet::oldField(int r, const QString& name) const
{
    const int c = requireField(name);
    if (r < 0 || r >= m_rows.size())
        return {};
    return Value(m_rows[r].original[c]);
}

void DataSet::setField(const QString& name, const QVariant& value)
{
    setValue(m_current, requireField(name), value);
}

void DataSet::setField(int r, const QString& name, const QVariant& value)
{
    setValue(r, requireField(name), value);
}

void DataSet::setValue(int r, int c, const QVariant& value)
{
    Row& rw = row(r);
    if (c < 0 || c >= rw.values.size())
        throw DatabaseError(QStringLiteral("Field %1 not found").arg(c));
    // The old value is copied before the write, so valueChanged receives it.
    const QVariant before = rw.values[c];
    rw.values[c] = value;
    // An Inserted row stays Inserted, so it is still inserted on apply. A write of an equal value
    // still marks the row Modified.
    if (rw.state == RowState::Unchanged)
        rw.state = RowState::Modified;
    valueChanged(r, c, before);
    noteChanged(r);
    if (m_updateDepth == 0 && !onFieldChange.isEmpty()) {
        const int keep = m_current;
        // The listener reads the changed row as current. If it leaves current at r, the earlier
        // current comes back, clamped because the listener may have removed rows. If it moved
        // current elsewhere, its choice stays.
        m_current = r;
        onFieldChange(m_fields[c]);
        if (m_current == r)
            m_current = std::min(keep, static_cast<int>(m_rows.size()));
    }
}

void DataSet::noteChanged(int r)
{
    if (m_updateDepth == 0) {
        rowsChanged(r, r);
        return;
    }
    // Inside a batch, only the span is widened. For example, writes to rows 5, 2 and 8 give one
    // rowsChanged(2, 8) at the end.
    m_changedFirst = m_changedFirst < 0 ? r : std::min(m_changedFirst, r);
    m_changedLast = std::max(m_changedLast, r);
}

void DataSet::beginUpdate()
{
    ++m_updateDepth;
}

void DataSet::endUpdate()
{
    // An unbalanced endUpdate at depth 0 is ignored, and only the outermost endUpdate reports.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    if (m_changedFirst >= 0) {
        // Rows may have been removed during the batch. For example, a span reaching row 8 with 6
        // rows left ends at row 5.
        const int first = m_changedFirst, last = std::min(m_changedLast, static_cast<int>(m_rows.size()) - 1);
        m_changedFirst = m_changedLast = -1;
        if (first <= last)
            rowsChanged(first, last);
    }
}

RowState DataSet::state() const
{
    // At eof the state is reported as Unchanged instead of throwing.
    return eof() ? RowState::Unchanged : row(m_current).state;
}

RowState DataSet::state(int r) const
{
    return row(r).state;
}

DataSet::Row DataSet::newRow() const
{
    // All values and originals are null and loadOrder stays -1, which is how cancelUpdates
    // recognises a new row.
    Row r;
    r.values.resize(m_fields.size());
    r.original.resize(m_fields.size());
    r.state = RowState::Inserted;
    return r;
}

void DataSet::append()
{
    insert(m_rows.size());
}

void DataSet::insert(int at)
{
    // The position is clamped to the row range. Setting m_open makes an insert into a data set
    // that was never opened count as open.
    at = std::clamp(at, 0, static_cast<int>(m_rows.size()));
    rowsAboutToBeInserted(at, 1);
    m_rows.insert(at, newRow());
    m_open = true;
    rowsInserted(at, 1);
    m_current = at;
    currentChanged(m_current);
    // onNewRecord runs with the new row current, after the views have heard of it.
    onNewRecord();
}

void DataSet::remove()
{
    remove(m_current);
}

void DataSet::remove(int r)
{
    // An out-of-range row, eof included, is ignored.
    if (r < 0 || r >= m_rows.size())
        return;
    beforeDelete(r);
    // The beforeDelete listener may itself have removed rows, so the bound is checked again.
    if (r >= m_rows.size())
        return;
    rowsAboutToBeRemoved(r, 1);
    Row gone = std::move(m_rows[r]);
    m_rows.removeAt(r);
    // A row never written simply goes. A stored row is kept, so that the delete statement can find
    // it by its originals.
    if (gone.state != RowState::Inserted) {
        gone.state = RowState::Deleted;
        m_deleted.push_back(std::move(gone));
    }
    const int before = m_current;
    // For example, with 3 rows and current 2, remove(2) moves current to 1. With current 0,
    // remove(0) leaves it at 0, now on the next row.
    if (m_current > r || (m_current >= m_rows.size() && m_current > 0))
        --m_current;
    rowsRemoved(r, 1);
    // currentChanged also fires when the index stays the same but the row it points to was the one
    // removed.
    if (m_current != before || r == before)
        currentChanged(m_current);
    afterDelete(r);
}

void DataSet::cancelUpdates()
{
    QVector<Row> kept;
    kept.reserve(m_rows.size() + m_deleted.size());
    for (QVector<Row>* rows : {&m_rows, &m_deleted})
        for (Row& r : *rows) {
            // New rows are dropped. Deleted rows are brought back with their original values.
            if (r.state == RowState::Inserted || r.loadOrder < 0)
                continue;
            r.values = r.original;
            r.state = RowState::Unchanged;
            r.appliedId.reset();
            kept.push_back(std::move(r));
        }
    // Rows return to their read order. For example, read A, B and C, then delete B and insert D:
    // the kept rows A, C, B sort back to A, B, C.
    std::stable_sort(kept.begin(), kept.end(), [](const Row& a, const Row& b) { return a.loadOrder < b.loadOrder; });
    m_rows = std::move(kept);
    m_deleted.clear();
    m_current = std::clamp(m_current, 0, static_cast<int>(m_rows.size()));
    reset();
    currentChanged(m_current);
}

bool DataSet::hasPendingChanges() const
{
    if (!m_deleted.isEmpty())
        return true;
    for (const Row& r : m_rows)
        if (r.state != RowState::Unchanged)
            return true;
    return false;
}

DataSet::Prepared& DataSet::prepared(const QString& sql)
{
    if (sql.isEmpty())
        throw DatabaseError(QStringLiteral("No update statement for this change"));
    // Statements are cached by their exact SQL text, so each distinct modify column set gets its
    // own entry.
    for (auto& p : m_prepared)
        if (p->query->sql() == sql)
            return *p;
    auto p = std::make_unique<Prepared>();
    p->query = std::make_unique<Query>(m_query.database(), sql);
    for (const QString& name : p->query->placeholderNames()) {
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        // Each placeholder must name a field, or requireField throws. "OLD_Id" with Id in column 0
        // is stored as -1, and "Qty" in column 3 is stored as 3.
        const int c = requireField(old ? name.mid(4) : name);
        p->sources.push_back(old ? -1 - c : c);
    }
    p->values.resize(p->sources.size());
    m_prepared.push_back(std::move(p));
    return *m_prepared.back();
}

const QVector<QVariant>& DataSet::rowValues(Prepared& p, const Row& r)
{
    for (int i = 0; i < p.sources.size(); ++i) {
        const int c = p.sources[i];
        // A negative source s reads the original at -1 - s. For example, -1 reads original[0].
        p.values[i] = c >= 0 ? r.values[c] : r.original[-1 - c];
    }
    // The buffer belongs to the Prepared and is overwritten by the next call for the same
    // statement.
    return p.values;
}

void DataSet::setUpdateTable(const QString& table, const QStringList& columns, const QStringList& skip)
{
    m_table = table;
    m_tableColumnNames = columns;
    m_tableSkip = skip;
    // The columns are recomputed at the next applyUpdates.
    m_tableColumns.clear();
    m_prepared.clear();
}

QString DataSet::insertSqlFor() const
{
    QStringList names, params;
    for (int c : m_tableColumns) {
        // The identity is left out, so the engine assigns it. For example, columns DocNo and Qty
        // give "INSERT INTO Po (DocNo, Qty) VALUES (:DocNo, :Qty)".
        if (m_fields[c].compare(m_identityField, Qt::CaseInsensitive) == 0)
            continue;
        names << m_fields[c];
        params << u':' + m_fields[c];
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_table, names.join(QStringLiteral(", ")),
                                                                  params.join(QStringLiteral(", ")));
}

QString DataSet::modifySqlFor(const Row& r) const
{
    QStringList sets;
    for (int c : m_tableColumns) {
        if (m_fields[c].compare(m_identityField, Qt::CaseInsensitive) == 0)
            continue;
        const QVariant& now = r.values[c];
        const QVariant& was = r.original[c];
        // Two nulls count as equal. A change of null-ness, or two different non-null values,
        // counts as a change.
        if (now.isNull() == was.isNull() && (now.isNull() || now == was))
            continue;
        sets << m_fields[c] + QStringLiteral(" = :") + m_fields[c];
    }
    // An empty string makes applyUpdates skip the row.
    if (sets.isEmpty())
        return {};
    // The row is found by its original identity, bound through OLD_.
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_%3")
        .arg(m_table, sets.join(QStringLiteral(", ")), m_identityField);
}

DataSet::Snapshot DataSet::snapshot() const
{
    Snapshot s;
    // These are QVector copies, which Qt shares implicitly until one side writes.
    s.rows = m_rows;
    s.deleted = m_deleted;
    s.current = m_current;
    s.open = m_open;
    return s;
}

void DataSet::restore(const Snapshot& s)
{
    m_rows = s.rows;
    m_deleted = s.deleted;
    m_open = s.open;
    m_current = std::clamp(s.current, 0, static_cast<int>(m_rows.size()));
    reset();
    currentChanged(m_current);
}

static const QString kStaleRow = QStringLiteral("Row changed or deleted by another user");

void DataSet::applyUpdates()
{
    // beforePost listeners run before anything is written, so values they stamp into rows are
    // included.
    beforePost();
    // Identities given in an earlier, failed attempt are forgotten.
    for (Row& r : m_rows)
        r.appliedId.reset();
    // Only fields from the query are considered, below m_queryFields, so fields added in memory
    // are never written. In table mode the insert and delete statements of m_update are replaced.
    if (!m_table.isEmpty() && m_tableColumns.isEmpty()) {
        for (int c = 0; c < m_queryFields; ++c) {
            const bool isColumn = m_tableColumnNames.contains(m_fields[c], Qt::CaseInsensitive);
            if (isColumn && !m_tableSkip.contains(m_fields[c], Qt::CaseInsensitive))
                m_tableColumns << c;
        }
        m_update.insertSql = insertSqlFor();
        m_update.deleteSql = QStringLiteral("DELETE FROM %1 WHERE %2 = :OLD_%2").arg(m_table, m_identityField);
    }
    // Each statement is looked up once, not once per row.
    Prepared* del = m_deleted.isEmpty() ? nullptr : &prepared(m_update.deleteSql);
    for (const Row& r : m_deleted)
        if (del->query->execPositional(rowValues(*del, r)) == 0)
            throw StaleRowError(kStaleRow);
    const int idCol = fieldIndex(m_identityField);
    const QString returning = idCol >= 0 ? m_query.database().dialect().returningIdentity(m_fields[idCol]) : QString();
    Prepared *insert = nullptr, *insertReturning = nullptr, *modify = nullptr;
    for (Row& r : m_rows) {
        if (r.state == RowState::Inserted) {
            // An identity is asked for only when the data set has an identity column and the row
            // left it null.
            const bool wantId = idCol >= 0 && r.values[idCol].isNull();
            // The new identity comes from this very INSERT, on this connection.
            if (wantId && !returning.isEmpty()) {
                if (!insertReturning)
                    insertReturning = &prepared(m_update.insertSql + returning);
                // The identity goes into appliedId, not into values, so a transaction that fails
                // later leaves the typed row untouched.
                r.appliedId = Value(insertReturning->query->scalarPositional(rowValues(*insertReturning, r))).asInteger();
            } else {
                if (!insert)
                    insert = &prepared(m_update.insertSql);
                insert->query->execPositional(rowValues(*insert, r));
                if (wantId)
                    r.appliedId = insert->query->lastInsertId();
            }
        } else if (r.state == RowState::Modified) {
            // Written to a table: only the columns that changed, one statement per set of them.
            Prepared* p = modify;
            // Each row in table mode builds its own statement from its changed columns. Otherwise
            // one shared modify statement serves every row.
            if (!m_table.isEmpty()) {
                const QString sql = modifySqlFor(r);
                if (sql.isEmpty())
                    continue;  // nothing of the table changed
                p = &prepared(sql);
            } else if (!p) {
                p = modify = &prepared(m_update.modifySql);
            }
            if (p->query->execPositional(rowValues(*p, r)) == 0)
                throw StaleRowError(kStaleRow);
        }
    }
}

void DataSet::commitUpdates()
{
    const int idCol = fieldIndex(m_identityField);
    m_deleted.clear();
    int order = 0;
    for (Row& r : m_rows) {
        // The engine's identity becomes the row's value only now, after the commit.
        if (r.appliedId && idCol >= 0)
            r.values[idCol] = *r.appliedId;
        r.appliedId.reset();
        r.original = r.values;
        r.state = RowState::Unchanged;
        // Read order is renumbered to the current order, so a later cancelUpdates returns here.
        r.loadOrder = order++;
    }
    m_current = std::clamp(m_current, 0, static_cast<int>(m_rows.size()));
    // Rows are refreshed only when an identity column exists, since only identities can change
    // here.
    if (idCol >= 0 && !m_rows.isEmpty())
        rowsChanged(0, m_rows.size() - 1);
}

} // namespace meridox::db
