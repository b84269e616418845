/*
 * Runs the delivery-schedule window over one orders::ShipSchedule, which holds both data sets: the
 * order's lines and the schedule of the current line. The kind radios and the order number find an
 * order, whose lines fill the upper grid. Moving to a line, or entering the line grid, calls
 * showLine with that line's row so its schedule fills the lower grid. That grid is edited there
 * and saved, cancelled or trimmed with the buttons beside it. A focus watch locks the line grid
 * while the schedule is being typed, and save, cancel or New unlock it.
 */
#include "orders/Fr_ShipTable.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "data/errors/ErrorHandler.h"
#include "framework/search/Fr_Search.h"
#include "platform/dialogs/Dialogs.h"
#include "orders/ListColumns.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

namespace {

// Captions are Thai, so they are read as UTF-8; object names are ASCII and use fromLatin1 instead.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The schedule is built in the initializer on the application's database, because the grids below
// need its data sets as they are made.
TFrShipTable::TFrShipTable(QWidget* parent)
    : TFrForm(parent), m_schedule(std::make_unique<orders::ShipSchedule>(TDM::instance().database()))
{
    setWindowClass(S("TFrShipTable"));
    auto* v = new QVBoxLayout(clientArea());
    v->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    v->addLayout(top);
    auto* kinds = new QGroupBox(S("ประเภทใบสั่งซื้อ"), clientArea());
    kinds->setObjectName(S("GroupType"));
    auto* kl = new QHBoxLayout(kinds);
    auto* group = new QButtonGroup(this);
    const auto radio = [&](const char* name, const char* caption) {
        auto* r = new QRadioButton(S(caption), kinds);
        r->setObjectName(QString::fromLatin1(name));
        // The radios and buttons take no focus, so Tab moves only between the number field and the
        // grids.
        r->setFocusPolicy(Qt::NoFocus);
        group->addButton(r);
        kl->addWidget(r);
        return r;
    };
    RdProduct = radio("RdProduct", "สินค้า");
    RdService = radio("RdService", "บริการ");
    RdAll = radio("RdAll", "สินค้า/บริการ/เบ็ดเตล็ด");
    top->addWidget(kinds);
    top->addSpacing(12);
    top->addWidget(new QLabel(S("เลขที่ใบสั่งซื้อ"), clientArea()));
    FaGetDocNo1 = new QLineEdit(clientArea());
    FaGetDocNo1->setObjectName(S("FaGetDocNo1"));
    FaGetDocNo1->setMaximumWidth(160);
    // The filter catches F5 in this field to open the search.
    FaGetDocNo1->installEventFilter(this);
    // editingFinished fires on Enter or on leaving the field, and each time the typed number is
    // looked up.
    connect(FaGetDocNo1, &QLineEdit::editingFinished, this, &TFrShipTable::FaGetDocNo1DocNoExit);
    top->addWidget(FaGetDocNo1);
    BtSearch = new QToolButton(clientArea());
    BtSearch->setObjectName(S("BtSearch"));
    BtSearch->setText(S("..."));
    BtSearch->setFocusPolicy(Qt::NoFocus);
    connect(BtSearch, &QToolButton::clicked, this, &TFrShipTable::FaGetDocNo1BtSearchClick);
    top->addWidget(BtSearch);
    top->addStretch(1);

    m_lineSource = new ui::DataSource(m_schedule->orderLines(), this);
    GridPoDt = new ui::DbGrid(m_lineSource, clientArea());
    GridPoDt->setObjectName(S("GridPoDt"));
    // The line grid only lists: no insertion or deletion, and every column is built read-only.
    GridPoDt->allowInsert = false;
    GridPoDt->allowDelete = false;
    GridPoDt->setFooterVisible(false);
    GridPoDt->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPoDt->setColumns({orders::listColumn("code", "รหัส", 20, ui::GridColumn::Text, false),
                          orders::listColumn("thainame", "ชื่อ", 45, ui::GridColumn::Text, false),
                          orders::listColumn("quantity", "จำนวน", 10, ui::GridColumn::Number, false),
                          orders::listColumn("unitname", "หน่วย", 15, ui::GridColumn::Text, false)});
    v->addWidget(GridPoDt, 1);
    // The normal palette is kept so lineGridOn can restore it after greying the grid.
    m_lineColours = GridPoDt->palette();
    // GridPoDtRowChanged: the schedule of the line's product.
    connect(m_lineSource, &ui::DataSource::moved, this, [this] {
        // Row moves while the line grid is disabled, for instance during loading or while a
        // schedule is typed, do not reload the schedule.
        if (GridPoDt->isEnabled())
            m_schedule->showLine(m_schedule->orderLines().recNo());
    });

    auto* lower = new QHBoxLayout;
    v->addLayout(lower, 1);
    m_shipSource = new ui::DataSource(m_schedule->schedule(), this);
    GridShip = new ui::DbGrid(m_shipSource, clientArea());
    GridShip->setObjectName(S("GridShip"));
    GridShip->setFooterVisible(false);
    // Rows of the schedule are deleted without asking.
    GridShip->confirmDelete = [] { return true; };
    GridShip->setColumns({orders::listColumn("shipdate", "วันที่ส่ง", 18, ui::GridColumn::Date, true),
                          orders::listColumn("quantity", "จำนวนส่ง", 10, ui::GridColumn::Number, true)});
    lower->addWidget(GridShip, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* name, const char* caption, void (TFrShipTable::*slot)()) {
        auto* b = new QPushButton(S(caption), clientArea());
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    BDelLine = button("BDelLine", "ลบรายการ", &TFrShipTable::BDelLineClick);
    BOk = button("BOk", "จัดเก็บ", &TFrShipTable::BOkClick);
    BCancel = button("BCancel", "ยกเลิก", &TFrShipTable::BCancelClick);
    buttons->addStretch(1);
    lower->addLayout(buttons);
    setDocumentSets(&m_schedule->orderLines(), {&m_schedule->schedule()});

    // The grids take Enter among their cells. Entering the line grid shows
    // its line's schedule; entering the schedule locks the line grid, so the
    // product cannot change while its schedule is typed.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus changes in other windows are ignored.
        if (!now || now->window() != this)
            return;
        const auto in = [](QWidget* w, QWidget* grid) { return w && (w == grid || grid->isAncestorOf(w)); };
        // Key preview is off while either grid has focus, so Enter moves among the grid's cells
        // instead of going to the form.
        setKeyPreview(!in(now, GridPoDt) && !in(now, GridShip));
        // Only entering from outside the grid counts; moving between its cells does not reload the
        // schedule.
        if (in(now, GridPoDt) && !in(old, GridPoDt)) {
            lineGridOn(true);
            m_schedule->showLine(m_schedule->orderLines().recNo());
        } else if (in(now, GridShip) && !in(old, GridShip) && m_schedule->schedule().isOpen()) {
            lineGridOn(false);
        }
    });
}

