/*
 * Declares and runs three stand-alone searches, for vendors, customers and products. Each is built
 * from the SearchSpec that its static declaration() returns and is handed to the TFrSearch base.
 * The constructors put an attribute selector in the header. FormShow calls the base FormShow and
 * loads the selector's groups. addConditions receives the SearchContext whose query is being
 * built, adds the window's own where clauses, and then adds the selector's conditions on the row's
 * id. The customer search can be pointed at another database and then has no attribute selector,
 * while the product search also shows the current row's picture from the company's picture folder.
 */
#include "framework/search/Fr_SearchMasters.h"

#include "data/Installation.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/search/SearchDeclare.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>

namespace meridox::search {

using db::Match;
using namespace declare;

// ---------------------------------------------------------------------------
// Vendors

SearchSpec TFrSearchVendor::declaration()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchVendor");
    s.caption = S("ค้นหารหัสเจ้าหนี้");
    // Attention is one contact's name: the inner query finds the vendor's lowest contact Id and
    // MIN takes that row's name, so a vendor with no contacts gets NULL.
    s.select = QStringLiteral("v.Id, v.Code, v.Name, v.DueDays, v.Remark, v.PhoneNo, v.FaxNo, "
                              "(SELECT MIN(c.Name) FROM vendorcontact c WHERE c.vendor = v.Id AND c.Id = "
                              "(SELECT MIN(f.Id) FROM vendorcontact f WHERE f.vendor = v.Id)) AS Attention");
    s.from = QStringLiteral("Vendor v");
    s.order = QStringLiteral("v.Code");
    s.sort = SearchSpec::Sort::Fixed;
    s.fields = {codeField({QStringLiteral("v.Code")}, Match::Prefix),
                textField("EdName", "ชื่อ", "Name", {QStringLiteral("v.Name")}, Match::Contains, 260)};
    // fields[1] is the name field, the second entry of the list above.
    s.fields[1].remembered = true;
    s.columns = {col("Code", "รหัส", 90, "v.Code"), col("Name", "ชื่อเจ้าหนี้", 280, "v.Name"),
                 col("DueDays", "เครดิต", 50),      unsorted(col("Remark", "หมายเหตุ", 160)),
                 col("PhoneNo", "โทรศัพท์", 110),    col("FaxNo", "แฟกซ์", 100),
                 col("Attention", "ผู้ติดต่อ", 140)};
    s.resultColumn = QStringLiteral("CODE");
    s.typingPauseMs = 300;
    s.width = 1000;
    s.height = 600;
    return s;
}

TFrSearchVendor::TFrSearchVendor(QWidget* parent) : TFrSearch(declaration(), parent)
{
    FaSelectVendorAttr = new TFaSelectAttr(TFaSelectAttr::Kind::Vendor);
    setHeaderExtra(FaSelectVendorAttr);
    // EdName is found by the object name that the textField above gave it; qobject_cast yields
    // null if that widget is not a QLineEdit.
    EdName = qobject_cast<QLineEdit*>(field(QStringLiteral("EdName")));
}

void TFrSearchVendor::FormShow()
{
    TFrSearch::FormShow();
    // Some users of the KWT installation may only buy from the "Z" vendors.
    const QString user = Session::current().UserCode.trimmed().toUpper();
    if (isInstallation(QStringLiteral("KWT"))
        && (user.startsWith(QLatin1String("AMS")) || user.startsWith(QLatin1String("STD")))) {
        Code->setText(QStringLiteral("Z"));
        Code->setReadOnly(true);
    }
    EdName->setFocus();
    FaSelectVendorAttr->LoadGroups();
}

void TFrSearchVendor::addConditions(SearchContext& ctx)
{
    // Starts from the session's vendor rule and overrides four of its members from the caller's
    // settings; an absent ProductFilter converts to 0.
    VendorRule rule = VendorRule::forSession();
    rule.includeBlocked = ctx.flag(QStringLiteral("IncludeBlocked"));
    rule.excludeDirectItem = ctx.flag(QStringLiteral("ExcludeDirectItem"));
    rule.activeOnly = ctx.flag(QStringLiteral("ActiveOnly"));
    rule.productFilter = ctx.setting(QStringLiteral("ProductFilter")).toLongLong();
    QVariantHash params;
    // condition() returns the clause over alias v and fills params with the values it refers to,
    // and where() then takes both together.
    const QString condition = rule.condition(QStringLiteral("v"), params);
    ctx.query.where(condition, params);
    // The attribute ranges are added last, tied to each vendor's v.Id.
    FaSelectVendorAttr->addConditions(ctx.query, QStringLiteral("v.Id"));
}

