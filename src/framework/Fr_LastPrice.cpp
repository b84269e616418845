/*
 * Shows the rows of a query in a modal list so the user can pick a price by double-clicking a row.
 * The result is that row's price, or nothing when the list is closed. The free functions build
 * three such lists from purchase lines: the latest prices from one vendor, the latest prices from
 * any vendor, and one vendor's purchase history. All three go through `run`. `run` hands the
 * dialog to an installed runner when there is one and otherwise runs it modally. Either way it
 * reads the chosen price afterwards.
 */
#include "framework/Fr_LastPrice.h"

#include "data/U_DM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/text/NumberFormat.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace meridox {

#define S QStringLiteral

namespace {

PriceListRunner& runner()
{
    // Empty until setPriceListRunner installs one, so by default every list runs through exec.
    static PriceListRunner r;
    return r;
}

std::optional<double> run(TFrPriceList& w)
{
    // A runner replaces the modal loop. The result stays empty unless the runner itself confirms a
    // row.
    if (runner())
        runner()(w);
    else
        w.exec();
    return w.chosen();
}

} // namespace

PriceListRunner setPriceListRunner(PriceListRunner r)
{
    // Returns the runner that was installed, so a caller can put it back later. Passing an empty
    // runner brings back exec.
    std::swap(runner(), r);
    return r;
}

TFrPriceList::TFrPriceList(const QString& windowClass, const QString& caption, const QString& banner,
                           const QString& sql, const QVariantHash& params, const QList<PriceListColumn>& columns,
                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
    auto* l = new QVBoxLayout(this);
    LbBanner = new QLabel(banner, this);
    LbBanner->setObjectName(S("LbBanner"));
    QFont f = LbBanner->font();
    f.setPointSize(14);
    f.setBold(true);
    LbBanner->setFont(f);
    l->addWidget(LbBanner);
    DgList = new QTableWidget(this);
    DgList->setObjectName(S("DgList"));
    DgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    DgList->setSelectionMode(QAbstractItemView::SingleSelection);
    DgList->setAlternatingRowColors(true);
    DgList->verticalHeader()->hide();
    l->addWidget(DgList, 1);
    BtClose = new QPushButton(S("Close"), this);
    BtClose->setObjectName(S("BtClose"));
    BtClose->setAutoDefault(false);
    l->addWidget(BtClose, 0, Qt::AlignRight);
    // Rejecting leaves m_chosen unset, so the caller gets no price.
    connect(BtClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(DgList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { confirm(row); });

    db::Query q(TDM::instance().database(), sql);
    // Every entry of `params` is bound by its key, which must match a placeholder name in `sql`
    // without the colon.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    DgList->setColumnCount(columns.size());
    DgList->setRowCount(q.recordCount());
    // Column widths are counts of average characters. `width` starts at 40 for the frame. For
    // example, widths 15, 16 and 15 with a 7-pixel character give 322 + 40 = 362, and the dialog
    // is raised to the 420 minimum.
    const int ch = QFontMetrics(DgList->font()).averageCharWidth();
    int width = 40;
    for (int c = 0; c < columns.size(); ++c) {
        DgList->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[c].title));
        DgList->setColumnWidth(c, columns[c].width * ch);
        width += columns[c].width * ch;
    }
    for (int r = 0; r < q.recordCount(); ++r) {
        // The Price of each row is kept by row index whether or not a Price column is shown. A
        // null price makes that row unconfirmable.
        m_prices << q.field(r, S("Price")).variant();
        for (int c = 0; c < columns.size(); ++c) {
            const db::Value v = q.field(r, columns[c].field);
            QString text;
            // A non-null Price is formatted as a number, a field whose name ends in Date is shown
            // as day/month/year, and anything else as trimmed text. A null Price falls through to
            // the text branch.
            if (columns[c].field.compare(S("Price"), Qt::CaseInsensitive) == 0 && !v.isNull())
                text = formatNumber(v.asFloat(), S("#,##0.00##"));
            else if (columns[c].field.endsWith(S("Date"), Qt::CaseInsensitive))
                text = v.asDate().toString(S("dd/MM/yyyy"));
            else
                text = v.asString().trimmed();
            auto* item = new QTableWidgetItem(text);
            if (columns[c].field.compare(S("Price"), Qt::CaseInsensitive) == 0
                || columns[c].field.compare(S("Quantity"), Qt::CaseInsensitive) == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DgList->setItem(r, c, item);
        }
    }
    // Selecting the first row on open only happens when there is at least one row.
    if (q.recordCount() > 0)
        DgList->selectRow(0);
    resize(std::max(width, 420), 360);
}

int TFrPriceList::rowCount() const
{
    return DgList->rowCount();
}

void TFrPriceList::confirm(int row)
{
    // A row without a price confirms nothing.
    if (row < 0 || row >= m_prices.size() || m_prices[row].isNull())
        return;
    m_chosen = db::Value(m_prices[row]).asFloat();
    accept();
}