TFrShipTable::~TFrShipTable()
{
    // The application-wide focus handler is cut first, because deleting a focused grid moves the
    // focus, and the handler would then read grids being destroyed.
    disconnect(m_focusWatch);
    // The grids go before the data sources they show.
    delete GridShip;
    delete GridPoDt;
    delete m_shipSource;
    delete m_lineSource;
}

// Returns "P" or "S" for the two kinds, otherwise "A", including when no radio is checked.
QString TFrShipTable::poType() const
{
    if (RdProduct->isChecked())
        return S("P");
    if (RdService->isChecked())
        return S("S");
    return S("A");
}

void TFrShipTable::FormShow()
{
    const Session& s = Session::current();
    // A blank menu caption falls back to the window's own title.
    setWindowTitle(s.MenuCaption.trimmed().isEmpty() ? S("กำหนดการส่งสินค้าตามใบสั่งซื้อ") : s.MenuCaption.trimmed());
    setStatusText(0, s.CompanyName);
    TFrForm::FormShow();
    // These TFrForm toolbar buttons are hidden after the base FormShow has set them up.
    for (QToolButton* b : {BDel, BSave, BHist, BCopy, BPrint, BChgCode, BApporved})
        b->hide();
    AcNewExecute();
}

void TFrShipTable::lineGridOn(bool on)
{
    // The locked grid is both disabled and drawn with a light grey base, so the state can be seen.
    GridPoDt->setEnabled(on);
    if (on) {
        GridPoDt->setPalette(m_lineColours);
    } else {
        QPalette grey = m_lineColours;
        grey.setColor(QPalette::Base, Qt::lightGray);
        GridPoDt->setPalette(grey);
    }
}

