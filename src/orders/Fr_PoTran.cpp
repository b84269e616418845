/*
 * The purchase-order window builds its header, line grid and footer once its mode is known, and
 * binds them to a PurchaseOrder document that the DocumentWindow owns. FormShow builds on its
 * first call, and every later method expects those widgets and m_order to exist. Field exits, grid
 * column events and toolbar actions are passed to the order's methods, which is followed by
 * refreshFooter and, where grid flags can change, SetDgDtColumn. The state shared across methods
 * is m_order (a raw pointer into the window's document), the mode flags, and m_showDiscAmt, which
 * decides whether the discount-amount column is shown. The destructor detaches the window
 * callbacks before the fields are destroyed.
 */
#include "orders/Fr_PoTran.h"
#include "orders/PoTranShipping.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "data/units/QuantityTexts.h"
#include "framework/DocPrint.h"
#include "framework/DocumentWindow.h"
#include "framework/ToolIcons.h"
#include "framework/arithmetic/RoundDecimal.h"
#include "framework/lookup/Fa_GetDocNo.h"
#include "framework/lookup/Fa_GetRemark.h"
#include "framework/lookup/Fa_Lookup.h"
#include "framework/lookup/Fa_GetTaxCode.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/search/Fr_MemoLine.h"
#include "framework/search/Fr_Search.h"
#include "framework/Fr_LastPrice.h"
#include "orders/document/OrderApproval.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "data/Installation.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

using ui::GridColumn;

// S shortens QStringLiteral for the many column and object names below.
#define S QStringLiteral

namespace {

// The price picture by Config.PurchasePriceDecimal (3 when empty).
bool bothRequisitionApprovalsOff()
{
    // The result is true only when both trimmed settings are exactly "N". Any other value,
    // including an empty one, gives false. SetDgDtColumn uses it to set the grid flag and to
    // decide whether lines may be inserted or deleted.
    TDM& dm = TDM::instance();
    return dm.config(S("PORQ_Approved")).asString().trimmed() == u"N"
        && dm.config(S("PORQ_ApprovedDT")).asString().trimmed() == u"N";
}

} // namespace

// Only the flag is set here. The widgets and the order are made later by build, which runs on the
// first FormShow.
TFrPoTran::TFrPoTran(QWidget* parent) : PurchaseWindow(parent)
{
    m_stockOfGoodsOnly = false;
}

TFrPoTran::~TFrPoTran()
{
    // No focus change reaches the window while its fields go, and leaving
    // the number field as it goes opens nothing.
    stopWatchingGrid();
    if (FaGetDocNo1)
        FaGetDocNo1->blockSignals(true);
    // Each of these callbacks captures this. Clearing them keeps the DocumentWindow from calling
    // back into a form that is being destroyed.
    if (DocumentWindow* dw = documentWindow()) {
        dw->onOpened = nullptr;
        dw->onSaved = nullptr;
        dw->onCalculated = nullptr;
    }
    // The delivery dialog goes while the order it shows is still there.
    delete findChild<PoTranShipping*>(QString(), Qt::FindDirectChildrenOnly);
}

// The plain window adds nothing below row 4. TFrPoTran2 adds its extra lookups and remarks here.
void TFrPoTran::addHeaderFields(QGridLayout*, int) {}

// This changes the caption of FaGetRemark1, so build must have created it already, which it does
// before calling this. The new fields fill two rows starting at row: remarks in columns 0–5 and
// lookups in columns 6–9.
void TFrPoTran2::addHeaderFields(QGridLayout* g, int row)
{
    ui::DataSource* DHd = documentWindow()->header();
    const auto lookupOf = [&](const char* frameClass, const char* column, const char* name) {
        // The result of findLookupSpec is dereferenced, so a spec for frameClass must exist. Each
        // lookup frame is disabled and only shows the header value.
        auto* f = new lookup::TFaLookup(*lookup::findLookupSpec(QString::fromLatin1(frameClass)), DHd, QString::fromLatin1(column), PnHeader);
        f->setObjectName(QString::fromLatin1(name));
        f->setEnabled(false);
        return f;
    };
    FaGetBudgetNo1 = lookupOf("TFaGetBudgetNo", "BudGetNo", "FaGetBudgetNo1");
    FaGetCostCenterNo1 = lookupOf("TFaGetCostCenterNo", "CostNo", "FaGetCostCenterNo1");
    const auto remark = [&](const char* column, const char* name, const char* caption) {
        auto* f = new lookup::TFaGetRemark(DHd, QString::fromLatin1(column), PnHeader);
        f->setObjectName(QString::fromLatin1(name));
        f->RemarkGroup = S("REM_PURC");
        f->LbCaption->setText(QString::fromUtf8(caption));
        return f;
    };
    FaGetRemark2 = remark("Remark2", "FaGetRemark2", "หมายเหตุ 2");
    FaGetRemark3 = remark("Remark3", "FaGetRemark3", "หมายเหตุ 3");
    FaGetRemark1->LbCaption->setText(S("หมายเหตุ 1"));
    g->addWidget(FaGetRemark2, row, 0, 1, 6);
    g->addWidget(FaGetBudgetNo1, row, 6, 1, 4);
    g->addWidget(FaGetRemark3, row + 1, 0, 1, 6);
    g->addWidget(FaGetCostCenterNo1, row + 1, 6, 1, 4);
}

