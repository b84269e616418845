#pragma once
// A grid over the rows of a data set: columns chosen at run time, each with
// its own cell editor (text, number, date, drop-down list, edit with a
// button), display and edit pictures, read-only and colour rules per cell,
// keys and a pop-up menu of its own, and cell enter and exit events that
// carry the value the cell held when it was entered. A footer row shows sums.
// Alternate rows are light blue; Tab and Enter move between cells, Down on
// the last row, Insert and Tab past the last cell add a line (Ctrl+Tab leaves
// the grid), an untouched
// new line is dropped when the grid or the line is left, Ctrl+Delete asks
// "Delete record?".
//
// The grid follows the data set's row events: a line added, changed or
// removed costs the same in a document of 10,000 lines as in one of 10, and
// the footer sums follow each changed value; only a reset (a document opened
// or its changes dropped) reads every row again.
#include "platform/ui/DataControls.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class QMenu;

namespace meridox::ui {

// The classic toolkit's colour 16776176 ($00FFFAF0, blue-green-red order).
QColor colorFromBgr(quint32 bgr);
inline const QColor AlternateRowColor = colorFromBgr(16776176);

struct GridColumn {
    // Check: a tick box storing "Y" or "N", flipped by a click on it or Space.
    enum Kind { Text, Number, Date, Combo, Button, Check };
    QString field;
    QString title;
    int width = 80;
    Kind kind = Text;
    int decimals = 2;         // Number: the default picture "#,##0.00"
    ValueMap values;          // Combo
    bool readOnly = false;
    bool footerSum = false;   // the footer shows the column's total
    std::function<void(int row)> onButton;  // Button: the "..." of the cell
    // Number pictures (formatNumber): in the cell and the footer; while typing
    // (the plain number without one).
    QString displayFormat;
    QString editFormat;
    // Rules per cell, asked with the row: read-only on this row as well as
    // when readOnly is set; background and text colour (invalid: the grid's).
    std::function<bool(int row)> readOnlyIf;
    std::function<QColor(int row)> color;
    std::function<QColor(int row)> fontColor;
    // The cell was entered, with the value it held; the cell was left, after
    // what was typed was written, with the value it held when entered.
    std::function<void(int row, const QVariant& stored)> onEnter;
    std::function<void(int row, const QVariant& old)> onExit;
    // Keys on this column (Qt::Key_F5, or a combination such as
    // (Qt::CTRL | Qt::Key_F5).toCombined()) and their handlers, given the row.
    // What was typed in the cell is written first.
    QHash<int, std::function<void(int row)>> keys;
    // The pop-up menu of the column (right click, context-menu key); its
    // actions work on the current row.
    QMenu* popup = nullptr;

    // The picture of the cell's text.
    QString picture() const;
};

class DbGrid;

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSetModel(DataSource* source, DbGrid* grid);
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    friend class DbGrid;
    DataSource* m_source;
    DbGrid* m_grid;
};

class DbGrid : public QTableView, public PendingEdit {
    Q_OBJECT
public:
    DbGrid(DataSource* source, QWidget* parent = nullptr);
    ~DbGrid() override;

    // The column list; set again whenever the window's rules change. The same
    // fields in the same order keep the cursor and the open document as they are.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;
    void setColumnReadOnly(const QString& field, bool readOnly);
    void setColumnPopup(const QString& field, QMenu* menu);
    bool isCellReadOnly(int row, int column) const;

    DataSource* source() { return m_source; }
    db::DataSet& dataSet() { return m_source->dataSet(); }

    bool allowInsert = true;
    bool allowDelete = true;
    // Tab and Shift+Tab move between cells (a line grid); without, they go to
    // the window's next and previous control (a list read with the arrows).
    // Ctrl+Tab and Ctrl+Shift+Tab leave any grid.
    bool tabBetweenCells = true;
    // Asked before Ctrl+Delete removes a line; defaults to a Yes/No question.
    std::function<bool()> confirmDelete;
    // Keys of the grid as a whole (DgDtKeyDown, DgDtKeyUp), after the column's
    // own keys; true when the handler took the key.
    std::function<bool(QKeyEvent* key)> onKeyDown;
    std::function<bool(QKeyEvent* key)> onKeyUp;
    // Enter or Tab on a cell, before the grid moves on: true when the window
    // took the focus elsewhere itself (an editor of the line outside the grid).
    std::function<bool(int row, int column)> onAdvance;
    // A character typed on a cell that cannot be changed: the window says why.
    std::function<void(int row, int column)> onReadOnlyKey;

