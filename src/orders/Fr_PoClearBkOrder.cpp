/*
 * Clears the outstanding quantities of one order at a time: an order number is entered,
 * orders::BackOrderClearing loads its header and lines, the user edits the lines in the grid, and
 * saving hands them back to the clearing object. One class serves goods and services, chosen by
 * the constructor's kind, which sets the window class, the visible kind buttons and the grid
 * columns. setEmptyState switches between entering a number (number, button and kinds enabled) and
 * editing lines (grid and save enabled). The window owns the grid and its data source and deletes
 * them in the destructor.
 */
#include "orders/Fr_PoClearBkOrder.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "data/errors/ErrorHandler.h"
#include "framework/search/Fr_Search.h"
#include "platform/dialogs/Dialogs.h"
#include "orders/ListColumns.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TFrPoClearBkOrder::TFrPoClearBkOrder(orders::ClearingKind kind, QWidget* parent)
    : TFrForm(parent), m_clearing(std::make_unique<orders::BackOrderClearing>(TDM::instance().database(), kind))
{
    const bool goods = kind == orders::ClearingKind::Goods;
    setWindowClass(goods ? S("TFrPoClearBkOrder") : S("TFrPoClearBkOrderService"));
    auto* v = new QVBoxLayout(clientArea());
    v->setContentsMargins(6, 6, 6, 6);
    auto* header = new QGridLayout;
    v->addLayout(header);
    // Read-only edits also refuse focus, so tabbing skips the date and customer, which are only
    // shown.
    const auto edit = [this](const char* name, int width, bool readOnly) {
        auto* e = new QLineEdit(clientArea());
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(width);
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    EdPoNo = edit("EdPoNo", 160, false);
    EdPoNo->installEventFilter(this);
    // Upper case as typed.
    connect(EdPoNo, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = EdPoNo->cursorPosition();
            EdPoNo->setText(t.toUpper());
            EdPoNo->setCursorPosition(at);
        }
    });
    // editingFinished comes on Return or on losing focus. The load runs only while the number
    // field is open for entry, not after lines are loaded.
    connect(EdPoNo, &QLineEdit::editingFinished, this, [this] {
        if (EdPoNo->isEnabled() && !EdPoNo->isReadOnly())
            EdPoNoExit();
    });
    BtPoNo = new QToolButton(clientArea());
    BtPoNo->setObjectName(S("BtPoNo"));
    BtPoNo->setText(S("..."));
    // Without focus, a click on the button leaves focus in EdPoNo, so a half-typed number is not
    // loaded before the search opens.
    BtPoNo->setFocusPolicy(Qt::NoFocus);
    connect(BtPoNo, &QToolButton::clicked, this, &TFrPoClearBkOrder::BtPoNoClick);
    PoDate = edit("PoDate", 110, true);
    EdCustomer = edit("EdCustomer", 360, true);
    header->addWidget(new QLabel(S("เลขที่ ใบสั่งซื้อ"), clientArea()), 0, 0);
    auto* number = new QHBoxLayout;
    number->addWidget(EdPoNo);
    number->addWidget(BtPoNo);
    number->addSpacing(16);
    number->addWidget(new QLabel(S("วันที่"), clientArea()));
    number->addWidget(PoDate);
    number->addStretch(1);
    header->addLayout(number, 0, 1);
    header->addWidget(new QLabel(S("ลูกค้า"), clientArea()), 1, 0);
    header->addWidget(EdCustomer, 1, 1);

    auto* kinds = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const auto radio = [&](const char* name, const char* caption) {
        auto* r = new QRadioButton(S(caption), clientArea());
        r->setObjectName(QString::fromLatin1(name));
        group->addButton(r);
        kinds->addWidget(r);
        return r;
    };
    RdProduct = radio("RdProduct", "สินค้า");
    RdService = radio("RdService", "บริการ");
    RdMisc = radio("RdMisc", "เบ็ดเตล็ด");
    RdAll = radio("RdAll", "สินค้า/บริการ/เบ็ดเตล็ด");
    kinds->addStretch(1);
    header->addLayout(kinds, 2, 1);
    // The service window offers services and all kinds only.
    RdProduct->setVisible(goods);
    RdMisc->setVisible(goods);
    (goods ? RdProduct : RdService)->setChecked(true);

    m_source = new ui::DataSource(m_clearing->lines(), this);
    GridDtData = new ui::DbGrid(m_source, clientArea());
    GridDtData->setObjectName(S("GridDtData"));
    GridDtData->allowInsert = false;
    GridDtData->allowDelete = false;
    GridDtData->setFooterVisible(false);
    GridDtData->setAlternatingRowColors(true);
    v->addWidget(GridDtData, 1);
    setDocumentSets(&m_clearing->header(), {&m_clearing->lines()});
    // Enter moves to the next cell while the grid has the focus.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this)
            setKeyPreview(!(now == GridDtData || GridDtData->isAncestorOf(now)));
    });
}