// The window is made once its mode is known: the order's kind is its mode.
void TFrPoTran::build()
{
    // m_built is set first so that FormShow never builds the window a second time.
    m_built = true;
    orders::OrderMode om;
    // When the mode has no kind, the order is "P".
    om.DocKind = mode.DocKind.isEmpty() ? S("P") : mode.DocKind;
    om.ShowMeasure = mode.ShowMeasure;
    om.RequireProject = mode.RequireProject;
    om.CheckInMode = mode.CheckInMode;
    auto doc = std::make_unique<orders::PurchaseOrder>(TDM::instance().database(), om);
    // The window takes ownership of the document through setDocument. m_order stays valid only
    // while the window keeps that document.
    m_order = doc.get();
    setDocument(std::move(doc));
    DocumentWindow* dw = documentWindow();
    // The calculator must be installed before any calculate call, because dwCalculate dereferences
    // dw->calculator().
    dw->setCalculator(m_order->makeCalculator());
    ui::DataSource* DHd = dw->header();
    ui::DataSource* DDt = dw->lines();

    auto* main = new QVBoxLayout(m_client);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    QGridLayout* g = makeHeaderPanel();

    // Row 0: number, date, subtype, branch.
    LbDocNo = label(S("LbDocNo"));
    FaGetDocNo1 = new ui::DbEdit(DHd, S("PoNo"), PnHeader);
    FaGetDocNo1->setObjectName(S("FaGetDocNo1"));
    FaGetDocNo1->setUpperCase(true);
    FaGetDocNo1->setFixedWidth(130);
    // The window is given the number edit, which its numberPending and NumberExit work on.
    dw->setNumberEdit(FaGetDocNo1);
    BtSearchNo = new QPushButton(S("..."), PnHeader);
    BtSearchNo->setObjectName(S("BtSearchNo"));
    BtSearchNo->setFixedWidth(26);
    BtSearchNo->setFocusPolicy(Qt::NoFocus);
    BtSearchNo->setToolTip(S("ค้นหาเลขที่เอกสาร"));
    connect(BtSearchNo, &QPushButton::clicked, this, [this] { BtSearchNoClick(); });
    LbDate = label(S("LbDate"));
    // At check-in the date shown is the check-in's.
    FaGetDate1 = new ui::DbDateEdit(DHd, mode.CheckInMode ? S("CheckInDate") : S("PoDate"), PnHeader);
    FaGetDate1->setObjectName(S("FaGetDate1"));
    FaGetDate1->setFixedWidth(100);
    LbSubType = label(S("LbSubType"));
    GetSubType = new QComboBox(PnHeader);
    GetSubType->setObjectName(S("GetSubType"));
    GetSubType->setMinimumWidth(150);
    LbBranch = label(S("LbBranch"));
    ui::ValueMap branchCodes;
    // The combo box shows each branch code as both its text and its value. The branch name goes
    // into LbBranchName when the box is activated and when an order is opened.
    for (const auto& [code, name] : branches())
        branchCodes.append({code, code});
    ToBranchCode = new ui::DbComboBox(DHd, S("ToBranchCode"), branchCodes, PnHeader);
    ToBranchCode->setObjectName(S("ToBranchCode"));
    ToBranchCode->setMinimumWidth(80);
    LbBranchName = label(S("LbBranchName"));
    auto* noBox = new QHBoxLayout;
    noBox->setSpacing(2);
    noBox->addWidget(FaGetDocNo1);
    noBox->addWidget(BtSearchNo);
    g->addWidget(LbDocNo, 0, 0);
    g->addLayout(noBox, 0, 1);
    g->addWidget(LbDate, 0, 2);
    g->addWidget(FaGetDate1, 0, 3);
    g->addWidget(LbSubType, 0, 4);
    g->addWidget(GetSubType, 0, 5);
    g->addWidget(LbBranch, 0, 6);
    auto* branchBox = new QHBoxLayout;
    branchBox->addWidget(ToBranchCode);
    branchBox->addWidget(LbBranchName, 1);
    g->addLayout(branchBox, 0, 7, 1, 3);

    // Row 1: vendor; requisition.
    FaGetVendor1 = new lookup::TFaGetVendor(DHd, PnHeader, S("Vendor"));
    FaGetVendor1->setObjectName(S("FaGetVendor1"));
    g->addWidget(FaGetVendor1, 1, 0, 1, 6);
    LbPurcReqNo = label(S("LbPurcReqNo"));
    PurcReqNo = new ui::DbEdit(DHd, S("porqno"), PnHeader);
    PurcReqNo->setObjectName(S("PurcReqNo"));
    PurcReqNo->setUpperCase(true);
    PurcReqNo->setFixedWidth(120);
    BSearchRequest = new QPushButton(S("..."), PnHeader);
    BSearchRequest->setObjectName(S("BSearchRequest"));
    BSearchRequest->setFixedWidth(26);
    BSearchRequest->setFocusPolicy(Qt::NoFocus);
    BSearchRequest->setToolTip(S("ค้นหาเลขที่เอกสาร"));
    connect(BSearchRequest, &QPushButton::clicked, this, [this] { BSearchRequestClick(); });
    LbPurcReqDate = label(S("LbPurcReqDate"));
    PurcReqDate = new ui::DbDateEdit(DHd, S("porqdate"), PnHeader);
    PurcReqDate->setObjectName(S("PurcReqDate"));
    PurcReqDate->setReadOnly(true);
    PurcReqDate->setFocusPolicy(Qt::NoFocus);
    PurcReqDate->setFixedWidth(100);
    auto* rqBox = new QHBoxLayout;
    rqBox->setSpacing(2);
    rqBox->addWidget(PurcReqNo);
    rqBox->addWidget(BSearchRequest);
    rqBox->addStretch(1);
    g->addWidget(LbPurcReqNo, 1, 6);
    g->addLayout(rqBox, 1, 7);
    g->addWidget(LbPurcReqDate, 1, 8);
    g->addWidget(PurcReqDate, 1, 9);

    // Row 2: paid type, price type, VAT code, currency and rate.
    LbPaidType = label(S("LbPaidType"));
    // PaidType stores C, Q or T and shows the text in the session language. It is disabled, so it
    // only displays the order's value.
    const ui::ValueMap paid = Session::current().LanguageThai
        ? ui::ValueMap{{S("เงินสด"), S("C")}, {S("เช็ค"), S("Q")}, {S("โอนเงิน"), S("T")}}
        : ui::ValueMap{{S("Cash"), S("C")}, {S("Cheque"), S("Q")}, {S("Bank transfer"), S("T")}};
    PaidType = new ui::DbComboBox(DHd, S("PaidType"), paid, PnHeader);
    PaidType->setObjectName(S("PaidType"));
    PaidType->setEnabled(false);
    LbPriceIE = label(S("LbPriceIE"));
    Price_IE = new ui::DbComboBox(DHd, S("Price_IE"),
                                  Session::current().LanguageThai
                                      ? ui::ValueMap{{S("แยก VAT"), S("E")}, {S("รวม VAT"), S("I")}}
                                      : ui::ValueMap{{S("Exclude VAT"), S("E")}, {S("Include VAT"), S("I")}},
                                  PnHeader);
    Price_IE->setObjectName(S("Price_IE"));
    Price_IE->setEnabled(false);
    FaGetTaxCode1 = new lookup::TFaGetTaxCode(DHd, S("TaxCode"), PnHeader);
    FaGetTaxCode1->setObjectName(S("FaGetTaxCode1"));
    FaGetTaxCode1->RateField = S("TaxRate");
    // When the user leaves the tax code, the order recalculates for TaxCode and the footer is
    // refreshed to match.
    connect(FaGetTaxCode1, &lookup::TFaGetTaxCode::exited, this, [this] {
        m_order->headerChanged(S("TaxCode"));
        refreshFooter();
    });
    ui::ValueMap currencies;
    db::DataSet& cur = TDM::instance().QMiscCurrency();
    // The list has one entry for each row of the cached currency set: the trimmed Code as text and
    // the Id as value.
    for (int r = 0; r < cur.recordCount(); ++r)
        currencies.append({cur.field(r, S("Code")).asString().trimmed(), cur.field(r, S("Id")).variant()});
    MainCurrency = new ui::DbComboBox(DHd, S("CurrencyId"), currencies, PnHeader);
    MainCurrency->setObjectName(S("MainCurrency"));
    connect(MainCurrency, &QComboBox::activated, this, [this] {
        // The header change is deferred to the next pass of the event loop, so it runs only after
        // every slot connected to activated has returned.
        QTimer::singleShot(0, this, [this] {
            m_order->headerChanged(S("CurrencyId"));
            refreshFooter();
        });
    });
    LbRate = label(S("LbRate"));
    Rate = numberEdit(DHd, S("Rate"), PnHeader, S("#,##0.0000"));
    Rate->setReadOnly(true);
    Rate->setFocusPolicy(Qt::NoFocus);
    Rate->setFixedWidth(80);
    g->addWidget(LbPaidType, 2, 0);
    g->addWidget(PaidType, 2, 1);
    g->addWidget(LbPriceIE, 2, 2);
    g->addWidget(Price_IE, 2, 3);
    g->addWidget(FaGetTaxCode1, 2, 4, 1, 2);
    g->addWidget(MainCurrency, 2, 6);
    auto* rateBox = new QHBoxLayout;
    rateBox->addWidget(LbRate);
    rateBox->addWidget(Rate);
    rateBox->addStretch(1);
    g->addLayout(rateBox, 2, 7, 1, 3);

    // Row 3: reference, ship date, credit.
    LbReference = label(S("LbReference"));
    Reference = new ui::DbEdit(DHd, S("Reference"), PnHeader);
    Reference->setObjectName(S("Reference"));
    LbShipDate = label(S("LbShipDate"));
    ShipDate = new ui::DbDateEdit(DHd, S("ShipDate"), PnHeader);
    ShipDate->setObjectName(S("ShipDate"));
    ShipDate->setFixedWidth(100);
    LbCredit = label(S("LbCredit"));
    CreditDays = numberEdit(DHd, S("CreditDays"), PnHeader, S("0"));
    CreditDays->setReadOnly(true);
    CreditDays->setFocusPolicy(Qt::NoFocus);
    CreditDays->setFixedWidth(50);
    LbDays = label(S("LbDays"));
    g->addWidget(LbReference, 3, 0);
    g->addWidget(Reference, 3, 1, 1, 3);
    g->addWidget(LbShipDate, 3, 4);
    g->addWidget(ShipDate, 3, 5);
    g->addWidget(LbCredit, 3, 6);
    auto* creditBox = new QHBoxLayout;
    creditBox->addWidget(CreditDays);
    creditBox->addWidget(LbDays);
    creditBox->addStretch(1);
    g->addLayout(creditBox, 3, 7);

    // Row 4: remark, contact.
    FaGetRemark1 = new lookup::TFaGetRemark(DHd, S("Remark"), PnHeader);
    FaGetRemark1->setObjectName(S("FaGetRemark1"));
    FaGetRemark1->RemarkGroup = S("REM_PURC");
    LbAttn = label(S("LbAttn"));
    AttnName = new ui::DbEdit(DHd, S("AttnName"), PnHeader);
    AttnName->setObjectName(S("AttnName"));
    g->addWidget(FaGetRemark1, 4, 0, 1, 6);
    g->addWidget(LbAttn, 4, 6);
    g->addWidget(AttnName, 4, 7, 1, 3);
    addHeaderFields(g, headerRows());
    if (mode.CheckInMode)
        buildCheckIn(g, headerRows());
    // Columns 1 and 9 take the spare width, so the number and branch or rate areas stretch and the
    // labels keep their size.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(9, 1);
    main->addWidget(PnHeader);

    DgDt = new ui::DbGrid(DDt, m_client);
    DgDt->setObjectName(S("DgDt"));
    main->addWidget(DgDt, 1);
    watchGrid();
    // The delivery place's button beside the credit days, and the due dates.
    new PoTranShipping(*this, g, 3, 8);

    // Footer: bill discounts, the line buttons, the totals.
    PurchaseFooterHooks hooks;
    // After a footer amount is left, the order recalculates for that column and the footer labels
    // are refreshed.
    hooks.amountLeft = [this](const QString& column) {
        m_order->headerChanged(column);
        refreshFooter();
    };
    hooks.deleteLine = [this] { BtDeleteLineClick(); };
    // The footer's discount button toggles m_showDiscAmt and rebuilds the columns, the same way
    // F11 does in gridKeys.
    hooks.showDiscount = [this](bool shown) {
        m_showDiscAmt = shown;
        SetDgDtColumn();
    };
    // Only the PurchaseFooter base part of this object is assigned. PnFooter, the footer labels,
    // BtDeleteLine, BtDisc and the group boxes all come from here.
    static_cast<PurchaseFooter&>(*this) = buildPurchaseFooter(m_client, dw, hooks);
    main->addWidget(PnFooter);

    // Line pop-ups.
    buildLineMenus({{S("ราคาซื้อล่าสุด"), S("LastPrice"), [this] { LastPriceClick(); }},
                    {S("ราคาล่าสุดไม่ระบุผู้ขาย"), S("N1"), [this] { N1Click(); }}});

    // Approval of a stored order waiting for a person (F9).
    AcApprove = makeAction(S("AcApprove"), S("Approved"), S("อนุมัติ"), Qt::Key_F9);
    connect(AcApprove, &QAction::triggered, this, [this] {
        // Any open edit is committed first. If the commit is refused, nothing is approved.
        if (ui::commitPendingEdit(this))
            AcApproveExecute();
    });
    AcApprove->setIcon(toolIcon(ToolPicture::Approve));
    BApprove = useApproveAction(AcApprove, S("BApprove"));
    // The button stays hidden and the action disabled until showApproval decides for a stored
    // order.
    BApprove->hide();
    AcApprove->setEnabled(false);

    // Window steps around the document.
    dw->guardPendingNumber({FaGetVendor1, FaGetVendor1->input(), PurcReqNo, Reference, ShipDate, AttnName});
    dw->onOpened = [this](bool found) { opened(found); };
    // A cancelled, posted or imported order is told as the number frame tells it.
    connect(dw, &DocumentWindow::numberExited, this, [dw](bool found) {
        if (found)
            lookup::TFaGetDocNo::checkOpened(*dw);
    });
    // A series numbered by hand (and every check-in) needs the number typed.
    dw->canLeaveNumber = [this](const QString& typed) {
        // Examples: a typed number always passes. An empty number passes only when the series
        // numbers itself and the window is not in check-in. In check-in with an empty number, the
        // message is shown and focus stays on the number.
        if (!typed.trimmed().isEmpty() || (m_order->autoNumber() && !mode.CheckInMode))
            return true;
        ui::Dialogs::instance().information(document::kNumberRequiredMessage);
        return false;
    };
    dw->onSaved = [this] { afterSaved(); };
    dw->onCalculated = [this] { refreshFooter(); };
    connect(FaGetVendor1, &lookup::TFaLookup::exited, this, [this](const QVariant& old) {
        // setVendor is called only when the new vendor id is positive, and it receives the
        // previous id. The footer and columns are refreshed in every case.
        const qint64 now = m_order->headerValue(S("Vendor")).asInteger();
        if (now > 0)
            m_order->setVendor(now, db::Value(old).asInteger());
        refreshFooter();
        SetDgDtColumn();
    });
    connect(PurcReqNo, &ui::DbEdit::exited, this, [this](const QVariant& old) { PurcReqNoExit(old); });
    PurcReqNo->installEventFilter(this);
    FaGetDocNo1->installEventFilter(this);
    connect(GetSubType, &QComboBox::activated, this, [this](int) {
        // The chosen code is written into SubType before lookUpSeries runs, so the series lookup
        // sees the new subtype.
        m_order->header().setField(S("SubType"), GetSubType->currentData());
        m_order->lookUpSeries();
    });
    connect(FaGetDate1, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        // In check-in the date field is bound to CheckInDate, so PoDate is not compared there.
        // Otherwise dateLeft is told whether the date changed.
        if (!mode.CheckInMode)
            m_order->dateLeft(db::Value(old).asDate() != m_order->headerValue(S("PoDate")).asDate());
    });
    connect(ToBranchCode, &QComboBox::activated, this, [this] {
        LbBranchName->setText(branchName(m_order->headerValue(S("ToBranchCode")).asString()));
    });
    // DgDtRowChanged: in a window of all kinds a line without a kind is goods.
    connect(DDt, &ui::DataSource::moved, this, [this] {
        db::DataSet& ln = m_order->lines();
        const int row = ln.recNo();
        // The row is checked against the bounds of the set before any field is read. Only a line
        // that has just been inserted, in a kind-"A" window, and has an empty ProductType is
        // changed.
        if (m_order->mode().DocKind == u"A" && row >= 0 && row < ln.recordCount() &&
            ln.state(row) == db::RowState::Inserted && ln.field(row, S("ProductType")).asString().trimmed().isEmpty())
            ln.setField(row, S("ProductType"), S("P"));
        showStock();
    });
    gridKeys();
    resize(1366, 740);
}

