/*
 * Holds the behaviour the purchase windows share on top of TFrForm. A subclass supplies its
 * PurchaseDocument and where the focus goes on a refusal. watchGrid hooks DgDt's focus: entering
 * the lines runs the document's line-entry check and places the cursor, and leaving hands keys
 * back to the form. The rest serves the line pop-ups, the purchase-history price, the stock text
 * in status slot 1, branch lookups cached from the configuration database, and print-then-new
 * after a save. PurchaseColumns turns character widths into grid columns with a default read-only
 * state.
 */
#include "framework/PurchaseWindow.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "data/units/QuantityTexts.h"
#include "framework/DocumentWindow.h"
#include "framework/Fr_LastPrice.h"
#include "framework/search/Fr_MemoLine.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace meridox {

#define S QStringLiteral

QString purchasePricePicture()
{
    const db::Value d = TDM::instance().config(S("PurchasePriceDecimal"));
    const int decimals = d.isNull() ? 3 : d.asInt();
    // An empty config value gives 3 decimals; 2 gives "#,##0.00", and 0 or less gives "#,##0" with
    // no decimal point.
    return decimals > 0 ? S("#,##0.") + QString(decimals, u'0') : S("#,##0");
}

ui::GridColumn& PurchaseColumns::add(const QString& field, int width, const QString& title, ui::GridColumn::Kind kind)
{
    // Uses the read-only state given at construction.
    return add(field, width, title, kind, m_readOnly);
}

ui::GridColumn& PurchaseColumns::add(const QString& field, int width, const QString& title,
                                     ui::GridColumn::Kind kind, bool readOnly)
{
    ui::GridColumn col;
    col.field = field;
    col.title = title;
    // 8 pixels per character with a 40-pixel floor: width 3 gives 40, width 10 gives 80.
    col.width = std::max(width * 8, 40);
    col.kind = kind;
    col.readOnly = readOnly;
    m_list.append(col);
    // The reference points into m_list, and a later append may move the elements, so adjust the
    // column before adding the next.
    return m_list.last();
}

ui::GridColumn& PurchaseColumns::addProductType(bool thai, bool readOnly)
{
    ui::GridColumn& t = add(S("ProductType"), 6, thai ? S("ชนิด") : S("Type"), ui::GridColumn::Combo, readOnly);
    // The shown captions map to the stored codes P, S and M, which showStock tests.
    t.values = {{S("สินค้า"), S("P")}, {S("บริการ"), S("S")}, {S("เบ็ดเตล็ด"), S("M")}};
    return t;
}

PurchaseWindow::PurchaseWindow(QWidget* parent) : TFrForm(parent)
{
    // The base form's change-code button is removed, and the pointer is nulled so it does not
    // point at the deleted widget.
    delete BChgCode;
    BChgCode = nullptr;
}

PurchaseWindow::~PurchaseWindow()
{
    stopWatchingGrid();
}

void PurchaseWindow::stopWatchingGrid()
{
    // The grid's focus handlers stay connected but test this flag, so after this call they do
    // nothing.
    m_watching = false;
}

QGridLayout* PurchaseWindow::makeHeaderPanel()
{
    auto* frame = new QFrame(m_client);
    frame->setObjectName(S("PnHeader"));
    frame->setFrameShape(QFrame::StyledPanel);
    PnHeader = frame;
    auto* g = new QGridLayout(PnHeader);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    return g;
}

QLabel* PurchaseWindow::label(const QString& name)
{
    auto* l = new QLabel(PnHeader);
    l->setObjectName(name);
    return l;
}

void PurchaseWindow::watchGrid()
{
    m_watching = true;
    // Entering calls DgDtEnter; leaving turns key preview back on so the form sees keys again,
    // then calls linesLeft.
    whenEntered(
        DgDt,
        [this] {
            if (m_watching)
                DgDtEnter();
        },
        [this] {
            if (!m_watching)
                return;
            setKeyPreview(true);
            linesLeft();
        });
}

void PurchaseWindow::DgDtEnter()
{
    QWidget* f = QApplication::focusWidget();
    // Acts only when the focus is on the grid itself or one of its cell editors.
    if (!(f == DgDt || DgDt->isAncestorOf(f)))
        return;
    // On a refusal keys stay with the form, the message shows and the subclass moves the focus;
    // the lines are not entered.
    if (const auto r = purchase().lineEntryRefusal()) {
        setKeyPreview(true);
        ui::Dialogs::instance().information(r->message);
        focusRefused(*r);
        return;
    }
    // Key preview goes off so keys reach the grid while lines are edited.
    setKeyPreview(false);
    linesEntered();
    // No line yet: typing starts the first one, in its first column.
    if (purchase().lines().isEmpty()) {
        if (DgDt->allowInsert)
            DgDt->appendLine();
        return;
    }
    // The cursor on an editable cell of its row (the first row when there is none yet).
    const QModelIndex at = DgDt->currentIndex();
    // When the cursor is invalid or on a read-only cell, the first editable column of its row (row
    // 0 when invalid) becomes current. For example, row 2 on a read-only column, with column 0
    // read-only and column 1 editable, moves to row 2, column 1; with no editable column the
    // cursor stays.
    if (!at.isValid() || DgDt->isCellReadOnly(at.row(), at.column()))
        for (int col = 0; col < DgDt->columns().size(); ++col)
            if (!DgDt->isCellReadOnly(std::max(at.row(), 0), col)) {
                DgDt->setCurrentIndex(DgDt->model()->index(std::max(at.row(), 0), col));
                break;
            }
}

