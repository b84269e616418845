#pragma once
// TFrTickList: the working window of a list the user ticks and acts on
// together (the approval lists, the clearing lists). A panel of filters and
// buttons on top, the list below; a click on the tick column's title ticks
// every row when the current one is not ticked, otherwise unticks every row;
// Space and a double click flip the current row. The act runs through the
// list's one transaction (TickList) and shows its outcome only afterwards:
// an error in the error window with the ticks kept, rows someone else changed
// meanwhile counted in a message.
#include "framework/Fr_Form.h"
#include "framework/document/TickList.h"

#include "platform/ui/DbGrid.h"

#include <QCheckBox>
#include <QPushButton>
#include <memory>

class QHBoxLayout;

namespace meridox {

namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

// A column of a tick list, its width in characters; only the tick is editable.
ui::GridColumn listColumn(const char* field, const char* title, int chars,
                          ui::GridColumn::Kind kind = ui::GridColumn::Text);

class TFrTickList : public TFrForm {
    Q_OBJECT
public:
    TFrTickList(db::Database& db, document::TickListSpec spec, QWidget* parent = nullptr);
    ~TFrTickList() override;

    document::TickList& list() { return *m_list; }
    ui::DbGrid* grid() const { return m_grid; }
    // The select-all box over the tick column, when the window has one.
    QCheckBox* selectAllBox() const { return m_selectAll; }

    // The title click on the tick column (DataGridTitleButtonClick).
    void tickColumnTitleClick();

protected:
    // The panel above the list, for the window's filters and buttons.
    QHBoxLayout* panel() const { return m_panel; }
    // A select-all box (ChkAll): ticks or unticks every row; it shows checked,
    // unchecked or grey as the rows stand.
    QCheckBox* addSelectAllBox(const QString& name);
    void showTickState();
    // Confirms, acts, tells the outcome. True when the act was written.
    bool act(const QString& confirm, const QString& done);

    std::unique_ptr<document::TickList> m_list;
    ui::DataSource* m_source = nullptr;
    ui::DbGrid* m_grid = nullptr;
    QHBoxLayout* m_panel = nullptr;
    QCheckBox* m_selectAll = nullptr;
    int m_tickKey = -1;
};

} // namespace meridox

namespace meridox {

// The window of an approval list (requisitions, orders): one state; a user
// without the approval right is told so and the window closes; otherwise the
// unapproved documents are listed, ticked, approved with BExec, and the list
// is read again. What differs between the lists is this data.
struct ApproveListWindow {
    QString windowClass;
    bool (*mayApprove)();
    QString shownText, refusedText; // the opening messages
    QString (*sql)(bool seeImport);
    QList<ui::GridColumn> columns;
    bool selectAllButton = false;   // a "Select/Un Select All" button beside BExec
};

class TFrApproveList : public TFrTickList {
    Q_OBJECT
public:
    TFrApproveList(ApproveListWindow window, document::TickListSpec spec, QWidget* parent = nullptr);

    void FormShow() override;
    void Load();
    // Approve the ticked documents (BExecClick).
    void BExecClick();

    QPushButton* BExec = nullptr;
    QPushButton* BSelectAll = nullptr;
    // Their keys: F9 and Ctrl+A.
    QAction* AcExec = nullptr;
    QAction* AcSelectAll = nullptr;

private:
    ApproveListWindow m_window;
};

} // namespace meridox
