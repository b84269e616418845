/*
 * A two-level search window: the header list DgSearch (its data set also reached as QSearchHd)
 * lists documents, and a second read-only list DgSearchDt shows the lines of the current header,
 * reloaded by loadLines whenever the header list moves or changes. Enter or a double click on a
 * header only moves the focus to its lines; Enter or a double click on a line makes it the lines'
 * current record and calls BtOkClick. The factories set chooseLine as the spec's onChoose, which
 * stores the line's Id as the "ChosenLine" setting that ChosenLineId reads back. makePoDt lists
 * purchase orders with lines still on back order; makeMrDt lists receipts, optionally from the
 * distribution centre's database, whose lines then get local ids through afterLines.
 */
#include "framework/search/Fr_SearchLines.h"

#include "data/OtherDatabases.h"
#include "data/U_DM.h"
#include "framework/search/SearchDeclare.h"
#include "platform/db/Query.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace meridox::search {

using db::Match;
using namespace declare;

// The lines data set is opened on the window's database(), the same object the base window hands
// out.
TFrSearchLines::TFrSearchLines(const SearchSpec& spec, QString linesSql, QList<ui::GridColumn> lineColumns,
                               QWidget* parent)
    : TFrSearch(spec, parent), m_linesSql(std::move(linesSql))
{
    // QSearchHd is only a second name for the base's QSearch; the unique_ptr still owns it, so
    // nothing here deletes it.
    QSearchHd = QSearch.get();
    QSearchHd->setName(QStringLiteral("QSearchHd"));
    QSearchDt = std::make_unique<db::DataSet>(database(), m_linesSql);
    QSearchDt->setName(QStringLiteral("QSearchDt"));
    DSearchDt = new ui::DataSource(*QSearchDt, this);
    DgSearchDt = new ui::DbGrid(DSearchDt, this);
    DgSearchDt->setObjectName(QStringLiteral("DgSearchDt"));
    DgSearchDt->allowInsert = false;
    DgSearchDt->allowDelete = false;
    DgSearchDt->setSelectionBehavior(QAbstractItemView::SelectRows);
    DgSearchDt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // lineColumns is taken by value, so marking every column read-only changes only this window's
    // copy.
    for (ui::GridColumn& c : lineColumns)
        c.readOnly = true;
    DgSearchDt->setColumns(lineColumns);
    DgSearchDt->setFooterVisible(false);
    // Relies on the base window's layout being a QVBoxLayout; the stretch of 1 gives the lines
    // list the spare height.
    static_cast<QVBoxLayout*>(layout())->addWidget(DgSearchDt, 1);
    // Returning true marks the key as handled; any other key is left to the grid.
    DgSearch->onKeyDown = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            DgSearchDt->setFocus();
            // With no lines the focus still moves, but no row is made current.
            if (QSearchDt->recordCount() > 0)
                DgSearchDt->setCurrentIndex(DgSearchDt->model()->index(0, 0));
            return true;
        }
        return false;
    };
    DgSearchDt->onKeyDown = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            BtOkLineClick();
            return true;
        }
        return false;
    };
    // Drops every handler of the header list's double click, including the base window's choosing,
    // so a header alone is never chosen here.
    disconnect(DgSearch, &QAbstractItemView::doubleClicked, nullptr, nullptr);
    connect(DgSearch, &QAbstractItemView::doubleClicked, this, [this] { DgSearchDt->setFocus(); });
    connect(DgSearchDt, &QAbstractItemView::doubleClicked, this, &TFrSearchLines::BtOkLineClick);
    // Both signals reload, so a new search and a move of the header cursor each show the current
    // header's lines.
    connect(DSearch, &ui::DataSource::moved, this, &TFrSearchLines::loadLines);
    connect(DSearch, &ui::DataSource::changed, this, &TFrSearchLines::loadLines);
}

// The grid and its source are deleted here, before the QSearchDt member they read is destroyed
// after this body.
TFrSearchLines::~TFrSearchLines()
{
    delete DgSearchDt;
    delete DSearchDt;
}

