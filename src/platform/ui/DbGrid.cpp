/*
 * Shows the rows of a data source's data set in a table and lets the user type into its cells.
 * DataSetModel reads and writes values through the grid's column definitions, and DbGridDelegate
 * builds an editor per column kind; text that cannot be converted to the cell's kind is refused
 * before the editor may close. The grid tracks the cell being typed in, so the enter and exit
 * handlers get the value held when the cell was entered. It also keeps an untouched new line that
 * is dropped when left, and running footer sums updated from the data source's row events. The
 * m_quiet counter keeps current-index changes made during model resets and row inserts or removals
 * from entering or exiting cells, so each rowsAboutTo… call must be followed by its matching rows…
 * call.
 */
#include "platform/ui/DbGrid.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/text/NumberFormat.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <limits>

namespace meridox::ui {

// Unpacks a color with red in the lowest byte and blue in bits 16 to 23; for example 0x00FF8000
// gives red 0x00, green 0x80 and blue 0xFF.
QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A column's own display format wins. Otherwise the picture groups thousands and shows as many
// places as the column's decimals: decimals 2 gives "#,##0.00", and decimals 0 gives "#,##0".
QString GridColumn::picture() const
{
    if (!displayFormat.isEmpty())
        return displayFormat;
    QString p = QStringLiteral("#,##0");
    if (decimals > 0)
        p += u'.' + QString(decimals, u'0');
    return p;
}

namespace {

// The footer row under the cells, aligned with the columns above it.
class FooterBar : public QWidget {
public:
    explicit FooterBar(DbGrid* grid) : QWidget(grid), m_grid(grid) {}

protected:
    // Each column's footer text is drawn in bold under its column. The header's section positions
    // are relative to the viewport, while the footer begins left of it at the row indicator
    // (placeFooter). Adding the viewport's x minus the footer's x turns them into footer
    // coordinates. Resizing a section or scrolling sideways repaints the footer through the
    // constructor's connections.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().buttonText().color());
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        const QHeaderView* h = m_grid->horizontalHeader();
        const int x0 = m_grid->viewport()->x() - x();
        for (int c = 0; c < m_grid->columns().size(); ++c) {
            const QString text = m_grid->footerText(c);
            if (text.isEmpty() || h->isSectionHidden(c))
                continue;
            const QRect cell(x0 + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            const bool number = m_grid->columns()[c].kind == GridColumn::Number;
            // Numbers are right-aligned and other kinds left-aligned, with a 4-pixel inset on both
            // sides.
            p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft), text);
        }
    }

private:
    DbGrid* m_grid;
};

// The narrow indicator column left of the lines. Its width is fixed, so it
// need not measure the titles of a couple of hundred rows, as a header does
// each time a line comes or goes.
class RowIndicator : public QHeaderView {
public:
    explicit RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    // Answers the fixed width the grid sets (14 pixels in the constructor) and no height, so the
    // header never measures its sections.
    QSize sizeHint() const override { return {width(), 0}; }

protected:
    // A plain cell with a marker on the current line: it is painted again
    // for every line that comes or goes, so it stays cheap.
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        p->fillRect(rect, palette().button());
        p->setPen(palette().mid().color());
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        // A small right-pointing triangle marks the row of the selection model's current index.
        // Every other row gets the plain cell only.
        const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
        if (current.isValid() && current.row() == logicalIndex) {
            const QPoint c = rect.center();
            const QPoint marker[] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
            p->setBrush(palette().buttonText());
            p->setPen(Qt::NoPen);
            p->drawPolygon(marker, 3);
        }
    }
};

// The column titles. Their height depends on the titles and the font only,
// so it is measured when the columns are set, not each time a line comes.
class ColumnTitles : public QHeaderView {
public:
    // Titles answer clicks (a search sorts by the clicked column), as the table's own do.
    explicit ColumnTitles(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) { setSectionsClickable(true); }
    // The hint is measured once and cached. An invalid m_hint means measure again: setColumns
    // resets it through titlesChanged, and so do font and style changes.
    QSize sizeHint() const override
    {
        if (!m_hint.isValid())
            m_hint = QHeaderView::sizeHint();
        return m_hint;
    }
    void titlesChanged() { m_hint = QSize(); }
    // The width the title of a column needs in this header's font and style.
    int titleWidth(int logical) const { return sectionSizeFromContents(logical).width(); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_hint = QSize();
        return QHeaderView::event(e);
    }

private:
    mutable QSize m_hint;
};

// An edit with a small button beside it, for cells that open a lookup.
class ButtonEdit : public QWidget {
public:
    // The button takes no focus, so clicking it leaves the text cursor in the edit. The focus
    // proxy lets the table's setFocus on the editor land in the line edit.
    ButtonEdit(QWidget* parent, std::function<void()> onButton) : QWidget(parent)
    {
        auto* lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setFrame(false);
        auto* b = new QToolButton(this);
        b->setText(QStringLiteral("..."));
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        lay->addWidget(edit, 1);
        lay->addWidget(b);
        setFocusProxy(edit);
        QObject::connect(b, &QToolButton::clicked, this, [onButton] { onButton(); });
    }
    QLineEdit* edit;
};

// Keys that leave the cell: what was typed must be storable first.
bool movesOn(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Home and End move within the typed text; only with Ctrl do they leave the cell.
        return e->modifiers() & Qt::ControlModifier;
    default:
        return false;
    }
}

QString editorText(QWidget* editor)
{
    // ButtonEdit is a plain widget wrapping a line edit, so it is checked first. A combo box or
    // any other editor gives empty text.
    if (auto* be = dynamic_cast<ButtonEdit*>(editor))
        return be->edit->text();
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        return e->text();
    return {};
}

} // namespace

// ---------------------------------------------------------------------------

