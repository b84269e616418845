/*
 * Builds and runs the goods-receipt window. build() creates a receipts::GoodsReceipt for the
 * current mode and hands it to the document window. It then lays out a six-row header, a line grid
 * and, with prices, a purchase footer, and connects each field's exit to the receipt. The receipt
 * does the work: taking an order, assigning products, lots, serials, units, quantities and totals.
 * The window passes changed values on, then redraws the grid columns (SetDgDtColumn), the lot,
 * serial and measure editors (refreshLineEditors) and the footer labels (refreshFooter). FormShow
 * builds the window the first time it is shown, m_ready keeps eventFilter passive until build has
 * finished, and the destructor clears the document window's callbacks set in build.
 */
#include "receipts/Fr_MrTran.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "data/units/QuantityTexts.h"
#include "framework/DocPrint.h"
#include "framework/DocumentWindow.h"
#include "framework/Fr_LastPrice.h"
#include "framework/arithmetic/RoundDecimal.h"
#include "framework/lookup/Fa_GetRemark.h"
#include "framework/lookup/Fa_GetTaxCode.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/lookup/Fa_Lookup.h"
#include "framework/search/Fr_MemoLine.h"
#include "framework/search/Fr_Search.h"
#include "framework/search/Fr_SearchLines.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

using ui::GridColumn;

// S is only a shorthand for QStringLiteral, so each S("...") literal becomes a QString without a
// runtime conversion from a char array.
#define S QStringLiteral

