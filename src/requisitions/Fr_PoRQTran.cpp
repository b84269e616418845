/*
 * Builds and runs the purchase requisition entry window: a header panel of data-bound fields, a
 * line grid whose columns are rebuilt from the entry type, language and cost rights, and a footer
 * of totals. The form keeps a PurchaseRequisition document in m_doc and passes edits, lookups and
 * actions to it, while the DocumentWindow supplies the header and line data sources the widgets
 * bind to. AcNewExecute (blank document) and opened (after a number is looked up) reset the
 * widgets; both refill the series and branch combos and rebuild the grid columns. m_filling is set
 * while the code itself moves combo indexes, so their change handlers do not write back into the
 * document. Saving, approving, copying, printing and importing from a spreadsheet end by
 * refreshing the screen or starting a new document.
 */
#include "requisitions/Fr_PoRQTran.h"

#include "data/Dm_Product.h"
#include "data/Installation.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/DocPrint.h"
#include "framework/DocumentWindow.h"
#include "framework/Fr_LastPrice.h"
#include "framework/ToolIcons.h"
#include "framework/lookup/Fa_GetDocNo.h"
#include "framework/lookup/Fa_GetRemark.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/search/Fr_MemoLine.h"
#include "framework/search/Fr_Search.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/LookupEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

using Entry = requisitions::EntryType;
using requisitions::PurchaseRequisition;
namespace text = requisitions::text;

// Short alias for QStringLiteral, used for every literal string in this file.
#define S QStringLiteral

namespace {

// Creates a caption label with an object name, so the label can be found later by that name.
QLabel* label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// Grid widths are given in characters of the grid's font.
int chars(int n)
{
    // Worked example: chars(3) gives 3 * 8 + 8 = 32, and chars(40) gives 328. The extra 8 leaves
    // room for the cell padding.
    return n * 8 + 8;
}

} // namespace

TFrPoRQTran::TFrPoRQTran(QWidget* parent) : TFrForm(parent)
{
    setWindowClass(S("TFrPoRQTran"));
    // The document kind letter and print code are used again when searching numbers, copying and
    // printing.
    mode.DocKind = PurchaseRequisition::kKindLetter;
    mode.DocPrefix = PurchaseRequisition::kPrintCode;
    auto doc = std::make_unique<PurchaseRequisition>(TDM::instance().database());
    // The raw pointer must be taken before the move, because doc is empty once it has been moved
    // into setDocument.
    m_doc = doc.get();
    setDocument(std::move(doc));

    AcApprove = makeAction(S("AcApprove"), S("Approve"), S("Approve PO"), Qt::Key_F9);
    // F9 and the button both land here. A pending cell edit is committed first, and approval runs
    // only if that commit succeeds.
    connect(AcApprove, &QAction::triggered, this, [this] {
        if (ui::commitPendingEdit(this))
            AcApproveExecute();
    });
    AcApprove->setIcon(toolIcon(ToolPicture::Approve));
    BApprove = useApproveAction(AcApprove, S("BApprove"));
    AcImport = makeAction(S("AcImport"), S("ImportData"), S("ImportData"), QKeySequence());
    connect(AcImport, &QAction::triggered, this, [this] { BTImportClick(); });
    BTImport = addToolButton(S("BTImport"), AcImport);
    // Import sits before Exit on the toolbar, after the approval.
    m_toolLayout->removeWidget(BTImport);
    m_toolLayout->insertWidget(m_toolLayout->indexOf(BExit), BTImport);

    auto* v = new QVBoxLayout(clientArea());
    v->setContentsMargins(6, 4, 6, 4);
    v->setSpacing(4);
    buildHeader();
    v->addWidget(PnHeader);
    buildGrid();
    v->addWidget(DgDt, 1);
    buildFooter();
    v->addWidget(PnFooter);
    MemoStatus = new QPlainTextEdit(clientArea());
    MemoStatus->setObjectName(S("MemoStatus"));
    MemoStatus->setReadOnly(true);
    MemoStatus->setMaximumHeight(110);
    MemoStatus->hide();
    v->addWidget(MemoStatus);

    DocumentWindow* dw = documentWindow();
    dw->setNumberEdit(FaGetDocNo1->DocNo);
    FaGetDocNo1->bindDocument(dw);
    // The header fields and the grid listed here are the ones guarded while a document number is
    // still being entered.
    dw->guardPendingNumber({FaGetVendor1->edit(), Reference, ShipDate, ToBranch, DgDt, FaGetRemark1->Remark,
                            FaGetRemark2->Remark, FaGetRemark3->Remark, FaGetRemark4->Remark});
    // The document window calls these hooks after a number lookup and after a save. opened
    // receives whether an existing document was found.
    dw->onOpened = [this](bool found) { opened(found); };
    dw->onSaved = [this] { saved(); };
    // Both signals refresh the footer amount: rowsChanged covers a whole new header row, and
    // changed covers a single field edit.
    connect(dw->header(), &ui::DataSource::rowsChanged, this, [this] { refreshAmount(); });
    connect(dw->header(), &ui::DataSource::changed, this, [this] { refreshAmount(); });
    resize(1340, 700);
}

TFrPoRQTran::~TFrPoRQTran() = default;