DataSetModel::DataSetModel(DataSource* source, DbGrid* grid) : QAbstractTableModel(grid), m_source(source), m_grid(grid) {}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : m_source->dataSet().recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->m_columns.size();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_grid->m_columns.size())
        return {};
    const GridColumn& col = m_grid->m_columns[index.column()];
    db::DataSet& ds = m_source->dataSet();
    const int row = index.row();
    switch (role) {
    case Qt::TextAlignmentRole:
        return col.kind == GridColumn::Number ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::CheckStateRole: {
        if (col.kind != GridColumn::Check)
            return {};
        const int dc = m_grid->dataColumn(index.column());
        if (dc < 0 || row >= ds.recordCount())
            return {};
        // A check column is ticked when the stored text, trimmed and ignoring case, is "Y"; " y "
        // is ticked, while "N", null or anything else is not.
        return ds.value(row, dc).toString().trimmed().compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0 ? Qt::Checked
                                                                                                          : Qt::Unchecked;
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // Colors come from per-row callbacks. An invalid color gives no brush, so the alternating
        // background and the default text color stay.
        const auto& rule = role == Qt::BackgroundRole ? col.color : col.fontColor;
        const QColor c = rule ? rule(row) : QColor();
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return {};
    }
    // The edit role hands the raw stored value to the delegate; the display role formats it by the
    // column's kind below.
    const int dc = m_grid->dataColumn(index.column());
    if (dc < 0 || row >= ds.recordCount())
        return {};
    const QVariant& v = ds.value(row, dc);
    if (role == Qt::EditRole)
        return v;
    switch (col.kind) {
    case GridColumn::Check:
        return QString();
    case GridColumn::Number:
        return fieldText(v, m_grid->cellKind(index.column()), col.picture());
    case GridColumn::Date:
        return fieldText(v, FieldKind::Date);
    // The shown text is the one whose value matches the stored value as a string. With values
    // {("Open","O")}, a stored "O" shows "Open"; a value not in the list shows nothing.
    case GridColumn::Combo:
        if (v.isNull())
            return QString();
        for (const auto& [text, value] : col.values)
            if (value.toString() == v.toString())
                return text;
        return QString();
    default:
        return fieldText(v, FieldKind::Text);
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Read-only cells, including those made read-only by a per-row rule, refuse every write.
    if (!index.isValid() || m_grid->isCellReadOnly(index.row(), index.column()))
        return false;
    const bool tick = m_grid->m_columns[index.column()].kind == GridColumn::Check;
    // Check columns accept only the check-state role and other columns only the edit role; a tick
    // is stored as "Y" or "N".
    if (role != (tick ? Qt::CheckStateRole : Qt::EditRole))
        return false;
    const QVariant stored = tick ? QVariant(value.toInt() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N")) : value;
    db::DataSet& ds = m_source->dataSet();
    const int dc = m_grid->dataColumn(index.column());
    if (dc < 0 || index.row() >= ds.recordCount())
        return false;
    // An equal value, compared as the cell's kind compares, reports success without writing. So no
    // change events run and a new line does not count as touched.
    if (sameFieldValue(ds.value(index.row(), dc), stored, m_grid->cellKind(index.column())))
        return true;
    if (index.row() == m_grid->m_newLine)
        m_grid->m_newLineTouched = true;
    // The edited row is made current in the data source before the write, so the controls and
    // field rules that react to the change see that row.
    m_source->follow(index.row());
    ds.setValue(index.row(), dc, stored);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    // Read-only cells stay selectable. A writable check column is user-checkable rather than
    // editable, so clicking toggles it and no editor opens.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && !m_grid->isCellReadOnly(index.row(), index.column()))
        f |= m_grid->m_columns[index.column()].kind == GridColumn::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Only the column titles have text; the row indicator paints its own cells.
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return {};
    return section < m_grid->m_columns.size() ? m_grid->m_columns[section].title : QVariant();
}

// ---------------------------------------------------------------------------

DbGrid::DbGrid(DataSource* source, QWidget* parent) : QTableView(parent), m_source(source)
{
    m_model = new DataSetModel(source, this);
    setModel(m_model);
    setItemDelegate(new DbGridDelegate(this));
    m_footer = new FooterBar(this);
    // The bottom margin reserves the footer row: the font height plus 8, the same height
    // updateGeometries and placeFooter use.
    setViewportMargins(0, 0, 0, fontMetrics().height() + 8);
    // The table gives the footer's margin back for a moment whenever it lays
    // itself out; the cells stay where they are, so only what comes into
    // view needs painting.
    viewport()->setAttribute(Qt::WA_StaticContents);
    setAlternatingRowColors(true);
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, AlternateRowColor);
    setPalette(pal);
    // Tab key navigation is on, but keyPressEvent decides first whether Tab moves between cells or
    // leaves the grid.
    setTabKeyNavigation(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setWordWrap(true);
    setShowGrid(true);
    setVerticalHeader(new RowIndicator(this));
    setHorizontalHeader(new ColumnTitles(this));
    // Rows have a fixed height of the font height plus 10, and the indicator a fixed width, so
    // neither is measured per line.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);

    // A window may replace this question or clear it; an empty confirmDelete deletes without
    // asking.
    confirmDelete = [] { return Dialogs::instance().question(QStringLiteral("Delete record?"), Qt::blue); };

    connect(source, &DataSource::changed, this, &DbGrid::dataReset);
    connect(source, &DataSource::rowsAboutToBeInserted, this, &DbGrid::rowsAboutToBeInserted);
    connect(source, &DataSource::rowsInserted, this, &DbGrid::rowsInserted);
    connect(source, &DataSource::rowsAboutToBeRemoved, this, &DbGrid::rowsAboutToBeRemoved);
    connect(source, &DataSource::rowsRemoved, this, &DbGrid::rowsRemoved);
    connect(source, &DataSource::valueChanged, this, &DbGrid::valueChanged);
    connect(source, &DataSource::moved, this, &DbGrid::syncCurrent);
    // A field written on the current row while it is the new line counts as typing, so the line is
    // kept when left.
    connect(source, &DataSource::fieldChanged, this, [this](const QString&) {
        if (dataSet().recNo() == m_newLine)
            m_newLineTouched = true;
    });
    connect(source, &DataSource::rowsChanged, this, [this](int first, int last) {
        // The range is clamped to the model. With 5 rows, rowsChanged(3, 10) repaints rows 3 and
        // 4, and a range entirely past the end repaints nothing.
        last = std::min(last, m_model->rowCount() - 1);
        if (first <= last && !m_columns.isEmpty())
            emit m_model->dataChanged(m_model->index(first, 0), m_model->index(last, m_columns.size() - 1));
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // The application-wide focus signal tells when the grid or its editor gains or loses the
    // focus. The connection is kept so the destructor can cut it before the base table tears down
    // its children.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &DbGrid::focusMoved);
    recountSums();
}

DbGrid::~DbGrid()
{
    // Disconnected here so focusMoved does not run on this object's members once they are being
    // destroyed.
    disconnect(m_focusWatch);
}

void DbGrid::setColumns(const QList<GridColumn>& columns)
{
    static_cast<ColumnTitles*>(horizontalHeader())->titlesChanged();
    // The new columns count as the same when they name the same fields in the same order, ignoring
    // case.
    bool sameFields = columns.size() == m_columns.size();
    for (int c = 0; sameFields && c < columns.size(); ++c)
        sameFields = columns[c].field.compare(m_columns[c].field, Qt::CaseInsensitive) == 0;
    if (sameFields) {
        // Only the rules changed: the cursor, the open editor and the hidden columns stay.
        m_columns = columns;
        // -2 marks a column whose data set column is not yet looked up; dataColumn resolves it
        // lazily.
        m_dataColumns.fill(-2, m_columns.size());
        if (!m_columns.isEmpty()) {
            // No model reset here, so the current cell, any open editor and the hidden columns
            // stay. Titles and every cell are repainted with the new rules.
            emit m_model->headerDataChanged(Qt::Horizontal, 0, m_columns.size() - 1);
            if (m_model->rowCount() > 0)
                emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, m_columns.size() - 1));
        }
    } else {
        const QModelIndex cur = currentIndex();
        // The current field is read before m_columns is replaced, so the cursor can return to the
        // same field in the new layout.
        const QString field = cur.isValid() ? m_columns[cur.column()].field : QString();
        // The reset runs under m_quiet so it neither exits nor enters a cell. m_shiftedFrom is
        // cleared so the next layout is a full one.
        ++m_quiet;
        m_shiftedFrom = -1;
        m_model->beginResetModel();
        m_columns = columns;
        m_dataColumns.fill(-2, m_columns.size());
        m_model->endResetModel();
        --m_quiet;
        const int c = columnOf(field);
        if (cur.isValid() && cur.row() < m_model->rowCount() && !m_columns.isEmpty()) {
            ++m_quiet;
            // The old row is kept, at the column of the same field, or at the first editable
            // column when that field is gone.
            setCurrentIndex(m_model->index(cur.row(), c >= 0 ? c : firstEditableColumn()));
            --m_quiet;
        }
    }
    // A title is read whole: a column is never narrower than its title (Thai
    // titles run wider than the characters their column was given).
    const auto* titles = static_cast<ColumnTitles*>(horizontalHeader());
    for (int c = 0; c < m_columns.size(); ++c) {
        // The widened width is stored back in the column. A column given 40 pixels whose title
        // needs 72 becomes 72 pixels wide.
        m_columns[c].width = std::max(m_columns[c].width, titles->titleWidth(c));
        if (columnWidth(c) != m_columns[c].width)
            setColumnWidth(c, m_columns[c].width);
    }
    recountSums();
    m_footer->update();
}

int DbGrid::columnOf(const QString& field) const
{
    // The first column whose field matches, ignoring case; -1 when none does.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DbGrid::setColumnReadOnly(const QString& field, bool readOnly)
{
    // A field the grid does not show is ignored.
    const int c = columnOf(field);
    if (c >= 0)
        m_columns[c].readOnly = readOnly;
}

void DbGrid::setColumnPopup(const QString& field, QMenu* menu)
{
    // A field the grid does not show is ignored.
    const int c = columnOf(field);
    if (c >= 0)
        m_columns[c].popup = menu;
}

bool DbGrid::isCellReadOnly(int row, int column) const
{
    // A column index outside the columns counts as read-only, so callers need not check the range.
    if (column < 0 || column >= m_columns.size())
        return true;
    const GridColumn& col = m_columns[column];
    // The column's flag and its per-row rule are both consulted; either one makes the cell
    // read-only.
    return col.readOnly || (col.readOnlyIf && col.readOnlyIf(row));
}

int DbGrid::dataColumn(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return -1;
    // The cache is mutable and refilled when the column count changed since it was filled.
    if (m_dataColumns.size() != m_columns.size())
        m_dataColumns.fill(-2, m_columns.size());
    // A field the data set does not have (yet) is looked for again next time.
    if (m_dataColumns[column] < 0)
        m_dataColumns[column] = m_source->dataSet().fieldIndex(m_columns[column].field);
    return m_dataColumns[column];
}

FieldKind DbGrid::cellKind(int column) const
{
    switch (m_columns[column].kind) {
    case GridColumn::Number:
        // Number columns are integers when the data set's field type maps to Integer, and decimal
        // numbers otherwise. Check, combo, button and text columns are all text.
        return fieldKindOf(m_source->dataSet().fieldType(dataColumn(column))) == FieldKind::Integer ? FieldKind::Integer
                                                                                                   : FieldKind::Number;
    case GridColumn::Date:
        return FieldKind::Date;
    default:
        return FieldKind::Text;
    }
}

void DbGrid::setFooterText(const QString& field, const QString& text)
{
    // Keys are upper-cased so fields match ignoring case. A text once set replaces the column's
    // sum, even when it is empty.
    m_footerTexts[field.toUpper()] = text;
    m_footer->update();
}

QString DbGrid::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn& col = m_columns[column];
    const auto text = m_footerTexts.constFind(col.field.toUpper());
    if (text != m_footerTexts.constEnd())
        return *text;
    if (!col.footerSum)
        return {};
    const int dc = dataColumn(column);
    // A summed column with no sum yet shows zero in the column's picture.
    const long double sum = dc >= 0 && dc < m_sums.size() && m_sums[dc] ? *m_sums[dc] : 0.0L;
    return formatNumber(static_cast<double>(sum), col.picture());
}

void DbGrid::recountSums()
{
    // A column summed before keeps its running sum; only a newly summed one is added up.
    db::DataSet& ds = m_source->dataSet();
    // Sums are kept per data set column, not per grid column, so two grid columns on one field
    // share a single sum. The vector is rebuilt, so a column no longer summed loses its sum.
    QVector<std::optional<long double>> sums(ds.fieldNames().size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const int dc = dataColumn(c);
        // The sums[dc] check skips a field already summed through an earlier grid column.
        if (!m_columns[c].footerSum || dc < 0 || sums[dc])
            continue;
        if (dc < m_sums.size() && m_sums[dc]) {
            sums[dc] = m_sums[dc];
            continue;
        }
        long double s = 0;
        for (int r = 0; r < ds.recordCount(); ++r)
            s += db::Value(ds.value(r, dc)).asFloat();
        sums[dc] = s;
    }
    m_sums = std::move(sums);
}

int DbGrid::firstEditableColumn() const
{
    // Only the column's own flag and visibility count here, not per-row rules. With no such column
    // the answer is column 0.
    for (int c = 0; c < m_columns.size(); ++c)
        if (!m_columns[c].readOnly && !isColumnHidden(c))
            return c;
    return 0;
}

// ---------------------------------------------------------------------------
// Row events: only the rows named are touched.

void DbGrid::rowsAboutToBeInserted(int first, int count)
{
    // m_quiet stays raised until rowsInserted, so the table's cursor moves while rows arrive
    // neither enter nor exit a cell.
    ++m_quiet;
    m_model->beginInsertRows({}, first, first + count - 1);
}

void DbGrid::noteShift(int first)
{
    // Keeps the lowest row from which lines shifted since the last layout. Inserts at row 7 and
    // then at row 3 leave 3.
    m_shiftedFrom = m_shiftedFrom < 0 ? first : std::min(m_shiftedFrom, first);
}

void DbGrid::rowsInserted(int first, int count)
{
    m_model->endInsertRows();
    noteShift(first);
    if (m_newLine >= first)
        m_newLine += count;
    if (m_inCell && m_cellRow >= first)
        m_cellRow += count;
    db::DataSet& ds = m_source->dataSet();
    // The new rows' values are added to every running sum.
    for (int dc = 0; dc < m_sums.size(); ++dc)
        if (m_sums[dc])
            for (int r = first; r < first + count; ++r)
                *m_sums[dc] += db::Value(ds.value(r, dc)).asFloat();
    --m_quiet;
    m_footer->update();
}

void DbGrid::rowsAboutToBeRemoved(int first, int count)
{
    ++m_quiet;
    db::DataSet& ds = m_source->dataSet();
    // The rows' values are subtracted while they can still be read, before the rows go.
    for (int dc = 0; dc < m_sums.size(); ++dc)
        if (m_sums[dc])
            for (int r = first; r < first + count; ++r)
                *m_sums[dc] -= db::Value(ds.value(r, dc)).asFloat();
    // A line that goes is not left: no exit event for it.
    if (m_inCell && m_cellRow >= first && m_cellRow < first + count)
        m_inCell = false;
    m_model->beginRemoveRows({}, first, first + count - 1);
}

void DbGrid::rowsRemoved(int first, int count)
{
    m_model->endRemoveRows();
    noteShift(first);
    if (m_newLine >= first + count)
        m_newLine -= count;
    else if (m_newLine >= first)
        m_newLine = -1;
    if (m_inCell && m_cellRow >= first + count)
        m_cellRow -= count;
    --m_quiet;
    m_footer->update();
    // After rows go, the grid's current cell is realigned with the data set's current row.
    syncCurrent();
}

void DbGrid::dataReset()
{
    // Another document: everything is read again, the sums added up afresh.
    ++m_quiet;
    m_model->beginResetModel();
    m_dataColumns.fill(-2, m_columns.size());
    m_shiftedFrom = -1;
    m_newLine = -1;
    m_inCell = false;
    // All sums are cleared first, so recountSums adds every one up from the rows rather than
    // carrying old values over.
    m_sums.clear();
    m_model->endResetModel();
    recountSums();
    --m_quiet;
    m_footer->update();
    syncCurrent();
}

void DbGrid::valueChanged(int row, int column, const QVariant& before)
{
    // A value written by code into the cell being typed in (a lookup) replaces what was typed.
    if (QWidget* editor = openEditor()) {
        const QModelIndex cur = currentIndex();
        // Only when the written value lands in the very cell being edited is the editor's text
        // replaced.
        if (cur.row() == row && dataColumn(cur.column()) == column)
            itemDelegate()->setEditorData(editor, cur);
    }
    if (column >= m_sums.size() || !m_sums[column])
        return;
    *m_sums[column] += db::Value(m_source->dataSet().value(row, column)).asFloat() - db::Value(before).asFloat();
    m_footer->update();
}

void DbGrid::doItemsLayout()
{
    // The table lays itself out again whenever its row count changes and then
    // paints every visible cell. After lines came or went only the rows from
    // there down show something else; the rest of the screen stays as it is.
    const int from = m_shiftedFrom;
    // m_shiftedFrom is consumed once; with no recorded shift the full layout runs.
    m_shiftedFrom = -1;
    if (from < 0) {
        QTableView::doItemsLayout();
        return;
    }
    updateGeometries();
    // The row indicator's updates are switched back on when they are off, so its markers keep
    // painting.
    if (!verticalHeader()->updatesEnabled())
        verticalHeader()->setUpdatesEnabled(true);
    // Repaints everything from the first shifted row to the bottom of the viewport.
    updateRows(from, std::numeric_limits<int>::max());
}

void DbGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&)
{
    // The table would paint every visible cell for a change of more than one
    // cell; a changed line is painted again, and only when it is on screen.
    if (topLeft.isValid() && bottomRight.isValid())
        updateRows(topLeft.row(), bottomRight.row());
}

void DbGrid::updateRows(int first, int last)
{
    const int rows = m_model->rowCount();
    const int height = viewport()->height();
    // Computes the band of the viewport to repaint. When first lies past the last row, the band
    // starts under the last row, where removed lines were shown. When last is the final row or
    // beyond, the band runs to the bottom. With 20-pixel rows scrolled to the top, rows 2 to 3
    // give the band 40 to 80.
    int top = rows == 0 || first >= rows ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : rowViewportPosition(first);
    int bottom = last >= rows - 1 ? height : rowViewportPosition(last) + rowHeight(last);
    top = std::max(0, top);
    bottom = std::min(height, bottom);
    // With no rows at all the whole viewport is repainted.
    if (rows == 0)
        top = 0;
    if (top < bottom)
        viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

void DbGrid::syncCurrent()
{
    const int r = dataSet().recNo();
    // Nothing happens when the data set's row is outside the grid, when there are no columns, or
    // when the grid is already on that row.
    if (r < 0 || r >= m_model->rowCount() || m_columns.isEmpty())
        return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == r)
        return;
    // The current column is kept. With no current cell the column of the last cell entered is
    // used, and otherwise the first editable column.
    int c = cur.isValid() ? cur.column() : columnOf(m_cellField);
    setCurrentIndex(m_model->index(r, c >= 0 ? c : firstEditableColumn()));
}

// ---------------------------------------------------------------------------
// The cell the user is in.

void DbGrid::enterCell(const QModelIndex& index)
{
    // Records the cell being typed in, by row and field name, and the value it held on entry;
    // exitCell hands that value to the exit handlers.
    const int c = index.column();
    const int dc = dataColumn(c);
    m_inCell = true;
    m_cellRow = index.row();
    m_cellField = m_columns[c].field;
    m_cellOld = dc >= 0 ? dataSet().value(m_cellRow, dc) : QVariant();
    // The handler is copied because it may set the columns again, which replaces m_columns.
    const auto onEnter = m_columns[c].onEnter;  // the handler may set the columns again
    const QVariant stored = m_cellOld;
    if (onEnter)
        onEnter(index.row(), stored);
    emit cellEntered(index.row(), c, stored);
}

void DbGrid::exitCell()
{
    // m_inCell is cleared first, so an exit handler that moves the cursor does not exit the same
    // cell twice.
    if (!m_inCell)
        return;
    m_inCell = false;
    // The column is looked up again by field because the columns may have been set since entering.
    // A field no longer shown gets no exit event.
    const int c = columnOf(m_cellField);
    if (c < 0)
        return;
    const int row = m_cellRow;
    const QVariant old = m_cellOld;
    const auto onExit = m_columns[c].onExit;
    if (onExit)
        onExit(row, old);
    emit cellExited(row, c, old);
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base call writes an open editor before the cell changes.
    QTableView::currentChanged(current, previous);  // writes an open editor
    // Model resets, row inserts and removals, and setColumns move the cursor under m_quiet, and
    // those moves must not raise events.
    if (m_quiet)
        return;
    // The cell counts as the same when the row and field match, so a column index that only
    // shifted after setColumns raises no exit.
    const bool sameCell = m_inCell && current.isValid() && current.row() == m_cellRow
                          && m_columns[current.column()].field == m_cellField;
    if (m_inCell && !sameCell) {
        exitCell();
        // An exit handler that moved the cursor itself caused a nested currentChanged, which
        // already entered the new cell.
        if (currentIndex() != current)  // the exit handler moved on itself
            return;
    }
    if (current.isValid() && current.row() != previous.row()) {
        // Moving off an untouched new line drops it, as leaving the grid does.
        if (m_newLine >= 0 && previous.row() == m_newLine && !m_newLineTouched && current.row() != m_newLine)
            QMetaObject::invokeMethod(this, [this] { dropUnfinishedLine(); }, Qt::QueuedConnection);
        m_source->follow(current.row());
    }
    // Entering waits for the focus: without it the cell is entered later by focusMoved.
    if (m_focused && current.isValid() && !m_inCell)
        enterCell(current);
}

void DbGrid::focusMoved(QWidget*, QWidget* now)
{
    // The grid is in when the focus is on the grid or on one of its descendants, such as an open
    // editor.
    const bool isIn = now && (now == this || isAncestorOf(now));
    if (isIn && !m_focused) {
        m_focused = true;
        if (!m_inCell && currentIndex().isValid())
            enterCell(currentIndex());
    } else if (!isIn && m_focused && now && now->window() == window()) {
        // Left for another control of the window (a message or a search window does not count).
        m_focused = false;
        exitCell();
        dropUnfinishedLine();
    }
}

// ---------------------------------------------------------------------------
// Lines.

void DbGrid::appendLine()
{
    // An open editor is written first; refused text stops the append.
    if (!closeEditorWritten())
        return;
    // An untouched new line already exists, so the cursor goes to it instead of adding a second
    // one.
    if (m_newLine >= 0 && !m_newLineTouched && m_newLine < m_model->rowCount()) {
        setCurrentIndex(m_model->index(m_newLine, firstEditableColumn()));
        return;
    }
    // The line left is still the current one for its exit handler; the new
    // line is entered once the window has set its defaults.
    exitCell();
    // The append runs under m_quiet. If it throws, the counter is restored before the exception
    // goes on, so later cursor moves still raise events.
    ++m_quiet;
    try {
        m_source->append();
    } catch (...) {
        --m_quiet;
        throw;
    }
    --m_quiet;
    // Defaults a window sets for a new line do not count as typing.
    m_newLine = dataSet().recNo();
    m_newLineTouched = false;
    setCurrentIndex(m_model->index(m_newLine, firstEditableColumn()));
    // The new line is entered here, since the moves made during the append raised no events.
    if (m_focused && !m_inCell && currentIndex().isValid())
        enterCell(currentIndex());
}

void DbGrid::dropUnfinishedLine()
{
    const int r = m_newLine;
    // m_newLine is cleared in every case. The row is removed only while it is still untouched, in
    // range and in the Inserted state, so a row written meanwhile stays.
    m_newLine = -1;
    if (r < 0 || m_newLineTouched || r >= dataSet().recordCount() || dataSet().state(r) != db::RowState::Inserted)
        return;
    dataSet().remove(r);
}

QModelIndex DbGrid::nextEditableCell(int row, int column) const
{
    // A few lines are enough: a line nothing can be typed in is rare, and a
    // grid of read-only lines is walked cell by cell.
    const int rows = m_model->rowCount(), columns = m_model->columnCount();
    // Scans the rest of the current row, then at most the next three rows. From row 5, column 2,
    // that is columns 3 onwards of row 5, then rows 6 to 8. An invalid index means none was found.
    for (int r = row; r < rows && r <= row + 3; ++r)
        for (int c = r == row ? column + 1 : 0; c < columns; ++c)
            if (!isColumnHidden(c) && !isCellReadOnly(r, c))
                return m_model->index(r, c);
    return {};
}

void DbGrid::advance()
{
    const QModelIndex cur = currentIndex();
    // With no current cell the grid goes to the first row, or appends a line when it is empty and
    // inserts are allowed.
    if (!cur.isValid()) {
        if (m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0, firstEditableColumn()));
        else if (allowInsert)
            appendLine();
        return;
    }
    // A window's onAdvance handler may take over the move by returning true.
    if (onAdvance && onAdvance(cur.row(), cur.column()))
        return;
    // Cells that cannot be changed are passed over.
    if (const QModelIndex next = nextEditableCell(cur.row(), cur.column()); next.isValid()) {
        setCurrentIndex(next);
        return;
    }
    const bool lastRow = cur.row() == m_model->rowCount() - 1;
    const bool lastCell = lastRow && cur.column() == m_model->columnCount() - 1;
    // On the last row with inserts allowed a new line is appended, unless the cursor already sits
    // on an untouched new line.
    if (lastRow && allowInsert) {
        if (!(cur.row() == m_newLine && !m_newLineTouched))
            appendLine();
        return;
    }
    if (!lastCell)
        setCurrentIndex(QTableView::moveCursor(MoveNext, Qt::NoModifier));
}