namespace {

// Makes the small "..." button that opens a search beside a field. It takes no focus, so Tab moves
// from the field straight past it, and each caller connects its click itself.
QPushButton* searchButton(const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(S("..."), parent);
    b->setObjectName(name);
    b->setFixedWidth(26);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// True only for a key press of the given key; the static_cast to QKeyEvent is reached only after
// the type has been checked as KeyPress.
bool isKey(QEvent* e, int key)
{
    return e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key;
}

} // namespace

// Turns the raw mode fields into a ReceiptMode with defaults. An empty DocKind becomes "P", and
// any PurchaseKind other than "C" (after trimming and upper-casing) becomes "D". An empty
// DocPrefix is built from the purchase kind's prefix, a dash and the kind. For example, DocKind ""
// and PurchaseKind " c " give kind "P", purchase kind "C" and prefix receiptNames("C").prefix +
// "-P". The display and project flags are copied as they stand.
receipts::ReceiptMode TFrMrTran::receiptMode(const ModeFields& f)
{
    receipts::ReceiptMode m;
    m.DocKind = f.DocKind.isEmpty() ? S("P") : f.DocKind;
    m.PurchaseKind = f.PurchaseKind.trimmed().toUpper() == u"C" ? S("C") : S("D");
    m.DocPrefix = f.DocPrefix.isEmpty() ? receipts::receiptNames(m.PurchaseKind).prefix + S("-") + m.DocKind
                                        : f.DocPrefix;
    m.ShowMeasure = f.ShowMeasure;
    m.MeasureByWeight = f.MeasureByWeight;
    m.MeasureLabel = f.MeasureLabel;
    m.RequireProject = f.RequireProject;
    m.ShowPrices = f.ShowPrices;
    return m;
}

TFrMrTran::TFrMrTran(QWidget* parent) : PurchaseWindow(parent) {}

TFrMrTran::~TFrMrTran()
{
    // No focus change reaches the window while its fields go, and leaving
    // the number field as it goes opens nothing.
    stopWatchingGrid();
    // The null checks cover a window destroyed before build() made its fields, since build runs
    // only from the first FormShow.
    if (MrNo)
        MrNo->blockSignals(true);
    if (PoHd)
        PoHd->blockSignals(true);
    // Each callback captures this; clearing them keeps the document window from calling back into
    // a window that is being destroyed.
    if (DocumentWindow* dw = documentWindow()) {
        dw->onOpened = nullptr;
        dw->onSaved = nullptr;
        dw->onDeleted = nullptr;
        dw->onCalculated = nullptr;
    }
}

// The window is made once its mode is known: the receipt's kind is its mode.
void TFrMrTran::build()
{
    // FormShow tests this flag, so build runs only once per window.
    m_built = true;
    const receipts::ReceiptMode rm = receiptMode(mode);
    // Only a raw pointer is kept. The unique_ptr moves into setDocument, so m_receipt is valid
    // only while that document lives.
    auto doc = std::make_unique<receipts::GoodsReceipt>(TDM::instance().database(), rm);
    m_receipt = doc.get();
    setDocument(std::move(doc));
    DocumentWindow* dw = documentWindow();
    // The calculator comes from the receipt itself, so the document window's recalculation follows
    // the receipt's own rules.
    dw->setCalculator(m_receipt->makeCalculator());
    // Header fields bind to DHd. The current line's editors (lot, serial, measure) bind to DDt,
    // the same lines source the grid shows.
    ui::DataSource* DHd = dw->header();
    ui::DataSource* DDt = dw->lines();

    auto* main = new QVBoxLayout(m_client);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    QGridLayout* g = makeHeaderPanel();
    // Lays a few widgets out side by side, 2 pixels apart. By default a trailing stretch pushes
    // them to the left; stretch false leaves the box unpadded.
    const auto box = [](std::initializer_list<QWidget*> widgets, bool stretch = true) {
        auto* b = new QHBoxLayout;
        b->setSpacing(2);
        for (QWidget* w : widgets)
            b->addWidget(w);
        if (stretch)
            b->addStretch(1);
        return b;
    };

    // Row 0: number, date, subtype, receiving branch.
    LbDocNo = label(S("LbDocNo"));
    // Bound to the receipt's number column and registered as the window's number edit, which
    // numberPending and NumberExit work on later.
    MrNo = new ui::DbEdit(DHd, m_receipt->n().number, PnHeader);
    MrNo->setObjectName(S("MrNo"));
    MrNo->setUpperCase(true);
    MrNo->setFixedWidth(130);
    dw->setNumberEdit(MrNo);
    BtSearchMrNo = searchButton(S("BtSearchMrNo"), PnHeader);
    connect(BtSearchMrNo, &QPushButton::clicked, this, [this] { BtSearchMrNoClick(); });
    LbDate = label(S("LbDate"));
    FaGetDate1 = new ui::DbDateEdit(DHd, m_receipt->n().date, PnHeader);
    FaGetDate1->setObjectName(S("FaGetDate1"));
    FaGetDate1->setFixedWidth(100);
    LbSubType = label(S("LbSubType"));
    GetSubType = new QComboBox(PnHeader);
    GetSubType->setObjectName(S("GetSubType"));
    GetSubType->setMinimumWidth(150);
    LbBranch = label(S("LbBranch"));
    LbBranchName = label(S("LbBranchName"));
    g->addWidget(LbDocNo, 0, 0);
    g->addLayout(box({MrNo, BtSearchMrNo}), 0, 1);
    g->addWidget(LbDate, 0, 2);
    g->addWidget(FaGetDate1, 0, 3);
    g->addWidget(LbSubType, 0, 4);
    g->addWidget(GetSubType, 0, 5);
    g->addWidget(LbBranch, 0, 6);
    g->addWidget(LbBranchName, 0, 7, 1, 3);

    // Row 1: the order and its vendor.
    LbPoNo = label(S("LbPoNo"));
    // Bound to the header's PoNo column. Its exit runs PoHdExit, and eventFilter calls PoHdEnter
    // when it takes focus.
    PoHd = new ui::DbEdit(DHd, S("PoNo"), PnHeader);
    PoHd->setObjectName(S("PoHd"));
    PoHd->setUpperCase(true);
    PoHd->setFixedWidth(130);
    BtSearchPoNo = searchButton(S("BtSearchPoNo"), PnHeader);
    connect(BtSearchPoNo, &QPushButton::clicked, this, [this] { BtSearchPoNoClick(); });
    FaGetVendor1 = new lookup::TFaGetVendor(DHd, PnHeader, S("Vendor"));
    FaGetVendor1->setObjectName(S("FaGetVendor1"));
    g->addWidget(LbPoNo, 1, 0);
    g->addLayout(box({PoHd, BtSearchPoNo}), 1, 1);
    g->addWidget(FaGetVendor1, 1, 2, 1, 8);

    // Row 2: the vendor's tax invoice, VAT mode and code.
    LbTaxNo = label(S("LbTaxNo"));
    MrTaxNo = new ui::DbEdit(DHd, m_receipt->n().taxNo, PnHeader);
    MrTaxNo->setObjectName(S("MrTaxNo"));
    MrTaxNo->setFixedWidth(130);
    LbTaxDate = label(S("LbTaxDate"));
    MrTaxDate = new ui::DbDateEdit(DHd, m_receipt->n().taxDate, PnHeader);
    MrTaxDate->setObjectName(S("MrTaxDate"));
    MrTaxDate->setFixedWidth(100);
    LbPrintTaxDate = label(S("LbPrintTaxDate"));
    MrPrintTaxDate = new ui::DbDateEdit(DHd, m_receipt->n().printTaxDate, PnHeader);
    MrPrintTaxDate->setObjectName(S("MrPrintTaxDate"));
    MrPrintTaxDate->setFixedWidth(100);
    LbPriceIE = label(S("LbPriceIE"));
    const bool th = Session::current().LanguageThai;
    Price_IE = new ui::DbComboBox(DHd, S("Price_IE"),
                                  th ? ui::ValueMap{{S("ราคารวมภาษี"), S("I")}, {S("ราคายังไม่รวมภาษี"), S("E")}}
                                     : ui::ValueMap{{S("Include VAT"), S("I")}, {S("Exclude VAT"), S("E")}},
                                  PnHeader);
    Price_IE->setObjectName(S("Price_IE"));
    FaGetTaxCode1 = new lookup::TFaGetTaxCode(DHd, S("TaxCode"), PnHeader);
    FaGetTaxCode1->setObjectName(S("FaGetTaxCode1"));
    // RateField names the header column that the tax-code lookup fills with the chosen code's
    // rate.
    FaGetTaxCode1->RateField = S("TaxRate");
    g->addWidget(LbTaxNo, 2, 0);
    g->addWidget(MrTaxNo, 2, 1);
    g->addWidget(LbTaxDate, 2, 2);
    g->addWidget(MrTaxDate, 2, 3);
    g->addWidget(LbPrintTaxDate, 2, 4);
    g->addWidget(MrPrintTaxDate, 2, 5);
    g->addWidget(LbPriceIE, 2, 6);
    g->addWidget(Price_IE, 2, 7);
    g->addWidget(FaGetTaxCode1, 2, 8, 1, 2);

    // Row 3: credit, currency, header warehouse.
    LbCredit = label(S("LbCredit"));
    DueDays = numberEdit(DHd, S("DueDays"), PnHeader, S("0"));
    DueDays->setFixedWidth(50);
    LbDue = label(S("LbDue"));
    DueDate = new ui::DbDateEdit(DHd, S("DueDate"), PnHeader);
    DueDate->setObjectName(S("DueDate"));
    DueDate->setFixedWidth(100);
    // The currency list comes from the shared currency data set, in its record order: the trimmed
    // Code is the item text and the Id is the stored value.
    ui::ValueMap currencies;
    db::DataSet& cur = TDM::instance().QMiscCurrency();
    for (int r = 0; r < cur.recordCount(); ++r)
        currencies.append({cur.field(r, S("Code")).asString().trimmed(), cur.field(r, S("Id")).variant()});
    MainCurrency = new ui::DbComboBox(DHd, S("CurrencyId"), currencies, PnHeader);
    MainCurrency->setObjectName(S("MainCurrency"));
    LbRate = label(S("LbRate"));
    Rate = numberEdit(DHd, S("Rate"), PnHeader, S("#,##0.0000"));
    Rate->setFixedWidth(80);
    // findLookupSpec's result is dereferenced at once, so a spec named TFaGetWarehouse must
    // already be known when build runs.
    FaGetWarehouse1 = new lookup::TFaLookup(*lookup::findLookupSpec(S("TFaGetWarehouse")), DHd, S("Warehouse"),
                                            PnHeader);
    FaGetWarehouse1->setObjectName(S("FaGetWarehouse1"));
    g->addWidget(LbCredit, 3, 0);
    g->addLayout(box({DueDays}), 3, 1);
    g->addWidget(LbDue, 3, 2);
    g->addWidget(DueDate, 3, 3);
    g->addWidget(MainCurrency, 3, 4);
    g->addLayout(box({LbRate, Rate}), 3, 5);
    g->addWidget(FaGetWarehouse1, 3, 6, 1, 4);

    // Row 4: reference and remark.
    LbReference = label(S("LbReference"));
    Reference = new ui::DbEdit(DHd, S("Reference"), PnHeader);
    Reference->setObjectName(S("Reference"));
    FaGetRemark1 = new lookup::TFaGetRemark(DHd, S("Remark"), PnHeader);
    FaGetRemark1->setObjectName(S("FaGetRemark1"));
    FaGetRemark1->RemarkGroup = S("REM_PURC");
    g->addWidget(LbReference, 4, 0);
    g->addWidget(Reference, 4, 1, 1, 3);
    g->addWidget(FaGetRemark1, 4, 4, 1, 6);

    // Row 5: the current line's lot, serial and measure; the second line-delete button.
    LbLot = label(S("LbLot"));
    // LotCode, Serial and QWeightSize sit in the header panel but are bound to DDt. They edit the
    // grid's current line and follow it as the grid moves.
    LotCode = new ui::DbEdit(DDt, S("LotCode"), PnHeader);
    LotCode->setObjectName(S("LotCode"));
    LotCode->setUpperCase(true);
    LotCode->setFixedWidth(130);
    BtSearchLot = searchButton(S("BtSearchLot"), PnHeader);
    connect(BtSearchLot, &QPushButton::clicked, this, [this] { LotCodeCustomDlg(); });
    LbSerial = label(S("LbSerial"));
    Serial = new ui::DbEdit(DDt, S("Serial"), PnHeader);
    Serial->setObjectName(S("Serial"));
    Serial->setMinimumWidth(180);
    LbMeasure = label(S("LbMeasure"));
    QWeightSize = numberEdit(DDt, S("QWeightSize"), PnHeader, S("#,##0.000"));
    QWeightSize->setFixedWidth(90);
    // A second delete-line button for windows without prices. FormShow shows either the footer or
    // this button, according to ShowPrices.
    BtDeleteLine2 = new QPushButton(PnHeader);
    BtDeleteLine2->setObjectName(S("BtDeleteLine2"));
    BtDeleteLine2->setFocusPolicy(Qt::NoFocus);
    connect(BtDeleteLine2, &QPushButton::clicked, this, [this] { BtDeleteLineClick(); });
    g->addWidget(LbLot, 5, 0);
    g->addLayout(box({LotCode, BtSearchLot}), 5, 1);
    g->addWidget(LbSerial, 5, 2);
    g->addWidget(Serial, 5, 3, 1, 2);
    g->addLayout(box({LbMeasure, QWeightSize}), 5, 5);
    g->addWidget(BtDeleteLine2, 5, 8, 1, 2);
    // Column 9 takes all spare width, so the header fields keep their set widths when the window
    // widens.
    g->setColumnStretch(9, 1);
    main->addWidget(PnHeader);

    DgDt = new ui::DbGrid(DDt, m_client);
    DgDt->setObjectName(S("DgDt"));
    main->addWidget(DgDt, 1);
    // watchGrid pairs with the stopWatchingGrid call in the destructor.
    watchGrid();

    // Footer (with prices only): bill discounts from the order, the line buttons, the totals.
    PurchaseFooterHooks hooks;
    // Bill discounts come from the order, so the footer shows them but does not let them be typed.
    hooks.discountsEditable = false;
    hooks.showDeposit = true;
    // When a footer amount is left, the receipt recalculates from that header column and the
    // footer labels are redrawn.
    hooks.amountLeft = [this](const QString& column) {
        m_receipt->headerChanged(column);
        refreshFooter();
    };
    hooks.deleteLine = [this] { BtDeleteLineClick(); };
    // The footer's show-discount button sets the same flag as F11, then rebuilds the grid columns
    // to add or drop DiscountAmt.
    hooks.showDiscount = [this](bool shown) {
        m_showDiscAmt = shown;
        SetDgDtColumn();
    };
    // Assigns the newly built footer to this window's PurchaseFooter part. Afterwards the footer
    // members used elsewhere (PnFooter, LbTotal, BtDisc, GbTotal and the rest) point at the
    // widgets just made.
    static_cast<PurchaseFooter&>(*this) = buildPurchaseFooter(m_client, dw, hooks);
    main->addWidget(PnFooter);

    // Line pop-ups.
    buildLineMenus({{S("ราคาซื้อล่าสุด  ไม่ระบุผู้ขาย"), S("LastPrice"), [this] { LastPriceClick(false); }},
                    {S("ราคาซื้อล่าสุด เฉพาะผู้ขายนี้"), S("LastPriceVendor"), [this] { LastPriceClick(true); }}});

    // The window's steps around the receipt.
    dw->guardPendingNumber({PoHd, FaGetVendor1, FaGetVendor1->input(), FaGetWarehouse1, Reference, MrTaxNo});
    // The vendor of a receipt on credit comes from its order (a cash purchase types its own).
    if (m_receipt->n().onCredit)
        whenEntered(FaGetVendor1, [this] {
            // A stored receipt, or one whose PoHd header value is above zero, lets the vendor be
            // entered without comment. Otherwise the user is told to enter the order first, and
            // focus goes to the order field.
            if (!m_receipt->isNew() || m_receipt->headerValue(S("PoHd")).asInteger() > 0)
                return;
            ui::Dialogs::instance().information(receipts::text::EnterOrderFirst);
            PoHd->setFocus();
        });
    dw->onOpened = [this](bool found) { opened(found); };
    // A cash purchase has no order and no due date.
    if (!m_receipt->n().onCredit)
        for (QWidget* w : std::initializer_list<QWidget*>{LbPoNo, PoHd, BtSearchPoNo, LbCredit, DueDays, LbDue, DueDate})
            w->hide();
    // Numbers typed by hand and none typed: said once here, and the receipt
    // goes on as a new one; the save asks for the number again in its field.
    dw->canLeaveNumber = [this](const QString& typed) {
        // The message shows only for a blank number on a receipt without automatic numbering.
        // Returning true in both cases lets focus leave the field.
        if (typed.trimmed().isEmpty() && !m_receipt->autoNumber())
            ui::Dialogs::instance().information(document::kNumberMissingMessage);
        return true;
    };
    dw->onSaved = [this] { afterSaved(); };
    dw->onDeleted = [this] { AcNewExecute(); };
    dw->onCalculated = [this] { refreshFooter(); };
    // The receipt calculates on its own too (order taken, lines assigned): the footer's labels
    // follow the header's amounts whoever moved them.
    connect(DHd, &ui::DataSource::valueChanged, this, [this] { refreshFooter(); });

    // Header exits. (The window sees every event of the application first: its keys and
    // focus rules need no filter of their own on the fields.)
    connect(PoHd, &ui::DbEdit::exited, this, [this](const QVariant&) { PoHdExit(); });
    // old is the vendor before editing. A changed, positive vendor on a new receipt is offered to
    // setVendor, and the lookup is cleared if that refuses it. A stored receipt skips setVendor.
    connect(FaGetVendor1, &lookup::TFaLookup::exited, this, [this](const QVariant& old) {
        const qint64 now = m_receipt->headerValue(S("Vendor")).asInteger();
        if (now > 0 && now != db::Value(old).asInteger() && m_receipt->isNew() && !m_receipt->setVendor(now))
            FaGetVendor1->clear();
        refreshFooter();
    });
    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex. So the
    // selections made in code by AcNewExecute and opened neither write SubType nor look up a
    // series.
    connect(GetSubType, &QComboBox::activated, this, [this](int) {
        // The chosen item's data (the subtype code) goes into SubType, then lookUpSeries runs for
        // it.
        m_receipt->header().setField(S("SubType"), GetSubType->currentData());
        m_receipt->lookUpSeries();
    });
    // Compared as dates, so leaving the field with the same date does not rerun dateLeft.
    connect(FaGetDate1, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        if (db::Value(old).asDate() != m_receipt->headerValue(m_receipt->n().date).asDate())
            m_receipt->dateLeft();
    });
    // Compared as variants; any change, including clearing the days, reruns dueDaysChanged.
    connect(DueDays, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        if (old != m_receipt->headerValue(S("DueDays")).variant())
            m_receipt->dueDaysChanged();
    });
    // A rejected due date puts focus back in the field, with the value left for the user to
    // correct.
    connect(DueDate, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        if (old != m_receipt->headerValue(S("DueDate")).variant() && !m_receipt->checkDueOrTaxDate(S("DueDate")))
            DueDate->setFocus();
    });
    // A changed tax invoice number goes to taxNumberLeft; if that returns false, focus goes back
    // to the field.
    connect(MrTaxNo, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        if (old != m_receipt->headerValue(m_receipt->n().taxNo).variant() && !m_receipt->taxNumberLeft())
            MrTaxNo->setFocus();
    });
    connect(MrTaxDate, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        if (old != m_receipt->headerValue(m_receipt->n().taxDate).variant() && !m_receipt->checkDueOrTaxDate(m_receipt->n().taxDate))
            MrTaxDate->setFocus();
    });
    // Unlike the other date checks, focus comes back through a zero-delay timer, after Qt has
    // finished moving focus away.
    connect(MrPrintTaxDate, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        if (old != m_receipt->headerValue(m_receipt->n().printTaxDate).variant() && !m_receipt->checkReportDate())
            QTimer::singleShot(0, MrPrintTaxDate, [this] { MrPrintTaxDate->setFocus(); });
    });
    // Deferred with a zero-delay timer, so fetchRate runs once the activation has been fully
    // handled.
    connect(MainCurrency, &QComboBox::activated, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_receipt->fetchRate();
            // The rate can be edited only for a currency other than the one in the MainCurrencyId
            // setting; for the main currency it stays disabled.
            const bool main = m_receipt->headerValue(S("CurrencyId")).asInteger()
                == TDM::instance().config(S("MainCurrencyId")).asInteger();
            Rate->setEnabled(!main);
            if (!main)
                Rate->setFocus();
            refreshFooter();
        });
    });
    // After a VAT mode change the receipt recalculates from Price_IE; with a positive total on
    // credit, focus moves on to the credit days.
    connect(Price_IE, &QComboBox::activated, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_receipt->headerChanged(S("Price_IE"));
            refreshFooter();
            // A cash purchase has no credit days: the focus stays.
            if (m_receipt->headerValue(S("Total")).asFloat() > 0 && m_receipt->n().onCredit)
                DueDays->setFocus();
        });
    });
    // Leaving the tax code recalculates from it; with a positive total, focus then goes to the tax
    // invoice number after the current focus change.
    connect(FaGetTaxCode1, &lookup::TFaGetTaxCode::exited, this, [this] {
        m_receipt->headerChanged(S("TaxCode"));
        refreshFooter();
        if (m_receipt->headerValue(S("Total")).asFloat() > 0)
            QTimer::singleShot(0, MrTaxNo, [this] { MrTaxNo->setFocus(); });
    });

    // The current line's own editors.
    connect(LotCode, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        // currentRow() is negative when the grid has no current line, and nothing is assigned
        // then. Comparing trimmed values means added spaces alone do not reassign the lot.
        const int row = currentRow();
        const QString now = row < 0 ? QString() : m_receipt->lines().field(row, S("LotCode")).asString().trimmed();
        if (row >= 0 && now != db::Value(old).asString().trimmed())
            m_receipt->assignLot(row, now);
    });
    connect(Serial, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        const int row = currentRow();
        const QString now = row < 0 ? QString() : m_receipt->lines().field(row, S("Serial")).asString().trimmed();
        // An emptied serial is not passed on; only a non-empty serial that differs from the old
        // one is assigned.
        if (row >= 0 && !now.isEmpty() && now != db::Value(old).asString().trimmed())
            m_receipt->assignSerial(row, now);
    });
    connect(QWeightSize, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        const int row = currentRow();
        if (row < 0)
            return;
        const double now = m_receipt->lines().field(row, S("QWeightSize")).asFloat();
        // A refused measure brings focus back to the measure field once the current focus change
        // is done.
        if (now != db::Value(old).asFloat() && !m_receipt->setMeasure(row, now))
            QTimer::singleShot(0, QWeightSize, [this] { QWeightSize->setFocus(); });
    });
    // Runs on each move of the lines' cursor: it may fill a default product type, then updates the
    // line editors and shows stock for the new line.
    connect(DDt, &ui::DataSource::moved, this, [this] {
        // A line of a window of all kinds without a kind is goods.
        db::DataSet& ln = m_receipt->lines();
        const int row = currentRow();
        // Only in kind-A windows, and only on a freshly inserted line whose ProductType is still
        // blank, is the type set to P.
        if (m_receipt->mode().DocKind == u"A" && row >= 0 && ln.state(row) == db::RowState::Inserted
            && ln.field(row, S("ProductType")).asString().trimmed().isEmpty())
            ln.setField(row, S("ProductType"), S("P"));
        refreshLineEditors();
        showStock();
    });
    // The line's product decides its editors, also when the receipt assigns it in one batch
    // (a code typed on a free line).
    connect(DDt, &ui::DataSource::rowsChanged, this, [this](int first, int last) {
        // A batch that does not include the current row leaves the line editors as they are.
        const int row = currentRow();
        if (row >= first && row <= last)
            refreshLineEditors();
    });
    // Enter leaves the quantity for the line's lot and serial, and they lead back into the grid.
    DgDt->onAdvance = [this](int row, int column) { return toLineEditors(row, column); };

    // F11 held (or the show-discount button) shows the discount amounts.
    DgDt->onKeyDown = [this](QKeyEvent* k) {
        // Auto-repeat presses are ignored, so holding F11 rebuilds the columns once. Without
        // prices there are no discount columns to show, and the key goes on to the grid.
        if (k->key() == Qt::Key_F11 && !k->isAutoRepeat() && m_receipt->mode().ShowPrices) {
            m_showDiscAmt = true;
            SetDgDtColumn();
            return true;
        }
        return false;
    };
    DgDt->onKeyUp = [this](QKeyEvent* k) {
        // Releasing F11 hides the amounts again. The m_showDiscAmt check skips a rebuild when the
        // press had no effect.
        if (k->key() == Qt::Key_F11 && !k->isAutoRepeat() && m_showDiscAmt) {
            m_showDiscAmt = false;
            SetDgDtColumn();
            return true;
        }
        return false;
    };
    // Returns false in every case, so the grid never deletes the row itself. After confirmation,
    // the receipt's deleteLine runs from a zero-delay timer for the row captured when the question
    // was asked.
    DgDt->confirmDelete = [this] {
        const int row = currentRow();
        if (row < 0 || !ui::Dialogs::instance().question(S("Delete record?"), QColor()))
            return false;
        // The receipt deletes the line itself (a sold serial stays).
        QTimer::singleShot(0, this, [this, row] {
            if (m_receipt->deleteLine(row))
                SetDgDtColumn();
        });
        return false;
    };

    // Tab runs through the header fields in this order and then into the grid; widgets not named
    // here keep Qt's default order.
    setMinimumWidth(800);
    setTabOrder(MrNo, PoHd);
    setTabOrder(PoHd, MrTaxNo);
    setTabOrder(MrTaxNo, MrTaxDate);
    setTabOrder(MrTaxDate, MrPrintTaxDate);
    setTabOrder(MrPrintTaxDate, DueDays);
    setTabOrder(DueDays, DueDate);
    setTabOrder(DueDate, Reference);
    setTabOrder(Reference, DgDt);
    resize(1366, 740);
    // From here on eventFilter handles keys and focus; before this it passes every event to the
    // base class.
    m_ready = true;
}