void TFrPoRQTran::buildHeader()
{
    DocumentWindow* dw = documentWindow();
    ui::DataSource* hd = dw->header();
    PnHeader = new QFrame(clientArea());
    PnHeader->setObjectName(S("PnHeader"));
    auto* g = new QGridLayout(PnHeader);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(3);

    LbDate = label(S("LbDate"), S("วันที่"), PnHeader);
    PoRQDate = new ui::DbDateEdit(hd, S("PoRQDate"), PnHeader);
    PoRQDate->setObjectName(S("PoRQDate"));
    PoRQDate->setEnabled(false);
    PoRQDate->setFixedWidth(100);
    LbSubType = label(S("LbSubType"), S("ประเภท"), PnHeader);
    GetSubType = new QComboBox(PnHeader);
    GetSubType->setObjectName(S("GetSubType"));
    GetSubType->setMinimumWidth(160);
    connect(GetSubType, &QComboBox::currentIndexChanged, this, [this](int i) {
        // i is -1 after clear(). Programmatic refills run with m_filling set, so only a user
        // choice writes SubType and makes the document react to the new series.
        if (m_filling || i < 0)
            return;
        m_doc->header().setField(S("SubType"), GetSubType->itemData(i));
        m_doc->seriesChanged();
    });
    FaGetDocNo1 = new lookup::TFaGetDocNo(hd, S("PoRQNo"), PnHeader);
    FaGetDocNo1->setObjectName(S("FaGetDocNo1"));
    // The number search is limited to this document kind. The chosen code is trimmed before it is
    // put into the number field.
    FaGetDocNo1->onSearch = [this] {
        if (const auto c = search::runSearch(S("TFrSearchPoRQNo"), this,
                                             {{S("PoRQType"), PurchaseRequisition::kKindLetter}}))
            FaGetDocNo1->DocNo->choose(c->code.trimmed());
    };
    LbEntryType = label(S("LbEntryType"), S("บันทึกด้วย"), PnHeader);
    EntryType = new QComboBox(PnHeader);
    EntryType->setObjectName(S("EntryType"));
    // The item order must match the Entry enum, because the handler below casts the index straight
    // to Entry: 0 own code, 1 barcode, 2 vendor code.
    EntryType->addItems({S("รหัสของกิจการ"), S("BAR CODE"), S("รหัสผู้จำหน่าย")});
    connect(EntryType, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling || i < 0)
            return;
        m_doc->entryType = static_cast<Entry>(i);
        // The code and name columns depend on the entry type, so the whole column set is rebuilt.
        SetDgDtColumn();
    });

    FaGetVendor1 = new lookup::TFaGetVendor(hd, PnHeader);
    // Runs before the field builds its filter on entering: see eventFilter.
    FaGetVendor1->edit()->installEventFilter(this);
    connect(FaGetVendor1, &lookup::TFaLookup::exited, this, [this](const QVariant& old) { vendorExit(old); });
    LbReference = label(S("LbReference"), S("อ้างถึง"), PnHeader);
    Reference = new ui::DbEdit(hd, S("Reference"), PnHeader);
    Reference->setObjectName(S("Reference"));
    LbShipDate = label(S("LbShipDate"), S("วันที่ต้องการรับสินค้า"), PnHeader);
    ShipDate = new ui::DbDateEdit(hd, S("ShipDate"), PnHeader);
    ShipDate->setObjectName(S("ShipDate"));
    ShipDate->setFixedWidth(100);
    connect(ShipDate, &ui::DbEdit::exited, this, [this](const QVariant&) {
        if (!m_doc->checkShipDate())
            QTimer::singleShot(0, ShipDate, [this] { ShipDate->setFocus(); });
    });
    LbToBranch = label(S("LbToBranch"), S("สถานที่ส่ง(สาขา)"), PnHeader);
    ToBranch = new QComboBox(PnHeader);
    ToBranch->setObjectName(S("ToBranch"));
    ToBranch->setMinimumWidth(90);
    connect(ToBranch, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling || i < 0)
            return;
        // The combo holds only branch codes. The name shown beside it comes from the document
        // through showBranchName.
        m_doc->header().setField(S("ToBranchCode"), ToBranch->itemText(i));
        showBranchName();
    });
    LbBranchName = label(S("LbBranchName"), QString(), PnHeader);
    LbBranchName->setMinimumWidth(160);

    FaGetRemark1 = new lookup::TFaGetRemark(hd, S("Remark"), PnHeader);
    FaGetRemark2 = new lookup::TFaGetRemark(hd, S("Remark2"), PnHeader);
    FaGetRemark3 = new lookup::TFaGetRemark(hd, S("Remark3"), PnHeader);
    FaGetRemark4 = new lookup::TFaGetRemark(hd, S("Remark4"), PnHeader);
    const QStringList remarkCaptions{S("หมายเหตุ"), S("หมายเหตุ2"), S("หมายเหตุ3"), S("หมายเหตุ4")};
    int n = 0;
    // ++n runs before arg(), so the object names are FaGetRemark1 to FaGetRemark4 and n - 1
    // indexes captions 0 to 3. All four look up remarks from the same REM_PURC group.
    for (lookup::TFaGetRemark* r : {FaGetRemark1, FaGetRemark2, FaGetRemark3, FaGetRemark4}) {
        r->setObjectName(S("FaGetRemark%1").arg(++n));
        r->LbCaption->setText(remarkCaptions[n - 1]);
        r->RemarkGroup = S("REM_PURC");
    }

    StatusApp = label(S("StatusApp"), QString(), PnHeader);
    StatusApp->setStyleSheet(S("color: blue; font-weight: bold;"));
    StatusApp->hide();
    BtDeleteLine = new QPushButton(S("ลบรายการสินค้า"), PnHeader);
    BtDeleteLine->setObjectName(S("BtDeleteLine"));
    BtDeleteLine->setStyleSheet(S("color: red;"));
    BtDeleteLine->setFocusPolicy(Qt::NoFocus);
    connect(BtDeleteLine, &QPushButton::clicked, this, [this] { BtDeleteLineClick(); });

    // Wraps a caption and its field in one box, so the pair stays together inside the row layouts.
    auto pair = [&](QLabel* l, QWidget* w) {
        auto* box = new QWidget(PnHeader);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(l);
        h->addWidget(w);
        return box;
    };
    // Row 0: date, series, number, entry type; row 1: vendor, reference;
    // row 2: wanted date, destination branch, approval status; rows 3-4: remarks.
    auto* row0 = new QHBoxLayout;
    row0->addWidget(pair(LbDate, PoRQDate));
    row0->addWidget(pair(LbSubType, GetSubType));
    row0->addWidget(FaGetDocNo1);
    row0->addWidget(pair(LbEntryType, EntryType));
    row0->addStretch(1);
    row0->addWidget(StatusApp);
    // Rows 0 and 2 span both grid columns; the remark fields split the width evenly through the
    // two stretch factors below.
    g->addLayout(row0, 0, 0, 1, 2);
    g->addWidget(FaGetVendor1, 1, 0);
    g->addWidget(pair(LbReference, Reference), 1, 1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(pair(LbShipDate, ShipDate));
    row2->addWidget(pair(LbToBranch, ToBranch));
    row2->addWidget(LbBranchName);
    row2->addStretch(1);
    row2->addWidget(BtDeleteLine);
    g->addLayout(row2, 2, 0, 1, 2);
    g->addWidget(FaGetRemark1, 3, 0);
    g->addWidget(FaGetRemark2, 3, 1);
    g->addWidget(FaGetRemark3, 4, 0);
    g->addWidget(FaGetRemark4, 4, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
}

void TFrPoRQTran::buildGrid()
{
    DgDt = new ui::DbGrid(documentWindow()->lines(), clientArea());
    DgDt->setObjectName(S("DgDt"));
    DgDt->setFooterVisible(false);
    // The grid needs a vendor and a VAT code; entering it adds the first line.
    whenEntered(DgDt, [this] {
        if (documentWindow()->numberPending())
            return;
        if (m_doc->headerValue(S("Vendor")).asInteger() <= 0) {
            ui::Dialogs::instance().information(text::kNoVendor);
            FaGetVendor1->edit()->setFocus();
        } else if (m_doc->headerValue(S("TaxCode")).isNull()) {
            ui::Dialogs::instance().information(text::kNoTaxCode);
            Reference->setFocus();
        } else {
            // Totals are recalculated on each entry into the grid. A first empty line is added
            // only to a document with no lines that can still be saved.
            m_doc->recalculate();
            if (m_doc->lines().isEmpty() && AcSave->isEnabled())
                m_doc->appendLine();
        }
    });
    connect(DgDt, &ui::DbGrid::cellEntered, this, [this](int row, int, const QVariant&) {
        // The document is told which line became current before the stock text for that line is
        // shown.
        m_doc->lineEntered(row);
        showStock(row);
    });
    // F11 held down shows the line discount in baht.
    DgDt->onKeyDown = [this](QKeyEvent* e) {
        // Auto-repeat events are ignored, so only the first press and the real release toggle the
        // column. Both handlers return true only for F11, and other keys go on to the grid.
        if (e->key() == Qt::Key_F11 && !e->isAutoRepeat()) {
            const int c = DgDt->columnOf(S("DiscountAmt"));
            // columnOf is -1 when the discount columns were not built (no cost rights), and then
            // nothing is shown.
            if (c >= 0)
                DgDt->setColumnHidden(c, false);
            return true;
        }
        return false;
    };
    DgDt->onKeyUp = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_F11 && !e->isAutoRepeat()) {
            const int c = DgDt->columnOf(S("DiscountAmt"));
            if (c >= 0)
                DgDt->setColumnHidden(c, true);
            return true;
        }
        return false;
    };
}