// ---------------------------------------------------------------------------
// The cell editor.

QWidget* DbGrid::openEditor() const
{
    // An editor counts as open only while the table is in its editing state and the recorded
    // editor is visible.
    return state() == EditingState && m_editor && m_editor->isVisible() ? m_editor.data() : nullptr;
}

std::optional<QVariant> DbGrid::editorValue(QWidget* editor) const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return std::nullopt;
    const GridColumn& col = m_columns[index.column()];
    if (col.kind == GridColumn::Combo) {
        const int i = static_cast<QComboBox*>(editor)->currentIndex();
        // A combo with no item chosen stores a null value.
        return i < 0 || i >= col.values.size() ? QVariant() : col.values[i].second;
    }
    // An empty result means the typed text cannot be converted to the cell's kind, such as "abc"
    // in a number cell.
    return parseFieldText(editorText(editor), cellKind(index.column()));
}

bool DbGrid::acceptEditor(bool later)
{
    QWidget* editor = openEditor();
    if (!editor || editorValue(editor))
        return true;
    const GridColumn& col = m_columns[currentIndex().column()];
    refuse(
        editor,
        refusalText(editorText(editor), cellKind(currentIndex().column()), col.title.isEmpty() ? col.field : col.title),
        later);
    return false;
}

void DbGrid::refuse(QWidget* editor, const QString& message, bool later)
{
    // The focus goes back to the text inside a button editor. Selecting all lets the user's next
    // keys replace the refused text.
    QWidget* focus = editor->focusProxy() ? editor->focusProxy() : editor;
    focus->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        e->selectAll();
    // While a deferred message is pending, further refusals only take the focus back.
    if (m_refusing)  // one message for one refusal, however many ways the user tried to leave
        return;
    m_refusing = true;
    // A later refusal posts its message to the event loop, so the focus change or click being
    // handled finishes before the box opens.
    if (later) {
        QTimer::singleShot(0, this, [this, message] {
            m_refusing = false;
            Dialogs::instance().information(message);
        });
    } else {
        m_refusing = false;
        Dialogs::instance().information(message);
    }
}