void TFrPoTran::dwCalculate(
    const std::function<void(const arithmetic::DocumentCalculator&, arithmetic::DocumentModel&)>& f)
{
    DocumentWindow* dw = documentWindow();
    // The lambda captures f and dw by reference, so calculate must call it before returning.
    dw->calculate([&](arithmetic::DocumentModel& m) { f(*dw->calculator(), m); });
}

void TFrPoTran::applyCaptions()
{
    const Session& s = Session::current();
    const bool th = s.LanguageThai;
    // The Thai text is taken as UTF-8 and the English text as Latin-1.
    auto t = [&](QLabel* l, const char* thai, const char* english) {
        l->setText(th ? QString::fromUtf8(thai) : QString::fromLatin1(english));
    };
    t(LbDocNo, "เลขที่ใบสั่งซื้อ", "Po No.");
    t(LbDate, "วันที่", "Date");
    t(LbSubType, "ประเภท", "Sub Type");
    t(LbBranch, "สาขาที่รับ", "Branch");
    t(LbPurcReqNo, "เลขใบขอซื้อ", "PR No");
    t(LbPurcReqDate, "วันที่ขอซื้อ", "PR Date");
    t(LbPaidType, "ชำระโดย", "Paid Type");
    t(LbPriceIE, "ราคา", "Price Type");
    t(LbReference, "อ้างอิง", "Ref.");
    t(LbShipDate, "วันที่ส่ง", "Ship Date");
    t(LbCredit, "เครดิต", "Credit");
    t(LbDays, "วัน", "Day(s)");
    t(LbAttn, "ผู้ติดต่อ", "Attn.");
    t(LbDiscName, "รายละเอียดส่วนลด", "Discount Description");
    t(LbDiscRate, "ส่วนลด (%)", "Disc (%)");
    t(LbDiscAmt, "จำนวนเงินส่วนลด", "Amount Disc.");
    t(LbTaxAmt, "มูลค่าสินค้ามีภาษี", "Product VAT");
    t(LbNoTaxAmt, "มูลค่าสินค้าไม่มีภาษี", "Product NoVAT");
    t(LbTaxTotal, "ภาษีมูลค่าเพิ่ม", "Tax");
    t(LbTotal, "รวมทั้งสิ้น", "Total");
    t(LbDeliveryCost, "ค่าขนส่ง", "Delivery Cost");
    // The rate label is always the Thai prefix followed by the main currency's name, whatever the
    // language.
    LbRate->setText(S("อัตราแลกเปลียน / ") + TDM::instance().MainCurrencyName.trimmed());
    BtDeleteLine->setText(th ? S("ลบรายการสินค้า") : S("Delete Line"));
    BtDisc->setText(th ? S("แสดงส่วนลด (F11)") : S("Show Disc.(F11)"));
    GbDiscount->setTitle(th ? S("ส่วนลดท้ายบิล") : S("Discount"));
    GbTotal->setTitle(th ? S("ยอดรวม") : S("Amount"));
    // In English only, every QLabel under the window, including the footer labels, is set to 10
    // points.
    if (!th)
        for (QLabel* l : findChildren<QLabel*>()) {
            QFont f = l->font();
            f.setPointSize(10);
            l->setFont(f);
        }
}