TFrPoClearBkOrder::~TFrPoClearBkOrder()
{
    // The focus watch is cut first so focus changes during teardown don't reach a half-destroyed
    // form. The grid goes before the data source it reads.
    disconnect(m_focusWatch);
    delete GridDtData;
    delete m_source;
}

QList<QRadioButton*> TFrPoClearBkOrder::kindButtons() const
{
    return {RdProduct, RdService, RdMisc, RdAll};
}

QString TFrPoClearBkOrder::poType() const
{
    // P, S or M for the first three buttons; A when none of those is checked, which is the RdAll
    // case.
    if (RdProduct->isChecked())
        return S("P");
    if (RdService->isChecked())
        return S("S");
    if (RdMisc->isChecked())
        return S("M");
    return S("A");
}

void TFrPoClearBkOrder::FormShow()
{
    const Session& s = Session::current();
    setStatusText(0, s.CompanyName);
    TFrForm::FormShow();
    const QString caption = s.MenuCaption.trimmed();
    if (!caption.isEmpty()) {
        // The menu caption gets the program code appended. Without a caption, the title depends on
        // the kind.
        setWindowTitle(caption + S(" (MFG13.09.11)"));
    } else {
        setWindowTitle(m_clearing->kind() == orders::ClearingKind::Goods ? S("ล้างข้อมูล สินค้าขาดรับ")
                                                                         : S("ล้างข้อมูล สินค้าบริการ"));
    }
    // Key preview starts on for the header fields; the focus watch turns it off inside the grid.
    setKeyPreview(true);
    BDel->hide();
    for (QToolButton* b : {BChgCode, BHist, BCopy, BPrint, BApporved})
        b->hide();
    AcNewExecute();
}

void TFrPoClearBkOrder::setEmptyState(bool empty)
{
    // Saving needs loaded lines and the session's modify right.
    AcSave->setEnabled(!empty && Session::current().ModifyRight);
    for (QRadioButton* r : kindButtons())
        r->setEnabled(empty);
    EdPoNo->setEnabled(empty);
    BtPoNo->setEnabled(empty);
    GridDtData->setEnabled(!empty);
}

void TFrPoClearBkOrder::AcNewExecute()
{
    TFrForm::AcNewExecute();
    m_clearing->close();
    EdPoNo->clear();
    // The date field shows the server's date until an order is loaded.
    PoDate->setText(TDM::instance().ServerNow().date().toString(S("dd/MM/yyyy")));
    EdCustomer->clear();
    setEmptyState(true);
    // The number is what a clerk types first; the kind is a click away.
    EdPoNo->setFocus();
}

void TFrPoClearBkOrder::BtPoNoClick()
{
    const QVariantHash settings{{S("PoType"), poType()}, {S("ReceiptFilter"), S("N")}};
    // The search is narrowed by the checked kind's letter and a ReceiptFilter of "N". The chosen
    // number is left selected in EdPoNo, and the load runs when editing finishes there.
    if (const auto chosen = search::runSearch(S("TFrSearchPoNo"), this, settings)) {
        EdPoNo->setText(chosen->code.trimmed());
        EdPoNo->setFocus();
        EdPoNo->selectAll();
    }
}