void TFrPoRQTran::buildFooter()
{
    ui::DataSource* hd = documentWindow()->header();
    PnFooter = new QFrame(clientArea());
    PnFooter->setObjectName(S("PnFooter"));
    auto* h = new QHBoxLayout(PnFooter);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    // caption is a reference to the form's label pointer, so each call also stores its label in
    // the matching member (LbTaxAmt and so on). The figures are read-only, skipped by focus and
    // right-aligned.
    auto figure = [&](const QString& field, QLabel*& caption, const QString& text) {
        caption = label(S("Lb") + field, text, PnFooter);
        auto* e = new ui::DbEdit(hd, field, PnFooter);
        e->setObjectName(field);
        e->setKind(ui::FieldKind::Number);
        e->setDisplayFormat(S("#,##0.00"));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(120);
        h->addWidget(caption);
        h->addWidget(e);
        return e;
    };
    TaxAmt = figure(S("TaxAmt"), LbTaxAmt, S("รวมสินค้ามีภาษี"));
    NoTaxAmt = figure(S("NoTaxAmt"), LbNoTaxAmt, S("รวมสินค้าไม่มีภาษี"));
    LbAmount = label(S("LbAmount"), S("ยอดรวม"), PnFooter);
    // AmountProduct is a plain label and is not bound to a field; refreshAmount fills it with
    // TaxAmt plus NoTaxAmt.
    AmountProduct = label(S("AmountProduct"), QString(), PnFooter);
    AmountProduct->setFrameShape(QFrame::StyledPanel);
    AmountProduct->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AmountProduct->setFixedWidth(120);
    h->addWidget(LbAmount);
    h->addWidget(AmountProduct);
    TaxTotal = figure(S("TaxTotal"), LbTaxTotal, S("ภาษี"));
    Total = figure(S("Total"), LbTotal, S("รวมเงิน"));
    Total->setStyleSheet(S("font-weight: bold;"));
}