void TFrPoTran::FormShow()
{
    if (!m_built) {
        // The check-in database is prepared before build, so that build already sees it.
        if (mode.CheckInMode)
            checkInDatabase();
        build();
    }
    // When the company is not a branch, everything after this is skipped: captions, subtypes,
    // check-in display and the base FormShow.
    if (!companyIsABranch())
        return;
    applyCaptions();
    if (m_checkIn)
        checkInShow();
    fillSubTypes();
    TFrForm::FormShow();
    for (QToolButton* b : {BCopy, BPrint})
        b->show();
}

void TFrPoTran::fillSubTypes()
{
    // The box is cleared before it is refilled, so calling this on every FormShow never duplicates
    // entries.
    GetSubType->clear();
    for (const auto& [code, text] : orders::PurchaseOrder::subTypes())
        GetSubType->addItem(text, code);
}

void TFrPoTran::AcNewExecute()
{
    TFrForm::AcNewExecute();
    // New, then the number field: the date and subtype wait for the number.
    FaGetDate1->setEnabled(true);
    GetSubType->setEnabled(true);
    const QString sub = m_order->headerValue(S("SubType")).asString().trimmed();
    // findData returns -1 for a subtype that is not listed, and std::max turns that into the first
    // entry. For example, an empty SubType selects index 0.
    GetSubType->setCurrentIndex(std::max(0, GetSubType->findData(sub)));
    PurcReqNo->setReadOnly(false);
    BSearchRequest->setEnabled(true);
    BtSearchNo->setEnabled(true);
    AcCopy->setVisible(true);
    AcCopy->setEnabled(true);
    AcPrint->setEnabled(false);
    if (BApprove) {
        BApprove->hide();
        AcApprove->setEnabled(false);
    }
    setStatusText(1, QString());
    LbBranchName->clear();
    m_showDiscAmt = false;
    // Rebuilding the columns resets the grid flags for an empty new order, and the discount-amount
    // column is hidden again.
    SetDgDtColumn();
    refreshFooter();
    if (m_checkIn)
        checkInNew();
    FaGetDocNo1->setFocus();
}