// Puts every caption into the session's language. It then rebuilds the grid columns, whose titles
// depend on the language too, and the footer labels. It is called from FormShow and after each
// language toggle.
void TFrMrTran::RefreshScreen()
{
    const bool th = Session::current().LanguageThai;
    // The Thai texts are UTF-8 literals and the English ones Latin-1, hence the two conversions.
    auto t = [&](QLabel* l, const char* thai, const char* english) {
        l->setText(th ? QString::fromUtf8(thai) : QString::fromLatin1(english));
    };
    t(LbDocNo, "เลขที่เอกสาร", "DocNo");
    t(LbDate, "วันที่", "Date");
    t(LbSubType, "ประเภท", "Sub Type");
    t(LbBranch, "สาขาที่รับ", "Branch");
    t(LbPoNo, "เลขที่ใบสั่งซื้อ", "PO No");
    t(LbTaxNo, "เลขที่ใบกำกับ", "Tax No");
    t(LbTaxDate, "วันที่ใบกำกับ", "Tax Date");
    t(LbPrintTaxDate, "วันที่รายงานภาษี", "Tax Print Date");
    t(LbPriceIE, "ประเภทราคา", "Invoice Type I/E");
    t(LbCredit, "เครดิต(วัน)", "Credit(Day)");
    t(LbDue, "ครบกำหนด", "Due");
    t(LbReference, "อ้างอิง", "Ref");
    t(LbLot, "Lot No.", "Lot No.");
    t(LbSerial, "Serial No.", "Serial No.");
    t(LbDiscName, "รายละเอียด", "Description");
    t(LbDiscRate, "ส่วนลด(%)", "Discount(%)");
    t(LbDiscAmt, "ส่วนลด", "Discount");
    t(LbPrepaid, "หักมัดจำ", "Less Prepaid");
    t(LbTaxAmt, "มูลค่าสินค้ามีภาษี", "Product Tax");
    t(LbNoTaxAmt, "มูลค่าสินค้าไม่มีภาษี", "Product No Tax");
    t(LbTaxTotal, "ภาษีมูลค่าเพิ่ม", "Tax");
    t(LbTotal, "รวมทั้งสิ้น", "Total");
    t(LbDeliveryCost, "ค่าขนส่ง", "Delivery Cost");
    // The lookup frames keep their own Thai captions until the language changes.
    struct Frame {
        QLabel* label;
        QString thai;
        const char* english;
    };
    for (const Frame& f : {Frame{FaGetVendor1->LbCaption, S("รหัสผู้ขาย"), "Vendor"},
                           Frame{FaGetTaxCode1->LbCaption, S("อัตราภาษี"), "Tax"},
                           Frame{FaGetWarehouse1->LbCaption, S("คลังสินค้า"), "WareHouse"},
                           Frame{FaGetRemark1->LbCaption, S("หมายเหตุ"), "Remark"}})
        f.label->setText(th ? f.thai : QString::fromLatin1(f.english));
    // The measure caption comes from the mode, whichever language is set.
    LbMeasure->setText(m_receipt->mode().MeasureLabel);
    LbRate->setText(S("อัตราแลกเปลียน / ") + TDM::instance().MainCurrencyName.trimmed());
    BtDeleteLine->setText(th ? S("ลบรายการ") : S("Del Line"));
    BtDeleteLine2->setText(th ? S("ลบรายการ") : S("Del Line"));
    BtDisc->setText(th ? S("แสดงส่วนลด (F11)") : S("Show Disc(F11)"));
    GbDiscount->setTitle(th ? S("ส่วนลดท้ายบิล") : S("Discount"));
    GbTotal->setTitle(th ? S("ยอดรวม") : S("Amount"));
    // The VAT-mode items follow the language; the stored letter stays.
    Price_IE->setItemText(0, th ? S("ราคารวมภาษี") : S("Include VAT"));
    Price_IE->setItemText(1, th ? S("ราคายังไม่รวมภาษี") : S("Exclude VAT"));
    SetDgDtColumn();
    refreshFooter();
}