// Runs only when the session is not Thai, and it replaces the Thai captions set at build time. The
// three EntryType items are renamed in the same order as the enum.
void TFrPoRQTran::englishCaptions()
{
    EntryType->setItemText(0, S("Self Code"));
    EntryType->setItemText(1, S("BarCode"));
    EntryType->setItemText(2, S("Vendor Code"));
    FaGetDocNo1->LbCaption->setText(S("Po No."));
    LbEntryType->setText(S("Input By"));
    LbDate->setText(S("Date"));
    FaGetVendor1->LbCaption->setText(S("Vendor"));
    LbReference->setText(S("Ref."));
    LbShipDate->setText(S("Ship Date"));
    for (lookup::TFaGetRemark* r : {FaGetRemark1, FaGetRemark2, FaGetRemark3, FaGetRemark4})
        r->LbCaption->setText(S("Remark"));
    BtDeleteLine->setText(S("Delete Line"));
    LbTaxAmt->setText(S("Product VAT"));
    LbNoTaxAmt->setText(S("Product NoVAT"));
    LbAmount->setText(S("Amount"));
    LbTaxTotal->setText(S("Tax"));
    LbTotal->setText(S("Total"));
}

void TFrPoRQTran::SetDgDtColumn()
{
    const Session& s = Session::current();
    const bool thai = s.LanguageThai;
    // Picks the Thai or the English title for a column from the session language.
    auto t = [thai](const char* th, const char* en) { return thai ? QString::fromUtf8(th) : QString::fromUtf8(en); };
    auto locked = [this](int row) { return m_doc->lineLocked(row); };
    QList<ui::GridColumn> cols;
    // add returns a reference into cols. Each reference below is used only before the next add,
    // since appending may move the list's elements.
    auto add = [&](const QString& field, int width, const QString& title) -> ui::GridColumn& {
        ui::GridColumn c;
        c.field = field;
        c.width = chars(width);
        c.title = title;
        cols << c;
        return cols.last();
    };
    add(S("PoRQRecNo"), 3, S("ลำดับ")).readOnly = true;
    cols.last().kind = ui::GridColumn::Number;
    cols.last().displayFormat = S("0");
    // The per-line Approved column appears only for a saved document whose approval mode works
    // line by line. Locked lines cannot change it.
    if (!m_doc->isNew() && m_doc->approvalMode() == requisitions::ApprovalMode::Lines) {
        ui::GridColumn& a = add(S("Approved"), 4, S("Approved"));
        a.kind = ui::GridColumn::Combo;
        a.values = {{S("Y"), S("Y")}, {S("N"), S("N")}};
        a.readOnlyIf = locked;
    }
    ui::GridColumn& type = add(S("ProductType"), 6, t("ชนิด", "Type"));
    type.kind = ui::GridColumn::Combo;
    // Each pair is a shown value and a stored value. The stored codes are P, S and M;
    // warehouseSearch accepts only P lines.
    type.values = {{S("สินค้า"), S("P")}, {S("บริการ"), S("S")}, {S("เบ็ดเตล็ด"), S("M")}};
    type.readOnlyIf = locked;

    const Entry entry = m_doc->entryType;
    // The code column edits ProductCode, BarCode or PurchaseCode, chosen by the entry type. The
    // own-code column is 17 characters wide and the other two are 14.
    const QString codeField = entry == Entry::OwnCode ? S("ProductCode")
        : entry == Entry::BarCode                     ? S("BarCode")
                                                      : S("PurchaseCode");
    const QString codeTitle = entry == Entry::OwnCode ? t("รหัสสินค้า", "Product Code")
        : entry == Entry::BarCode                     ? S("BAR CODE")
                                                      : t("รหัสสินค้า", "Purc Code");
    ui::GridColumn& code = add(codeField, entry == Entry::OwnCode ? 17 : 14, codeTitle);
    code.kind = ui::GridColumn::Button;
    code.onButton = [this](int row) { codeSearch(row); };
    code.keys[Qt::Key_F5] = [this](int row) { codeSearch(row); };
    // The code cannot be edited on a locked line, or at all when the document is referred to by an
    // order.
    code.readOnlyIf = [this](int row) { return m_doc->lineLocked(row) || m_doc->referredByOrder(); };
    code.onExit = [this, entry, codeField](int row, const QVariant& old) {
        const QString typed = m_doc->lines().field(row, codeField).asString();
        // A blank code does nothing. Leaving a code unchanged also does nothing if the line
        // already has a Product id above 0, but an unchanged code on a line without a product is
        // looked up again.
        if (typed.trimmed().isEmpty()
            || (typed == db::Value(old).asString() && m_doc->lines().field(row, S("Product")).asInteger() > 0))
            return;
        // The entry type is captured when the columns are built, so the lookup matches the field
        // this column edits even if m_doc->entryType changes later.
        if (entry == Entry::OwnCode)
            m_doc->assignProduct(row, typed.trimmed());
        else if (entry == Entry::BarCode)
            m_doc->enterBarcode(row, typed);
        else
            m_doc->enterVendorCode(row, typed);
        showStock(row);
    };
    auto* namePopup = new QMenu(DgDt);
    namePopup->setObjectName(S("PopMemoLine"));
    namePopup->addAction(S("ป้อนคำอธิบายเพิ่มเติม"), this, [this] { memoLines(m_doc->lines().recNo()); });
    // With the vendor-code entry the name column shows the vendor's product name instead of the
    // product's own name. Thai uses a width of 40 characters and English 48.
    ui::GridColumn& name = add(entry == Entry::VendorCode ? S("PurchaseName") : S("ProductName"), thai ? 40 : 48,
                               thai                             ? S("ชื่อสินค้า")
                                   : entry == Entry::VendorCode ? S("Product Name")
                                                                : S("ProductName"));
    name.readOnly = true;
    name.popup = namePopup;
    ui::GridColumn& ship = add(S("ShipDate"), 11, t("วันที่ต้องการรับ", "Ship Date"));
    ship.kind = ui::GridColumn::Date;
    ship.readOnlyIf = locked;
    // Entering the ship date cell lets the document fill or check the line's date before editing.
    ship.onEnter = [this](int row, const QVariant&) { m_doc->enterShipDate(row); };
    ui::GridColumn& wh = add(S("WhCode"), 8, t("คลัง", "WH"));
    wh.kind = ui::GridColumn::Button;
    wh.readOnly = true;
    wh.onButton = [this](int row) { warehouseSearch(row); };
    wh.keys[Qt::Key_F5] = [this](int row) { warehouseSearch(row); };
    ui::GridColumn& qty = add(S("Quantity"), 7, t("จำนวน", "Qnty"));
    qty.kind = ui::GridColumn::Number;
    qty.displayFormat = S("#,##0.##");
    qty.editFormat = S("0.###");
    qty.readOnlyIf = locked;
    // After the quantity is left, the document recalculates that line from the new quantity.
    qty.onExit = [this](int row, const QVariant&) { m_doc->quantityLeft(row); };
    auto* unitPopup = new QMenu(DgDt);
    unitPopup->setObjectName(S("PopUnitDescription"));
    unitPopup->addAction(S("คำอธิบาย แทนชื่อหน่วยสินค้า"), this, [this] { unitDescription(m_doc->lines().recNo()); });
    ui::GridColumn& unit = add(S("UnitName"), 9, t("หน่วย", "Units"));
    unit.kind = ui::GridColumn::Button;
    unit.readOnly = true;
    unit.popup = unitPopup;
    unit.onButton = [this](int row) { unitSearch(row); };
    // F5 opens the unit search only with own-code entry. The cell button opens it for every entry
    // type.
    unit.keys[Qt::Key_F5] = [this](int row) {
        if (m_doc->entryType == Entry::OwnCode)
            unitSearch(row);
    };
    // The pack and piece breakdown columns appear only in the Thai layout. All three are
    // read-only.
    if (thai) {
        add(S("HeadUnitName"), 9, S("หัวหน่วย")).readOnly = true;
        ui::GridColumn& packs = add(S("PackQnty"), 6, S("หีบ"));
        packs.readOnly = true;
        packs.kind = ui::GridColumn::Number;
        packs.displayFormat = S("#,##0");
        ui::GridColumn& pieces = add(S("PcsQnty"), 6, S("ชิ้น"));
        pieces.readOnly = true;
        pieces.kind = ui::GridColumn::Number;
        pieces.displayFormat = S("#,##0");
    }
    // Price, discount and total columns appear only for users who may see cost. Without them the
    // DiscountAmt column is missing, and the F11 toggle finds nothing.
    if (s.CanSeeCost) {
        ui::GridColumn& price = add(S("Price"), 11, t("ราคา", "Price"));
        price.kind = ui::GridColumn::Number;
        price.displayFormat = S("#,##0.00");
        price.color = [](int) { return QColor(0x9B, 0xD2, 0xA4); };
        // F7 on the price cell opens the purchase history, but not on a locked line.
        price.keys[Qt::Key_F7] = [this, locked](int row) {
            if (!locked(row))
                purchaseHistory(row);
        };
        ui::GridColumn& disc = add(S("Discount"), 8, t("ส่วนลด", "Disc."));
        disc.readOnlyIf = locked;
        ui::GridColumn& discAmt = add(S("DiscountAmt"), 9, t("ลด(บาท)", "Disc(Baht)"));
        discAmt.kind = ui::GridColumn::Number;
        discAmt.readOnly = true;
        ui::GridColumn& total = add(S("Total"), 11, t("รวม", "Total"));
        total.kind = ui::GridColumn::Number;
    }
    DgDt->setColumns(cols);
    const int discount = DgDt->columnOf(S("DiscountAmt"));
    // The discount in baht starts hidden; holding F11 in the grid shows it.
    if (discount >= 0)
        DgDt->setColumnHidden(discount, true);
}