// ---------------------------------------------------------------------------
// Customers

SearchSpec TF_SearchCustomer::declaration(const QString& windowClass, db::Database* headOffice)
{
    SearchSpec s;
    s.windowClass = windowClass;
    s.caption = S("ค้นหาลูกค้า/สมาชิก");
    s.select = QStringLiteral(
        "c.Id, c.Code, c.Name, c.NameEng, c.Address1, c.Address2, p.Code AS ProvinceCode, "
        "p.Description AS ProvinceName, m.Code AS SalesmanCode, m.Name AS SalesmanName, c.PhoneNo, "
        "c.FaxNo, c.Blocked");
    s.from = QStringLiteral(
        "Customer c LEFT JOIN Misc p ON p.Id = c.Province LEFT JOIN Salesman m ON m.Id = c.Salesman");
    s.order = QStringLiteral("c.Code");
    s.sort = SearchSpec::Sort::Fixed;
    s.fields = {codeField({QStringLiteral("c.Code")}, Match::Prefix),
                textField("EdName", "ชื่อ", "Name", {QStringLiteral("c.Name"), QStringLiteral("c.NameEng")},
                          Match::Contains, 220),
                textField("EdPhone", "โทรศัพท์", "Phone", {QStringLiteral("c.PhoneNo")}, Match::Contains, 110),
                textField("EdFax", "แฟกซ์", "Fax", {QStringLiteral("c.FaxNo")}, Match::Contains, 110),
                textField("EdProvince", "จังหวัด", "Province", {QStringLiteral("p.Code")}, Match::Equal, 80, true),
                textField("EdSalesman", "พนักงานขาย", "Salesman", {QStringLiteral("m.Code")}, Match::Equal, 80, true),
                checkField("CbBlocked", "แสดงลูกค้าที่ระงับ", {}, QStringLiteral("COALESCE(c.Blocked, 'N') <> 'Y'"))};
    s.fields[1].remembered = true;
    // fields[6] is the CbBlocked check, the seventh entry of the list; preset ties it to the
    // BlockedToo setting.
    s.fields[6].preset = QStringLiteral("BlockedToo");
    s.columns = {col("Code", "รหัส", 90, "c.Code"),
                 col("Name", "ชื่อลูกค้า", 230, "c.Name"),
                 col("NameEng", "ชื่อภาษาอังกฤษ", 160, "c.NameEng"),
                 unsorted(col("Address1", "ที่อยู่", 200)),
                 col("ProvinceName", "จังหวัด", 100),
                 col("SalesmanName", "พนักงานขาย", 110),
                 col("PhoneNo", "โทรศัพท์", 100),
                 col("FaxNo", "แฟกซ์", 90)};
    s.resultColumn = QStringLiteral("Code");
    s.typingPauseMs = 300;
    s.width = 1100;
    s.height = 600;
    // With a head office connection, the database hook returns that same connection for every
    // search of this window.
    if (headOffice)
        s.database = [headOffice](TFrSearch&) { return headOffice; };
    return s;
}

TF_SearchCustomer::TF_SearchCustomer(QWidget* parent, db::Database* headOffice, const QString& windowClass)
    : TFrSearch(declaration(windowClass, headOffice), parent)
{
    // The attribute codes are the company's own: not offered over the head office's rows.
    if (!headOffice) {
        FaSelectCustomerAttr = new TFaSelectAttr(TFaSelectAttr::Kind::Customer);
        setHeaderExtra(FaSelectCustomerAttr);
    }
}

