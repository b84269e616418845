/*
 * Implements the purchase requisition document on the generic Document. makeKind fills a
 * DocumentKind with the table and column map, the header and line SQL, the state rules, and the
 * save and delete hooks that Document runs in order. The constructor wires a DocumentCalculator so
 * line edits recalculate the line and the totals. Header methods fill defaults on load or new and
 * apply a vendor's terms. Line methods resolve a barcode, vendor code or unit into line fields,
 * and then calculateLine runs the arithmetic. An import switches messages to importLog, appends
 * lines through enterBarcode and calculates once at the end.
 */
#include "requisitions/document/PurchaseRequisition.h"

#include "data/Dm_Misc.h"
#include "data/Dm_Product.h"
#include "data/Dm_Service.h"
#include "data/Dm_Vendor.h"
#include "data/Installation.h"
#include "data/ModuleQueries.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/arithmetic/RoundDecimal.h"
#include "framework/document/PurchaseDocument.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sheet/SheetReader.h"
#include "platform/text/NumberText.h"

#include <cmath>

namespace meridox::requisitions {

using db::DataSet;
using db::Query;
using db::Value;

// S shortens QStringLiteral throughout this file.
#define S QStringLiteral

// Used by the save check when one product stands on three or more lines.
QString text::duplicateProduct(const QString& code)
{
    return S("มีสินค้าเดียวกัน มากกว่า 2 บรรทัด !!   ProductCode : ") + code;
}

// Used by the save check when more than one line of a product has a price above 0.
QString text::duplicatePricedProduct(const QString& code)
{
    return S("มีสินค้าเดียวกัน ที่มีกำหนดราคา มากกว่า 1 บรรทัด !! ProductCode : ") + code;
}

namespace {

// The header with what the window shows beside it: lines approved, and order
// lines that refer to any of its lines.
const char* const kHeaderSql = R"(SELECT h.*,
  (SELECT COUNT(*) FROM PoRQDt d WHERE d.PoRQHd = h.Id AND COALESCE(d.Approved, 'N') = 'Y') AS CountApproved,
  (SELECT COUNT(*) FROM PoDt o JOIN PoRQDt d ON d.Id = o.PoRQDt WHERE d.PoRQHd = h.Id) AS ClearPorq
FROM PoRQHd h
WHERE h.PoRQNo = :GetNo AND h.PoRQType = :GetType
ORDER BY CASE WHEN h.DelFlag = 'Y' THEN 1 ELSE 0 END, h.Id DESC)";

// The vendor's own code and name of the line's unit: only a row priced in
// every currency, as the lines have always been shown.
QString vendorPart(const char* column)
{
    // A correlated subquery on the line alias d, so it works only inside lineSql. MIN yields one
    // value when several PartSource rows match. A row with any of the three prices at 0 or less is
    // ignored, giving NULL.
    return QStringLiteral("(SELECT MIN(ps.%1) FROM PartSource ps JOIN PoRQHd hv ON hv.Id = d.PoRQHd "
                          "WHERE ps.Vendor = hv.Vendor AND ps.ProductUnits = d.ProductUnits AND ps.PriceBaht > 0 "
                          "AND ps.PriceKip > 0 AND ps.PriceUsd > 0) AS %1")
        .arg(QLatin1String(column));
}

// The lines with what the grid shows of their product, unit, warehouse, lot
// and job, the vendor's code, the VAT, how many order lines refer to each,
// and the case packing the arithmetic fills in.
QString lineSql()
{
    // TaxTotal is derived as Total minus ProductAmount, for example 107 - 100 = 7. RefPo counts
    // the order lines that refer to each line, and lineLocked reads it. HeadUnitName, PackQnty and
    // PcsQnty are typed NULL columns, so the dataset has fields for the arithmetic to write into.
    // Lines come in record number order, then by Id.
    return QStringLiteral(
               "SELECT d.Id, d.PoRQHd, d.PoRQRecNo, d.PoRQDate, d.Product, d.TaxCode, d.TaxRate, d.ProductUnits, "
               "d.ShipDate, d.Warehouse, d.LotNo, d.Quantity, d.QWeightSize, d.Received, d.BackOrder, d.Fraction, "
               "d.Price, d.Discount, d.DiscountAmt, d.ProductAmount, d.Total, d.Clear, d.ClearRemark, d.MemoLine, "
               "d.MemoLine2, d.ProjectItemHd, COALESCE(d.Approved, 'N') AS Approved, d.PrintPackageAs, "
               "p.Code AS ProductCode, p.ThaiName AS ProductName, p.UseSerial, p.LotControl, p.DefaultWH, "
               "p.ProductType, p.PriceByVolumn, u.UnitName, u.BarCode, w.Code AS WhCode, l.Code AS LotCode, "
               "j.Code AS ProjectItemCode, ")
        + vendorPart("PurchaseCode") + QStringLiteral(", ") + vendorPart("PurchaseName")
        + QStringLiteral(", d.Total - d.ProductAmount AS TaxTotal, "
                         "(SELECT COUNT(*) FROM PoDt o WHERE o.PoRQDt = d.Id) AS RefPo, "
                         "CAST(NULL AS VARCHAR(40)) AS HeadUnitName, CAST(NULL AS INTEGER) AS PackQnty, "
                         "CAST(NULL AS INTEGER) AS PcsQnty "
                         "FROM PoRQDt d "
                         "LEFT JOIN Product p ON p.Id = d.Product "
                         "LEFT JOIN ProductUnits u ON u.Id = d.ProductUnits "
                         "LEFT JOIN Warehouse w ON w.Id = d.Warehouse "
                         "LEFT JOIN LotNo l ON l.Id = d.LotNo "
                         "LEFT JOIN ProjectItemHd j ON j.Id = d.ProjectItemHd "
                         "WHERE d.PoRQHd = :GetHdId ORDER BY d.PoRQRecNo, d.Id");
}

// A plain static_cast; valid only on documents this class built, which is the case for every hook
// makeKind installs.
PurchaseRequisition& self(document::Document& d)
{
    return static_cast<PurchaseRequisition&>(d);
}

Value config(const QString& column)
{
    return TDM::instance().config(column);
}

// A flag of Config; NULL and empty read as "N".
bool configYes(const QString& column)
{
    return config(column).isYes();
}

// The line rules' own look-ups, prepared once on the company connection.
db::Query& prepared(const char* name, const char* sql)
{
    // One cache for the whole process, shared by every document. Queries are keyed by name, so a
    // name must always come with the same SQL. Callers share the returned query, so each one binds
    // and opens it before reading, and a later use overwrites the earlier result.
    static ModuleQueries queries;
    return queries.get(QString::fromLatin1(name), QString::fromUtf8(sql));
}

bool isNorla()
{
    return isInstallation(S("NORLA"));
}

// Case packing of the products, read from the product row.
class ProductPackingSource : public arithmetic::PackingSource {
public:
    ProductPackingSource() = default;
    // Gives no packing when the product row is missing or both columns are NULL. MinOrderPcsCase
    // is cut to an int, so 12.0 becomes 12.
    std::optional<arithmetic::ProductPacking> packing(int productId) const override
    {
        Query& q = prepared("RqPacking", "SELECT MinOrderPack, MinOrderPcsCase FROM Product WHERE Id = :Id");
        q.bind(S("Id"), productId).open();
        if (q.isEmpty())
            return std::nullopt;
        const Value pack = q.field(S("MinOrderPack"));
        const Value cs = q.field(S("MinOrderPcsCase"));
        if (pack.isNull() && cs.isNull())
            return std::nullopt;
        arithmetic::ProductPacking p;
        p.MinOrderPack = arithmetic::FloatText(pack.asFloat());
        p.MinOrderPcsCase = static_cast<int>(cs.asFloat());
        return p;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The kind.

document::DocumentKind PurchaseRequisition::makeKind()
{
    // Every column name here must exist in PoRQHd or PoRQDt or in the SELECTs below, because the
    // generic document reads and writes through these names.
    document::DocumentKind k;
    document::DocumentColumns& c = k.columns;
    c.headerTable = S("PoRQHd");
    c.lineTable = S("PoRQDt");
    c.number = S("PoRQNo");
    c.kind = S("PoRQType");
    c.date = S("PoRQDate");
    c.lineLink = S("PoRQHd");
    c.lineNumber = S("PoRQRecNo");
    c.lineDate = S("PoRQDate");
    // ClearPorq and CountApproved are computed by kHeaderSql, not stored. They are listed so the
    // state rules below can read them.
    c.stateColumns << S("Clear") << S("Approved") << S("ClearPorq") << S("CountApproved");
    k.kindValue = PurchaseRequisition::kKindLetter;
    k.headerSql = QString::fromUtf8(kHeaderSql);
    k.lineSql = lineSql();
    k.dateOnlyColumns = {S("PoRQDate"), S("ShipDate")};
    k.newHeaderValues = {{S("Clear"), S("N")}, {S("Posted"), S("N")}, {S("Imported"), S("N")}};
    k.deleteRemovesLines = true;

    // "PORQ-" + series, or "PORQ" + month + "-" + series for a series numbered by month.
    k.seriesCode = [](const document::Document& d) {
        const QString sub = d.headerValue(S("SubType")).asString().trimmed();
        if (sub.isEmpty())
            return QString();
        // The Misc lookup runs each time a code is asked for. A month-numbered subtype "A" on a
        // date in month 3 gives "PORQ03-A"; otherwise it gives "PORQ-A". A blank subtype gives an
        // empty code.
        Query q(TDM::instance().database(),
                S("SELECT AutoRunDocMonth FROM Misc WHERE GroupCode = 'SubType' AND Code = :Code"));
        q.bind(S("Code"), sub).open();
        if (!q.isEmpty() && q.field(S("AutoRunDocMonth")).isYes()) {
            QDate date = d.headerValue(S("PoRQDate")).asDate();
            // A requisition without a date takes the server's month.
            if (!date.isValid())
                date = TDM::instance().ServerNow().date();
            return S("PORQ%1-").arg(date.month(), 2, 10, QLatin1Char('0')) + sub;
        }
        return S("PORQ-") + sub;
    };
    // The year of the requisition date numbers it, for its length and its number.
    k.seriesYear = [](const document::Document& d) {
        const QDate date = d.headerValue(S("PoRQDate")).asDate();
        return date.isValid() ? date.year() : TDM::instance().ServerNow().date().year();
    };

    // ---- states
    auto mode = [] { return !configYes(S("PORQ_Approved")) && configYes(S("PORQ_ApprovedDT")); };
    // An order line referring to any line of the requisition blocks approval.
    auto referred = [](const document::DocumentState& s) { return s.existing && s.value(S("ClearPorq")).toInt() > 0; };
    document::StateRule byOrder;
    byOrder.applies = referred;
    byOrder.message = text::kReferredByOrder;
    byOrder.blocksApprove = true;
    k.stateRules.push_back(byOrder);
    document::StateRule cleared;
    // A stored cleared requisition keeps this rule's other blocks, but it may still be copied.
    cleared.applies = [](const document::DocumentState& s) { return s.existing && s.isYes(S("Clear")); };
    cleared.blocksCopy = false;
    k.stateRules.push_back(cleared);
    // Whole-document approval: an approved or cleared requisition is read-only.
    document::StateRule approvedReadOnly;
    // In document mode, an approved requisition whose Clear is blank or "N" becomes read-only.
    approvedReadOnly.applies = [mode](const document::DocumentState& s) {
        // A Clear that is NULL reads "N".
        const QString clear = s.value(S("Clear"));
        return s.existing && mode() && s.isYes(S("Approved"))
            && (clear.isEmpty() || clear.compare(S("N"), Qt::CaseInsensitive) == 0);
    };
    k.stateRules.push_back(approvedReadOnly);
    document::StateRule clearedReadOnly;
    // In document mode, any Clear other than blank or "N" (for example "Y") makes the requisition
    // read-only and blocks approval.
    clearedReadOnly.applies = [mode](const document::DocumentState& s) {
        const QString clear = s.value(S("Clear"));
        return s.existing && mode() && !clear.isEmpty() && clear.compare(S("N"), Qt::CaseInsensitive) != 0;
    };
    clearedReadOnly.message = text::kApprovedReadOnly;
    clearedReadOnly.blocksApprove = true;
    k.stateRules.push_back(clearedReadOnly);
    // Printing waits for an approved line.
    document::StateRule unapproved;
    // A stored requisition with no approved line can still be saved, deleted and copied; only
    // printing is blocked.
    unapproved.applies = [](const document::DocumentState& s) {
        return s.existing && s.value(S("CountApproved")).toInt() == 0;
    };
    unapproved.blocksSave = unapproved.blocksDelete = unapproved.blocksCopy = false;
    unapproved.blocksPrint = true;
    k.stateRules.push_back(unapproved);
    // Approval needs the session right, document mode and no order line referring to the
    // requisition.
    k.approvable = [mode](const document::Document& d) {
        return Session::current().Approved_PORQ && mode() && d.state().value(S("ClearPorq")).toInt() == 0;
    };

    // ---- save
    k.saveChecks.push_back([](document::Document& d) -> std::optional<document::Refusal> {
        // The checks run in this order: project, branch, drop the lines that have no product,
        // completeness, at least one line, duplicates. The first failure is returned with the
        // field to point at and, for a line, its row.
        if (configYes(S("LockInputProject")) && d.headerValue(S("Project")).asInteger() <= 0)
            return document::Refusal{text::kNoProject, S("Project")};
        if (d.headerValue(S("ToBranchCode")).asString().trimmed().isEmpty())
            return document::Refusal{text::kNoBranch, S("ToBranch")};
        DataSet& dt = d.lines();
        // Lines without a product are dropped without a word.
        {
            db::UpdateBatch batch(dt);
            // Removal runs from the last row down, so removing a row does not shift the rows still
            // to be visited.
            for (int r = dt.recordCount() - 1; r >= 0; --r)
                if (dt.field(r, S("Product")).asInteger() <= 0)
                    dt.remove(r);
        }
        const bool needJob = configYes(S("LockInputProject"));
        // A line needs a unit, a quantity, and a job when LockInputProject is on.
        for (int r = 0; r < dt.recordCount(); ++r)
            if (dt.field(r, S("ProductUnits")).asInteger() < 1 || document::quantityMissing(dt, r)
                || (needJob && dt.field(r, S("ProjectItemHd")).asInteger() <= 0))
                return document::Refusal{text::kIncomplete, S("Quantity"), r};
        // Also catches a requisition whose every line was dropped above for having no product.
        if (dt.isEmpty())
            return document::Refusal{text::kIncomplete, S("ProductCode")};
        // A product may stand on two lines, at most one of them priced.
        struct Count {
            int lines = 0, priced = 0;
        };
        // Counts lines and priced lines per product id. Two lines with one priced pass. A third
        // line, or a second priced line, refuses, pointing at the product's first line in row
        // order.
        QHash<qint64, Count> counts;
        for (int r = 0; r < dt.recordCount(); ++r) {
            Count& c = counts[dt.field(r, S("Product")).asInteger()];
            ++c.lines;
            if (dt.field(r, S("Price")).asFloat() > 0)
                ++c.priced;
        }
        for (int r = 0; r < dt.recordCount(); ++r) {
            const Count c = counts.value(dt.field(r, S("Product")).asInteger());
            const QString code = dt.field(r, S("ProductCode")).asString().trimmed();
            if (c.lines >= 3)
                return document::Refusal{text::duplicateProduct(code), S("ProductCode"), r};
            if (c.priced > 1)
                return document::Refusal{text::duplicatePricedProduct(code), S("ProductCode"), r};
        }
        return std::nullopt;
    });
    // Recalculates first, so Total is current before the credit check. If 1000 was stored for the
    // same vendor and the new total is 1500, 500 is checked. A requisition moved to another vendor
    // checks all 1500, and a new one checks its whole total. A failed check refuses with an empty
    // message.
    k.savePrepare.push_back([](document::Document& d) -> std::optional<document::Refusal> {
        self(d).recalculate();
        // The increase over what was stored; a requisition moved to another
        // vendor charges that vendor its whole total.
        const int vendor = static_cast<int>(d.headerValue(S("Vendor")).asInteger());
        const double total = d.headerValue(S("Total")).asFloat();
        const double before = !d.isNew() && d.state().vendor == vendor ? d.state().total : 0.0;
        if (!TDmVendor::instance().CheckVendorCredit(vendor, total - before))
            return document::Refusal{QString(), S("Vendor")};
        return std::nullopt;
    });
    // An order may have taken up a line since the requisition was opened.
    auto stillFree = [](document::WriteContext& ctx) {
        if (ctx.isNew)
            return;
        Query q(ctx.doc.database(),
                S("SELECT COUNT(*) AS N FROM PoDt o JOIN PoRQDt d ON d.Id = o.PoRQDt WHERE d.PoRQHd = :Id"));
        if (q.bind(S("Id"), ctx.doc.state().id).open().field(S("N")).asInt() > 0)
            ctx.refuse(text::kReferredByOrder);
    };
    k.saveRecheck.push_back(stillFree);
    // Only a new requisition gets its approval from PORQ_Approved here. A NULL CreditDays becomes
    // 0.
    k.beforeHeaderWrite.push_back([](document::WriteContext& ctx) {
        DataSet& hd = ctx.doc.header();
        db::UpdateBatch batch(hd);
        if (ctx.isNew) {
            hd.setField(S("Approved"), config(S("PORQ_Approved")).isYes() ? S("Y") : S("N"));
            if (hd.field(S("CreditDays")).isNull())
                hd.setField(S("CreditDays"), 0);
        }
    });
    // put writes only when the field is NULL or its text differs, so an unchanged field is left as
    // it is. BackOrder is Quantity times Fraction, for example 3 × 12 = 36. In Lines mode each
    // line keeps its own flag, turned into "Y" or "N"; otherwise every line takes the header's
    // flag.
    k.stampLine = [](document::WriteContext& ctx, int row) {
        DataSet& dt = ctx.doc.lines();
        auto put = [&](const QString& col, const QVariant& v) {
            if (dt.field(row, col).isNull() || dt.field(row, col).asString() != Value(v).asString())
                dt.setField(row, col, v);
        };
        put(S("Clear"), S("N"));
        put(S("Received"), 0.0);
        put(S("BackOrder"), dt.field(row, S("Quantity")).asFloat() * dt.field(row, S("Fraction")).asFloat());
        if (self(ctx.doc).approvalMode() == ApprovalMode::Lines)
            put(S("Approved"), dt.field(row, S("Approved")).isYes() ? S("Y") : S("N"));
        else
            put(S("Approved"), ctx.doc.header().field(S("Approved")).isYes() ? S("Y") : S("N"));
    };
    // Writes the header's approval directly after the lines are written. In Lines mode it is "Y"
    // only if every line is "Y"; otherwise it is the header's flag. m_savedApproval keeps the
    // value that was written.
    k.afterLines.push_back([](document::WriteContext& ctx) {
        PurchaseRequisition& rq = self(ctx.doc);
        QString approved = ctx.doc.header().field(S("Approved")).isYes() ? S("Y") : S("N");
        if (rq.approvalMode() == ApprovalMode::Lines) {
            approved = S("Y");
            for (int r = 0; r < ctx.doc.lines().recordCount(); ++r)
                if (!ctx.doc.lines().field(r, S("Approved")).isYes())
                    approved = S("N");
        }
        Query(ctx.doc.database(), S("UPDATE PoRQHd SET Approved = :Approved WHERE Id = :Id"))
            .bind(S("Approved"), approved)
            .bind(S("Id"), ctx.headerId)
            .exec();
        rq.m_savedApproval = approved;
    });

    // ---- delete: not once an order refers to it.
    k.deleteEffects.push_back(stillFree);
    return k;
}

// ---------------------------------------------------------------------------

PurchaseRequisition::PurchaseRequisition(db::Database& db) : Document(db, makeKind())
{
    // Installs onNew and afterLoad, which both lead to defaultsAfterLoad, on the kind this
    // document holds.
    configureKind();
    // The packing source is created before the calculator, which receives its raw pointer; this
    // object owns both.
    m_packing = std::make_unique<ProductPackingSource>();
    arithmetic::CalculatorOptions options;
    options.MainCurrencyId = TDM::instance().MainCurrencyId;
    m_calculator = std::make_unique<arithmetic::DocumentCalculator>(
        arithmetic::PolicyFor(arithmetic::DocumentKind::Requisition), options, m_packing.get(),
        [this](const QString& m) { tell(m); });
    // A line edit the arithmetic answers recalculates the line and the document.
    lines().onFieldChange.connect([this](const QString& field) {
        if (m_calculating)
            return;
        m_calculating = true;
        binding().run([this, &field](arithmetic::DocumentModel& m) { m_calculator->FieldChanged(m, field); });
        m_calculating = false;
    });
}

PurchaseRequisition::~PurchaseRequisition() = default;

void PurchaseRequisition::configureKind()
{
    document::DocumentKind& k = mutableKind();
    k.onNew = [](document::Document& d) { self(d).defaultsAfterLoad(false); };
    k.afterLoad = [](document::Document& d, bool found) { self(d).defaultsAfterLoad(found); };
}

ApprovalMode PurchaseRequisition::approvalMode() const
{
    // PORQ_Approved wins over PORQ_ApprovedDT. With both off, lines are approved one by one.
    if (configYes(S("PORQ_Approved")))
        return ApprovalMode::Automatic;
    return configYes(S("PORQ_ApprovedDT")) ? ApprovalMode::Document : ApprovalMode::Lines;
}

bool PurchaseRequisition::approved() const
{
    return headerValue(S("Approved")).isYes();
}

bool PurchaseRequisition::referredByOrder() const
{
    return state().value(S("ClearPorq")).toInt() > 0;
}

int PurchaseRequisition::countApproved() const
{
    return state().value(S("CountApproved")).toInt();
}

void PurchaseRequisition::tell(const QString& message)
{
    // During an import, messages are collected in importLog instead of interrupting with a dialog.
    if (m_importMode)
        importLog << message;
    else
        ui::Dialogs::instance().information(message);
}

QDate PurchaseRequisition::serverDate() const
{
    return TDM::instance().ServerNow().date();
}

int PurchaseRequisition::vendorId() const
{
    return static_cast<int>(headerValue(S("Vendor")).asInteger());
}

// ---------------------------------------------------------------------------
// Header.

void PurchaseRequisition::readSeries()
{
    m_series.clear();
    // The subtypes of the requisition series of this year: the part after the first "-".
    Query n(database(), S("SELECT Code FROM DocumentNo WHERE Code LIKE 'PORQ%' AND DocYear = :Year"));
    n.bind(S("Year"), serverDate().year()).open();
    QStringList subtypes;
    for (int r = 0; r < n.recordCount(); ++r) {
        const QString code = n.field(r, S("Code")).asString().trimmed();
        if (code.contains(u'-'))
            subtypes << code.section(u'-', 1).toUpper();
    }
    Query q(database(), S("SELECT Code, Description FROM Misc WHERE GroupCode = 'SubType' ORDER BY OrderNo, Code"));
    q.open();
    for (int r = 0; r < q.recordCount(); ++r) {
        const QString code = q.field(r, S("Code")).asString().trimmed();
        if (subtypes.contains(code.toUpper()))
            m_series.append({code, code + S(" = ") + q.field(r, S("Description")).asString().trimmed()});
    }
}

void PurchaseRequisition::readBranches()
{
    // With no config database the list stays empty. Outside NORLA only the configured BranchCode
    // is read; NORLA reads every branch.
    m_branches.clear();
    const Session& s = Session::current();
    if (!s.configDatabase)
        return;
    QString sql = S("SELECT BranchCode, BranchName FROM Branch");
    if (!isNorla())
        sql += S(" WHERE BranchCode = :Code");
    sql += S(" ORDER BY BranchNo, BranchCode");
    Query q(s.configDatabase(), sql);
    if (!isNorla())
        q.bind(S("Code"), config(S("BranchCode")).asString().trimmed());
    q.open();
    for (int r = 0; r < q.recordCount(); ++r)
        m_branches.append(
            {q.field(r, S("BranchCode")).asString().trimmed(), q.field(r, S("BranchName")).asString().trimmed()});
}

QString PurchaseRequisition::branchName(const QString& code) const
{
    // Searches the cached branches first, ignoring case and surrounding blanks, then falls back to
    // a query. It returns empty for a blank code or when there is no config database.
    for (const ListItem& b : m_branches)
        if (b.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return b.text;
    const Session& s = Session::current();
    if (code.trimmed().isEmpty() || !s.configDatabase)
        return {};
    Query q(s.configDatabase(), S("SELECT BranchName FROM Branch WHERE BranchCode = :Code"));
    q.bind(S("Code"), code.trimmed()).open();
    return q.isEmpty() ? QString() : q.field(S("BranchName")).asString().trimmed();
}

bool PurchaseRequisition::companyHasBranch()
{
    const Session& s = Session::current();
    if (!s.configDatabase)
        return false;
    // Counts the branches whose ServerName is the company database name, preferring TDM's name and
    // falling back to the session's when TDM's is empty.
    Query q(s.configDatabase(), S("SELECT COUNT(*) AS N FROM Branch WHERE ServerName = :dbName"));
    q.bind(S("dbName"), TDM::instance().CompanyDbName.isEmpty() ? s.CompanyDbName : TDM::instance().CompanyDbName);
    return q.open().field(S("N")).asInt() > 0;
}

void PurchaseRequisition::defaultsAfterLoad(bool found)
{
    // Does nothing on an empty header. Series and branches are read on first use only. A new
    // requisition takes the server date, and outside NORLA the first branch. orDefault fills a
    // field only when its trimmed text is empty and the default is not NULL. NULL sums become 0.
    // The entry type goes back to BarCode and import mode ends. The calculator opens a stored
    // document or starts a new one.
    DataSet& hd = header();
    if (hd.isEmpty())
        return;
    if (m_series.isEmpty())
        readSeries();
    if (m_branches.isEmpty())
        readBranches();
    {
        db::UpdateBatch batch(hd);
        auto orDefault = [&](const QString& col, const QVariant& v) {
            if (hd.field(col).asString().trimmed().isEmpty() && !v.isNull())
                hd.setField(col, v);
        };
        if (!found) {
            hd.setField(S("PoRQDate"), serverDate());
            if (!isNorla() && !m_branches.isEmpty())
                hd.setField(S("ToBranchCode"), m_branches.first().code);
        }
        orDefault(S("SubType"), m_series.isEmpty() ? QVariant() : QVariant(m_series.first().code));
        orDefault(S("PoRQDate"), serverDate());
        orDefault(S("Price_IE"), config(S("Purc_IE")).variant());
        orDefault(S("Clear"), S("N"));
        orDefault(S("DelFlag"), S("N"));
        orDefault(S("canusetax"), S("Y"));
        for (const QString& sum : {S("TaxAmt"), S("NoTaxAmt"), S("TaxCal"), S("TaxTotal"), S("Total")})
            if (hd.field(sum).isNull())
                hd.setField(sum, 0.0);
    }
    entryType = EntryType::BarCode;
    m_importMode = false;
    if (found)
        binding().run([this](arithmetic::DocumentModel& m) { m_calculator->OpenStoredDocument(m); });
    else
        binding().run([this](arithmetic::DocumentModel& m) { m_calculator->StartNewDocument(m); });
    lookUpSeries();
    lookUpDefaultWarehouse();
}

void PurchaseRequisition::seriesChanged()
{
    lookUpSeries();
}

bool PurchaseRequisition::checkShipDate()
{
    const QDate d = headerValue(S("ShipDate")).asDate();
    // With RunYear Y, a ship date in year Y+1 is kept and one in Y+2 is reset to the server date
    // with a message.
    if (d.isValid() && d.year() > config(S("RunYear")).asInt() + 1) {
        tell(text::kBadShipDate);
        header().setField(S("ShipDate"), serverDate());
        return false;
    }
    return true;
}

void PurchaseRequisition::lookUpDefaultWarehouse()
{
    m_defaultWarehouse = 0;
    m_defaultWarehouseCode.clear();
    const int vendor = vendorId();
    if (vendor <= 0)
        return;
    // A vendor replenished as "DC ITEM" or "DIRECT ITEM" maps to warehouse WA999999; any other
    // vendor maps to WG999999. If that warehouse is missing, the user is told and no default
    // remains.
    Query v(database(), S("SELECT UPPER(TRIM(ReplenishmentType)) AS R FROM Vendor WHERE Id = :Id"));
    const QString type = v.bind(S("Id"), vendor).open().field(S("R")).asString();
    const QString code = type == u"DC ITEM" || type == u"DIRECT ITEM" ? S("WA999999") : S("WG999999");
    Query w(database(), S("SELECT Id FROM Warehouse WHERE Code = :Code"));
    w.bind(S("Code"), code).open();
    if (w.isEmpty()) {
        tell(text::kNoDefaultWarehouse);
        return;
    }
    m_defaultWarehouse = w.field(S("Id")).asInteger();
    m_defaultWarehouseCode = code;
}

// Does nothing without a vendor or when the vendor row is not found. Tax, credit days, currency
// and the price mode are copied onto the header. ShipDate is the requisition date, or the server
// date, plus the lead time, moved to Monday if it falls on a Sunday: three days from a Thursday
// gives the following Monday. The rate is the currency's latest PurcRate; with none, the main
// currency gets 1.0 and any other currency keeps its old rate.
void PurchaseRequisition::vendorChanged()
{
    const int vendor = vendorId();
    if (vendor <= 0)
        return;
    Query v(database(),
            S("SELECT v.Code, v.TaxCode, t.Rate AS TaxRate, v.DueDays, v.POCurrencyId, v.Price_IE, "
              "v.LeadTimeDelivery FROM Vendor v LEFT JOIN Tax t ON t.Id = v.TaxCode WHERE v.Id = :Id"));
    v.bind(S("Id"), vendor).open();
    if (v.isEmpty())
        return;
    DataSet& hd = header();
    {
        db::UpdateBatch batch(hd);
        hd.setField(S("TaxCode"), v.field(S("TaxCode")).variant());
        hd.setField(S("TaxRate"), v.field(S("TaxRate")).asFloat());
        hd.setField(S("CreditDays"), v.field(S("DueDays")).asInt());
        hd.setField(S("CurrencyId"), v.field(S("POCurrencyId")).variant());
        hd.setField(S("Price_IE"), v.field(S("Price_IE")).variant());
        QDate ship = headerValue(S("PoRQDate")).asDate();
        if (!ship.isValid())
            ship = serverDate();
        ship = ship.addDays(v.field(S("LeadTimeDelivery")).asInt());
        if (ship.dayOfWeek() == Qt::Sunday)
            ship = ship.addDays(1);
        hd.setField(S("ShipDate"), ship);
        Query rate(database(),
                   S("SELECT PurcRate FROM CurrencyEx WHERE Currency = :C ORDER BY ExchangeDate DESC, Id DESC"));
        rate.bind(S("C"), v.field(S("POCurrencyId")).variant()).open();
        if (!rate.isEmpty())
            hd.setField(S("Rate"), rate.field(S("PurcRate")).asFloat());
        else if (v.field(S("POCurrencyId")).asInt() == TDM::instance().MainCurrencyId)
            hd.setField(S("Rate"), 1.0);
        const Session& s = Session::current();
        // A vendor whose code starts with "DC" sends to branch DC001 when that branch exists in
        // the config database.
        if (v.field(S("Code")).asString().trimmed().left(2).toUpper() == u"DC" && s.configDatabase) {
            Query b(s.configDatabase(), S("SELECT COUNT(*) AS N FROM Branch WHERE BranchCode = 'DC001'"));
            if (b.open().field(S("N")).asInt() > 0)
                hd.setField(S("ToBranchCode"), S("DC001"));
        }
    }
    lookUpDefaultWarehouse();
    // Lines repriced from the new vendor's own prices of their units.
    if (!state().isYes(S("Clear")) && vendor != state().vendor) {
        DataSet& dt = lines();
        db::UpdateBatch batch(dt);
        for (int r = 0; r < dt.recordCount(); ++r) {
            const qint64 unit = dt.field(r, S("ProductUnits")).asInteger();
            if (unit <= 0 || !TDmProduct::instance().ExistsPartSource(unit, vendor))
                continue;
            Query& ps = TDmProduct::instance().QExistsPartSource();
            dt.setField(r, S("PurchaseCode"), ps.field(S("PurchaseCode")).variant());
            dt.setField(r, S("PurchaseName"), ps.field(S("PurchaseName")).variant());
            dt.setField(r, S("Price"), ps.field(S("Price")).asFloat());
            dt.setField(r, S("Discount"), ps.field(S("DiscountStr")).variant());
        }
    }
    recalculate();
}

// ---------------------------------------------------------------------------
// Lines.

void PurchaseRequisition::recalculate()
{
    // m_calculating is set so the field changes made by CalculateAll are ignored by the
    // line-change handler.
    m_calculating = true;
    binding().run([this](arithmetic::DocumentModel& m) { m_calculator->CalculateAll(m); });
    m_calculating = false;
}

void PurchaseRequisition::calculateLine(int row)
{
    DataSet& dt = lines();
    // An import calculates once, after its last line.
    if (m_importMode || row < 0 || row >= dt.recordCount())
        return;
    if (dt.recNo() != row)
        dt.setRecNo(row);
    m_calculating = true;
    binding().run([this](arithmetic::DocumentModel& m) {
        m_calculator->CalculateDtRecord(m);
        m_calculator->CalculateAll(m);
    });
    m_calculating = false;
}

void PurchaseRequisition::appendLine()
{
    DataSet& dt = lines();
    // A new line starts as a product line and unapproved.
    dt.append();
    db::UpdateBatch batch(dt);
    dt.setField(S("ProductType"), S("P"));
    dt.setField(S("Approved"), S("N"));
}

void PurchaseRequisition::lineEntered(int row)
{
    DataSet& dt = lines();
    if (row < 0 || row >= dt.recordCount())
        return;
    if (dt.field(row, S("ProductType")).asString().trimmed().isEmpty()) {
        db::UpdateBatch batch(dt);
        dt.setField(row, S("ProductType"), S("P"));
    }
    // Keeps the unit as it was on entry, so changeUnit can put it back after an unknown unit name.
    m_unitBefore = {dt.field(row, S("UnitName")).variant(), dt.field(row, S("ProductUnits")).variant(),
                    dt.field(row, S("Fraction")).variant()};
}

bool PurchaseRequisition::lineLocked(int row) const
{
    // A line that an order refers to (RefPo above 0) is locked; a row outside the range is not.
    return row >= 0 && row < lines().recordCount() && lines().field(row, S("RefPo")).asInt() > 0;
}

void PurchaseRequisition::clearProduct(int row)
{
    DataSet& dt = lines();
    db::UpdateBatch batch(dt);
    // Clears only the product and unit identity. Price, quantity and warehouse stay as they were.
    for (const QString& col : {S("Product"), S("ProductCode"), S("BarCode"), S("ProductName"), S("ProductUnits"),
                               S("UnitName"), S("PurchaseCode"), S("PurchaseName")})
        dt.setField(row, col, QVariant());
}

bool PurchaseRequisition::vendorLinked(qint64 product) const
{
    // True when ProductVendorOther links the product to the header's vendor.
    Query& q = prepared("RqVendorLinked",
                        "SELECT COUNT(*) AS N FROM ProductVendorOther WHERE Vendor = :V AND Product = :P");
    return q.bind(S("V"), vendorId()).bind(S("P"), product).open().field(S("N")).asInt() > 0;
}

double PurchaseRequisition::standardPrice(qint64 unitId) const
{
    // The return value of ExistsPartSource is not used; the price is read from QPriceStandard as
    // it stands after that call.
    TDmProduct::instance().ExistsPartSource(unitId, vendorId());
    return TDmProduct::instance().QPriceStandard().field(S("PurcPrice")).asFloat();
}

void PurchaseRequisition::lastPriceOnly(int row, qint64 unitId)
{
    // Does nothing unless PurchaseLastPriceOnly is on, and then overwrites any price. The header
    // currency's code picks the column: USD uses PurcPriceUsd, THB uses PurcPriceBaht, and any
    // other code, or none, uses PurcPriceKip.
    if (!configYes(S("PurchaseLastPriceOnly")))
        return;
    Query q(database(),
            S("SELECT u.PurcPriceUsd, u.PurcPriceBaht, u.PurcPriceKip, m.Code FROM ProductUnits u "
              "LEFT JOIN Misc m ON m.Id = :Currency WHERE u.Id = :Unit"));
    q.bind(S("Currency"), headerValue(S("CurrencyId")).variant()).bind(S("Unit"), unitId).open();
    if (q.isEmpty())
        return;
    const QString currency = q.field(S("Code")).asString().trimmed().toUpper();
    const QString col = currency == u"USD" ? S("PurcPriceUsd")
        : currency == u"THB"               ? S("PurcPriceBaht")
                                           : S("PurcPriceKip");
    lines().setField(row, S("Price"), q.field(col).asFloat());
}

void PurchaseRequisition::priceDefaults(int row)
{
    DataSet& dt = lines();
    db::UpdateBatch batch(dt);
    const QDate ship = headerValue(S("ShipDate")).asDate();
    // The line's ship date follows the header's, and is NULL when the header has none.
    dt.setField(row, S("ShipDate"), ship.isValid() ? QVariant(ship) : QVariant());
    const qint64 unit = dt.field(row, S("ProductUnits")).asInteger();
    TDmProduct& pm = TDmProduct::instance();
    // The vendor's PartSource row for the unit supplies the codes, price and discount. Without
    // one, the standard purchase price is used, and lastPriceOnly may then override either.
    if (pm.ExistsPartSource(unit, vendorId())) {
        Query& ps = pm.QExistsPartSource();
        dt.setField(row, S("PurchaseCode"), ps.field(S("PurchaseCode")).variant());
        dt.setField(row, S("PurchaseName"), ps.field(S("PurchaseName")).variant());
        dt.setField(row, S("Price"), ps.field(S("Price")).asFloat());
        dt.setField(row, S("Discount"), ps.field(S("DiscountStr")).variant());
    } else {
        dt.setField(row, S("Price"), pm.QPriceStandard().field(S("PurcPrice")).asFloat());
    }
    lastPriceOnly(row, unit);
}

bool PurchaseRequisition::assignProduct(int row, const QString& code, qint64 unitId)
{
    DataSet& dt = lines();
    if (row < 0 || row >= dt.recordCount())
        return false;
    // A blank type is treated as a product line ("P"). Other types are looked up as a service
    // ("S") or as a Misc item.
    QString type = dt.field(row, S("ProductType")).asString().trimmed().toUpper();
    if (type.isEmpty())
        type = S("P");
    const qint64 before = dt.field(row, S("Product")).asInteger();
    TDmProduct& pm = TDmProduct::instance();
    bool assigned = false;
    {
        db::UpdateBatch batch(dt);
        dt.setField(row, S("ProductType"), type);
        if (type == u"P") {
            if (!pm.ExistsProduct(code)) {
                clearProduct(row);
            } else {
                Query& p = pm.QChkProduct();
                const qint64 product = p.field(S("Id")).asInteger();
                const QString productCode = p.field(S("Code")).asString();
                const QString name = p.field(S("ThaiName")).asString();
                const QVariant byVolume = p.field(S("PriceByVolumn")).variant();
                const QVariant lot = p.field(S("LotControl")).variant();
                // A product needs a vendor link. When a unit is given, that unit's Fraction must
                // equal the product's smallest: a unit of 12 against a smallest of 1 is refused
                // with a message. Either failure clears the line's product.
                bool ok = vendorLinked(product);
                if (ok && unitId > 0) {
                    // A bar code must be the one of the product's smallest unit.
                    Query& f = prepared("RqSmallestFraction",
                                        "SELECT (SELECT Fraction FROM ProductUnits WHERE Id = :Unit) AS F, "
                                        "(SELECT MIN(Fraction) FROM ProductUnits WHERE Product = :P) AS M");
                    f.bind(S("Unit"), unitId).bind(S("P"), product).open();
                    if (f.field(S("F")).asFloat() != f.field(S("M")).asFloat()) {
                        tell(text::kNotSmallestBarcode);
                        ok = false;
                    }
                }
                if (!ok) {
                    clearProduct(row);
                } else {
                    dt.setField(row, S("Product"), product);
                    dt.setField(row, S("ProductCode"), productCode);
                    dt.setField(row, S("ProductName"), name);
                    dt.setField(row, S("PriceByVolumn"), byVolume);
                    dt.setField(row, S("LotControl"), lot);
                    // A given unit is taken as it is. Without one, the default purchase unit is
                    // looked up only when the product changed or the line has no unit, so
                    // re-entering the same product keeps the chosen unit.
                    if (unitId > 0) {
                        Query& u = prepared("RqUnit",
                                            "SELECT Id, UnitName, Fraction, BarCode FROM ProductUnits WHERE Id = :Id");
                        u.bind(S("Id"), unitId).open();
                        dt.setField(row, S("ProductUnits"), unitId);
                        dt.setField(row, S("UnitName"), u.field(S("UnitName")).variant());
                        dt.setField(row, S("Fraction"), u.field(S("Fraction")).asFloat());
                        dt.setField(row, S("BarCode"), u.field(S("BarCode")).variant());
                    } else if (product != before || dt.field(row, S("ProductUnits")).asInteger() <= 0) {
                        pm.GetFirstUnit(product, UnitRole::Purchase);
                        Query& u = pm.QDefaultUnit();
                        dt.setField(row, S("ProductUnits"), u.isEmpty() ? QVariant() : u.field(S("Id")).variant());
                        dt.setField(row, S("UnitName"), u.isEmpty() ? QVariant() : u.field(S("UnitName")).variant());
                        dt.setField(row, S("Fraction"),
                                    u.isEmpty() ? QVariant() : QVariant(u.field(S("Fraction")).asFloat()));
                        dt.setField(row, S("BarCode"), u.isEmpty() ? QVariant() : u.field(S("BarCode")).variant());
                    }
                    // The vendor's default warehouse fills only a line that has none.
                    if (dt.field(row, S("Warehouse")).asInteger() <= 0 && m_defaultWarehouse > 0) {
                        dt.setField(row, S("Warehouse"), m_defaultWarehouse);
                        dt.setField(row, S("WhCode"), m_defaultWarehouseCode);
                    }
                    assigned = true;
                }
            }
        } else {
            const bool found = type == u"S" ? TDmService::instance().ExistsService(code)
                                            : TDmMisc::instance().ExistsMisc(code);
            if (!found) {
                clearProduct(row);
            } else {
                // Service and Misc lines take the default purchase unit with Fraction 1 and no lot
                // control.
                Query& p = type == u"S" ? TDmService::instance().QChkService() : TDmMisc::instance().QChkMisc();
                const qint64 product = p.field(S("Id")).asInteger();
                dt.setField(row, S("Product"), product);
                dt.setField(row, S("ProductCode"), p.field(S("Code")).variant());
                dt.setField(row, S("ProductName"), p.field(S("ThaiName")).variant());
                pm.GetFirstUnit(product, UnitRole::Purchase);
                Query& u = pm.QDefaultUnit();
                dt.setField(row, S("ProductUnits"), u.isEmpty() ? QVariant() : u.field(S("Id")).variant());
                dt.setField(row, S("UnitName"), u.isEmpty() ? QVariant() : u.field(S("UnitName")).variant());
                dt.setField(row, S("BarCode"), u.isEmpty() ? QVariant() : u.field(S("BarCode")).variant());
                dt.setField(row, S("Fraction"), 1.0);
                dt.setField(row, S("LotControl"), S("N"));
                assigned = true;
            }
        }
        // The tax is copied from the header. Price defaults apply only when Price is 0, so a typed
        // price survives a re-entered code.
        if (assigned) {
            dt.setField(row, S("TaxCode"), headerValue(S("TaxCode")).variant());
            dt.setField(row, S("TaxRate"), headerValue(S("TaxRate")).asFloat());
            if (dt.field(row, S("Price")).asFloat() == 0)
                priceDefaults(row);
        }
    }
    // Runs whether or not a product was assigned, so a cleared line's amounts are recalculated
    // too.
    calculateLine(row);
    return assigned;
}

bool PurchaseRequisition::franchise()
{
    // The branch's franchise flag does not change while the window is open.
    if (!m_franchise)
        m_franchise = branchIsFranchise();
    return *m_franchise;
}

bool PurchaseRequisition::enterBarcode(int row, const QString& typed)
{
    const QString barcode = typed.trimmed();
    TDmProduct& pm = TDmProduct::instance();
    // In import mode the logged text, which names the barcode, replaces the dialog message. When
    // clear is set, the line's product is cleared and the line recalculated.
    auto refuse = [&](const QString& message, const QString& logged, bool clear) {
        tell(m_importMode ? logged : message);
        if (clear) {
            clearProduct(row);
            calculateLine(row);
        }
        return false;
    };
    // The checks run in this order: the barcode exists, it is a small unit, BuyingCode is
    // "Active", and the unit has a standard price in some currency. The price check is waived for
    // "PM" and "Service" items and for franchise branches. During an import, a failed small-unit
    // check leaves the line as it is; the import removes the line anyway.
    if (!pm.ExistsBarCode(barcode))
        return refuse(text::kCodeNotFound, S(" ไม่พบรหัส  สินค้า : ") + barcode, true);
    Query& b = pm.QChkBarCode();
    const qint64 unit = b.field(S("Id")).asInteger();
    const QString code = b.field(S("Code")).asString();
    const QString classify = b.field(S("ItemClassify")).asString().trimmed();
    if (!b.field(S("SmallUnitFlag")).isYes())
        return refuse(text::kNotSmallUnit, S(" สินค้า : ") + barcode + text::kNotSmallUnit, !m_importMode);
    if (b.field(S("BuyingCode")).asString().trimmed() != u"Active")
        return refuse(text::kInactive, S(" สินค้า : ") + barcode + text::kInactive, true);
    Query& price = prepared("RqStandardPrice",
                            "SELECT COUNT(*) AS N FROM ProductUnits WHERE Id = :Id AND "
                            "(PurcPriceBaht > 0 OR PurcPriceKip > 0 OR PurcPriceUsd > 0)");
    const bool hasPrice = price.bind(S("Id"), unit).open().field(S("N")).asInt() > 0;
    if (!hasPrice && classify != u"PM" && classify != u"Service" && !franchise())
        return refuse(text::kNoStandardPrice, S(" สินค้า : ") + barcode + text::kNoStandardPrice, true);
    // Passing the unit also makes assignProduct require that it is the product's smallest unit.
    return assignProduct(row, code, unit);
}

bool PurchaseRequisition::enterVendorCode(int row, const QString& purchaseCode)
{
    TDmProduct& pm = TDmProduct::instance();
    // An unknown vendor part code clears the line and recalculates it. A known one assigns the
    // product without a unit, so the default purchase unit is taken when the product changes.
    if (!pm.ExistsVendorPartCode(purchaseCode.trimmed(), vendorId())) {
        clearProduct(row);
        calculateLine(row);
        return false;
    }
    return assignProduct(row, pm.QChkPartSource().field(S("Code")).asString());
}

bool PurchaseRequisition::changeUnit(int row, const QString& unitName)
{
    DataSet& dt = lines();
    const qint64 product = dt.field(row, S("Product")).asInteger();
    TDmProduct& pm = TDmProduct::instance();
    db::UpdateBatch batch(dt);
    // With no product, or a unit name that is not one of its purchase units, the unit saved on
    // entry is restored and false is returned.
    if (product <= 0 || !pm.ExistsProductUnit(product, unitName.trimmed(), UnitRole::Purchase)) {
        dt.setField(row, S("UnitName"), m_unitBefore.name);
        dt.setField(row, S("ProductUnits"), m_unitBefore.id);
        dt.setField(row, S("Fraction"), m_unitBefore.fraction);
        return false;
    }
    Query& u = pm.QChkUnit();
    const qint64 unit = u.field(S("Id")).asInteger();
    // Choosing the same unit again changes nothing. For a new unit, a PartSource price applies
    // only when Price is 0, while its discount always does. Without PartSource, a standard price
    // above 0 replaces the price. lastPriceOnly may then override either.
    if (unit != Value(m_unitBefore.id).asInteger()) {
        dt.setField(row, S("UnitName"), u.field(S("UnitName")).variant());
        dt.setField(row, S("ProductUnits"), unit);
        dt.setField(row, S("Fraction"), u.field(S("Fraction")).asFloat());
        dt.setField(row, S("BarCode"), u.field(S("BarCode")).variant());
        if (pm.ExistsPartSource(unit, vendorId())) {
            Query& ps = pm.QExistsPartSource();
            dt.setField(row, S("PurchaseCode"), ps.field(S("PurchaseCode")).variant());
            dt.setField(row, S("PurchaseName"), ps.field(S("PurchaseName")).variant());
            if (dt.field(row, S("Price")).asFloat() == 0)
                dt.setField(row, S("Price"), ps.field(S("Price")).asFloat());
            dt.setField(row, S("Discount"), ps.field(S("DiscountStr")).variant());
        } else if (const double standard = pm.QPriceStandard().field(S("PurcPrice")).asFloat(); standard > 0) {
            dt.setField(row, S("Price"), standard);
        }
        lastPriceOnly(row, unit);
    }
    // The snapshot is refreshed, so a later unknown name restores this unit rather than the one
    // from entry.
    m_unitBefore = {dt.field(row, S("UnitName")).variant(), dt.field(row, S("ProductUnits")).variant(),
                    dt.field(row, S("Fraction")).variant()};
    return true;
}

bool PurchaseRequisition::setWarehouse(int row, const QString& code)
{
    DataSet& dt = lines();
    db::UpdateBatch batch(dt);
    // An unknown warehouse code clears both the id and the code and returns false.
    if (!TDmProduct::instance().ExistsWarehouse(code.trimmed())) {
        dt.setField(row, S("WhCode"), QVariant());
        dt.setField(row, S("Warehouse"), QVariant());
        return false;
    }
    Query& w = TDmProduct::instance().QChkWarehouse();
    dt.setField(row, S("Warehouse"), w.field(S("Id")).variant());
    dt.setField(row, S("WhCode"), w.field(S("Code")).variant());
    return true;
}

void PurchaseRequisition::quantityLeft(int row)
{
    DataSet& dt = lines();
    // Only product lines whose product is priced by volume and has both sizes above 0 get an area;
    // any other line keeps its QWeightSize.
    if (row < 0 || row >= dt.recordCount() || dt.field(row, S("ProductType")).asString() != u"P")
        return;
    Query p(database(), S("SELECT PriceByVolumn, Size_W, Size_L FROM Product WHERE Id = :Id"));
    p.bind(S("Id"), dt.field(row, S("Product")).asInteger()).open();
    if (p.isEmpty() || !p.field(S("PriceByVolumn")).isYes())
        return;
    const double w = p.field(S("Size_W")).asFloat(), l = p.field(S("Size_L")).asFloat();
    if (w <= 0 || l <= 0)
        return;
    // The requisition's arithmetic does not use the area.
    const double area = arithmetic::DocumentCalculator::AreaOfQuantity(dt.field(row, S("Quantity")).asFloat(),
                                                                       {true, w, l});
    db::UpdateBatch batch(dt);
    dt.setField(row, S("QWeightSize"), area);
}

void PurchaseRequisition::enterShipDate(int row)
{
    DataSet& dt = lines();
    // Fills an empty line ship date from the header's and never overwrites a line's own date.
    if (row >= 0 && row < dt.recordCount() && dt.field(row, S("ShipDate")).isNull()
        && !headerValue(S("ShipDate")).isNull()) {
        db::UpdateBatch batch(dt);
        dt.setField(row, S("ShipDate"), headerValue(S("ShipDate")).asDate());
    }
}

void PurchaseRequisition::deleteLine(int row)
{
    DataSet& dt = lines();
    // Rows that are out of range, have no product or are locked by an order are left as they are.
    // The totals are recalculated after each removal.
    if (row < 0 || row >= dt.recordCount() || dt.field(row, S("Product")).asInteger() <= 0 || lineLocked(row))
        return;
    dt.remove(row);
    recalculate();
}

QString PurchaseRequisition::stockText(int row) const
{
    const DataSet& dt = lines();
    if (row < 0 || row >= dt.recordCount() || dt.field(row, S("Product")).asInteger() <= 0)
        return {};
    const QDate date = headerValue(S("PoRQDate")).asDate();
    // The on-hand figure uses the requisition's year, or the server's year when the date is unset.
    const int year = date.isValid() ? date.year() : serverDate().year();
    return S("คงเหลือปัจจุบัน ") + TDmProduct::instance().OnHandText(dt.field(row, S("Product")).asInteger(), year);
}

// ---------------------------------------------------------------------------
// Copy and approval.

bool PurchaseRequisition::copyFrom(const QString& number)
{
    // Only a new, unsaved document can receive a copy. Among rows with the same number, a
    // non-deleted one comes first, then the newest Id.
    if (!isNew())
        return false;
    Query src(database(),
              S("SELECT * FROM PoRQHd WHERE PoRQNo = :No AND PoRQType = :Type ORDER BY "
                "CASE WHEN DelFlag = 'Y' THEN 1 ELSE 0 END, Id DESC"));
    src.bind(S("No"), number).bind(S("Type"), kKindLetter).open();
    if (src.isEmpty())
        return false;
    const qint64 sourceId = src.field(S("Id")).asInteger();
    // What the copy starts over: its own number, date and id, its approval,
    // printing, posting and clearing, the work order and the service notice.
    static const QStringList skip{S("Id"),         S("PoRQNo"),    S("PoRQDate"), S("WorkOrderHd"), S("SoHd"),
                                  S("Approved"),   S("Clear"),     S("Posted"),   S("Imported"),    S("DelFlag"),
                                  S("RowVersion"), S("RemarkDel"), S("Printed")};
    DataSet& hd = header();
    {
        db::UpdateBatch batch(hd);
        for (const QString& col : src.fieldNames())
            if (!skip.contains(col, Qt::CaseInsensitive) && hd.hasField(col)
                && col.compare(S("CountApproved"), Qt::CaseInsensitive)
                && col.compare(S("ClearPorq"), Qt::CaseInsensitive))
                hd.setField(col, src.field(col).variant());
        // The copy's approval follows PORQ_Approved, as a new requisition's does, and its other
        // flags start at "N".
        hd.setField(S("Approved"), config(S("PORQ_Approved")).isYes() ? S("Y") : S("N"));
        hd.setField(S("Clear"), S("N"));
        hd.setField(S("Posted"), S("N"));
        hd.setField(S("Imported"), S("N"));
        hd.setField(S("DelFlag"), S("N"));
    }
    seriesChanged();
    DataSet& dt = lines();
    {
        db::UpdateBatch batch(dt);
        // The document's current lines are replaced by the source's. The order link, approval,
        // clearing, receipt and job are reset, and the tax follows the copied header.
        while (!dt.isEmpty())
            dt.remove(dt.recordCount() - 1);
        DataSet from(database(), kind().lineSql);
        from.bind(S("GetHdId"), sourceId);
        from.open();
        static const QStringList lineSkip{S("Id"),       S("PoRQHd"),   S("ProjectItemHd"), S("ProjectItemCode"),
                                          S("RefPo"),    S("Approved"), S("Clear"),         S("ClearRemark"),
                                          S("Received"), S("BackOrder")};
        for (int r = 0; r < from.recordCount(); ++r) {
            dt.append();
            for (const QString& col : from.fieldNames())
                if (!lineSkip.contains(col, Qt::CaseInsensitive) && dt.hasField(col))
                    dt.setField(col, from.field(r, col).variant());
            dt.setField(S("RefPo"), 0);
            dt.setField(S("Approved"), S("N"));
            dt.setField(S("Clear"), S("N"));
            dt.setField(S("Received"), 0.0);
            dt.setField(S("BackOrder"), 0.0);
            dt.setField(S("TaxCode"), headerValue(S("TaxCode")).variant());
            dt.setField(S("TaxRate"), headerValue(S("TaxRate")).asFloat());
        }
    }
    // The vendor's defaults and prices as if it had just been chosen.
    vendorChanged();
    return true;
}

document::Result PurchaseRequisition::toggleApproval()
{
    // The new flag is the opposite of the header's current approval, and both header and lines get
    // it inside one act.
    const QString to = approved() ? S("N") : S("Y");
    const qint64 id = state().id;
    return act([&](document::WriteContext& ctx) {
        Query q(ctx.doc.database(),
                S("SELECT COUNT(*) AS N FROM PoDt o JOIN PoRQDt d ON d.Id = o.PoRQDt WHERE d.PoRQHd = :Id"));
        // Refused once an order refers to any line, checked within the write itself.
        if (q.bind(S("Id"), id).open().field(S("N")).asInt() > 0)
            ctx.refuse(text::kReferredByOrder);
        Query(ctx.doc.database(), S("UPDATE PoRQHd SET Approved = :A WHERE Id = :Id"))
            .bind(S("A"), to)
            .bind(S("Id"), id)
            .exec();
        Query(ctx.doc.database(), S("UPDATE PoRQDt SET Approved = :A WHERE PoRQHd = :Id"))
            .bind(S("A"), to)
            .bind(S("Id"), id)
            .exec();
    });
}

// ---------------------------------------------------------------------------
// Import.

PurchaseRequisition::ImportOutcome PurchaseRequisition::importFile(const QString& path)
{
    // A read error is logged, shown, and ends the import with a default outcome. The progress
    // callback always returns true.
    importLog << S("กำลัง Load ไฟล์Excel") << QString(34, u'-');
    sheet::Table table;
    try {
        table = sheet::readFirstSheet(path, [this](qint64 done, qint64 total) {
            if (importProgress)
                importProgress(static_cast<int>(done), static_cast<int>(total));
            return true;
        });
    } catch (const sheet::SheetError& e) {
        importLog << e.message();
        ui::Dialogs::instance().information(e.message());
        return {};
    }
    const ImportOutcome out = importSheet(table);
    if (!out.accepted)
        ui::Dialogs::instance().information(text::kImportBadFormat);
    return out;
}

PurchaseRequisition::ImportOutcome PurchaseRequisition::importSheet(const sheet::Table& table)
{
    ImportOutcome out;
    // The first row must hold these four headings in columns 0 to 3, ignoring case. Any mismatch
    // is logged and returns before any line is touched.
    static const QStringList headings{S("BarCode"), S("ThaiName"), S("UOM"), S("Order_Qty")};
    for (int c = 0; c < headings.size(); ++c)
        if (sheet::cellText(table.cell(0, c)).trimmed().compare(headings[c], Qt::CaseInsensitive) != 0) {
            importLog << S("Fomat Excel ไม่ถูกต้อง  Column ใน Excel ต้องเป็น BarCode,ThaiName,UOM,Order_Qty");
            return out;
        }
    out.accepted = true;
    struct Row {
        QString barcode;
        QVariant quantity;
        int sheetRow;
        QString uncomputed; // the quantity's cell, when it is a formula the file keeps no result of
    };
    QList<Row> rows;
    // Rows with a blank barcode are skipped without a message. sheetRow is the row number in the
    // file's own numbering, used in the log.
    for (int r = 1; r < table.rowCount(); ++r) {
        const QString barcode = sheet::cellText(table.cell(r, 0)).trimmed();
        if (!barcode.isEmpty())
            rows.append({barcode, table.cell(r, 3), table.firstRow() + r,
                         table.formulaWithoutValue(r, 3) ? table.reference(r, 3) : QString()});
    }
    out.rows = rows.size();
    DataSet& dt = lines();
    {
        db::UpdateBatch batch(dt);
        // All existing lines are removed once the headings pass, even if no row then imports.
        while (!dt.isEmpty())
            dt.remove(dt.recordCount() - 1);
    }
    if (rows.isEmpty()) {
        recalculate();
        return out;
    }
    importLog << QString(66, u'-') << S("กำลัง Insert Grid ");
    // The vendor code is read once, for the not-found messages.
    const QString vendorCode = [&] {
        Query v(database(), S("SELECT Code FROM Vendor WHERE Id = :Id"));
        return v.bind(S("Id"), vendorId()).open().field(S("Code")).asString().trimmed();
    }();
    m_importMode = true; // messages to the log; one calculation at the end, not one per row
    // Off restores normal messaging when the function leaves, including by an exception.
    struct Off {
        PurchaseRequisition& r;
        ~Off() { r.m_importMode = false; }
    } off{*this};
    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // The quantity must be a number above 0 within the range a quantity
        // may take, read as a typed one; a row without one is logged and skipped.
        std::optional<double> qty;
        // A numeric cell is taken as it is; any other cell is parsed as typed text. A quantity
        // that does not parse, falls outside the amount range, or is 0 or less is logged and
        // skipped. The log gives the range text, the cell of a formula with no stored result, or
        // the shown value.
        if (row.quantity.metaType().id() == QMetaType::Double)
            qty = row.quantity.toDouble();
        else
            qty = parseNumber(sheet::cellText(row.quantity));
        if (!qty || !withinAmountRange(*qty) || *qty <= 0) {
            const QString shown = sheet::cellText(row.quantity);
            QString why = S("จำนวน : ") + shown;
            if (qty && !withinAmountRange(*qty))
                why = outOfRangeText(S("Order_Qty"), shown);
            else if (!row.uncomputed.isEmpty() && !row.quantity.isValid())
                why = text::kImportFormulaWithoutValue.arg(row.uncomputed);
            importLog << S("จำนวนไม่ถูกต้อง แถว %1 สินค้า : %2 ").arg(row.sheetRow).arg(row.barcode) + why;
            continue;
        }
        dt.append();
        const int line = dt.recordCount() - 1;
        {
            db::UpdateBatch batch(dt);
            dt.setField(line, S("ProductType"), S("P"));
            dt.setField(line, S("Approved"), S("N"));
            dt.setField(line, S("BarCode"), row.barcode);
        }
        // The barcode is written before enterBarcode and the quantity only after a product was
        // assigned. A failed line is removed again and logged with the vendor's code.
        if (enterBarcode(line, row.barcode) && dt.field(line, S("Product")).asInteger() > 0) {
            db::UpdateBatch batch(dt);
            dt.setField(line, S("Quantity"), *qty);
            ++out.lines;
        } else {
            importLog << S("ไม่พบสินค้า :") + row.barcode + S("  ใน ผู้ขาย  : ") + vendorCode;
            dt.remove(line);
        }
        // Progress is reported every 256 rows (after rows 256, 512, …) and after the last row.
        if (importProgress && (i % 256 == 255 || i + 1 == rows.size()))
            importProgress(i + 1, rows.size());
    }
    m_importMode = false;
    // Every line through the arithmetic once (amounts and case packing), then the sums.
    m_calculating = true;
    // Each remaining line goes through the line arithmetic, amounts and case packing, then the
    // totals are summed once.
    binding().run([this](arithmetic::DocumentModel& m) {
        for (int r = 0; r < static_cast<int>(m.lines.size()); ++r) {
            m.currentLine = r;
            m_calculator->CalculateDtRecord(m);
        }
        m_calculator->CalculateAll(m);
    });
    m_calculating = false;
    // The current record moves to the first line when any were imported.
    if (!dt.isEmpty())
        dt.first();
    return out;
}

} // namespace meridox::requisitions