// ---------------------------------------------------------------------------

void TFrPoRQTran::FormShow()
{
    const Session& s = Session::current();
    // The title is the menu caption followed by the version tag in parentheses.
    setWindowTitle(s.MenuCaption.trimmed() + S(" (Version ") + versionTag() + u')');
    m_companyPanel->setText(s.CompanyName);
    // Without a branch list the window refuses to open, and nothing below runs.
    if (!PurchaseRequisition::companyHasBranch()) {
        refuseToOpen(text::kNoBranchList);
        return;
    }
    if (!s.LanguageThai)
        englishCaptions();
    // These three inherited toolbar buttons are not used on this form.
    for (QToolButton* b : {BHist, BChgCode, BApporved})
        b->hide();
    // Series and branches are read before AcNewExecute, which fills both combos from these lists.
    m_doc->readSeries();
    m_doc->readBranches();
    AcNewExecute();
}

void TFrPoRQTran::fillSeries()
{
    m_filling = true;
    GetSubType->clear();
    for (const requisitions::ListItem& i : m_doc->series())
        GetSubType->addItem(i.text, i.code);
    const QString sub = m_doc->headerValue(S("SubType")).asString().trimmed();
    // If the stored SubType is not in the list, it is added as its own item so it can still be
    // shown. A blank SubType stays unselected, at index -1.
    GetSubType->setCurrentIndex(GetSubType->findData(sub));
    if (GetSubType->currentIndex() < 0 && !sub.isEmpty()) {
        GetSubType->addItem(sub, sub);
        GetSubType->setCurrentIndex(GetSubType->count() - 1);
    }
    m_filling = false;
}