void TFrPoTran::opened(bool found)
{
    // found is true when a stored order was read. Of the open messages, only the Referred text is
    // shown.
    const QStringList messages = m_order->openMessages();
    if (found) {
        // A stored order keeps its requisition.
        PurcReqNo->setReadOnly(true);
        BSearchRequest->setEnabled(false);
        for (const QString& m : messages)
            if (m == orders::text::Referred)
                ui::Dialogs::instance().information(m);
        if (const auto wh = m_order->defaultWarehouse()) {
            db::DataSet& ln = m_order->lines();
            // Every line whose Warehouse differs from the default is rewritten in one batch, with
            // both the id and the code. Lines that already match are left untouched.
            db::UpdateBatch batch(ln);
            for (int r = 0; r < ln.recordCount(); ++r)
                if (ln.field(r, S("Warehouse")).asInteger() != wh->first) {
                    ln.setField(r, S("Warehouse"), wh->first);
                    ln.setField(r, S("WhCode"), wh->second);
                }
        }
    }
    AcCopy->setEnabled(!found);
    AcCopy->setVisible(!found);
    FaGetDate1->setEnabled(false);
    // The subtype can be changed on a new order, or on a stored order whose SubType is empty.
    GetSubType->setEnabled(!found || m_order->headerValue(S("SubType")).asString().trimmed().isEmpty());
    BtSearchNo->setEnabled(false);
    const QString sub = m_order->headerValue(S("SubType")).asString().trimmed();
    GetSubType->setCurrentIndex(std::max(0, GetSubType->findData(sub)));
    LbBranchName->setText(branchName(m_order->headerValue(S("ToBranchCode")).asString()));
    m_showDiscAmt = false;
    SetDgDtColumn();
    refreshFooter();
    // Reference gets focus first. If the vendor frame is enabled, its input takes focus instead.
    Reference->setFocus();
    if (FaGetVendor1->isEnabled())
        FaGetVendor1->input()->setFocus();
    showApproval(found);
    // markShown runs only for a stored order.
    if (found)
        m_order->markShown();
    if (m_checkIn)
        checkInOpened(found);
}

// The approve button: for a stored order outside check-in, to a user with the
// right, while orders wait for a person and the order is not received.
void TFrPoTran::showApproval(bool found)
{
    // Example: a PO_Approved value of "n" is upper-cased to "N" and turns approval mode on. A
    // Clear value of "Y" hides the button, while an empty or "N" value allows it. The caption
    // switches between approving and cancelling the approval according to Approved.
    const bool approveMode = TDM::instance().config(S("PO_Approved")).asString().trimmed().toUpper() == u"N";
    // Clear "N" (NULL reads "N"): nothing received against the order yet.
    const QString clear = m_order->headerValue(S("Clear")).asString().trimmed().toUpper();
    const bool may = found && !mode.CheckInMode && Session::current().Approve_PO && approveMode
        && (clear.isEmpty() || clear == u"N");
    BApprove->setVisible(may);
    AcApprove->setEnabled(may);
    const bool approved = m_order->headerValue(S("Approved")).isYes();
    AcApprove->setText(approved ? S("ยกเลิกอนุมัติ") : S("Approved"));
    AcApprove->setToolTip(approved ? S("ยกเลิกอนุมัติ") : S("อนุมัติ"));
}