void TFrPriceList::keyPressEvent(QKeyEvent* e)
{
    // Enter is swallowed: only a double-click confirms.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

std::optional<double> TFrLastPriceListVendor(QWidget* parent, qint64 vendor, qint64 product, qint64 unit)
{
    // The ten newest non-deleted purchases of this product and unit from this vendor. Equal dates
    // are ordered by header Id.
    TFrPriceList w(S("TFrLastPriceListVendor"), S("ราคาชื้อล่าสุด !"), S("Last Price Purchase !"),
                   S("SELECT H.MrNo, H.MrDate, D.Price FROM MrDt D INNER JOIN MrHd H ON (H.Id = D.MrHd) "
                     "WHERE (H.DelFlag = 'N') AND (H.Vendor = :GVEN) AND (D.Product = :GPRODUCT) "
                     "AND (D.ProductUnits = :GUNIT) ORDER BY H.MrDate DESC, H.Id DESC LIMIT 10"),
                   {{S("GVEN"), vendor}, {S("GPRODUCT"), product}, {S("GUNIT"), unit}},
                   {{S("MrNo"), S("เลขที่ใบชื้อ"), 15}, {S("MrDate"), S("วันที่ชื้อ"), 16}, {S("Price"), S("ราคาชื้อ"), 15}},
                   parent);
    return run(w);
}

std::optional<double> TFrLastPriceAll(QWidget* parent, qint64 product, qint64 unit)
{
    // The same list across all vendors. The left join keeps a purchase even when its vendor row is
    // absent, leaving Name empty.
    TFrPriceList w(
        S("TFrLastPriceAll"), S("ราคาล่าสุดไม่ระบุผู้ขาย !"), S("Last Price Purchase All !"),
        S("SELECT H.MrNo, H.MrDate, D.Price, V.Code, V.Name FROM MrDt D INNER JOIN MrHd H ON (H.Id = D.MrHd) "
          "LEFT JOIN Vendor V ON V.Id = H.Vendor WHERE (H.DelFlag = 'N') AND (D.Product = :GPRODUCT) "
          "AND (D.ProductUnits = :GUNIT) ORDER BY H.MrDate DESC, H.Id DESC LIMIT 10"),
        {{S("GPRODUCT"), product}, {S("GUNIT"), unit}},
        {{S("MrDate"), S("วันที่ชื้อ"), 16},
         {S("MrNo"), S("เลขที่ใบชื้อ"), 15},
         {S("Name"), S("ผู้จำหน่าย"), 30},
         {S("Price"), S("ราคาชื้อ"), 15}},
        parent);
    return run(w);
}

std::optional<double> TFrPurcHistory(QWidget* parent, qint64 vendor, qint64 product, const QString& productName,
                                     const QString& vendorName)
{
    // Purchase lines from MrDt and PcDt are merged. Any header whose DelFlag is not 'Y' is
    // included, and there is no row limit. DocDate gets the date format and Quantity is
    // right-aligned.
    TFrPriceList w(
        S("TFrPurcHistory"), S("ประวัติการซื้อ : ") + productName + S(" ของลูกค้า : ") + vendorName, S("ประวัติการซื้อ"),
        S("SELECT DocNo, DocDate, Price, Quantity, UnitName FROM ("
          "SELECT H.MrNo AS DocNo, H.MrDate AS DocDate, D.Price, D.Quantity, U.UnitName FROM MrDt D "
          "JOIN MrHd H ON H.Id = D.MrHd LEFT JOIN ProductUnits U ON U.Id = D.ProductUnits "
          "WHERE H.DelFlag <> 'Y' AND H.Vendor = :V AND D.Product = :P UNION ALL "
          "SELECT H.PcNo, H.PcDate, D.Price, D.Quantity, U.UnitName FROM PcDt D "
          "JOIN PcHd H ON H.Id = D.PcHd LEFT JOIN ProductUnits U ON U.Id = D.ProductUnits "
          "WHERE H.DelFlag <> 'Y' AND H.Vendor = :V AND D.Product = :P) X ORDER BY DocDate DESC, DocNo DESC"),
        {{S("V"), vendor}, {S("P"), product}},
        {{S("DocNo"), S("เลขที่เอกสาร"), 15},
         {S("DocDate"), S("วันที่เอกสาร"), 14},
         {S("Price"), S("ราคา"), 12},
         {S("Quantity"), S("จำนวน"), 10},
         {S("UnitName"), S("หน่วยนับ"), 10}},
        parent);
    return run(w);
}

std::optional<double> TFrPurcHistory(QWidget* parent, const db::DataSet& lines, int row, qint64 vendor)
{
    // No dialog opens for a row out of range, a line without a positive product, or a non-positive
    // vendor.
    if (row < 0 || row >= lines.recordCount() || lines.field(row, QStringLiteral("Product")).asInteger() <= 0
        || vendor <= 0)
        return std::nullopt;
    // Looks up the vendor's name for the title.
    db::Query v(TDM::instance().database(), QStringLiteral("SELECT Name FROM Vendor WHERE Id = :Id"));
    v.bind(QStringLiteral("Id"), vendor).open();
    return TFrPurcHistory(parent, vendor, lines.field(row, QStringLiteral("Product")).asInteger(),
                          lines.field(row, QStringLiteral("ProductName")).asString().trimmed(),
                          v.field(QStringLiteral("Name")).asString().trimmed());
}

} // namespace meridox