void TFrMrTran::ToolBar1Click()
{
    Session& s = Session::current();
    // Flips the session-wide language flag; only this window is redrawn here.
    s.LanguageThai = !s.LanguageThai;
    RefreshScreen();
}

void TFrMrTran::FormShow()
{
    // The first show builds the window. When companyIsABranch is false, the rest, including
    // TFrForm::FormShow, is skipped.
    if (!m_built)
        build();
    if (!companyIsABranch())
        return;
    const receipts::ReceiptMode& rm = m_receipt->mode();
    // Read on each show: a yes in EditPricePO keeps the units, prices and totals of order lines
    // editable.
    m_editOrderPrices = TDM::instance().config(S("EditPricePO")).isYes();
    PnFooter->setVisible(rm.ShowPrices);
    BtDeleteLine2->setVisible(!rm.ShowPrices);
    LbMeasure->setVisible(rm.ShowMeasure);
    QWeightSize->setVisible(rm.ShowMeasure);
    // The header warehouse is shown only for goods kinds.
    FaGetWarehouse1->setVisible(rm.goodsKind());
    RefreshScreen();
    fillSubTypes();
    TFrForm::FormShow();
    BPrint->show();
}

void TFrMrTran::fillSubTypes()
{
    // Refilled on each call from GoodsReceipt::subTypes(): the text is shown and the code is the
    // item data that findData looks up.
    GetSubType->clear();
    for (const auto& [code, text] : receipts::GoodsReceipt::subTypes())
        GetSubType->addItem(text, code);
}