bool DbGrid::closeEditorWritten()
{
    QWidget* editor = openEditor();
    if (!editor)
        return true;
    if (!acceptEditor())
        return false;
    // The value is written before the editor closes; NoHint keeps the cursor where it is.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool DbGrid::commit()
{
    QWidget* editor = openEditor();
    const QModelIndex index = currentIndex();
    if (!editor || !index.isValid())
        return true;
    const int dc = dataColumn(index.column());
    // The value before the write is kept so that an unchanged cell raises no events.
    const QVariant before = dc >= 0 ? dataSet().value(index.row(), dc) : QVariant();
    if (!closeEditorWritten())
        return false;
    if (dc < 0 || sameFieldValue(before, dataSet().value(index.row(), dc), cellKind(index.column())))
        return true;
    // As if the cell were left and entered again.
    exitCell();
    if (m_focused && !m_inCell && currentIndex().isValid())
        enterCell(currentIndex());
    return true;
}

// ---------------------------------------------------------------------------
// Keys, mouse and pop-up menus.

bool DbGrid::runColumnKey(QKeyEvent* e)
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return false;
    // The keypad modifier is dropped, so a key bound for the main keyboard also answers from the
    // keypad.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const auto& keys = m_columns[cur.column()].keys;
    const auto it = keys.constFind(QKeyCombination(mods, Qt::Key(e->key())).toCombined());
    if (it == keys.constEnd())
        return false;
    // The handler is copied because it may set the columns again. If the editor refuses its text,
    // the key is still consumed and the handler does not run.
    const auto handler = *it;  // the handler may set the columns again
    if (closeEditorWritten())
        handler(cur.row());
    return true;
}