void TF_SearchCustomer::FormShow()
{
    TFrSearch::FormShow();
    // The selector is null when the window runs on the head office's connection, so both FormShow
    // and addConditions test it.
    if (FaSelectCustomerAttr)
        FaSelectCustomerAttr->LoadGroups();
}

void TF_SearchCustomer::addConditions(SearchContext& ctx)
{
    // HideStore keeps only customers whose StoreCode is null or blank after trimming.
    if (ctx.flag(QStringLiteral("HideStore")))
        ctx.query.where(QStringLiteral("COALESCE(TRIM(c.StoreCode), '') = ''"));
    if (FaSelectCustomerAttr)
        FaSelectCustomerAttr->addConditions(ctx.query, QStringLiteral("c.Id"));
}

// ---------------------------------------------------------------------------
// Products and services

namespace {

// What each product kind of the kind list keeps.
const QHash<QString, QString>& kindConditions()
{
    // Keyed by the CbKind values; "A" (All) has no entry here. R and B both narrow trade products
    // by ItemClassify: R keeps raw materials only, while B keeps finished goods and raw materials.
    static const QHash<QString, QString> k{
        {QStringLiteral("P"), QStringLiteral("p.ProductType = 'P'")},
        {QStringLiteral("S"), QStringLiteral("p.ProductType = 'S'")},
        {QStringLiteral("M"), QStringLiteral("p.ProductType = 'M'")},
        {QStringLiteral("R"), QStringLiteral("p.ProductType = 'P' AND p.ItemClassify = 'RM'")},
        {QStringLiteral("B"), QStringLiteral("p.ProductType = 'P' AND p.ItemClassify IN ('FG', 'RM')")},
    };
    return k;
}

} // namespace