void TFrPoRQTran::fillBranches()
{
    m_filling = true;
    ToBranch->clear();
    for (const requisitions::ListItem& b : m_doc->branches())
        ToBranch->addItem(b.code);
    const QString code = m_doc->headerValue(S("ToBranchCode")).asString().trimmed();
    // A stored branch code missing from the list is appended, so it can still be selected. An
    // empty code leaves no selection.
    if (!code.isEmpty() && ToBranch->findText(code) < 0)
        ToBranch->addItem(code);
    ToBranch->setCurrentIndex(code.isEmpty() ? -1 : ToBranch->findText(code));
    m_filling = false;
    // Runs after m_filling is cleared, because the branch name is set directly and not by the
    // change handler.
    showBranchName();
}

void TFrPoRQTran::showBranchName()
{
    LbBranchName->setText(m_doc->branchName(m_doc->headerValue(S("ToBranchCode")).asString()));
}

void TFrPoRQTran::AcNewExecute()
{
    // Configuration is reloaded each time a new document starts, so settings read later (such as
    // SearchWHShowStock) are current.
    TDM::instance().ReloadConfig();
    StatusApp->hide();
    StatusApp->clear();
    setStatusText(1, QString());
    TFrForm::AcNewExecute();
    fillSeries();
    fillBranches();
    BCopy->show();
    BApprove->hide();
    BPrint->show();
    // A blank document cannot be printed, and its date and series cannot be edited on the form.
    AcPrint->setEnabled(false);
    PoRQDate->setEnabled(false);
    GetSubType->setEnabled(false);
    FaGetVendor1->setEnabled(true);
    m_filling = true;
    // The index is set under m_filling so the handler does not rebuild the columns; the entry type
    // is then set and the grid rebuilt once, explicitly.
    EntryType->setCurrentIndex(static_cast<int>(Entry::BarCode));
    m_filling = false;
    m_doc->entryType = Entry::BarCode;
    SetDgDtColumn();
    AcImport->setEnabled(false);
    MemoStatus->clear();
    MemoStatus->hide();
    FaGetDocNo1->DocNo->setFocus();
}

void TFrPoRQTran::opened(bool found)
{
    // A number must be typed when the series does not number by itself.
    if (!found && !m_doc->autoNumber() && m_doc->headerValue(S("PoRQNo")).asString().trimmed().isEmpty()) {
        ui::Dialogs::instance().information(document::kNumberRequiredMessage);
        AcNewExecute();
        return;
    }
    // Which buttons show depends on the actions the document allows, such as approve and save.
    const document::DocumentActions a = m_doc->actions();
    BApprove->setVisible(a.approve);
    AcApprove->setEnabled(a.approve);
    // The approval status and the approve action's caption are set only for a found document that
    // can be approved; the caption then offers to approve or to cancel approval.
    if (found && a.approve) {
        const bool approved = m_doc->approved();
        StatusApp->setText(approved ? S("อนุมัติแล้ว") : S("รออนุมัติ"));
        AcApprove->setText(approved ? S("ยกเลิก Approved") : S("Approved"));
        AcApprove->setToolTip(approved ? S("ยกเลิก Approve") : S("Approve"));
        StatusApp->show();
    }
    BCopy->setVisible(!found);
    // Import is offered only for a new document that may be saved.
    AcImport->setEnabled(!found && a.save);
    // The series can be chosen only on a found document whose SubType is still blank.
    GetSubType->setEnabled(found && m_doc->headerValue(S("SubType")).asString().trimmed().isEmpty());
    fillSeries();
    fillBranches();
    m_filling = true;
    EntryType->setCurrentIndex(static_cast<int>(Entry::BarCode));
    m_filling = false;
    m_doc->entryType = Entry::BarCode;
    SetDgDtColumn();
    refreshAmount();
    FaGetVendor1->edit()->setFocus();
}

void TFrPoRQTran::vendorExit(const QVariant& old)
{
    if (db::Value(old).asInteger() == m_doc->headerValue(S("Vendor")).asInteger())
        return;
    m_doc->vendorChanged();
    fillBranches();
}

bool TFrPoRQTran::eventFilter(QObject* watched, QEvent* e)
{
    // In the distribution centre a requisition with lines keeps to vendors of its first product.
    if (FaGetVendor1 && watched == FaGetVendor1->edit() && e->type() == QEvent::FocusIn) {
        const bool centre = isInstallation(S("NORLA")) || isInstallation(S("NORLATEST"));
        db::DataSet& dt = m_doc->lines();
        // ProductFilter is the Product id of the first line when one of the two installations is
        // active and the document has lines; otherwise 0.
        FaGetVendor1->ProductFilter = centre && !dt.isEmpty() ? dt.field(0, S("Product")).asInteger() : 0;
    }
    return TFrForm::eventFilter(watched, e);
}

bool TFrPoRQTran::FormKeyDown(QWidget* focus, int key)
{
    // Inside the grid Enter and Esc belong to the grid.
    if (DgDt && focus && (focus == DgDt || DgDt->isAncestorOf(focus))
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape))
        return false;
    return TFrForm::FormKeyDown(focus, key);
}

// ---------------------------------------------------------------------------
// Lines.

void TFrPoRQTran::showStock(int row)
{
    // Status slot 1 shows the stock of the given line; AcNewExecute clears the same slot.
    setStatusText(1, m_doc->stockText(row));
}

