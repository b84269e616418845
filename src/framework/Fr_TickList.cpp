/*
 * Builds the tick-list window: a panel layout over a DbGrid bound to the TickList's rows. The
 * ticks change through a title click on the tick column, a double click, Space, or an optional
 * select-all box, and act() confirms, applies the list's transaction and reports its outcome. The
 * rows' onFieldChange keeps the select-all box in step with the ticks, and the destructor drops
 * that connection before the grid and source go. TFrApproveList adds BExec (F9) and, when asked, a
 * select-all button (Ctrl+A). When shown it checks the approval right, then opens the list with
 * its SQL and reads it again after each written approval.
 */
#include "framework/Fr_TickList.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "data/errors/ErrorHandler.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

// The width is in pixels at 8 per character plus 8, so a 10-character column is 88 wide; only a
// Check column is editable, and every other kind is read-only.
ui::GridColumn listColumn(const char* field, const char* title, int chars, ui::GridColumn::Kind kind)
{
    ui::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = chars * 8 + 8;
    c.kind = kind;
    c.readOnly = kind != ui::GridColumn::Check;
    return c;
}

TFrTickList::TFrTickList(db::Database& db, document::TickListSpec spec, QWidget* parent)
    : TFrForm(parent), m_list(std::make_unique<document::TickList>(db, std::move(spec)))
{
    auto* v = new QVBoxLayout(clientArea());
    v->setContentsMargins(6, 6, 6, 6);
    m_panel = new QHBoxLayout;
    v->addLayout(m_panel);
    m_source = new ui::DataSource(m_list->rows(), this);
    m_grid = new ui::DbGrid(m_source, clientArea());
    m_grid->allowInsert = false;
    m_grid->allowDelete = false;
    // The list is read with the arrows and ticked with Space; Tab goes on to the window's buttons.
    m_grid->tabBetweenCells = false;
    m_grid->setFooterVisible(false);
    v->addWidget(m_grid, 1);
    // Only the tick column's title reacts; clicks on other titles do nothing here.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == m_grid->columnOf(m_list->spec().tickField))
            tickColumnTitleClick();
    });
    // A double click flips the row only when it falls off the tick column, which listColumn leaves
    // editable.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != m_grid->columnOf(m_list->spec().tickField))
            m_list->toggle(index.row());
    });
    // Only Space with no modifier on a non-empty list is used, flipping the current row; true is
    // returned only then, and any other key gets false.
    m_grid->onKeyDown = [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Space || e->modifiers() != Qt::NoModifier || m_list->rows().isEmpty())
            return false;
        m_list->toggle(m_grid->currentIndex().row());
        return true;
    };
    // Any field change in the rows, a tick among them, refreshes the select-all box; the key is
    // kept so the destructor can disconnect it.
    m_tickKey = m_list->rows().onFieldChange.connect([this](const QString&) { showTickState(); });
}

TFrTickList::~TFrTickList()
{
    // The connection goes before the grid and source, so no later field change runs showTickState
    // on a window being torn down.
    m_list->rows().onFieldChange.disconnect(m_tickKey);
    delete m_grid;
    delete m_source;
}

void TFrTickList::tickColumnTitleClick()
{
    // The current record sets the direction: when it is not ticked every row is ticked, otherwise
    // every row is unticked; with no current record (-1) row 0 is read. Closed or empty rows do
    // nothing.
    const int row = m_list->rows().recNo();
    if (!m_list->rows().isOpen() || m_list->rows().isEmpty())
        return;
    m_list->tickAll(!m_list->isTicked(row < 0 ? 0 : row));
    showTickState();
}

QCheckBox* TFrTickList::addSelectAllBox(const QString& name)
{
    // clicked comes only from the user, and showTickState also blocks signals, so setting the
    // box's state never ticks rows by itself.
    m_selectAll = new QCheckBox(clientArea());
    m_selectAll->setObjectName(name);
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) {
        m_list->tickAll(on);
        showTickState();
    });
    return m_selectAll;
}

void TFrTickList::showTickState()
{
    // Does nothing until addSelectAllBox has made a box.
    if (!m_selectAll)
        return;
    const QString state = m_list->tickState();
    // Setting the box's look is no click.
    const QSignalBlocker quiet(m_selectAll);
    m_selectAll->setTristate(state.isEmpty());
    // "Y" shows checked and "N" unchecked; anything else shows grey, and an empty state makes the
    // box tristate.
    m_selectAll->setCheckState(state == u'Y' ? Qt::Checked : state == u'N' ? Qt::Unchecked : Qt::PartiallyChecked);
}