void TFrMrTran::AcNewExecute()
{
    // The base class starts the new receipt first. The header fields below then return to their
    // state for a new entry.
    TFrForm::AcNewExecute();
    // The date is the server's and the subtype the first offered until the number is left.
    FaGetDate1->setEnabled(false);
    GetSubType->setEnabled(true);
    const QString sub = m_receipt->headerValue(S("SubType")).asString().trimmed();
    // findData gives -1 for an unknown or blank subtype, and std::max with 0 falls back to the
    // first item.
    GetSubType->setCurrentIndex(std::max(0, GetSubType->findData(sub)));
    BtSearchMrNo->setEnabled(true);
    PoHd->setEnabled(true);
    BtSearchPoNo->setEnabled(true);
    // Cleared, so the first order left in PoHd always counts as a change and is taken.
    m_orderOnEnter.clear();
    // A receipt on credit takes its vendor from the order; a cash purchase's is typed.
    FaGetVendor1->setEnabled(!m_receipt->n().onCredit);
    FaGetTaxCode1->setEnabled(true);
    Price_IE->setEnabled(true);
    // Currency and rate stay locked until an order is taken or a receipt is opened.
    MainCurrency->setEnabled(false);
    Rate->setEnabled(false);
    FaGetWarehouse1->setEnabled(m_receipt->mode().goodsKind());
    AcPrint->setEnabled(false);
    setStatusText(1, QString());
    LbBranchName->clear();
    m_showDiscAmt = false;
    SetDgDtColumn();
    refreshLineEditors();
    refreshFooter();
    MrNo->setFocus();
}

// found separates a stored receipt, whose order, VAT code and first-time fields are locked, from a
// new one.
void TFrMrTran::opened(bool found)
{
    // What the state rules did not already say (paid, the payment, deleted, posted).
    QStringList told;
    // actions fills told with the messages the state rules already gave. Each open message is
    // shown only if it is not among them, so no message appears twice.
    m_receipt->actions(&told);
    for (const QString& m : m_receipt->openMessages())
        if (!told.contains(m))
            ui::Dialogs::instance().information(m);
    BtSearchMrNo->setEnabled(false);
    FaGetDate1->setEnabled(false);
    // The subtype can be changed on a new receipt, or on a stored one whose subtype is blank.
    GetSubType->setEnabled(!found || m_receipt->headerValue(S("SubType")).asString().trimmed().isEmpty());
    const QString sub = m_receipt->headerValue(S("SubType")).asString().trimmed();
    GetSubType->setCurrentIndex(std::max(0, GetSubType->findData(sub)));
    // A stored receipt keeps its order, its VAT code and (with a deposit) its vendor.
    PoHd->setEnabled(!found);
    BtSearchPoNo->setEnabled(!found);
    FaGetTaxCode1->setEnabled(!found);
    const bool main = m_receipt->headerValue(S("CurrencyId")).asInteger()
        == TDM::instance().config(S("MainCurrencyId")).asInteger();
    Rate->setEnabled(!main);
    LbBranchName->setText(branchName(m_receipt->headerValue(S("ToBranchCode")).asString()));
    m_showDiscAmt = false;
    SetDgDtColumn();
    refreshLineEditors();
    refreshFooter();
    if (!m_receipt->n().onCredit) {
        // A cash purchase: the vendor next (a new one), else the reference.
        FaGetVendor1->setEnabled(!found || m_receipt->headerValue(S("PrepaidAmount")).asFloat() == 0);
        if (!found)
            FaGetVendor1->input()->setFocus();
        else
            Reference->setFocus();
    } else if (PoHd->isEnabled()) {
        PoHd->setFocus();
        PoHdEnter();
    } else
        Reference->setFocus();
}

void TFrMrTran::refreshFooter()
{
    // Returns at once until build has made the receipt, since RefreshScreen and the header signal
    // can call here.
    if (!m_receipt)
        return;
    const arithmetic::DocumentModel& m = m_receipt->binding().model();
    const bool th = Session::current().LanguageThai;
    LbSumDisc->setText((th ? S("ส่วนลดรวม  ") : S("Discount ")) + arithmetic::MoneyText(m.SumDiscount));
    LbAmountProduct->setText((th ? S("มูลค่าสินค้า  ") : S("Amount ")) + arithmetic::MoneyText(m.AmountProduct));
    // The English caption replaces the model's only when the model holds the default
    // kTaxAdjustedCaption; any other caption is shown as it is in both languages.
    const bool plain = m.taxAdjustedCaption == QString::fromUtf16(arithmetic::kTaxAdjustedCaption);
    TaxAdjusted->setText(plain && !th ? S("Tax Adjusted") : m.taxAdjustedCaption);
    TaxAdjusted->setChecked(m.TaxAdjusted);
    QPalette p = TaxTotal->palette();
    // A highlighted tax total turns red. Otherwise the window's own text colour is set back, so
    // the red does not stay once the highlight ends.
    p.setColor(QPalette::Text, m.taxTotalHighlighted ? Qt::red : palette().color(QPalette::Text));
    TaxTotal->setPalette(p);
}

// The lot editor serves lot-controlled goods, the serial editor serial-controlled ones.
void TFrMrTran::refreshLineEditors()
{
    // flag reads a Y column of the current line and is false when there is no line. The measure
    // editor is enabled only for a line with a positive Product.
    const int row = currentRow();
    const db::DataSet& ln = m_receipt->lines();
    const auto flag = [&](const char* column) {
        return row >= 0 && ln.field(row, QString::fromLatin1(column)).asString().trimmed() == u"Y";
    };
    const bool lot = flag("LotControl");
    const bool serial = flag("UseSerial");
    LotCode->setEnabled(lot);
    BtSearchLot->setEnabled(lot);
    Serial->setEnabled(serial);
    QWeightSize->setEnabled(row >= 0 && ln.field(row, S("Product")).asInteger() > 0);
}