bool TFrPoTran::FormKeyDown(QWidget* focus, int key)
{
    // F12 shows the object name of the focused widget, or of its nearest named ancestor. If no
    // widget has a name, the walk stops at the window itself and shows the window's name. The walk
    // can also reach null and show nothing, but the key is consumed either way.
    if (key != Qt::Key_F12)
        return TFrForm::FormKeyDown(focus, key);
    QWidget* named = focus;
    while (named && named != this && named->objectName().isEmpty())
        named = named->parentWidget();
    if (named)
        ui::Dialogs::instance().information(named->objectName());
    return true;
}

void TFrPoTran::AcApproveExecute()
{
    // The guards are repeated here because the action can also be reached through F9.
    if (!AcApprove->isEnabled() || !BApprove->isVisible() || m_order->isNew())
        return;
    const document::Result r = orders::approveOrder(*m_order, isCentralServer());
    if (r.outcome == document::Result::Failed) {
        // The order stays on screen as it was; the error says why.
        ui::Application::handleException(r.error);
        return;
    }
    // Only a finished approval clears the screen for a new order. Any other outcome that is not
    // Failed leaves the order on screen as it is.
    if (r.done())
        AcNewExecute();
}

void TFrPoTran::refreshFooter()
{
    // Every value shown comes from the binding's model, so this must run after a calculation has
    // updated it.
    const arithmetic::DocumentModel& m = m_order->binding().model();
    const bool th = Session::current().LanguageThai;
    LbSumDisc->setText((th ? S("ส่วนลดรวม  ") : S("Disc ")) + arithmetic::MoneyText(m.SumDiscount));
    LbAmountProduct->setText((th ? S("มูลค่าสินค้า  ") : S("Amount ")) + arithmetic::MoneyText(m.AmountProduct));
    // The English caption replaces the model's caption only when that caption is the default one.
    // Any other caption from the model is shown as it stands.
    const bool plain = m.taxAdjustedCaption == QString::fromUtf16(arithmetic::kTaxAdjustedCaption);
    TaxAdjusted->setText(plain && !th ? S("Tax Adjusted") : m.taxAdjustedCaption);
    TaxAdjusted->setChecked(m.TaxAdjusted);
    QPalette p = TaxTotal->palette();
    // TaxTotal turns red when the model flags it. Otherwise it takes the window's own text colour.
    p.setColor(QPalette::Text, m.taxTotalHighlighted ? Qt::red : palette().color(QPalette::Text));
    TaxTotal->setPalette(p);
}