bool TFrTickList::act(const QString& confirm, const QString& done)
{
    // Commits a cell edit still open in the grid, so its tick counts before the confirm.
    m_grid->commit();
    if (!TDM::instance().AskConfirm(confirm))
        return false;
    const document::TickResult r = m_list->apply();
    // A failure goes to the error window and returns false; the ticks are not touched here.
    if (r.outcome == document::Result::Failed) {
        handleError(r.error);
        return false;
    }
    // Any outcome other than Done also returns false, with no message.
    if (r.outcome != document::Result::Done)
        return false;
    // Skipped rows are reported even though the act was written; for example, skipped 2 shows the
    // message with 2.
    if (r.skipped > 0)
        ui::Dialogs::instance().information(
            Session::current().tr(QStringLiteral("มี %1 รายการที่ผู้อื่นเปลี่ยนแปลงไปก่อนแล้ว จึงข้ามไป"),
                                  QStringLiteral("%1 document(s) were changed by another user meanwhile and were skipped"))
                .arg(r.skipped));
    // The done message shows only when it is non-empty and at least one row was written;
    // BExecClick passes none.
    if (!done.isEmpty() && r.written > 0)
        ui::Dialogs::instance().information(done);
    return true;
}

} // namespace meridox

namespace meridox {

TFrApproveList::TFrApproveList(ApproveListWindow window, document::TickListSpec spec, QWidget* parent)
    : TFrTickList(TDM::instance().database(), std::move(spec), parent), m_window(std::move(window))
{
    setWindowClass(m_window.windowClass);
    m_grid->setObjectName(QStringLiteral("DataGrid"));
    m_grid->setColumns(m_window.columns);
    BExec = new QPushButton(QStringLiteral("อนุมัติ"), clientArea());
    BExec->setObjectName(QStringLiteral("BExec"));
    connect(BExec, &QPushButton::clicked, this, &TFrApproveList::BExecClick);
    // F9 approves, as Approve does in the document windows.
    AcExec = makeAction(QStringLiteral("AcExec"), QStringLiteral("อนุมัติ"), QStringLiteral("อนุมัติ (F9)"), Qt::Key_F9);
    connect(AcExec, &QAction::triggered, this, &TFrApproveList::BExecClick);
    BExec->setToolTip(AcExec->toolTip());
    panel()->addWidget(BExec);
    // The button and Ctrl+A run the same tick-all logic as a click on the tick column's title.
    if (m_window.selectAllButton) {
        BSelectAll = new QPushButton(QStringLiteral("Select/Un Select All"), clientArea());
        BSelectAll->setObjectName(QStringLiteral("BSelectAll"));
        AcSelectAll = makeAction(QStringLiteral("AcSelectAll"), BSelectAll->text(),
                                 QStringLiteral("Select/Un Select All (Ctrl+A)"), QKeySequence(Qt::CTRL | Qt::Key_A));
        connect(AcSelectAll, &QAction::triggered, this, &TFrTickList::tickColumnTitleClick);
        BSelectAll->setToolTip(AcSelectAll->toolTip());
        connect(BSelectAll, &QPushButton::clicked, this, &TFrTickList::tickColumnTitleClick);
        panel()->addWidget(BSelectAll);
    }
    // The stretch keeps BExec and the optional select-all button at the left of the panel.
    panel()->addStretch(1);
}

// The base runs first; without the approval right the window is refused and nothing loads,
// otherwise the opening message shows before the list is read.
void TFrApproveList::FormShow()
{
    TFrTickList::FormShow();
    if (!m_window.mayApprove()) {
        refuseToOpen(m_window.refusedText);
        return;
    }
    ui::Dialogs::instance().information(m_window.shownText);
    Load();
}

void TFrApproveList::Load()
{
    // The base form's New, Delete and Save buttons are hidden on each load.
    for (QToolButton* b : {BNew, BDel, BSave})
        b->hide();
    // The SQL is built from the session's UserSeeImport flag.
    m_list->open(m_window.sql(Session::current().UserSeeImport));
    m_grid->setFocus();
}

void TFrApproveList::BExecClick()
{
    // The list is read again only when act wrote; a cancelled confirm or a failure keeps the rows
    // and ticks as they were.
    if (act(QStringLiteral("ยืนยันอนุมัติ ?"), {}))
        Load();
}

} // namespace meridox