void DbGrid::showPopup(const QModelIndex& index, const QPoint& globalPos)
{
    // The editor is written first; refused text shows no menu.
    if (!index.isValid() || !m_columns[index.column()].popup || !closeEditorWritten())
        return;
    if (currentIndex() != index)
        setCurrentIndex(index);
    // The menu is read again from the current column, since moving the cursor may have run
    // handlers that set the columns again.
    if (QMenu* menu = m_columns[currentIndex().column()].popup)
        menu->popup(globalPos);
}

void DbGrid::leave(bool forward)
{
    // QWidget's focusNextPrevChild is called directly because the table's own version moves
    // between cells while tab navigation is on.
    if (closeEditorWritten())
        QWidget::focusNextPrevChild(forward);
}

void DbGrid::keyPressEvent(QKeyEvent* e)
{
    // Column keys are tried first, then the window's onKeyDown handler; either one may consume the
    // key.
    if (runColumnKey(e) || (onKeyDown && onKeyDown(e))) {
        e->accept();
        return;
    }
    // Tab and Backtab leave the grid when moving between cells is off, or when Ctrl is held.
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)
        && (!tabBetweenCells || (e->modifiers() & Qt::ControlModifier))) {
        leave(e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier));
        e->accept();
        return;
    }
    // A key that would leave the cell is swallowed while the editor holds text that cannot be
    // stored.
    if (movesOn(e) && !acceptEditor()) {
        e->accept();
        return;
    }
    const QModelIndex cur = currentIndex();
    const bool lastRow = !cur.isValid() || cur.row() == m_model->rowCount() - 1;
    const bool onNewLine = cur.isValid() && cur.row() == m_newLine && !m_newLineTouched;
    // A character typed on a cell that cannot be changed is not thrown away unsaid.
    if (cur.isValid() && onReadOnlyKey && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && !e->text().isEmpty() && e->text().at(0).isPrint() && isCellReadOnly(cur.row(), cur.column())
        && m_columns[cur.column()].kind != GridColumn::Check) {
        onReadOnlyKey(cur.row(), cur.column());
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // Shift or Ctrl with Enter or Tab goes on to the table's own handling.
        if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            break;
        if (closeEditorWritten())
            advance();
        e->accept();
        return;
    case Qt::Key_Down:
        // Only a plain Down on the last row appends a line, and not while the cursor is already on
        // an untouched new line.
        if (lastRow && allowInsert && !onNewLine && e->modifiers() == Qt::NoModifier) {
            appendLine();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Insert:
        if (allowInsert) {
            appendLine();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        // Only Ctrl+Delete removes the row, after confirmDelete agrees or when it is empty. The
        // new line is forgotten first when it is the row deleted.
        if ((e->modifiers() & Qt::ControlModifier) && allowDelete && cur.isValid()) {
            if (!confirmDelete || confirmDelete()) {
                if (cur.row() == m_newLine)
                    m_newLine = -1;
                dataSet().remove(cur.row());
            }
            e->accept();
            return;
        }
        break;
    case Qt::Key_Menu:
        if (cur.isValid()) {
            // The Menu key opens the column's menu at the bottom-left of the current cell.
            showPopup(cur, viewport()->mapToGlobal(visualRect(cur).bottomLeft()));
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Every other key goes to the table.
    QTableView::keyPressEvent(e);
}

void DbGrid::keyReleaseEvent(QKeyEvent* e)
{
    // The window's onKeyUp handler may consume the release.
    if (onKeyUp && onKeyUp(e)) {
        e->accept();
        return;
    }
    QTableView::keyReleaseEvent(e);
}

void DbGrid::mousePressEvent(QMouseEvent* e)
{
    // A click elsewhere leaves the cell: not with text that cannot be stored.
    if (!acceptEditor(true)) {
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

void DbGrid::contextMenuEvent(QContextMenuEvent* e)
{
    const bool mouse = e->reason() == QContextMenuEvent::Mouse;
    // A mouse menu opens on the cell under the pointer; a keyboard menu opens on the current cell.
    const QModelIndex index = mouse ? indexAt(e->pos()) : currentIndex();
    if (!index.isValid() || !m_columns[index.column()].popup) {
        // A cell without a menu ignores the event, so it goes on to the parent widget.
        e->ignore();
        return;
    }
    showPopup(index, mouse ? e->globalPos() : viewport()->mapToGlobal(visualRect(index).bottomLeft()));
    e->accept();
}

// ---------------------------------------------------------------------------

void DbGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    // The footer is placed again whenever the grid's size changes.
    placeFooter();
}

void DbGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    // Recomputes the bottom margin: 0 when the footer is hidden, the footer's height when it is
    // shown.
    updateGeometries();
}

void DbGrid::updateGeometries()
{
    // The table sets its margins for the headers; the footer row takes the bottom one.
    QTableView::updateGeometries();
    const QMargins m = viewportMargins();
    const int h = m_footerVisible ? fontMetrics().height() + 8 : 0;
    // The margin is set only when it differs from the one in place.
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    placeFooter();
}

void DbGrid::placeFooter()
{
    if (!m_footer || !m_footerVisible)
        return;
    const QRect vp = viewport()->geometry();
    const int h = fontMetrics().height() + 8;
    // The footer spans the row indicator and the viewport, just below the viewport. It is raised
    // so that neither the viewport nor the scroll bars cover it.
    m_footer->setGeometry(vp.left() - verticalHeader()->width(), vp.bottom() + 1, vp.width() + verticalHeader()->width(), h);
    m_footer->raise();
}

// ---------------------------------------------------------------------------

QWidget* DbGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Builds the editor for the cell by its column's kind and records it in m_editor, where
    // openEditor and the grid's write checks find it.
    const GridColumn& col = m_grid->columns()[index.column()];
    QWidget* editor = nullptr;
    switch (col.kind) {
    case GridColumn::Number: {
        auto* e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignRight);
        e->setFrame(false);
        editor = e;
        break;
    }
    case GridColumn::Date: {
        auto* e = new QLineEdit(parent);
        setDateMask(e);
        e->setFrame(false);
        editor = e;
        break;
    }
    case GridColumn::Combo: {
        auto* c = new QComboBox(parent);
        // Each item carries its stored value as item data.
        for (const auto& [text, value] : col.values)
            c->addItem(text, value);
        editor = c;
        break;
    }
    case GridColumn::Button: {
        // The row is captured when the editor is created, and the lookup receives that row.
        const int row = index.row();
        DbGrid* grid = m_grid;
        auto onButton = col.onButton;
        auto* be = new ButtonEdit(parent, [grid, onButton, row] {
            // What was typed is written before the lookup runs.
            if (onButton && grid->closeEditorWritten())
                onButton(row);
        });
        // The table installs the delegate as the filter of the wrapper only, so the inner edit
        // needs it too for its keys and focus events.
        be->edit->installEventFilter(const_cast<DbGridDelegate*>(this));
        editor = be;
        break;
    }
    default:
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    m_grid->m_editor = editor;
    return editor;
}

void DbGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const GridColumn& col = m_grid->columns()[index.column()];
    const QVariant v = index.data(Qt::EditRole);
    switch (col.kind) {
    case GridColumn::Number:
        // The edit format picture is used while typing, where the display role uses the display
        // picture.
        static_cast<QLineEdit*>(editor)->setText(fieldText(v, m_grid->cellKind(index.column()), col.editFormat));
        return;
    case GridColumn::Date:
        static_cast<QLineEdit*>(editor)->setText(fieldText(v, FieldKind::Date));
        return;
    case GridColumn::Combo: {
        auto* c = static_cast<QComboBox*>(editor);
        int at = -1;
        // The item whose value matches as a string is chosen. A null or unknown value leaves no
        // item chosen (-1).
        for (int i = 0; i < col.values.size() && at < 0 && !v.isNull(); ++i)
            if (col.values[i].second.toString() == v.toString())
                at = i;
        c->setCurrentIndex(at);
        return;
    }
    case GridColumn::Button:
        static_cast<ButtonEdit*>(editor)->edit->setText(fieldText(v, FieldKind::Text));
        return;
    default:
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(fieldText(v, FieldKind::Text));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void DbGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Text that cannot be stored was refused before the editor closed; should
    // the cursor be moved by code meanwhile, the stored value simply stays.
    if (index != m_grid->currentIndex())
        return;
    // Text that cannot be converted writes nothing and the stored value stays.
    if (const std::optional<QVariant> v = m_grid->editorValue(editor))
        model->setData(index, *v, Qt::EditRole);
}

bool DbGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    QWidget* editor = qobject_cast<QWidget*>(object);
    // Climbs from the object to the widget placed on the viewport, which is the editor itself; for
    // a button editor's inner edit that is the wrapper.
    while (editor && editor->parentWidget() != m_grid->viewport())
        editor = editor->parentWidget();
    // An object not inside an editor gets the base handling.
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool plain = !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        // Plain Enter, Return or Tab, or Backtab with any modifiers, writes the cell. Backtab
        // closes with EditPreviousItem so the table moves back; the others advance. Refused text
        // keeps the editor open, and the key is eaten either way.
        if ((plain && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab))
            || k->key() == Qt::Key_Backtab) {
            // Enter and Tab write the cell and move to the next one.
            if (m_grid->acceptEditor()) {
                const bool back = k->key() == Qt::Key_Backtab;
                emit commitData(editor);
                emit closeEditor(editor, back ? QAbstractItemDelegate::EditPreviousItem : QAbstractItemDelegate::NoHint);
                if (!back)
                    m_grid->advance();
            }
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // Escape closes the editor without writing anything.
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        if (k->key() == Qt::Key_Menu) {
            m_grid->showPopup(m_grid->currentIndex(), editor->mapToGlobal(QPoint(0, editor->height())));
            return true;
        }
        // Keys the editor does not handle itself reach the grid's keyPressEvent.
        return false;  // other keys the editor leaves go on to the grid
    }
    case QEvent::KeyRelease:
        // The line edit keeps every key release to itself.
        return m_grid->onKeyUp && m_grid->onKeyUp(static_cast<QKeyEvent*>(event));
    case QEvent::ContextMenu: {
        const QModelIndex cur = m_grid->currentIndex();
        // The column's menu opens at the pointer; without a menu the editor handles the event
        // itself.
        if (cur.isValid() && m_grid->columns()[cur.column()].popup) {
            m_grid->showPopup(cur, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return false;
    }
    case QEvent::FocusOut: {
        // A message box or a menu has the focus for a while: the cell is not left.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A focus loss to another window or to a popup does not count as leaving the cell.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        const QWidget* now = QApplication::focusWidget();
        // A move to the inner edit of the same editor does not count as leaving either.
        if (now && (now == editor || editor->isAncestorOf(now)))
            return false;
        // The focus-out is eaten when the text is refused; refuse has already taken the focus back
        // and queued the message.
        if (!m_grid->acceptEditor(true))
            return true;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // The edit still sees its focus-out after the cell is written and its editor closed.
        return false;
    }
    default:
        break;
    }
    // Only the editor itself gets the base delegate handling; the inner edit of a button editor
    // keeps the remaining events.
    return object == editor ? QStyledItemDelegate::eventFilter(object, event) : false;
}

} // namespace meridox::ui