void PurchaseWindow::buildLineMenus(const QList<MenuChoice>& lastPrices)
{
    PopDetail = new QMenu(this);
    PopDetail->setObjectName(S("PopDetail"));
    PopDetail->addAction(S("ป้อนคำอธิบายเพิ่มเติม"), this, [this] { MenuItem1Click(); })->setObjectName(S("MenuItem1"));
    PopDetail2 = new QMenu(this);
    PopDetail2->setObjectName(S("PopDetail2"));
    PopDetail2->addAction(S("คำอธิบาย แทนชื่อหน่วยสินค้า"), this, [this] { MenuItem2Click(); })
        ->setObjectName(S("MenuItem2"));
    PopLastPrice = new QMenu(this);
    PopLastPrice->setObjectName(S("PopLastPrice"));
    // Each earlier-price choice becomes an action with the given object name that runs its
    // callback.
    for (const MenuChoice& c : lastPrices)
        PopLastPrice->addAction(c.caption, this, c.run)->setObjectName(c.name);
}

int PurchaseWindow::currentRow() const
{
    const db::DataSet& ln = purchase().lines();
    const int row = ln.recNo();
    // Gives -1 when the lines have no valid current record.
    return row >= 0 && row < ln.recordCount() ? row : -1;
}

void PurchaseWindow::PurcHistory(int row)
{
    // The price is set only when the history window confirmed one; the vendor comes from the
    // header.
    if (const auto p = TFrPurcHistory(this, purchase().lines(), row, purchase().headerValue(S("Vendor")).asInteger()))
        purchase().setPrice(row, *p);
}

void PurchaseWindow::MenuItem1Click()
{
    // The memo editor works on the document window's lines over MemoLine and MemoLine2, and runs
    // modally.
    search::TFrMemoLine w(documentWindow()->lines(), S("MemoLine"), S("MemoLine2"), this);
    w.exec();
}

void PurchaseWindow::MenuItem2Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The edit starts from the line's current text; an accepted input is cut to 40 characters
    // before it is stored.
    QString text = purchase().lines().field(row, S("PrintPackageAs")).asString();
    if (ui::Dialogs::instance().input(S("คำอธิบายแทนชื่อหน่วย"), S("คำอธิบายแทนชื่อหน่วย"), text))
        purchase().lines().setField(row, S("PrintPackageAs"), text.left(40));
}

void PurchaseWindow::showStock()
{
    const int row = currentRow();
    const db::DataSet& ln = purchase().lines();
    const qint64 product = row >= 0 ? ln.field(row, S("Product")).asInteger() : 0;
    const QString type = row >= 0 ? ln.field(row, S("ProductType")).asString().trimmed() : QString();
    // The status slot is cleared when there is no product, and by type: with m_stockOfGoodsOnly
    // only P lines show stock, otherwise every line but S does.
    if (product <= 0 || (m_stockOfGoodsOnly ? type != u"P" : type == u"S")) {
        setStatusText(1, QString());
        return;
    }
    // The on-hand figure is read for the year of this document kind's date column.
    const int year = purchase().headerValue(purchase().kind().columns.date).asDate().year();
    setStatusText(1, S("คงเหลือปัจจุบัน ") + OnHandText(product, year));
}

bool PurchaseWindow::companyIsABranch()
{
    const Session& s = Session::current();
    // Without a configuration database the company counts as a branch; otherwise it needs a Branch
    // row whose ServerName is this company's database name, or the window is refused.
    if (!s.configDatabase)
        return true;
    db::Query b(s.configDatabase(), S("SELECT BranchCode FROM Branch WHERE ServerName = :Db"));
    if (!b.bind(S("Db"), s.CompanyDbName).open().isEmpty())
        return true;
    refuseToOpen(S("ไม่พบข้อมูลสาขา ไม่สามารถใช้งานได้"));
    return false;
}

const QList<std::pair<QString, QString>>& PurchaseWindow::branches()
{
    // Read once on first use and kept for the window's life; without a configuration database the
    // list stays empty and is still kept.
    if (!m_branches) {
        m_branches.emplace();
        if (Session::current().configDatabase) {
            db::Query b(Session::current().configDatabase(),
                        S("SELECT BranchCode, BranchName FROM Branch ORDER BY BranchCode"));
            b.open();
            for (int r = 0; r < b.recordCount(); ++r)
                m_branches->append({b.field(r, S("BranchCode")).asString().trimmed(),
                                    b.field(r, S("BranchName")).asString().trimmed()});
        }
    }
    return *m_branches;
}

QString PurchaseWindow::branchName(const QString& code)
{
    // Codes compare trimmed on both sides; an unknown code gives an empty name.
    for (const auto& [c, name] : branches())
        if (c == code.trimmed())
            return name;
    return {};
}

void PurchaseWindow::afterSaved()
{
    // The stock of the line under the cursor as the save left it, while the print window is open.
    showStock();
    // Print runs first, then New.
    AcPrintExecute();
    AcNewExecute();
}

} // namespace meridox