SearchSpec TFrSearchProductService::declaration(bool view)
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchProductService");
    s.caption = S("ค้นหาสินค้า/บริการ");
    // OnHand sums the balances of the year bound as :Year by addConditions. InProduction is
    // quantity less finished over work orders neither deleted nor cleared. Reserved is always 0.
    // Awaited multiplies each open requisition line's outstanding quantity by its Fraction: 10
    // asked, 4 received and Fraction 12 give 72 in small units.
    s.select = QStringLiteral(
        "p.Id, p.Code, p.ThaiName, p.Remark, p.ProductType, p.Picture1, "
        "(SELECT MIN(u.UnitName) FROM ProductUnits u WHERE u.Product = p.Id AND u.SmallUnitFlag = 'Y') AS UnitName, "
        "(SELECT MIN(u.PurcPrice) FROM ProductUnits u WHERE u.Product = p.Id AND u.SmallUnitFlag = 'Y') AS Price, "
        "COALESCE((SELECT SUM(o.quantity) FROM ProductOnHand o WHERE o.product = p.Id AND o.balanceyear = :Year), 0) AS "
        "OnHand, "
        "COALESCE((SELECT SUM(w.Quantity - COALESCE(w.FinishQuantity, 0)) FROM WorkOrderHd w WHERE w.Product = p.Id "
        "AND COALESCE(w.DelFlag, 'N') <> 'Y' AND COALESCE(w.Clear, 'N') <> 'Y'), 0) AS InProduction, "
        // An order line's back order is kept in small units already.
        "COALESCE((SELECT SUM(d.BackOrder) FROM PoDt d INNER JOIN PoHd h ON h.Id = d.PoHd WHERE d.Product = p.Id "
        "AND COALESCE(h.DelFlag, 'N') <> 'Y' AND COALESCE(h.Clear, 'N') <> 'Y' AND COALESCE(d.Clear, 'N') <> 'Y'), 0) AS "
        "BackOrder, "
        "0 AS Reserved, "
        "COALESCE((SELECT SUM((q.Quantity - COALESCE(q.Received, 0)) * q.Fraction) FROM PoRQDt q INNER JOIN PoRQHd r ON r.Id = "
        "q.PoRQHd "
        "WHERE q.Product = p.Id AND COALESCE(r.DelFlag, 'N') <> 'Y' AND COALESCE(q.Clear, 'N') <> 'Y'), 0) AS Awaited");
    s.from = view ? QStringLiteral("ProductView p") : QStringLiteral("Product p");
    s.order = QStringLiteral("p.Code");
    s.sort = SearchSpec::Sort::Fixed;
    SearchField code = codeField({QStringLiteral("p.Code")}, Match::Prefix);
    code.columns.clear(); // matched by the chosen method
    SearchField name = indexedField("EdName", "ชื่อสินค้า", "Name", "p.ThaiName", "p.Id", "Product", "ThaiName", 260);
    name.remembered = true;
    if (view) // the view has no index of its own: its names are looked for in the rows
        name.indexTable.clear();
    // The second value of each pair is the one that kindConditions and the Kind setting use.
    ui::ValueMap kinds{{QStringLiteral("All"), QStringLiteral("A")},
                       {QStringLiteral("Trade Product"), QStringLiteral("P")},
                       {QStringLiteral("Service"), QStringLiteral("S")},
                       {QStringLiteral("Misc"), QStringLiteral("M")},
                       {QStringLiteral("Raw Material"), QStringLiteral("R")},
                       {QStringLiteral("Finish Good/Raw Material"), QStringLiteral("B")}};
    // CbMethod only tells addConditions how to match the code, so it carries no conditions of its
    // own. CbGroup's first entry has an empty value; its condition under "*" looks the chosen code
    // up in the PGROUP list through :Value, and its list is read with the query that follows.
    s.fields = {
        code, name, comboField("CbKind", "ประเภท", "Kind", kinds, kindConditions(), {}, 180),
        comboField(
            "CbMethod", "วิธีค้นรหัส", "Code search",
            {{QStringLiteral("Start With"), QStringLiteral("1")}, {QStringLiteral("Consist Of"), QStringLiteral("2")}},
            {}, {}, 120),
        comboField("CbGroup", "กลุ่มสินค้า", "Group", {{S("ทั้งหมด"), QString()}},
                   {{QStringLiteral("*"),
                     QStringLiteral("p.Id IN (SELECT g.Id FROM Product g WHERE g.ProductGroup = "
                                    "(SELECT m.Id FROM Misc m WHERE m.GroupCode = 'PGROUP' AND m.Code = :Value))")}},
                   QStringLiteral("SELECT Code AS Value, Description AS Text FROM Misc WHERE GroupCode = 'PGROUP' "
                                  "ORDER BY OrderNo, Code"),
                   180)};
    s.columns = {col("Code", "รหัสสินค้า", 110, "p.Code"),
                 col("ThaiName", "ชื่อสินค้า", 280, "p.ThaiName"),
                 unsorted(col("Remark", "หมายเหตุ", 120)),
                 col("UnitName", "หน่วย", 60),
                 money("Price", "ราคา", 80),
                 money("OnHand", "คงเหลือ", 75, "#,##0.##"),
                 money("InProduction", "กำลังผลิต", 75, "#,##0.##"),
                 money("BackOrder", "ค้างรับ", 75, "#,##0.##"),
                 money("Reserved", "จอง", 60, "#,##0.##"),
                 money("Awaited", "รอสั่ง", 60, "#,##0.##")};
    s.resultColumn = QStringLiteral("Code");
    s.idColumn = QStringLiteral("Id");
    s.typingPauseMs = 300;
    s.width = 1200;
    s.height = 640;
    return s;
}

// Config.SearchProductNo 2 searches the products' view (its own names).
TFrSearchProductService::TFrSearchProductService(QWidget* parent)
    : TFrSearch(declaration(TDM::instance().config(QStringLiteral("SearchProductNo")).asInt() == 2), parent)
{
    FaSelectProdAttr = new TFaSelectAttr(TFaSelectAttr::Kind::Product);
    setHeaderExtra(FaSelectProdAttr);
    // The picture label goes at the end of the header, hidden until showPicture finds a file for
    // the current row.
    ImgProduct = new QLabel(PnHeader);
    ImgProduct->setObjectName(QStringLiteral("ImgProduct"));
    ImgProduct->setFixedSize(120, 120);
    ImgProduct->setAlignment(Qt::AlignCenter);
    ImgProduct->setVisible(false);
    PnHeader->layout()->addWidget(ImgProduct);
    // Both a row move and a change of the result set run showPicture, so the picture follows the
    // current row.
    connect(DSearch, &ui::DataSource::moved, this, &TFrSearchProductService::showPicture);
    connect(DSearch, &ui::DataSource::changed, this, &TFrSearchProductService::showPicture);
}