void TFrPoRQTran::codeSearch(int row)
{
    if (m_doc->lineLocked(row) || m_doc->referredByOrder())
        return;
    const qint64 vendor = m_doc->headerValue(S("Vendor")).asInteger();
    db::DataSet& dt = m_doc->lines();
    if (m_doc->entryType == Entry::BarCode) {
        std::unique_ptr<search::TFrSearch> w(search::createSearch(S("TFrSearchBarCode"), this));
        // The barcode search is narrowed by the current vendor and told whether the installation
        // check matches.
        w->setSetting(S("Vendor"), vendor);
        w->setSetting(S("NORLA"), isInstallation(S("NORLA")));
        if (w->exec() == QDialog::Accepted && !w->Result().isEmpty()) {
            dt.setField(row, S("BarCode"), w->Result());
            // The chosen barcode is written into the cell first, then resolved to a product as if
            // it had been typed.
            m_doc->enterBarcode(row, w->Result());
        }
    } else {
        // Own code, or the vendor's code: the product search, several rows at once.
        std::unique_ptr<search::TFrSearch> w(search::createSearch(S("TFrSearchProductService"), this));
        // The search kind is the line's ProductType, or P when that field is blank.
        w->setSetting(S("Kind"),
                      dt.field(row, S("ProductType")).asString().trimmed().isEmpty()
                          ? S("P")
                          : dt.field(row, S("ProductType")).asString().trimmed());
        w->setSetting(S("Vendor"), vendor);
        w->DgSearch->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (w->exec() != QDialog::Accepted)
            return;
        QList<int> rows;
        for (const QModelIndex& i : w->DgSearch->selectionModel()->selectedRows())
            rows << i.row();
        // Selected rows are sorted so lines are added in the search list's order. If nothing is
        // selected, the single chosen row is used instead.
        std::sort(rows.begin(), rows.end());
        if (rows.isEmpty() && w->chosenRow() >= 0)
            rows << w->chosenRow();
        // The first code found fills the starting row; line is then set to -1, so each later code
        // appends a new line carrying the starting row's ProductType. Example: three codes chosen
        // from row 2 fill row 2 and add two lines at the end. Blank codes are skipped without
        // using up the starting row.
        int line = row;
        for (int r : rows) {
            const QString code = w->QSearch->field(r, S("Code")).asString().trimmed();
            if (code.isEmpty())
                continue;
            if (line != row) {
                const QString type = dt.field(row, S("ProductType")).asString();
                m_doc->appendLine();
                line = dt.recordCount() - 1;
                dt.setField(line, S("ProductType"), type);
            }
            m_doc->assignProduct(line, code);
            line = -1;
        }
    }
    backToGrid();
    showStock(row);
}

void TFrPoRQTran::backToGrid()
{
    // The focus comes back from a search window to the grid.
    activateWindow();
    // Both calls are needed to bring this window forward again before the grid takes the focus.
    QApplication::setActiveWindow(this);
    DgDt->setFocus();
}

void TFrPoRQTran::unitSearch(int row)
{
    if (m_doc->lineLocked(row))
        return;
    const qint64 product = m_doc->lines().field(row, S("Product")).asInteger();
    // A unit can be chosen only once the line has a product (id above 0). The search lists
    // purchase units of that product.
    if (product <= 0)
        return;
    m_doc->lineEntered(row);
    if (const auto c = search::runSearch(S("TFrSearchUnit"), this,
                                         {{S("Product"), product}, {S("Roles"), UnitRole::Purchase}}))
        m_doc->changeUnit(row, c->code);
    backToGrid();
}

// The vendor's earlier receipts and cash purchases of the line's product; a chosen price goes on the line.
void TFrPoRQTran::purchaseHistory(int row)
{
    db::DataSet& ln = m_doc->lines();
    // TFrPurcHistory returns a price only when one was chosen; otherwise the line stays unchanged.
    if (const auto price = TFrPurcHistory(this, ln, row, m_doc->headerValue(S("Vendor")).asInteger()))
        ln.setField(row, S("Price"), *price);
}

void TFrPoRQTran::warehouseSearch(int row)
{
    db::DataSet& dt = m_doc->lines();
    // Only unlocked lines of type P can choose a warehouse.
    if (m_doc->lineLocked(row) || dt.field(row, S("ProductType")).asString() != u"P")
        return;
    // The on-hand view is used unless the SearchWHShowStock setting is N, and only for users who
    // may see cost; that view is given the line's Product.
    const bool stock = TDM::instance().config(S("SearchWHShowStock")).asString().trimmed() != u"N"
        && Session::current().CanSeeCost;
    QVariantHash settings;
    if (stock)
        settings.insert(S("Product"), dt.field(row, S("Product")).asInteger());
    if (const auto c = search::runSearch(stock ? S("TF_SearchWareHouseOnHand") : S("TF_SearchWareHouse"), this,
                                         settings))
        m_doc->setWarehouse(row, c->code);
    backToGrid();
}

void TFrPoRQTran::memoLines(int row)
{
    // The row must exist. The memo window edits the MemoLine and MemoLine2 fields of the current
    // line through the grid's data source.
    if (row < 0 || row >= m_doc->lines().recordCount())
        return;
    search::TFrMemoLine w(documentWindow()->lines(), S("MemoLine"), S("MemoLine2"), this);
    w.exec();
}

void TFrPoRQTran::unitDescription(int row)
{
    db::DataSet& dt = m_doc->lines();
    if (row < 0 || row >= dt.recordCount())
        return;
    QString value = dt.field(row, S("PrintPackageAs")).asString();
    if (ui::Dialogs::instance().input(S("คำอธิบายแทนชื่อหน่วย"), S("คำอธิบาย แทนชื่อหน่วยสินค้า"), value))
        dt.setField(row, S("PrintPackageAs"), value.left(40));
}

void TFrPoRQTran::BtDeleteLineClick()
{
    // Deletes the current record and not a row passed in. The focus returns to the grid because
    // the button never takes it.
    m_doc->deleteLine(m_doc->lines().recNo());
    DgDt->setFocus();
}