// Enter on a line's cell with nothing more to type up to its quantity: the line's lot (then its
// serial) is typed next, when its product keeps them.
bool TFrMrTran::toLineEditors(int row, int column)
{
    // Say Quantity is column 5. Enter in column 5 moves to the lot. Enter in column 3 does so only
    // if columns 4 and 5 are each hidden or read-only for this row. Enter in column 6 returns
    // false, and the grid advances by itself.
    const int quantity = DgDt->columnOf(S("Quantity"));
    if (row != currentRow() || quantity < 0 || column > quantity)
        return false;
    for (int c = column + 1; c <= quantity; ++c)
        if (!DgDt->isColumnHidden(c) && !DgDt->isCellReadOnly(row, c))
            return false;
    // The lot comes before the serial; with neither enabled, the grid keeps Enter.
    ui::DbEdit* editor = LotCode->isEnabled() ? LotCode : Serial->isEnabled() ? Serial : nullptr;
    if (!editor)
        return false;
    editor->setFocus();
    editor->selectAll();
    return true;
}

// From the line's lot or serial back into the grid: the next cell after the quantity.
void TFrMrTran::backToGrid()
{
    // Focus goes to the grid first, even when there is no row or Quantity column to continue from.
    const int row = currentRow();
    const int quantity = DgDt->columnOf(S("Quantity"));
    DgDt->setFocus();
    if (row < 0 || quantity < 0)
        return;
    // Moves to the next editable cell after the quantity. If there is none, a new line is appended
    // where the grid allows inserts; otherwise focus just stays in the grid.
    if (const QModelIndex next = DgDt->nextEditableCell(row, quantity); next.isValid())
        DgDt->setCurrentIndex(next);
    else if (DgDt->allowInsert)
        DgDt->appendLine();
}

// The grid's columns by kind, language and mode (SetGrid for each).
void TFrMrTran::SetDgDtColumn()
{
    // Rebuilds the whole column list on each call, because which columns exist, their captions and
    // their read-only rules depend on the kind, language, ShowPrices, onCredit and the F11 flag.
    if (!m_receipt)
        return;
    setStatusText(1, QString());
    const bool th = Session::current().LanguageThai;
    const receipts::ReceiptMode& rm = m_receipt->mode();
    const bool goods = rm.goodsKind();
    db::DataSet& ln = m_receipt->lines();
    // fromOrder is true for a line with a PoNo; lockedOrderLine adds that EditPricePO is off. Both
    // read the lines when the grid asks, not when the columns are built.
    const auto fromOrder = [&ln](int row) { return !ln.field(row, S("PoNo")).asString().trimmed().isEmpty(); };
    const auto lockedOrderLine = [this, fromOrder](int row) { return fromOrder(row) && !m_editOrderPrices; };
    PurchaseColumns c(/*readOnly*/ false);
    if (rm.DocKind == u"A")
        c.addProductType(th, false).readOnlyIf = fromOrder;
    // A non-goods receipt picks each line's order through its own PONo button (or F5).
    if (!goods) {
        GridColumn& po = c.add(S("PONo"), th ? 15 : 10, S("PO No."), GridColumn::Button);
        po.onButton = [this](int row) { PoNoCustomDlg(row); };
        po.keys.insert(Qt::Key_F5, [this](int row) { PoNoCustomDlg(row); });
    }
    // A receipt on credit takes lines by bar code, a cash purchase by the own product code.
    const bool byBarCode = m_receipt->n().onCredit;
    const QString codeField = byBarCode ? S("BarCode") : S("ProductCode");
    // 15 characters wide for a bar code on goods, 20 otherwise.
    GridColumn& code = c.add(codeField, byBarCode && goods ? 15 : 20,
                           byBarCode ? S("BAR CODE") : th ? (goods ? S("รหัสสินค้า") : S("รหัส")) : S("Code"),
                           GridColumn::Button);
    code.readOnlyIf = fromOrder;
    code.onButton = [this](int row) { ProductCodeCustomDlg(row); };
    code.keys.insert(Qt::Key_F5, [this](int row) { ProductCodeCustomDlg(row); });
    // codeField and byBarCode are captured by value, because the columns outlive this call. An
    // unchanged trimmed code does nothing. Otherwise the receipt fills the line and the columns
    // are rebuilt, since the new product can change rules such as the quantity's serial lock.
    code.onExit = [this, byBarCode, codeField](int row, const QVariant& old) {
        const QString now = m_receipt->lines().field(row, codeField).asString().trimmed();
        if (now == db::Value(old).asString().trimmed())
            return;
        if (byBarCode)
            m_receipt->assignBarCode(row, now);
        else
            m_receipt->assignProduct(row, now);
        SetDgDtColumn();
        showStock();
    };
    GridColumn& name = c.add(S("ProductName"), 50,
                           th ? (goods ? S("ชื่อสินค้า") : S("รายละเอียด")) : S("Description"), GridColumn::Text, true);
    name.popup = PopDetail;
    if (goods) {
        GridColumn& wh = c.add(S("WhCode"), 8, th ? S("คลัง") : S("WH"), GridColumn::Button);
        // Warehouse codes are up to 8 capitals and digits ("WA999999"), shown whole beside the cell's button.
        wh.width = std::max(wh.width, DgDt->fontMetrics().horizontalAdvance(QString(8, u'W')) + 30);
        wh.readOnlyIf = [&ln, th](int row) {
            const QString t = ln.field(row, S("ProductType")).asString().trimmed();
            return th ? t == u"S" : !(t.isEmpty() || t == u"P");
        };
        wh.onButton = [this](int row) { WhCodeCustomDlg(row); };
        wh.keys.insert(Qt::Key_F5, [this](int row) { WhCodeCustomDlg(row); });
        // Only a warehouse that differs from the old one (trimmed) reaches assignWarehouse.
        wh.onExit = [this](int row, const QVariant& old) {
            const QString now = m_receipt->lines().field(row, S("WhCode")).asString().trimmed();
            if (now != db::Value(old).asString().trimmed())
                m_receipt->assignWarehouse(row, now);
        };
    } else if (rm.ShowMeasure) {
        GridColumn& m = c.add(S("QWeightSize"), 8, rm.MeasureLabel, GridColumn::Number);
        m.displayFormat = S("#,##0.000");
        // A refused measure sends focus back to this line's QWeightSize cell.
        m.onExit = [this](int row, const QVariant& old) {
            const double now = m_receipt->lines().field(row, S("QWeightSize")).asFloat();
            if (now != db::Value(old).asFloat() && !m_receipt->setMeasure(row, now))
                documentWindow()->focusField(S("QWeightSize"), row);
        };
    }
    GridColumn& owed = c.add(S("OldQuantity"), 8, th ? S("จำนวนPO") : S("จำนวนค้างรับ"), GridColumn::Number, true);
    owed.displayFormat = S("#,##0");
    GridColumn& qty = c.add(S("Quantity"), 8, th ? S("จำนวนรับจริง") : S("Qnty"), GridColumn::Number);
    qty.displayFormat = S("#,##0");
    // Shown with thousands separators and no decimals, edited with up to four decimals; footerSum
    // asks the grid to total the column.
    qty.editFormat = S("0.####");
    qty.footerSum = true;
    if (goods)
        qty.readOnlyIf = [&ln](int row) { return ln.field(row, S("UseSerial")).asString().trimmed() == u"Y"; };
    // Example: old 10, typed 12. The cell is first set back to 10, then setQuantity(row, 12)
    // decides. If it refuses, focus returns to the cell.
    qty.onExit = [this](int row, const QVariant& old) {
        const double now = m_receipt->lines().field(row, S("Quantity")).asFloat();
        if (now == db::Value(old).asFloat())
            return;
        // The cell held the typed value; the receipt decides from what was there before.
        m_receipt->lines().setField(row, S("Quantity"), old);
        if (!m_receipt->setQuantity(row, now))
            documentWindow()->focusField(S("Quantity"), row);
    };
    GridColumn& unit = c.add(S("UnitName"), 8, th ? S("หน่วยนับ") : S("Units"), GridColumn::Button);
    unit.readOnlyIf = lockedOrderLine;
    unit.popup = PopDetail2;
    unit.onButton = [this](int row) { UnitNameCustomDlg(row); };
    unit.keys.insert(Qt::Key_F5, [this](int row) { UnitNameCustomDlg(row); });
    unit.onExit = [this](int row, const QVariant& old) {
        const QString now = m_receipt->lines().field(row, S("UnitName")).asString().trimmed();
        if (now != db::Value(old).asString().trimmed())
            m_receipt->assignUnit(row, now);
    };
    if (rm.ShowPrices) {
        // Price, discount and total appear only with prices. Order lines lock price and total
        // unless EditPricePO is set, and F7 opens the line's purchase history.
        GridColumn& pr = c.add(S("Price"), 9, th ? S("ราคา") : S("Price"), GridColumn::Number);
        pr.displayFormat = purchasePricePicture();
        pr.readOnlyIf = lockedOrderLine;
        pr.popup = PopLastPrice;
        pr.keys.insert(Qt::Key_F7, [this](int row) { PurcHistory(row); });
        c.add(S("Discount"), 9, th ? S("ส่วนลด") : S("Discount"));
        if (m_showDiscAmt)
            c.add(S("DiscountAmt"), 9, th ? S("ลด(รวม)") : S("Disc(Sum)"), GridColumn::Number, true);
        GridColumn& total = c.add(S("Total"), 9, th ? S("รวม") : S("Total"), GridColumn::Number);
        total.readOnlyIf = lockedOrderLine;
        // Same steps as the quantity: the old total goes back into the cell, then setLineTotal
        // applies the typed one.
        total.onExit = [this](int row, const QVariant& old) {
            const double now = m_receipt->lines().field(row, S("Total")).asFloat();
            if (now == db::Value(old).asFloat())
                return;
            m_receipt->lines().setField(row, S("Total"), old);
            m_receipt->setLineTotal(row, now);
        };
    }
    // The per-unit and summed tax, delivery and excise columns exist only for a priced receipt on
    // credit.
    if (rm.ShowPrices && m_receipt->n().onCredit) {
        c.add(S("LaotaxUom"), 9, S("ภาษี/หน่วย"), GridColumn::Number).displayFormat = S("#,##0.0000");
        GridColumn& lao = c.add(S("Laotax"), 9, S("ภาษี"), GridColumn::Number, true);
        lao.displayFormat = S("#,##0.0000");
        lao.footerSum = true;
        c.add(S("DeliveryCostUom"), 9, S("ค่าขนส่ง/หน่วย"), GridColumn::Number, true).displayFormat = S("#,##0.0000");
        GridColumn& dc = c.add(S("DeliveryCost"), 9, S("ค่าขนส่ง"), GridColumn::Number, true);
        dc.displayFormat = S("#,##0.0000");
        dc.footerSum = true;
        c.add(S("ExciseTaxUom"), 9, S("ภาษีสรรพสามิต/หน่วย"), GridColumn::Number, true).displayFormat = S("#,##0.0000");
        c.add(S("ExciseTax"), 9, S("ภาษีสรรพสามิต"), GridColumn::Number, true).displayFormat = S("#,##0.0000");
    }
    DgDt->setColumns(c.list());
    // Without prices the few columns leave room: the name takes what the grid has left.
    QHeaderView* h = DgDt->horizontalHeader();
    // Header sections are set by position, in c.list() order. ProductName stretches only when
    // there are no prices, and every other column is resizable by hand.
    for (int col = 0; col < c.list().size(); ++col)
        h->setSectionResizeMode(col, !rm.ShowPrices && c.list()[col].field == u"ProductName"
                                         ? QHeaderView::Stretch
                                         : QHeaderView::Interactive);
}