// Closing first means an empty, closed or past-the-end header list leaves the lines list empty
// rather than showing the previous header's lines.
void TFrSearchLines::loadLines()
{
    QSearchDt->close();
    if (!QSearchHd->isOpen() || QSearchHd->isEmpty() || QSearchHd->eof())
        return;
    // :Hd gets the header's Id; every other parameter of the lines statement gets the caller's
    // setting of the same name (settings are looked up upper-cased), a null QVariant when unset.
    QSearchDt->query().clearParams();
    QSearchDt->bind(QStringLiteral("Hd"), QSearchHd->field(QStringLiteral("Id")).variant());
    for (const QString& p : QSearchDt->query().paramNames())
        if (p.compare(QLatin1String("Hd"), Qt::CaseInsensitive) != 0)
            QSearchDt->bind(p, setting(p));
    QSearchDt->open();
    // afterLines runs after each load, so fields it adds are filled again for every header.
    if (afterLines)
        afterLines(*QSearchDt);
}

void TFrSearchLines::BtOkLineClick()
{
    if (!QSearchDt->isOpen() || QSearchDt->isEmpty())
        return;
    // With no current index (row -1) the first line is taken.
    const int line = std::max(0, DgSearchDt->currentIndex().row());
    QSearchDt->setRecNo(line);
    BtOkClick();
}

// Gives 0 when no line was chosen, since an unset setting converts to 0.
qint64 TFrSearchLines::ChosenLineId() const
{
    return setting(QStringLiteral("ChosenLine")).toLongLong();
}

// ---------------------------------------------------------------------------

namespace {

// A column of the lines' list.
ui::GridColumn line(const char* field, const char* title, int width, ui::GridColumn::Kind kind = ui::GridColumn::Text)
{
    // Number columns show thousands and up to two decimals, e.g. 1234.5 as "1,234.5".
    ui::GridColumn g;
    g.field = QString::fromLatin1(field);
    g.title = S(title);
    g.width = width;
    g.kind = kind;
    if (kind == ui::GridColumn::Number)
        g.displayFormat = QStringLiteral("#,##0.##");
    return g;
}

// The line's id is what a caller takes with the number.
bool chooseLine(TFrSearch& w, int)
{
    auto& lines = static_cast<TFrSearchLines&>(w);
    if (!lines.QSearchDt->isOpen() || lines.QSearchDt->isEmpty())
        return false;
    w.setSetting(QStringLiteral("ChosenLine"), lines.QSearchDt->field(QStringLiteral("Id")).variant());
    return true;
}

} // namespace

// Lists the vendor's purchase orders of one PoType that are neither deleted nor cleared and have
// at least one uncleared line with BackOrder > 0; the lines statement uses the same line test, so
// every listed order shows at least one line.
TFrSearchLines* TFrSearchLines::makePoDt(QWidget* parent)
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchPoDt");
    s.caption = S("ค้นหารายการสินค้าตามใบสั่งซื้อ");
    s.select = QStringLiteral("h.Id, h.PoNo, h.PoDate, h.ShipDate, h.SubType, h.Total, h.Reference");
    s.from = QStringLiteral("PoHd h INNER JOIN Vendor v ON v.Id = h.Vendor");
    s.order = QStringLiteral("h.PoNo DESC");
    s.fields = {
        codeField({QStringLiteral("h.PoNo")}, Match::Contains, "เลขใบสั่งซื้อ", "PO No."),
        comboField("CbSubType", "ประเภท", "Subtype", {{S("ทั้งหมด"), QString()}},
                   {{QStringLiteral("*"), QStringLiteral("h.SubType = :Value")}},
                   QStringLiteral("SELECT Code AS Value, Code AS Text FROM Misc WHERE UPPER(GroupCode) = 'SUBTYPE' "
                                  "ORDER BY OrderNo, Code"))};
    s.columns = {col("PoNo", "เลขที่ใบสั่งซื้อ", 110), dateCol("PoDate", "วันที่"),
                 dateCol("ShipDate", "กำหนดส่ง"), col("SubType", "ประเภท", 60),
                 money("Total", "ยอดรวม", 100),  unsorted(col("Reference", "อ้างอิง", 200))};
    s.resultColumn = QStringLiteral("PoNo");
    s.idColumn = QStringLiteral("Id");
    s.searchWhenShown = true;
    s.width = 900;
    s.height = 620;
    s.onChoose = chooseLine;
    // Vendor and PoType come from the caller's settings; an unset Vendor binds 0.
    s.conditions = [](SearchContext& c) {
        c.query.where(
            QStringLiteral("h.Vendor = %1 AND h.PoType = %2 AND COALESCE(h.DelFlag, 'N') <> 'Y' "
                           "AND COALESCE(h.Clear, 'N') <> 'Y' AND EXISTS (SELECT 1 FROM PoDt o WHERE o.PoHd = h.Id "
                           "AND COALESCE(o.Clear, 'N') <> 'Y' AND o.BackOrder > 0)")
                .arg(c.query.param(c.setting(QStringLiteral("Vendor")).toLongLong()),
                     c.query.param(c.setting(QStringLiteral("PoType")).toString())));
        hideImportVendors(c, QStringLiteral("v"));
    };
    return new TFrSearchLines(
        s,
        QStringLiteral("SELECT d.Id, d.PoHd, d.PoRecNo, p.Code AS ProductCode, p.ThaiName AS ProductName, u.UnitName, "
                       "d.Quantity, d.BackOrder, d.Price, d.Discount, w.Code AS WhCode FROM PoDt d "
                       "LEFT JOIN Product p ON p.Id = d.Product LEFT JOIN ProductUnits u ON u.Id = d.ProductUnits "
                       "LEFT JOIN Warehouse w ON w.Id = d.Warehouse "
                       "WHERE d.PoHd = :Hd AND COALESCE(d.Clear, 'N') <> 'Y' AND d.BackOrder > 0 ORDER BY d.PoRecNo"),
        {line("ProductCode", "รหัสสินค้า", 110), line("ProductName", "ชื่อสินค้า", 260), line("UnitName", "หน่วย", 60),
         line("Quantity", "จำนวน", 70, ui::GridColumn::Number), line("BackOrder", "ค้างรับ", 70, ui::GridColumn::Number),
         line("Price", "ราคา", 80, ui::GridColumn::Number), line("WhCode", "คลัง", 60)},
        parent);
}