void TFrShipTable::AcNewExecute()
{
    // The palette is restored but the grid stays disabled until an order is found.
    TFrForm::AcNewExecute();
    RdAll->setChecked(true);
    m_schedule->close();
    FaGetDocNo1->clear();
    lineGridOn(true);
    GridPoDt->setEnabled(false);
    FaGetDocNo1->setFocus();
}

void TFrShipTable::FaGetDocNo1BtSearchClick()
{
    // The search is given the current kind as PoType. The chosen number goes into the field, and
    // the lookup runs when the field is left.
    if (const auto chosen = search::runSearch(S("TFrSearchPoNo"), this, {{S("PoType"), poType()}})) {
        FaGetDocNo1->setText(chosen->code.trimmed());
        FaGetDocNo1->setFocus();
    }
}

// Not found: the lists are emptied, without a message.
void TFrShipTable::FaGetDocNo1DocNoExit()
{
    if (!m_schedule->findOrder(FaGetDocNo1->text(), poType())) {
        GridPoDt->setEnabled(false);
        return;
    }
    lineGridOn(true);
    // A found order opens on its first line's schedule.
    m_schedule->showLine(0);
    // The lines take the focus once the number field's own move is over.
    QTimer::singleShot(0, this, [this] {
        // The unlock is repeated inside the deferred call, just before the grid takes the focus.
        lineGridOn(true);
        GridPoDt->setFocus();
    });
}

void TFrShipTable::BDelLineClick()
{
    db::DataSet& s = m_schedule->schedule();
    // A row is removed only when the current position lies between 0 and recordCount − 1.
    // Otherwise nothing is deleted, but the focus still goes to the grid.
    if (s.isOpen() && !s.isEmpty() && s.recNo() >= 0 && s.recNo() < s.recordCount())
        s.remove(s.recNo());
    GridShip->setFocus();
    if (!s.isEmpty())
        GridShip->setCurrentIndex(GridShip->model()->index(std::max(0, s.recNo()), GridShip->columnOf(S("shipdate"))));
}

void TFrShipTable::BOkClick()
{
    // The open cell edit is committed first, so save sees the last typed value.
    GridShip->commit();
    const document::Result r = m_schedule->save();
    // A refusal is shown, then its cell is selected by row and field. The line grid stays locked
    // so the schedule can be corrected.
    if (r.outcome == document::Result::Refused) {
        ui::Dialogs::instance().information(r.refusal.message);
        GridShip->setFocus();
        GridShip->setCurrentIndex(GridShip->model()->index(r.refusal.row, GridShip->columnOf(r.refusal.field)));
        return;
    }
    // On failure the typed rows stay as they are and the line grid stays locked.
    if (r.outcome == document::Result::Failed) {
        handleError(r.error);
        return;
    }
    lineGridOn(true);
    GridPoDt->setFocus();
}

void TFrShipTable::BCancelClick()
{
    lineGridOn(true);
    GridPoDt->setFocus();
    // Cancel reloads the current line's schedule through showLine, after unlocking the line grid.
    m_schedule->showLine(m_schedule->orderLines().recNo());
}

bool TFrShipTable::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true keeps F5 from reaching the field.
    if (watched == FaGetDocNo1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5) {
        FaGetDocNo1BtSearchClick();
        return true;
    }
    return TFrForm::eventFilter(watched, e);
}

} // namespace meridox