// The lines need an order (a receipt on credit) and a vendor first.
void TFrMrTran::focusRefused(const document::Refusal& r)
{
    // The field the refusal names (the order, or the cash purchase's reference).
    QWidget* w = documentWindow()->controlOf(r.field);
    (w && w != DgDt ? w : static_cast<QWidget*>(Reference))->setFocus();
}

// While the lines are typed the VAT code and (goods) the header warehouse stay as they are.
void TFrMrTran::linesEntered()
{
    FaGetTaxCode1->setEnabled(false);
    if (m_receipt->mode().goodsKind())
        FaGetWarehouse1->setEnabled(false);
}

void TFrMrTran::linesLeft()
{
    // Back from the lines, the VAT code is editable again only on a new receipt with an empty
    // order field. The warehouse is enabled again in every kind, also where FormShow hides it.
    FaGetTaxCode1->setEnabled(m_receipt->isNew() && PoHd->text().trimmed().isEmpty());
    FaGetWarehouse1->setEnabled(true);
}

bool TFrMrTran::eventFilter(QObject* watched, QEvent* e)
{
    // Before build has finished, the widgets compared below may not exist yet, so events go
    // straight to the base class.
    if (!m_ready)
        return TFrForm::eventFilter(watched, e);
    // A press on the toolbar toggles the language but is not consumed, so the toolbar still
    // handles the click.
    if (watched == m_toolBar && e->type() == QEvent::MouseButtonPress) {
        ToolBar1Click();
        return false;
    }
    // F5 in a field opens its search only while that search button is enabled, and the key is then
    // consumed.
    if (watched == MrNo && isKey(e, Qt::Key_F5) && BtSearchMrNo->isEnabled()) {
        BtSearchMrNoClick();
        return true;
    }
    if (watched == PoHd) {
        if (isKey(e, Qt::Key_F5) && BtSearchPoNo->isEnabled()) {
            BtSearchPoNoClick();
            return true;
        }
        // Focus entering the order field schedules PoHdEnter for after the focus change; the event
        // still goes on to the base class.
        if (e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { PoHdEnter(); });
    }
    if (watched == LotCode && isKey(e, Qt::Key_F5) && BtSearchLot->isEnabled()) {
        LotCodeCustomDlg();
        return true;
    }
    // Backtab from the lot or serial returns to the grid. Plain Enter, Return or Tab moves from
    // the lot to an enabled serial, and otherwise back into the grid. With Shift, Ctrl or Alt
    // these keys fall through to normal handling.
    if ((watched == LotCode || watched == Serial) && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool plain = !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (k->key() == Qt::Key_Backtab) {
            DgDt->setFocus();
            return true;
        }
        if (plain && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab)) {
            if (watched == LotCode && Serial->isEnabled())
                Serial->setFocus();
            else
                backToGrid();
            return true;
        }
    }
    return TFrForm::eventFilter(watched, e);
}

void TFrMrTran::BtSearchMrNoClick()
{
    // The kind filters the search. A receipt on credit searches receipt numbers and a cash
    // purchase its own numbers; the chosen code goes into the number field through choose.
    const QVariantHash settings{{S("Kind"), m_receipt->mode().DocKind}};
    const QString search = m_receipt->n().onCredit ? S("TFrSearchMrNo") : S("TFrSearchPcNo");
    if (const auto chosen = search::runSearch(search, this, settings))
        MrNo->choose(chosen->code.trimmed());
}

void TFrMrTran::PoHdEnter()
{
    // A number still being typed is settled through NumberExit before the order field is used.
    if (documentWindow()->numberPending())
        documentWindow()->NumberExit();
    // PoHdExit compares against this value, so leaving the field with the same order takes nothing
    // again.
    m_orderOnEnter = PoHd->text().trimmed();
    BtSearchPoNo->setEnabled(PoHd->isEnabled());
}

void TFrMrTran::BtSearchPoNoClick()
{
    if (documentWindow()->numberPending())
        documentWindow()->NumberExit();
    // The receipt's kind and ReceiptFilter N narrow the order search; the chosen order goes into
    // PoHd through choose.
    const QVariantHash settings{{S("PoType"), m_receipt->mode().DocKind}, {S("ReceiptFilter"), S("N")}};
    if (const auto chosen = search::runSearch(S("TFrSearchPoNo"), this, settings))
        PoHd->choose(chosen->code.trimmed());
}