// The centre variant gets its own window class, reads from distributionCentreDatabase() and turns
// ownRows off; otherwise ownRows is on.
TFrSearchLines* TFrSearchLines::makeMrDt(QWidget* parent, bool distributionCentre)
{
    SearchSpec s;
    s.windowClass = distributionCentre ? QStringLiteral("TFrSearchMrDt_DC") : QStringLiteral("TFrSearchMrDt");
    s.caption = S("ค้นหาใบรับ");
    s.select = QStringLiteral("h.Id, h.MrNo, h.MrDate, h.MrTAXNO, h.Total, h.Remark, h.Clear");
    s.from = QStringLiteral("MrHd h INNER JOIN Vendor v ON v.Id = h.Vendor");
    s.order = QStringLiteral("h.MrNo DESC");
    s.fields = {
        codeField({QStringLiteral("h.MrNo")}, Match::Contains, "เลขที่ใบรับ", "Receipt No."),
        textField("EdTaxNo", "เลขที่ใบกำกับ", "Tax invoice", {QStringLiteral("h.MrTAXNO")}, Match::Contains, 120, true)};
    s.columns = {col("MrNo", "เลขที่ใบรับ", 110), dateCol("MrDate", "วันที่"), col("MrTAXNO", "เลขที่ใบกำกับ", 110),
                 money("Total", "ยอดรวม", 100), unsorted(col("Remark", "หมายเหตุ", 200))};
    s.resultColumn = QStringLiteral("MrNo");
    s.idColumn = QStringLiteral("Id");
    s.searchWhenShown = true;
    s.ownRows = !distributionCentre;
    s.width = 980;
    s.height = 620;
    s.onChoose = chooseLine;
    if (distributionCentre) {
        s.database = [](TFrSearch&) { return distributionCentreDatabase(); };
        s.unavailable = QStringLiteral("NORLA");
    }
    // distributionCentre is captured by value, so the lambda outlives this call safely as part of
    // the spec.
    s.conditions = [distributionCentre](SearchContext& c) {
        // For the centre the local vendor Id is turned into its Code through the local database,
        // since the centre's ids differ; if no vendor is found, QString() is bound.
        const qint64 vendor = c.setting(QStringLiteral("Vendor")).toLongLong();
        if (distributionCentre) {
            // The centre knows the vendor by its code.
            db::Query code(TDM::instance().database(), QStringLiteral("SELECT Code FROM Vendor WHERE Id = :Id"));
            code.bind(QStringLiteral("Id"), vendor).open();
            c.query.where(QStringLiteral("v.Code = ")
                          + c.query.param(code.isEmpty() ? QString() : code.field(QStringLiteral("Code")).asString()));
            // Only receipts sent to this installation's configured BranchCode, trimmed of spaces,
            // are listed from the centre.
            c.query.where(QStringLiteral("h.ToBranchCode = ")
                          + c.query.param(TDM::instance().config(QStringLiteral("BranchCode")).asString().trimmed()));
        } else {
            c.query.where(QStringLiteral("h.Vendor = ") + c.query.param(vendor));
        }
        // The caller's "Kind" setting picks the MrType.
        c.query.where(QStringLiteral("h.MrType = %1 AND COALESCE(h.DelFlag, 'N') <> 'Y'")
                          .arg(c.query.param(c.setting(QStringLiteral("Kind")).toString())));
    };
    // The lines statement joins MrHd so PartSource can be matched on both the unit and the
    // receipt's vendor.
    auto* w = new TFrSearchLines(
        s,
        QStringLiteral(
            "SELECT d.Id, d.MrHd, d.MrRecNo, p.Code AS ProductCode, p.ThaiName AS ProductName, u.UnitName, "
            "u.BarCode, w.Code AS WhCode, l.Code AS LotCode, sn.Serial, t.Code AS TaxCodeName, d.Quantity, "
            "d.Price, d.Discount, ps.PurchaseCode, ps.PurchaseName FROM MrDt d INNER JOIN MrHd h ON h.Id = d.MrHd "
            "LEFT JOIN Product p ON p.Id = d.Product LEFT JOIN ProductUnits u ON u.Id = d.ProductUnits "
            "LEFT JOIN Warehouse w ON w.Id = d.Warehouse LEFT JOIN LotNo l ON l.Id = d.LotNo "
            "LEFT JOIN SerialNo sn ON sn.Id = d.SerialNo LEFT JOIN Tax t ON t.Id = d.TaxCode "
            "LEFT JOIN PartSource ps ON ps.ProductUnits = d.ProductUnits AND ps.Vendor = h.Vendor "
            "WHERE d.MrHd = :Hd ORDER BY d.MrRecNo"),
        {line("ProductCode", "รหัสสินค้า", 110), line("ProductName", "ชื่อสินค้า", 240), line("UnitName", "หน่วย", 60),
         line("WhCode", "คลัง", 60), line("LotCode", "Lot No.", 80), line("Serial", "Serial No.", 90),
         line("Quantity", "จำนวน", 70, ui::GridColumn::Number), line("Price", "ราคา", 80, ui::GridColumn::Number),
         line("PurchaseCode", "รหัสผู้ขาย", 90)},
        parent);
    // Only centre lines need local ids; their Product, unit, tax, lot and serial ids belong to the
    // centre's database.
    if (distributionCentre)
        w->afterLines = [](db::DataSet& lines) {
            // The centre's masters, found in this database by their codes.
            db::Database& local = TDM::instance().database();
            const struct {
                const char* field;
                const char* sql;
                const char* key;
            } maps[] = {
                {"LocalProduct", "SELECT Id FROM Product WHERE Code = :K", "ProductCode"},
                {"LocalProductUnits",
                 "SELECT u.Id FROM ProductUnits u JOIN Product p ON p.Id = u.Product "
                 "WHERE u.BarCode = :K AND p.Code = :P",
                 "BarCode"},
                {"LocalTaxCode", "SELECT Id FROM Tax WHERE Code = :K", "TaxCodeName"},
                {"LocalLotNo", "SELECT Id FROM LotNo WHERE Code = :K", "LotCode"},
                {"LocalSerialNo",
                 "SELECT s.Id FROM SerialNo s JOIN Product p ON p.Id = s.Product "
                 "WHERE s.Serial = :K AND p.Code = :P",
                 "Serial"},
            };
            // The local id columns are added before any row is written, each as LongLong.
            for (const auto& m : maps)
                lines.addField(QString::fromLatin1(m.field), QMetaType::LongLong);
            // All setField calls below are made while this db::UpdateBatch over lines is alive.
            db::UpdateBatch batch(lines);
            // One query per row and per map: 20 lines give 100 lookups.
            for (int r = 0; r < lines.recordCount(); ++r)
                for (const auto& m : maps) {
                    db::Query q(local, QString::fromLatin1(m.sql));
                    // :K takes the map's key column and any other parameter (:P) the line's
                    // ProductCode, so units by barcode and serials are matched within the product
                    // of the same code.
                    for (const QString& p : q.paramNames())
                        q.bind(p,
                               p.compare(QLatin1String("K"), Qt::CaseInsensitive) == 0
                                   ? lines.field(r, QString::fromLatin1(m.key)).variant()
                                   : lines.field(r, QStringLiteral("ProductCode")).variant());
                    q.open();
                    // A code with no local match leaves the id field null.
                    lines.setField(r, QString::fromLatin1(m.field),
                                   q.isEmpty() ? QVariant() : q.field(QStringLiteral("Id")).variant());
                }
        };
    return w;
}

} // namespace meridox::search