// The grid's columns by kind, language and mode (SetGrid for each).
void TFrPoTran::SetDgDtColumn()
{
    const bool th = Session::current().LanguageThai;
    const QString kind = m_order->mode().DocKind;
    const bool goodsWindow = kind == u"P" || kind == u"A";
    const bool checkIn = mode.CheckInMode;
    // The grid flag: read-only until lines come from a requisition when both
    // requisition approvals are off, and always at check-in.
    const bool hasRequisition = !m_order->headerValue(S("porqno")).asString().trimmed().isEmpty();
    // Examples: in check-in the flag is always true. Outside check-in, with both approvals off, it
    // is true only while there are no lines and no requisition.
    const bool gridFlag = checkIn || (bothRequisitionApprovalsOff() && m_order->lines().isEmpty() && !hasRequisition);
    // Lines may be inserted or deleted only outside check-in, with no requisition, and when at
    // least one requisition approval is on.
    DgDt->allowInsert = DgDt->allowDelete = !checkIn && !hasRequisition && !bothRequisitionApprovalsOff();
    const QString price = purchasePricePicture();
    PurchaseColumns c(/*readOnly*/ true);
    c.add(S("PoRecNo"), 3, S("ลำดับ"), GridColumn::Number).decimals = 0;
    if (kind == u"A")
        c.addProductType(th, gridFlag);
    GridColumn& bar = c.add(S("BarCode"), goodsWindow ? 14 : 16, S("BAR CODE"), GridColumn::Button, gridFlag);
    bar.onButton = [this](int row) { BarCodeCustomDlg(row); };
    bar.keys.insert(Qt::Key_F5, [this](int row) { BarCodeCustomDlg(row); });
    bar.onExit = [this](int row, const QVariant& old) {
        const QString now = m_order->lines().field(row, S("BarCode")).asString().trimmed();
        if (now != db::Value(old).asString().trimmed()) {
            m_order->assignBarCode(row, now);
            showStock();
        }
    };
    GridColumn& name = c.add(
        S("ProductName"), goodsWindow ? 35 : 42,
        th ? (goodsWindow ? S("ชื่อสินค้า") : S("รายละเอียด"))
           : (goodsWindow ? (kind == u"A" ? S("ProductName") : S("Product Name")) : S("Description")));
    name.popup = PopDetail;
    c.add(S("ShipDate"), 15, th ? S("วันที่ส่ง") : (goodsWindow ? S("Ship Date") : S("ShipDate")), GridColumn::Date,
        !th && !goodsWindow && gridFlag);
    if (goodsWindow) {
        GridColumn& wh = c.add(S("WhCode"), 10, th ? S("คลัง") : S("WH"), GridColumn::Text, gridFlag);
        // The warehouse can be edited only on goods lines, meaning a ProductType that is empty or
        // "P".
        wh.readOnlyIf = [this](int row) {
            const QString t = m_order->lines().field(row, S("ProductType")).asString().trimmed();
            return !(t.isEmpty() || t == u"P");
        };
        wh.onExit = [this](int row, const QVariant& old) {
            const QString now = m_order->lines().field(row, S("WhCode")).asString().trimmed();
            if (now != db::Value(old).asString().trimmed())
                m_order->assignWarehouse(row, now);
        };
    }
    // The quantity flag is set in check-in. Otherwise it follows the grid flag, except in a Thai
    // goods window, where it is false.
    GridColumn& qty = c.add(S("Quantity"), goodsWindow ? 7 : 8, th ? S("จำนวน") : S("Qnty"), GridColumn::Number,
                            checkIn || ((!goodsWindow || !th) && gridFlag));
    qty.displayFormat = S("#,##0.##");
    qty.footerSum = true;
    // The over-requisition warning runs only when the quantity really changed while the cell was
    // being edited.
    qty.onExit = [this](int row, const QVariant& old) {
        if (db::Value(old).asFloat() != m_order->lines().field(row, S("Quantity")).asFloat())
            m_order->warnOverRequisition(row);
    };
    GridColumn& unit = c.add(S("UnitName"), 9, th ? S("หน่วย") : S("Units"));
    unit.popup = PopDetail2;
    if (th) {
        c.add(S("HeadUnitName"), 9, S("หัวหน่วย"));
        c.add(S("PackQnty"), 9, S("หีบ"), GridColumn::Number).decimals = 0;
        c.add(S("PcsQnty"), 9, S("ชิ้น"), GridColumn::Number).decimals = 0;
    }
    GridColumn& pr = c.add(S("Price"), th ? 13 : 9, th ? S("ราคา") : S("Price"), GridColumn::Number, gridFlag);
    pr.displayFormat = price;
    pr.popup = PopLastPrice;
    // F7 opens the purchase history for the line. The popup offers the last prices.
    pr.keys.insert(Qt::Key_F7, [this](int row) { PurcHistory(row); });
    c.add(S("Discount"), 9, th || checkIn ? S("ส่วนลด") : S("Disc."), GridColumn::Text, !checkIn && gridFlag);
    // The summed discount column appears while the grid flag is set, or while m_showDiscAmt is
    // true because F11 is held or the footer button is on.
    if (gridFlag || m_showDiscAmt)
        c.add(S("DiscountAmt"), 9, th ? S("ส่วนลด(รวม)") : S("Disc(Sum)"), GridColumn::Number);
    GridColumn& total = c.add(S("Total"), th ? 15 : 12, th ? S("รวม") : S("Total"), GridColumn::Number, checkIn);
    // A total is typed only where the price is 0: the price follows from it.
    total.readOnlyIf = [this](int row) { return m_order->lines().field(row, S("Price")).asFloat() != 0; };
    total.onEnter = [this](int, const QVariant&) {
        dwCalculate([](const arithmetic::DocumentCalculator& c, arithmetic::DocumentModel& m) { c.TotalEnter(m); });
    };
    total.onExit = [this](int, const QVariant& old) {
        dwCalculate([&](const arithmetic::DocumentCalculator& c, arithmetic::DocumentModel& m) {
            // TotalExit runs only when there is a current line and its Total differs from the
            // value it had when the cell was entered.
            if (m.current() && m.current()->Total != db::Value(old).asFloat())
                c.TotalExit(m);
        });
    };
    // The tax, delivery and excise columns are always added, with Thai captions in either
    // language.
    GridColumn& lao = c.add(S("LaotaxUom"), 9, S("ภาษี/หน่วย"), GridColumn::Number, false);
    lao.displayFormat = S("#,##0.0000");
    c.add(S("Laotax"), 9, S("ภาษี"), GridColumn::Number).footerSum = true;
    c.add(S("DeliveryCostUom"), 9, S("ค่าขนส่ง/หน่วย"), GridColumn::Number).displayFormat = S("#,##0.0000");
    c.add(S("DeliveryCost"), 9, S("ค่าขนส่ง"), GridColumn::Number).footerSum = true;
    c.add(S("ExciseTaxUom"), 9, S("ภาษีสรรพสามิต/หน่วย"), GridColumn::Number).displayFormat = S("#,##0.0000");
    c.add(S("ExciseTax"), 9, S("ภาษีสรรพสามิต"), GridColumn::Number);
    // The whole column set is replaced. That is why every change that can move the flags calls
    // this method again.
    DgDt->setColumns(c.list());
}

void TFrPoTran::gridKeys()
{
    DgDt->onKeyDown = [this](QKeyEvent* k) {
        // Auto-repeat is ignored, so holding F11 rebuilds the columns once on the press and once
        // on the release.
        if (k->key() == Qt::Key_F11 && !k->isAutoRepeat()) {
            m_showDiscAmt = true;
            SetDgDtColumn();
            return true;
        }
        return false;
    };
    DgDt->onKeyUp = [this](QKeyEvent* k) {
        if (k->key() == Qt::Key_F11 && !k->isAutoRepeat()) {
            m_showDiscAmt = false;
            SetDgDtColumn();
            return true;
        }
        return false;
    };
}

// The lines need a vendor, a requisition and a VAT code first.
void TFrPoTran::focusRefused(const document::Refusal& r)
{
    // Vendor and TaxCode go to their own frames. Any other refused field is sent to the
    // requisition number.
    documentWindow()->focusField(r.field == u"Vendor"        ? S("FaGetVendor1")
                                     : r.field == u"TaxCode" ? S("FaGetTaxCode1")
                                                             : S("PurcReqNo"));
    if (r.field == u"Vendor")
        FaGetVendor1->input()->setFocus();
    else if (r.field == u"TaxCode")
        FaGetTaxCode1->input()->setFocus();
}

void TFrPoTran::linesEntered()
{
    // All lines and totals are recalculated once the lines have been entered.
    m_order->calculateAll();
}

bool TFrPoTran::eventFilter(QObject* watched, QEvent* e)
{
    // F5 in the number field opens the number search, but only while its button is enabled. The
    // requisition field is handled the same way. Every other event goes to the base filter.
    if (watched == FaGetDocNo1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5
        && BtSearchNo->isEnabled()) {
        BtSearchNoClick();
        return true;
    }
    if (watched == PurcReqNo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5
        && BSearchRequest->isEnabled()) {
        BSearchRequestClick();
        return true;
    }
    return TFrForm::eventFilter(watched, e);
}

void TFrPoTran::BtSearchNoClick()
{
    // Check-in takes orders of every kind, addressed to this branch.
    QVariantHash settings{{S("PoType"), mode.CheckInMode ? QString() : m_order->mode().DocKind}};
    if (mode.CheckInMode)
        settings.insert(S("BranchCode"), orders::sessionCheckInBranch());
    // The chosen code is trimmed before it is entered, so the number field receives it the same
    // way as a typed number.
    if (const auto chosen = search::runSearch(S("TFrSearchPoNo"), this, settings))
        FaGetDocNo1->choose(chosen->code.trimmed());
}