    // Lists without sums (searches) show no footer row.
    void setFooterVisible(bool visible);
    // A text in the footer in place of the sum (e.g. a count).
    void setFooterText(const QString& field, const QString& text);
    QString footerText(int column) const;

    // Adds a line at the end and puts the cursor in its first editable cell.
    void appendLine();
    // Drops the new line when nothing was typed into it.
    void dropUnfinishedLine();
    // Tab and Enter: the next cell that can be typed in (read-only cells are
    // passed over); past the last such cell of the last line a new line.
    void advance();
    // To the window's next (or previous) control, what was typed in the cell written first.
    void leave(bool forward);
    // From `row`, `column` on: the next cell that can be typed in, within a few
    // lines; invalid when there is none.
    QModelIndex nextEditableCell(int row, int column) const;
    // Writes the open cell editor, as if the cell were left and entered again.
    bool commit() override;
    // A cell editor is open (the user is typing in a cell).
    bool isEditing() const { return openEditor() != nullptr; }

signals:
    void cellEntered(int row, int column, const QVariant& stored);
    void cellExited(int row, int column, const QVariant& old);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void doItemsLayout() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;

private:
    friend class DataSetModel;
    friend class DbGridDelegate;
    void placeFooter();
    int firstEditableColumn() const;
    int dataColumn(int column) const;
    FieldKind cellKind(int column) const;
    void syncCurrent();
    void recountSums();

    // Row events of the data set.
    void rowsAboutToBeInserted(int first, int count);
    void rowsInserted(int first, int count);
    void rowsAboutToBeRemoved(int first, int count);
    void rowsRemoved(int first, int count);
    void dataReset();
    void noteShift(int first);
    void updateRows(int first, int last);
    void valueChanged(int row, int column, const QVariant& before);

    // The cell the user is in, while the grid has the focus.
    void enterCell(const QModelIndex& index);
    void exitCell();
    void focusMoved(QWidget* old, QWidget* now);

    // The open cell editor: its typed value, or nullopt when it cannot be
    // stored (refused with a message; later: not inside a focus change).
    QWidget* openEditor() const;
    std::optional<QVariant> editorValue(QWidget* editor) const;
    bool acceptEditor(bool later = false);
    void refuse(QWidget* editor, const QString& message, bool later);
    // Writes and closes the open editor before window code runs on the cell.
    bool closeEditorWritten();
    bool runColumnKey(QKeyEvent* e);
    void showPopup(const QModelIndex& index, const QPoint& globalPos);

    DataSource* m_source;
    DataSetModel* m_model;
    QWidget* m_footer = nullptr;
    QList<GridColumn> m_columns;
    mutable QVector<int> m_dataColumns;   // data set column of each grid column (-2: not looked up)
    QHash<QString, QString> m_footerTexts;  // by upper-case field
    QVector<std::optional<long double>> m_sums;  // by data set column, for the summed ones
    int m_newLine = -1;        // the line added by the grid, until typed in
    bool m_newLineTouched = false;
    int m_quiet = 0;           // rows coming or going: no cell events, the data set decides the row
    int m_shiftedFrom = -1;    // rows came or went here: only the rows from it down are painted again
    bool m_focused = false;    // the focus is in the grid or one of its editors
    bool m_inCell = false;
    int m_cellRow = -1;
    QString m_cellField;
    QVariant m_cellOld;
    bool m_refusing = false;
    bool m_footerVisible = true;
    QPointer<QWidget> m_editor;
    QMetaObject::Connection m_focusWatch;
};

class DbGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    DbGrid* m_grid;
};

} // namespace meridox::ui