// Leaving the order field: the order's open lines replace the receipt's.
void TFrMrTran::PoHdExit()
{
    // An empty order, the same order the field held on entry, or a disabled field takes nothing.
    // The value is upper-cased before comparing.
    const QString now = m_receipt->headerValue(S("PoNo")).asString().trimmed().toUpper();
    if (now.isEmpty() || now == m_orderOnEnter || !PoHd->isEnabled())
        return;
    if (documentWindow()->numberPending())
        documentWindow()->NumberExit();
    // The grid is painted once the order's lines are all there, not once a line.
    DgDt->setUpdatesEnabled(false);
    const bool taken = m_receipt->chooseOrder(now);
    DgDt->setUpdatesEnabled(true);
    BtSearchPoNo->setEnabled(false);
    if (!taken) {
        // Refused (the receipt told why and cleared the number where the rule says so).
        m_orderOnEnter.clear();
        BtSearchPoNo->setEnabled(true);
        SetDgDtColumn();
        QTimer::singleShot(0, PoHd, [this] { PoHd->setFocus(); });
        return;
    }
    // Remembered, so leaving the field again with the same order does nothing.
    m_orderOnEnter = now;
    // The storekeeper goes through the order's lines from the first.
    if (!m_receipt->lines().isEmpty())
        documentWindow()->lines()->setRecNo(0);
    // Once an order is taken, the order, VAT code and VAT mode are locked, and the rate follows
    // the order's currency.
    PoHd->setEnabled(false);
    FaGetTaxCode1->setEnabled(false);
    Price_IE->setEnabled(false);
    GetSubType->setEnabled(true);
    const bool main = m_receipt->headerValue(S("CurrencyId")).asInteger()
        == TDM::instance().config(S("MainCurrencyId")).asInteger();
    Rate->setEnabled(!main);
    LbBranchName->setText(branchName(m_receipt->headerValue(S("ToBranchCode")).asString()));
    SetDgDtColumn();
    refreshLineEditors();
    refreshFooter();
    // Focus goes to the tax invoice number once the current focus change is done.
    QTimer::singleShot(0, MrTaxNo, [this] { MrTaxNo->setFocus(); });
}

// Opens the order-line search for this vendor and kind. Only an accepted, non-empty choice with a
// positive line id is applied. A search that is not a TFrSearchLines returns with no effect, and
// the unique_ptr deletes it either way.
void TFrMrTran::PoNoCustomDlg(int row)
{
    const qint64 vendor = m_receipt->headerValue(S("Vendor")).asInteger();
    std::unique_ptr<search::TFrSearch> s(search::createSearch(S("TFrSearchPoDt"), this));
    auto* lines = qobject_cast<search::TFrSearchLines*>(s.get());
    if (!lines)
        return;
    lines->setSetting(S("Vendor"), vendor);
    lines->setSetting(S("PoType"), m_receipt->mode().DocKind);
    if (lines->exec() != QDialog::Accepted || lines->Result().trimmed().isEmpty() || lines->ChosenLineId() <= 0)
        return;
    GetSubType->setEnabled(true);
    m_receipt->pickOrderLine(row, lines->ChosenLineId());
    SetDgDtColumn();
    refreshLineEditors();
    documentWindow()->focusField(S("PONo"), row);
}

void TFrMrTran::ProductCodeCustomDlg(int row)
{
    db::DataSet& ln = m_receipt->lines();
    // A line that came from an order keeps its product, so no search opens.
    if (!ln.field(row, S("PoNo")).asString().trimmed().isEmpty())
        return;
    const receipts::ReceiptMode& rm = m_receipt->mode();
    const QString type = ln.field(row, S("ProductType")).asString().trimmed();
    // The search kind is P in kind-P windows; otherwise it is the line's ProductType, or A when
    // that is blank. For example, a kind-A window with a line of type S searches kind S.
    const QString kind = rm.DocKind == u"P" ? S("P") : !type.isEmpty() ? type : S("A");
    const QVariantHash settings{{S("Kind"), kind}, {S("Year"), m_receipt->headerValue(m_receipt->n().date).asDate().year()}};
    std::unique_ptr<search::TFrSearch> s(search::createSearch(S("TFrSearchProductService"), this));
    if (!s)
        return;
    for (auto it = settings.begin(); it != settings.end(); ++it)
        s->setSetting(it.key(), it.value());
    if (s->exec() != QDialog::Accepted || s->Result().trimmed().isEmpty())
        return;
    // After the product is set, the columns and line editors are redrawn for it, and focus moves
    // on to the quantity.
    m_receipt->assignProduct(row, s->Result().trimmed());
    SetDgDtColumn();
    refreshLineEditors();
    showStock();
    documentWindow()->focusField(S("Quantity"), row);
}

void TFrMrTran::UnitNameCustomDlg(int row)
{
    db::DataSet& ln = m_receipt->lines();
    // No unit search for a line without a product, nor for an order line unless EditPricePO is on,
    // the same rule as the column's read-only test.
    if (ln.field(row, S("Product")).asInteger() <= 0 || (!ln.field(row, S("PoNo")).asString().trimmed().isEmpty()
                                                         && !m_editOrderPrices))
        return;
    const QVariantHash settings{{S("Product"), ln.field(row, S("Product")).asInteger()}};
    if (const auto chosen = search::runSearch(S("TFrSearchUnit"), this, settings)) {
        m_receipt->assignUnit(row, chosen->code.trimmed());
        documentWindow()->focusField(S("UnitName"), row);
    }
}

void TFrMrTran::WhCodeCustomDlg(int row)
{
    db::DataSet& ln = m_receipt->lines();
    // Lines of type S get no warehouse search.
    if (ln.field(row, S("ProductType")).asString().trimmed() == u"S")
        return;
    // Any setting other than N, a blank one included, picks the search that shows stock on hand.
    const bool withStock = TDM::instance().config(S("SearchWHShowStock")).asString().trimmed() != u"N";
    const QVariantHash settings{{S("Product"), ln.field(row, S("Product")).asInteger()}};
    if (const auto chosen =
            search::runSearch(withStock ? S("TF_SearchWareHouseOnHand") : S("TF_SearchWareHouse"), this, settings)) {
        m_receipt->assignWarehouse(row, chosen->code.trimmed());
        documentWindow()->focusField(S("WhCode"), row);
    }
}

void TFrMrTran::LotCodeCustomDlg()
{
    const int row = currentRow();
    if (row < 0 || !LotCode->isEnabled())
        return;
    // Only lots valid on the receipt's date are offered.
    const QVariantHash settings{{S("ValidOnDate"), m_receipt->headerValue(m_receipt->n().date).asDate()}};
    if (const auto chosen = search::runSearch(S("TFrSearchLotNo"), this, settings))
        LotCode->choose(chosen->code.trimmed());
}

void TFrMrTran::BtDeleteLineClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // deleteLine may refuse; only an actual deletion redraws the columns, editors and footer.
    if (m_receipt->deleteLine(row)) {
        SetDgDtColumn();
        refreshLineEditors();
        refreshFooter();
    }
    // Focus returns to the grid whether or not the line was deleted.
    DgDt->setFocus();
}

void TFrMrTran::LastPriceClick(bool thisVendorOnly)
{
    const int row = currentRow();
    if (row < 0)
        return;
    // When lastPrice yields nothing, the line keeps its price and focus does not move.
    if (const auto p = m_receipt->lastPrice(row, thisVendorOnly)) {
        m_receipt->setPrice(row, *p);
        documentWindow()->focusField(S("Price"), row);
    }
}

// The print window for the receipt on screen, by its form code.
void TFrMrTran::AcPrintExecute()
{
    // A new receipt has nothing stored to print.
    if (m_receipt->isNew())
        return;
    DocPrintRequest r;
    r.DocNo = m_receipt->headerValue(m_receipt->n().number).asString();
    // The year comes from the receipt's date and the print code from the receipt; together with
    // the number they pick the document to print.
    r.DocYear = m_receipt->headerValue(m_receipt->n().date).asDate().year();
    r.PrintCode = m_receipt->printCode();
    ShowDocPrintForm(this, r);
}

} // namespace meridox