void TFrPoTran::BSearchRequestClick()
{
    // A requisition search needs a vendor id of at least 1. Any pending number is left first, so
    // the order has its number before lines come from the requisition.
    if (m_order->headerValue(S("Vendor")).asInteger() < 1) {
        ui::Dialogs::instance().information(orders::text::RequisitionVendor);
        return;
    }
    if (documentWindow()->numberPending())
        documentWindow()->NumberExit();
    const QVariantHash settings{{S("PoRQType"), S("A")},
                                {S("Vendor"), m_order->headerValue(S("Vendor")).asInteger()},
                                {S("OrderFilter"), S("N")},
                                {S("Approval"), S("Y")},
                                {S("NoPurchaseOrder"), true}};
    if (const auto chosen = search::runSearch(S("TFrSearchPoRQNo"), this, settings))
        PurcReqNo->choose(chosen->code.trimmed());
}

void TFrPoTran::PurcReqNoExit(const QVariant& old)
{
    const QString now = m_order->headerValue(S("porqno")).asString().trimmed();
    // Only a new order with a non-empty requisition number is handled. Example: a new number adds
    // that requisition. Leaving the same number while there are no lines does nothing. The same
    // number with lines present adds it again.
    if (!m_order->isNew() || now.isEmpty())
        return;
    // Left again without change: the requisition is already taken, and the user is told so.
    if (now == db::Value(old).asString().trimmed() && m_order->lines().isEmpty())
        return;
    m_order->addRequisition(now);
    SetDgDtColumn();
    refreshFooter();
    // Focus moves to the grid only when the requisition brought in lines.
    if (!m_order->lines().isEmpty())
        DgDt->setFocus();
}

void TFrPoTran::BtDeleteLineClick()
{
    const int row = m_order->lines().recNo();
    // Nothing is deleted unless the current row is in range and has a Product id greater than 0.
    if (row < 0 || row >= m_order->lines().recordCount() || m_order->lines().field(row, S("Product")).asInteger() <= 0)
        return;
    m_order->deleteLine(row);
    // The columns are rebuilt because deleting lines can change the grid flag.
    SetDgDtColumn();
    DgDt->setFocus();
}

void TFrPoTran::BarCodeCustomDlg(int row)
{
    const QVariantHash settings{{S("Vendor"), m_order->headerValue(S("Vendor")).asInteger()}};
    if (const auto chosen = search::runSearch(S("TFrSearchBarCode"), this, settings)) {
        // The code is written into the field before assignBarCode, so the line's product follows
        // the chosen bar code.
        m_order->lines().setField(row, S("BarCode"), chosen->code);
        m_order->assignBarCode(row, chosen->code);
        documentWindow()->focusField(S("BarCode"), row);
        showStock();
    }
}

void TFrPoTran::LastPriceClick()
{
    const int row = m_order->lines().recNo();
    if (row < 0 || row >= m_order->lines().recordCount())
        return;
    db::DataSet& ln = m_order->lines();
    // The last prices shown are limited to this vendor, product and unit. A chosen price is set on
    // the line and focus returns to Price.
    if (const auto p = TFrLastPriceListVendor(this, m_order->headerValue(S("Vendor")).asInteger(),
                                                      ln.field(row, S("Product")).asInteger(),
                                                      ln.field(row, S("ProductUnits")).asInteger())) {
        m_order->setPrice(row, *p);
        documentWindow()->focusField(S("Price"), row);
    }
}

void TFrPoTran::N1Click()
{
    const int row = m_order->lines().recNo();
    if (row < 0 || row >= m_order->lines().recordCount())
        return;
    db::DataSet& ln = m_order->lines();
    // Here the last prices of every vendor are shown for the line's product and unit.
    if (const auto p = TFrLastPriceAll(this, ln.field(row, S("Product")).asInteger(),
                                               ln.field(row, S("ProductUnits")).asInteger())) {
        m_order->setPrice(row, *p);
        documentWindow()->focusField(S("Price"), row);
    }
}

void TFrPoTran::AcCopyExecute()
{
    // Copying works only on a new order, and only from orders of the same kind. Any pending number
    // is left first.
    if (!m_order->isNew())
        return;
    if (documentWindow()->numberPending())
        documentWindow()->NumberExit();
    const QVariantHash settings{{S("PoType"), m_order->mode().DocKind}};
    if (const auto chosen = search::runSearch(S("TFrSearchPoNo"), this, settings)) {
        m_order->copyFrom(chosen->code);
        SetDgDtColumn();
        refreshFooter();
        PurcReqNo->setFocus();
    }
}

// The print window for the order on screen, by the order's document code.
void TFrPoTran::AcPrintExecute()
{
    if (m_order->isNew())
        return;
    DocPrintRequest r;
    r.DocNo = m_order->headerValue(S("PoNo")).asString();
    r.DocYear = m_order->headerValue(S("PoDate")).asDate().year();
    r.PrintCode = m_order->documentCode();
    // An order waiting for approval may ask for it from the print window.
    if (!isCentralServer() && !m_order->headerValue(S("Approved")).isYes()) {
        TDM& dm = TDM::instance();
        const QString vendorCode = FaGetVendor1->code();
        const Session& s = Session::current();
        QString url;
        if (s.configDatabase) {
            db::Query u(s.configDatabase(), S("SELECT URLPoapporved FROM softwareconfig"));
            u.open();
            if (!u.isEmpty())
                url = u.field(S("URLPoapporved")).asString();
        }
        r.ApproveRequest = true;
        r.LineToken = dm.config(S("LineTokenPoApproveLevel1")).asString();
        r.LineMessage = orders::approvalRequest(r.DocNo, vendorCode, m_order->headerValue(S("Total")).asFloat(),
                                                dm.ServerNow().date(), s.UserCode, url);
    }
    // The order is marked as printed only when the print window reports success.
    if (ShowDocPrintForm(this, r))
        m_order->markPrinted();
}

} // namespace meridox