void TFrSearchProductService::FormShow()
{
    // An empty Kind setting selects All. Any other value is trimmed and upper-cased first, so " p"
    // selects trade products.
    const QString kind = setting(QStringLiteral("Kind")).toString().trimmed().toUpper();
    setFieldText(QStringLiteral("CbKind"), kind.isEmpty() ? QStringLiteral("A") : kind);
    // A window of one kind keeps it; a window of every kind lets the user narrow it.
    field(QStringLiteral("CbKind"))->setEnabled(kind.isEmpty() || kind == u'A');
    const int method = TDM::instance().config(QStringLiteral("SearchProductMethod")).asInt();
    // Only SearchProductMethod 2 starts the window on "Consist Of"; every other value starts on
    // "Start With".
    setFieldText(QStringLiteral("CbMethod"), method == 2 ? QStringLiteral("2") : QStringLiteral("1"));
    const Session& s = Session::current();
    // The picture folder belongs to the company of the session's database name, matched trimmed
    // and upper-cased. Without a configuration database, or without a matching row, the path stays
    // empty and no picture is shown.
    if (s.configDatabase) {
        db::Query q(s.configDatabase(),
                    QStringLiteral("SELECT cc.PicturePath FROM CompanyConfig cc "
                                   "JOIN DatabaseList d ON d.Company = cc.Company WHERE d.DatabaseName = :Name"));
        q.bind(QStringLiteral("Name"), s.CompanyDbName.trimmed().toUpper()).open();
        m_picturePath = q.isEmpty() ? QString() : q.field(QStringLiteral("PicturePath")).asString().trimmed();
    }
    // Kind, method and picture path are all settled before the base FormShow runs.
    TFrSearch::FormShow();
    field(QStringLiteral("EdName"))->setFocus();
    FaSelectProdAttr->LoadGroups();
}

void TFrSearchProductService::addConditions(SearchContext& ctx)
{
    // The Year setting is used when it is given; otherwise the server's current year is bound as
    // :Year for the OnHand column of the select.
    const QVariant year = ctx.setting(QStringLiteral("Year")).isValid()
        ? ctx.setting(QStringLiteral("Year"))
        : QVariant(TDM::instance().ServerNow().date().year());
    // What the product field refuses is not offered: blocked products and master codes.
    ctx.query.where(QStringLiteral("COALESCE(p.Blocked, 'N') <> 'Y' AND COALESCE(p.MasterCode, 'N') <> 'Y'"),
                    {{QStringLiteral("Year"), year}});
    // CbMethod "2" matches the code anywhere, and anything else matches only at its start: "AB"
    // finds "XAB1" under 2, but under 1 only codes beginning with "AB".
    const Match method = ctx.text(QStringLiteral("CbMethod")) == u'2' ? Match::Contains : Match::Prefix;
    ctx.query.match({QStringLiteral("p.Code")}, method, ctx.text(QStringLiteral("Code")));
    FaSelectProdAttr->addConditions(ctx.query, QStringLiteral("p.Id"));
}

void TFrSearchProductService::showPicture()
{
    // recNo is read only when the result set is open; a closed one gives -1, which leaves the file
    // name empty and hides the picture.
    const int row = QSearch->isOpen() ? QSearch->recNo() : -1;
    const QString file = row >= 0 && row < QSearch->recordCount() && !m_picturePath.isEmpty()
        ? QSearch->field(row, QStringLiteral("Picture1")).asString().trimmed()
        : QString();
    // Picture1 holds a file name within the company's picture folder; a missing or unreadable file
    // gives a null pixmap, and the label is hidden.
    const QPixmap picture = file.isEmpty() ? QPixmap() : QPixmap(QDir(m_picturePath).filePath(file));
    ImgProduct->setVisible(!picture.isNull());
    if (!picture.isNull())
        ImgProduct->setPixmap(picture.scaled(ImgProduct->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace meridox::search