void TFrPoRQTran::refreshAmount()
{
    // Example: TaxAmt 1000 and NoTaxAmt 234567.5 give 235567.5, formatted as 235567.50; the regex
    // puts a comma after each digit that is followed by whole groups of three digits before the
    // point, giving 235,567.50.
    const double amount = m_doc->headerValue(S("TaxAmt")).asFloat() + m_doc->headerValue(S("NoTaxAmt")).asFloat();
    AmountProduct->setText(
        QLocale::c().toString(amount, 'f', 2).replace(QRegularExpression(S("(\\d)(?=(\\d{3})+\\.)")), S("\\1,")));
}

// ---------------------------------------------------------------------------
// Actions.

void TFrPoRQTran::AcSaveExecute()
{
    // saved() reads this later, after the base save, to decide whether the document could be
    // printed.
    m_printWasEnabled = AcPrint->isEnabled();
    TFrForm::AcSaveExecute();
}

void TFrPoRQTran::saved()
{
    const QString approval = m_doc->savedApproval();
    // The message appears when printing was not enabled before the save and the saved approval is
    // not Y. Otherwise the document is printed if any lines are approved or the approval is Y. In
    // every case a new document follows.
    if (!m_printWasEnabled && approval != u"Y") {
        ui::Dialogs::instance().information(text::kCannotPrint);
    } else if (m_doc->countApproved() > 0 || approval == u"Y") {
        AcPrintExecute();
    }
    AcNewExecute();
}

void TFrPoRQTran::AcPrintExecute()
{
    DocPrintRequest r;
    r.DocNo = m_doc->headerValue(S("PoRQNo")).asString();
    // The print is looked up by number, year of the document date and print code; nothing is
    // printed while the number is blank.
    r.DocYear = m_doc->headerValue(S("PoRQDate")).asDate().year();
    r.PrintCode = PurchaseRequisition::kPrintCode;
    if (!r.DocNo.trimmed().isEmpty())
        ShowDocPrintForm(this, r);
}

void TFrPoRQTran::AcCopyExecute()
{
    // Copying works only into a new document. A number still being typed is finished first, then
    // another requisition of the same kind is chosen and copied in.
    if (!m_doc->isNew())
        return;
    if (documentWindow()->numberPending())
        documentWindow()->NumberExit();
    if (const auto c = search::runSearch(S("TFrSearchPoRQNo"), this,
                                         {{S("PoRQType"), PurchaseRequisition::kKindLetter}})) {
        m_doc->copyFrom(c->code);
        // The copy changes the header, so both combos are refilled from the new values.
        fillBranches();
        fillSeries();
    }
}

void TFrPoRQTran::AcApproveExecute()
{
    // The action is ignored unless its button is enabled and visible.
    if (!AcApprove->isEnabled() || !BApprove->isVisible())
        return;
    const bool approved = m_doc->approved();
    if (!ui::Dialogs::instance().question(approved ? S("Confirm Cancel Approve ?") : S("Confirm Approve ?"),
                                          TDM::instance().ConfirmColor))
        return;
    // A failure is passed to the application's error handler and the form stays as it is; a
    // completed toggle starts a new document.
    const document::Result r = m_doc->toggleApproval();
    if (r.outcome == document::Result::Failed) {
        ui::Application::handleException(r.error);
        return;
    }
    if (r.done())
        AcNewExecute();
}

void TFrPoRQTran::showLog()
{
    // Shows the whole import log and scrolls to its last line.
    MemoStatus->setPlainText(m_doc->importLog.join(u'\n'));
    MemoStatus->moveCursor(QTextCursor::End);
}

void TFrPoRQTran::BTImportClick()
{
    // Import needs a vendor (id above 0) already in the header.
    if (m_doc->headerValue(S("Vendor")).asInteger() <= 0) {
        ui::Dialogs::instance().information(text::kImportNoVendor);
        FaGetVendor1->edit()->setFocus();
        return;
    }
    QString path;
    if (!ui::Dialogs::instance().askFile(ui::Dialogs::FileMode::Open, S("ImportData"),
                                         S("Excel (*.xlsx *.xls *.ods *.csv);;All files (*)"), path))
        return;
    m_doc->importLog.clear();
    MemoStatus->show();
    // The range 0 to 0 shows a busy indicator until the first callback gives a total. The dialog
    // appears only if the import takes longer than 500 ms.
    QProgressDialog progress(S("กำลัง Insert Grid "), QString(), 0, 0, this);
    progress.setObjectName(S("ImportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // progress is captured by reference, so the callback is cleared right after importFile, before
    // the dialog goes out of scope. processEvents keeps the dialog painted while user input is
    // held back.
    m_doc->importProgress = [&progress](int done, int total) {
        if (total > 0)
            progress.setMaximum(total);
        progress.setValue(std::min(done, std::max(total, done)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const PurchaseRequisition::ImportOutcome out = m_doc->importFile(path);
    m_doc->importProgress = nullptr;
    // A refused file hides the log again and changes nothing else.
    if (!out.accepted) {
        MemoStatus->clear();
        MemoStatus->hide();
        return;
    }
    showLog();
    DgDt->setFocus();
    if (!m_doc->lines().isEmpty()) {
        // The cursor goes to the first line's code cell. columnOf gives -1 when that column is not
        // shown, and column 0 is used instead.
        const int c = DgDt->columnOf(m_doc->entryType == Entry::BarCode ? S("BarCode") : S("ProductCode"));
        DgDt->setCurrentIndex(DgDt->model()->index(0, std::max(c, 0)));
    }
}

} // namespace meridox