void TFrPoClearBkOrder::EdPoNoExit()
{
    const QString typed = EdPoNo->text().trimmed();
    using Loaded = orders::BackOrderClearing::Loaded;
    // Nothing leaves the window untouched. Every other outcome either resets the window or fills
    // it.
    const Loaded loaded = m_clearing->load(typed, poType());
    if (loaded == Loaded::Nothing)
        return;
    ui::Dialogs& d = ui::Dialogs::instance();
    if (loaded == Loaded::NotFound) {
        // A number that finds no order is reported with the text as typed, and the window is
        // reset.
        d.information(orders::text::ClearNotFound + typed);
        AcNewExecute();
        return;
    }
    db::DataSet& hd = m_clearing->header();
    // The header is shown before the NoLines check, so the order's number, date and customer stay
    // on screen while that message is open. The reset then clears them.
    EdPoNo->setText(hd.field(S("PoNo")).asString().trimmed());
    PoDate->setText(hd.field(S("PoDate")).asDate().toString(S("dd/MM/yyyy")));
    EdCustomer->setText(hd.field(S("Name")).asString());
    if (loaded == Loaded::NoLines) {
        d.information(orders::text::ClearNoLines);
        AcNewExecute();
        return;
    }
    using K = ui::GridColumn;
    if (m_clearing->kind() == orders::ClearingKind::Goods) {
        K backOrder = orders::listColumn("BackOrder", "จำนวน ขาดรับ", 8, K::Number, true);
        // Leaving a back-order cell asks the clearing object to check that row. A non-empty
        // message is shown, but the value typed stays.
        backOrder.onExit = [this](int row, const QVariant&) {
            const QString m = m_clearing->checkBackOrder(row);
            if (!m.isEmpty())
                ui::Dialogs::instance().information(m);
        };
        GridDtData->setColumns({orders::listColumn("Code", "รหัส สินค้า", 15),
                                orders::listColumn("ThaiName", "ชื่อ สินค้า", 30),
                                orders::listColumn("Quantity", "จำนวน ซื้อ", 8, K::Number),
                                orders::listColumn("Received", "จำนวน รับ", 8, K::Number), backOrder,
                                orders::listColumn("UnitName", "หน่วยนับ", 8),
                                orders::listColumn("ClearRemark", "หมายเหตุ", 50, K::Text, true)});
    } else {
        GridDtData->setColumns(
            {orders::listColumn("Clear", "ยกเลิก", 5, K::Check, true), orders::listColumn("Code", "รหัส สินค้า", 15),
             orders::listColumn("ThaiName", "ชื่อ สินค้า", 30), orders::listColumn("Total", "มูลค่า ซื้อ", 8, K::Number),
             orders::listColumn("Received", "มูลค่ารับ", 8, K::Number),
             orders::listColumn("BackOrder", "มูลค่าขาดรับ", 8, K::Number),
             orders::listColumn("ClearRemark", "หมายเหตุ", 50, K::Text, true)});
    }
    setEmptyState(false);
    GridDtData->setFocus();
    // The first row's BackOrder cell is made current, a column that both layouts have.
    GridDtData->setCurrentIndex(GridDtData->model()->index(0, GridDtData->columnOf(S("BackOrder"))));
}

void TFrPoClearBkOrder::AcSaveExecute()
{
    // Without a loaded order saving does nothing. commit writes the cell being edited into the
    // lines before save reads them.
    if (!m_clearing->isLoaded())
        return;
    GridDtData->commit();
    const document::Result r = m_clearing->save();
    switch (r.outcome) {
    case document::Result::Done: AcNewExecute(); break;
    case document::Result::Refused:
        ui::Dialogs::instance().information(r.refusal.message);
        // A refusal that names a row and a field shown in the grid moves the cursor there, e.g.
        // row 2, BackOrder. A field not in the grid only shows the message.
        if (r.refusal.row >= 0 && GridDtData->columnOf(r.refusal.field) >= 0) {
            GridDtData->setFocus();
            GridDtData->setCurrentIndex(
                GridDtData->model()->index(r.refusal.row, GridDtData->columnOf(r.refusal.field)));
        }
        break;
    case document::Result::Failed: handleError(r.error); break;
    // A cancelled save leaves the window as it was.
    case document::Result::Cancelled: break;
    }
}

bool TFrPoClearBkOrder::eventFilter(QObject* watched, QEvent* e)
{
    // F5 in the number field opens the order search, but only while the button is enabled, that
    // is, while no order is loaded. The key is consumed.
    if (watched == EdPoNo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5
        && BtPoNo->isEnabled()) {
        BtPoNoClick();
        return true;
    }
    return TFrForm::eventFilter(watched, e);
}

} // namespace meridox
