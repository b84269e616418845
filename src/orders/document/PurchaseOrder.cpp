/*
 * Implements the purchase-order document. orderKind describes the PoHd/PoDt tables, state rules
 * and defaults, and the constructor adds save checks, pre-save preparation, in-transaction
 * rechecks and after-line effects to that kind. Header edits (vendor, dates, requisition, copy)
 * set fields inside UpdateBatch scopes and end with calculateAll or lineFieldChanged, so the
 * calculator recomputes the amounts. A requisition can be taken only into a new order, and it
 * replaces every line with the requisition's open quantities. m_requisitionLines records every
 * requisition line the order touched, so clearRequisitions can close or reopen them after a save
 * or delete. Check-in mode opens orders of any kind and keeps them read-only.
 */
#include "orders/document/PurchaseOrder.h"
#include "orders/document/ShipSchedule.h"

#include "data/Dm_Misc.h"
#include "data/Dm_Product.h"
#include "data/Dm_Service.h"
#include "data/Dm_Vendor.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/arithmetic/RoundDecimal.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace meridox::orders {

using db::DataSet;
using db::Query;
using db::Value;
using document::Refusal;

// S is shorthand for QStringLiteral.
#define S QStringLiteral

namespace text {
const QString NoVendor = S("กรุณาป้อนข้อมูลผู้จำหน่าย");
const QString ShipDateInvalid = S("วันที่ ไม่ถูกต้อง !!");
const QString NoRate = S("ยังไม่ได้กำหนด อัตราแลกเปลี่ยน");
const QString NoRequisition = S("ยังไม่ได้ป้อนเลขที่ใบขอซื้อ ...");
const QString Incomplete = S("บันทึกข้อมูลไม่ครบถ้วน !");
const QString NoProject = S("ไม่ได้ป้อนรหัสโครงการในรายการสั่งซื้อ !!!!!");
const QString NoJob = S("ไม่ได้ป้อนรหัสงานในรายการสั่งซื้อ !!!!!");
const QString RequisitionGone = S("ไม่พบเลขที่ใบขอซื้อ หรือ ใบขอซื้อถูกนำไปใช้แล้ว");
const QString RequisitionAgain = S("PR ใบนี้ถูกอ้างไปแล้ว ไม่สามารถอ้างซ้ำได้ครับ");
const QString RequisitionVendor = S("ยังไม่กำหนดผู้จำหน่าย");
const QString Received = S("รายการสั่งซื้ออ้างรับสินค้าแล้ว ไม่สามารถแก้ไขได้");
const QString Referred = S("PO ถูกอ้างไปแล้ว\rCan not Modify");
const QString GridNoVendor = S("ยังไม่ได้ระบุรหัสผู้จำหน่าย");
const QString GridNoRequisition = S("กรุณาป้อนเลขที่ใบขอซื้อ");
const QString GridNoTax = S("ยังไม่ได้ระบุรหัสภาษี");
const QString NoDefaultWarehouse = S("Not Found Default Warehouse Code");

QString requisitionCancelled(const QString& number)
{
    // Names the cancelled requisition's number inside the message.
    return S("ใบขอซื้อเลขที่ ") + number + S(" ถูกยกเลิกไปแล้ว");
}

QString requisitionUsed(const QStringList& orderNumbers)
{
    // Lists each order already using the requisition on its own line, prefixed "\r\n PO : ".
    QString t = S("เลขใบขอซื้อ ถูกใช้งานแล้ว !!");
    for (const QString& no : orderNumbers)
        t += S("\r\n PO : ") + no;
    return t;
}

QString overRequisition(double allowed)
{
    // The remaining allowance is formatted with FloatText, the same formatting used for
    // quantities.
    return S("สั่งเกินกำหนด ") + arithmetic::FloatText(allowed) + S(" ได้");
}
} // namespace text

namespace {

// Requisitions taken into orders are always of the "all kinds" requisition.
QString requisitionKind()
{
    return QStringLiteral("A");
}

// The open quantity of a requisition line: its quantity less what live
// orders hold of it, both as stored.
const char* const kOpenQuantity =
    "(rd.Quantity - COALESCE((SELECT SUM(o.Quantity) FROM PoDt o WHERE o.PoRQDt = rd.Id), 0))";

// `anyKind`: the order of the number whatever its kind (check-in takes every kind).
QString orderHeaderSql(bool anyKind = false)
{
    // Live rows sort before deleted ones, with the newest Id first in each group, so a number used
    // again after a deletion lists the live order first. With anyKind, the PoType condition and
    // its :GetType parameter are left out.
    return S("SELECT h.*, q.PoRQNo AS porqno, q.PoRQDate AS porqdate FROM PoHd h "
             "LEFT JOIN PoRQHd q ON q.Id = h.porqhd WHERE h.PoNo = :GetNo ")
        + (anyKind ? QString() : S("AND h.PoType = :GetType "))
        + S("ORDER BY CASE WHEN h.DelFlag = 'Y' THEN 1 ELSE 0 END, h.Id DESC");
}

// The stored lines with what the grid shows beside them.
QString orderLineSql()
{
    // Adds the grid's display columns. TaxTotal is Total less ProductAmount. PurchaseCode and
    // PurchaseName are the lowest part code and name of this unit for the order's vendor.
    // HeadUnitName, PackQnty and PcsQnty are constant columns that are only there to exist.
    return S("SELECT d.*, p.Code AS ProductCode, p.ThaiName AS ProductName, p.ProductType, p.UseSerial, "
             "p.LotControl, p.PriceByVolumn, u.UnitName, u.BarCode, w.Code AS WhCode, l.Code AS LotCode, "
             "q.PoRQNo AS PorqNo, d.Total - d.ProductAmount AS TaxTotal, "
             "(SELECT MIN(ps.PurchaseCode) FROM PartSource ps WHERE ps.ProductUnits = d.ProductUnits "
             "  AND ps.Vendor = h.Vendor) AS PurchaseCode, "
             "(SELECT MIN(ps.PurchaseName) FROM PartSource ps WHERE ps.ProductUnits = d.ProductUnits "
             "  AND ps.Vendor = h.Vendor) AS PurchaseName, "
             "'' AS HeadUnitName, 0 AS PackQnty, 0 AS PcsQnty "
             "FROM PoDt d JOIN PoHd h ON h.Id = d.PoHd "
             "LEFT JOIN Product p ON p.Id = d.Product LEFT JOIN ProductUnits u ON u.Id = d.ProductUnits "
             "LEFT JOIN Warehouse w ON w.Id = d.Warehouse LEFT JOIN LotNo l ON l.Id = d.LotNo "
             "LEFT JOIN PoRQDt rd ON rd.Id = d.PoRQDt LEFT JOIN PoRQHd q ON q.Id = rd.PoRQHd "
             "WHERE d.PoHd = :GetHdId ORDER BY d.PoRecNo, d.Id");
}

// Case packing of a product from its master row.
class ProductPackingSource : public arithmetic::PackingSource {
public:
    // Returns nullopt when the product is missing, or when it has neither a MinOrderPack nor a
    // positive pieces-per-case count. Otherwise the pack is formatted as text and the pieces are
    // truncated to an int, so 12.0 becomes 12.
    std::optional<arithmetic::ProductPacking> packing(int productId) const override
    {
        Query q(TDM::instance().database(), S("SELECT MinOrderPack, MinOrderPcsCase FROM Product WHERE Id = :Id"));
        q.bind(S("Id"), productId).open();
        // A product without case packing shows none.
        if (q.isEmpty() || (q.field(S("MinOrderPack")).isNull() && q.field(S("MinOrderPcsCase")).asFloat() <= 0))
            return std::nullopt;
        arithmetic::ProductPacking p;
        p.MinOrderPack = arithmetic::FloatText(q.field(S("MinOrderPack")).asFloat());
        p.MinOrderPcsCase = static_cast<int>(q.field(S("MinOrderPcsCase")).asFloat());
        return p;
    }
};

bool isYes(const QString& s)
{
    // Trimmed and case-insensitive, so " y" counts as yes.
    return s.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

QString configText(const char* column)
{
    // A configuration value read as trimmed text.
    return TDM::instance().config(QString::fromLatin1(column)).asString().trimmed();
}

void inform(const QString& t)
{
    ui::Dialogs::instance().information(t);
}

QString idList(const QList<qint64>& ids)
{
    // Joins ids with commas for an SQL IN list, e.g. {3, 7, 12} becomes "3,7,12"; the ids are
    // numbers, so no quoting is needed.
    QStringList s;
    for (qint64 id : ids)
        s << QString::number(id);
    return s.join(u',');
}

} // namespace

QString approvalFor(const QString& poApproved, const QVariant& limit, double total, double rate)
{
    // Without automatic approval, every order starts unapproved. With it, total × rate is compared
    // with the limit: 500 × 30 = 15000 gives "Y" under a 20000 limit and "N" under 10000.
    if (!isYes(poApproved))
        return S("N");
    const double max = Value(limit).asFloat();
    return total * rate > max ? S("N") : S("Y");
}

QString PurchaseOrder::documentCode() const
{
    // Check-in opens orders of every kind, so it uses the opened order's own PoType. Otherwise the
    // mode's DocKind is used, e.g. "PO-A".
    const QString opened = headerValue(S("PoType")).asString().trimmed();
    return S("PO-") + (m_mode.CheckInMode && !opened.isEmpty() ? opened : m_mode.DocKind);
}

QString PurchaseOrder::seriesFor(const QString& subType, const QDate& date)
{
    // An empty subtype has no series.
    const QString sub = subType.trimmed();
    if (sub.isEmpty())
        return {};
    Query q(TDM::instance().database(),
            S("SELECT AutoRunDocMonth FROM Misc WHERE GroupCode = 'SUBTYPE' AND Code = :Code"));
    q.bind(S("Code"), sub).open();
    // A subtype numbered by month gives a series such as "PO03-XY" for a March date and subtype
    // "XY"; any other subtype gives "PO-XY".
    if (!q.isEmpty() && q.field(S("AutoRunDocMonth")).isYes() && date.isValid())
        return S("PO%1-%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(sub);
    return S("PO-") + sub;
}

QList<QPair<QString, QString>> PurchaseOrder::subTypes()
{
    // Subtypes with a series of this year's orders (by month or not).
    const int year = TDM::instance().ServerNow().date().year();
    // Lists only subtypes that already have a DocumentNo row: either the plain "PO-code" series or
    // this year's monthly one, where the two underscores of LIKE match the month digits. Rows are
    // ordered by OrderNo, then code.
    Query q(TDM::instance().database(),
            S("SELECT m.Code, m.Description FROM Misc m WHERE m.GroupCode = 'SUBTYPE' AND EXISTS ("
              "SELECT 1 FROM DocumentNo n WHERE n.Code = 'PO-' || m.Code OR (n.DocYear = :Year AND "
              "n.Code LIKE 'PO__-' || m.Code)) ORDER BY m.OrderNo, m.Code"));
    q.bind(S("Year"), year).open();
    QList<QPair<QString, QString>> list;
    for (int r = 0; r < q.recordCount(); ++r) {
        const QString code = q.field(r, S("Code")).asString().trimmed();
        // Each entry pairs the bare code with the "code = description" text shown for it.
        list.append({code, code + S(" = ") + q.field(r, S("Description")).asString().trimmed()});
    }
    return list;
}

// ---------------------------------------------------------------------------
// The kind.

document::DocumentKind PurchaseOrder::orderKind(const OrderMode& mode)
{
    document::DocumentKind k;
    auto& c = k.columns;
    c.headerTable = S("PoHd");
    c.lineTable = S("PoDt");
    c.number = S("PoNo");
    c.kind = S("PoType");
    c.date = S("PoDate");
    c.lineLink = S("PoHd");
    c.lineNumber = S("PoRecNo");
    c.lineDate = S("PoDate");
    // Clear and Approved are carried in the document state so the rules below can read them.
    c.stateColumns << S("Clear") << S("Approved");
    k.kindValue = mode.DocKind;
    k.headerSql = orderHeaderSql(mode.CheckInMode);
    if (mode.CheckInMode) {
        // Check-in opens approved orders of every kind and never saves or
        // deletes one (its own writes are OrderCheckIn's).
        c.kind.clear();
        document::StateRule checkInOnly;
        // Applies to every state and sets no message, so every opened order is read-only.
        checkInOnly.applies = [](const document::DocumentState&) { return true; };
        k.stateRules.push_back(checkInOnly);
    }
    k.lineSql = orderLineSql();
    k.seriesCode = [](const document::Document& d) {
        // Recomputed from the header's current SubType and PoDate each time a series is asked for;
        // see seriesFor.
        return seriesFor(d.headerValue(S("SubType")).asString(), d.headerValue(S("PoDate")).asDate());
    };
    k.padTypedNumber = true;

    document::StateRule received;
    received.applies = [](const document::DocumentState& s) {
        // An existing, non-deleted order whose Clear is neither "N" nor empty is read-only with
        // the Received message. The comparison with "N" is exact, unlike isYes.
        return s.existing && !s.deleted() && s.value(S("Clear")) != u"N" && !s.value(S("Clear")).isEmpty();
    };
    received.message = text::Received;
    k.stateRules.push_back(received);
    // Orders waiting for approval: an approved one is read-only until its
    // approval is cleared.
    document::StateRule approved;
    approved.applies = [](const document::DocumentState& s) {
        // The rule lapses while PO_Approved is yes; approveBeforeWrite then decides approval again
        // on each save.
        return s.existing && s.isYes(S("Approved")) && !isYes(configText("PO_Approved"));
    };
    k.stateRules.push_back(approved);

    // A new order starts with every state and step flag at "N", so check-in and receipts see it
    // untouched.
    k.newHeaderValues = {{S("Clear"), S("N")},      {S("Posted"), S("N")},  {S("Imported"), S("N")},
                         {S("CheckPrice"), S("N")}, {S("CheckIn"), S("N")}, {S("CheckShipCost"), S("N")},
                         {S("Printed"), S("N")}};
    k.dateOnlyColumns = {S("PoDate"), S("ShipDate")};
    // The delete reason is stored in RemarkDel, which the delete effects below cut to 100
    // characters, and deleting removes the lines too.
    k.deleteReasonColumn = S("RemarkDel");
    k.deleteRemovesLines = true;
    return k;
}

PurchaseOrder::PurchaseOrder(db::Database& db, OrderMode mode)
    : document::PurchaseDocument(db, orderKind(mode)), m_mode(std::move(mode)),
      m_delivery(std::make_unique<DeliveryPlace>(db))
{
    // The packing source must exist before makeCalculator runs, because the calculator keeps its
    // raw pointer.
    m_packing = std::make_unique<ProductPackingSource>();
    setCalculator(makeCalculator());
    // An order line names a warehouse, never one of its storage locations.
    m_locationWarehouses = false;
    document::DocumentKind& k = mutableKind();
    // A new document gets the same defaults that load applies to an opened one.
    k.onNew = [this](document::Document&) { defaults(); };

    // Save: the checks in the window's order, each with the field to mend.
    k.saveChecks.push_back([this](document::Document&) -> std::optional<Refusal> {
        // Checks run in this order, and the first refusal names the field to mend. A rate that is
        // null or below 1 is refused, and the requisition link is required. checkComplete comes
        // last and also drops lines without a product.
        if (vendor() < 1)
            return Refusal{text::NoVendor, S("Vendor")};
        const Value rate = headerValue(S("Rate"));
        if (rate.isNull() || rate.asFloat() < 1)
            return Refusal{text::NoRate, S("CurrencyId")};
        if (!deliveryCostWithinLimit())
            return Refusal{QString::fromUtf16(arithmetic::kDeliveryCostLimitMessage), S("DeliveryCost")};
        if (headerValue(S("porqhd")).asInteger() <= 0)
            return Refusal{text::NoRequisition, S("porqno")};
        return checkComplete();
    });
    k.saveChecks.push_back([this](document::Document&) { return m_delivery->check(); });
    k.savePrepare.push_back([this](document::Document&) -> std::optional<Refusal> {
        spreadDeliveryCost();
        // Only the growth over the stored total is checked against the vendor's credit: stored
        // 1000 and now 1200 checks 200.
        const double increase = headerValue(S("Total")).asFloat() - state().total;
        if (!TDmVendor::instance().CheckVendorCredit(vendor(), increase))
            return Refusal{}; // the credit check told the user itself
        return std::nullopt;
    });
    // Inside the transaction: what others did since the order was opened.
    k.saveRecheck.push_back([this](document::WriteContext& ctx) {
        // A new order refuses if its requisition was taken or closed meanwhile. An existing one
        // refuses as stale if its stored approval changed since it was opened.
        if (ctx.isNew) {
            if (!requisitionStillOpen(headerValue(S("porqno")).asString()))
                ctx.refuse(text::RequisitionGone, S("porqno"));
            return;
        }
        const QString now = Query(database(), S("SELECT Approved FROM PoHd WHERE Id = :Id"))
                                .bind(S("Id"), state().id)
                                .open()
                                .field(S("Approved"))
                                .asString()
                                .trimmed();
        if (isYes(now) != state().isYes(S("Approved")))
            ctx.refuse(document::kStaleDocumentMessage);
    });
    // Approval is settled before the header row is written, so the stored Approved matches the
    // saved amounts.
    k.beforeHeaderWrite.push_back([this](document::WriteContext& ctx) { approveBeforeWrite(ctx); });
    k.stampLine = [this](document::WriteContext& ctx, int row) { stampLine(ctx, row); };
    // After the lines are written: prices go back to the product units (new orders only), the
    // requisitions are closed or reopened, then the delivery place is written and the ship
    // schedule drops products no longer ordered.
    k.afterLines.push_back([this](document::WriteContext& ctx) { writeBackPrices(ctx); });
    k.afterLines.push_back([this](document::WriteContext& ctx) { clearRequisitions(ctx); });
    k.afterLines.push_back([this](document::WriteContext& ctx) {
        m_delivery->write(ctx.headerId);
        ShipSchedule::dropLeftProducts(database(), ctx.headerId);
    });

    // Delete: the reason fits its column; an approval given meanwhile refuses.
    k.deleteEffects.push_back([this](document::WriteContext& ctx) {
        const QString now = Query(database(), S("SELECT Approved FROM PoHd WHERE Id = :Id"))
                                .bind(S("Id"), state().id)
                                .open()
                                .field(S("Approved"))
                                .asString();
        if (isYes(now) != state().isYes(S("Approved")))
            ctx.refuse(document::kStaleDocumentMessage);
        // The reason is cut to 100 characters before the delete proceeds.
        const QString reason = header().field(S("RemarkDel")).asString();
        if (reason.size() > 100)
            header().setField(S("RemarkDel"), reason.left(100));
    });
    k.afterDelete.push_back([this](document::WriteContext& ctx) {
        // m_requisitionLines still holds the order's requisition lines, so clearRequisitions
        // re-evaluates them against the lines still stored.
        clearRequisitions(ctx);
        ShipSchedule::dropLeftProducts(database(), ctx.headerId);
    });
}

PurchaseOrder::~PurchaseOrder() = default;

std::unique_ptr<arithmetic::DocumentCalculator> PurchaseOrder::makeCalculator() const
{
    arithmetic::CalculatorOptions o;
    o.ShowMeasure = m_mode.ShowMeasure;
    o.MainCurrencyId = TDM::instance().MainCurrencyId;
    // The calculator reports its messages through inform, as dialogs.
    return std::make_unique<arithmetic::DocumentCalculator>(
        arithmetic::PolicyFor(arithmetic::DocumentKind::PurchaseOrder), o, m_packing.get(), inform);
}

qint64 PurchaseOrder::vendor() const
{
    return headerValue(S("Vendor")).asInteger();
}

// ---------------------------------------------------------------------------
// New and open.

void PurchaseOrder::defaults()
{
    // Fills only fields that are still empty, so a loaded order keeps its stored values.
    DataSet& hd = header();
    TDM& dm = TDM::instance();
    auto empty = [&](const char* col) { return hd.field(QString::fromLatin1(col)).asString().trimmed().isEmpty(); };
    db::UpdateBatch batch(hd);
    if (empty("PoDate"))
        hd.setField(S("PoDate"), dm.ServerNow().date());
    // The price mode falls back to the Purc_IE configuration, then to "E".
    if (empty("Price_IE"))
        hd.setField(S("Price_IE"), configText("Purc_IE").isEmpty() ? S("E") : configText("Purc_IE"));
    for (const char* flag : {"Clear", "DelFlag", "Printed", "Approved"})
        if (empty(flag))
            hd.setField(QString::fromLatin1(flag), S("N"));
    if (empty("CanUseTax"))
        hd.setField(S("CanUseTax"), S("Y"));
    // With no currency, the main currency is used at rate 1; if no main currency is set, both are
    // left alone.
    if (hd.field(S("CurrencyId")).asInteger() <= 0 && dm.MainCurrencyId > 0) {
        hd.setField(S("CurrencyId"), dm.MainCurrencyId);
        hd.setField(S("Rate"), 1.0);
    }
    if (empty("SubType")) {
        // The first subtype from subTypes, which lists only subtypes with an existing series.
        const auto subs = subTypes();
        if (!subs.isEmpty())
            hd.setField(S("SubType"), subs.first().first);
    }
    // Only a new order gets a zero delivery cost and a ship date equal to its order date.
    if (!state().existing) {
        if (hd.field(S("DeliveryCost")).isNull())
            hd.setField(S("DeliveryCost"), 0.0);
        if (empty("ShipDate"))
            hd.setField(S("ShipDate"), hd.field(S("PoDate")).asDate());
    }
}

void PurchaseOrder::startNew()
{
    // The per-order caches are cleared before the base document starts the new order.
    m_requisitionLines.clear();
    m_requisitionsAdded.clear();
    m_warehouseLookedUp = false;
    m_defaultWarehouse.reset();
    document::Document::startNew();
    // -1 opens no delivery place. The binding is invalidated so the calculator's model is rebuilt
    // from the new data.
    m_delivery->open(-1);
    binding().invalidate();
}

bool PurchaseOrder::open(const QString& typedNumber)
{
    const bool found = load(typedNumber);
    // Shown as the arithmetic computes it; nothing is written unless saved.
    if (found)
        binding().run([this](arithmetic::DocumentModel& m) { calc().OpenStoredDocument(m); });
    // The snapshot is taken after the recalculation, so changedSinceOpened compares against what
    // the user first saw.
    markShown();
    return found;
}

void PurchaseOrder::markShown()
{
    // Stores every header and line value by row and column; m_shown always ends with two entries,
    // header first.
    m_shown.clear();
    for (const db::DataSet* ds : {&header(), &lines()}) {
        QVector<QVector<QVariant>> rows;
        for (int r = 0; r < ds->recordCount(); ++r) {
            QVector<QVariant> values;
            for (int c = 0; c < ds->fieldNames().size(); ++c)
                values << ds->value(r, c);
            rows << values;
        }
        m_shown << rows;
    }
}

void PurchaseOrder::markPrinted()
{
    // A new order has no row to mark. For stored orders the flag is written straight away, outside
    // any save.
    if (isNew())
        return;
    db::Query(database(), S("UPDATE PoHd SET Printed = 'Y' WHERE Id = :Id")).bind(S("Id"), state().id).exec();
}

QDate PurchaseOrder::leadTimeDate(qint64 vendorId, QDate date)
{
    Query v(database(), S("SELECT LeadTimeDelivery FROM Vendor WHERE Id = :Id"));
    v.bind(S("Id"), vendorId).open();
    // No vendor row or no lead time leaves the date unchanged.
    if (v.isEmpty() || v.field(S("LeadTimeDelivery")).isNull())
        return date;
    const QDate due = date.addDays(v.field(S("LeadTimeDelivery")).asInt());
    // A due date that falls on a Sunday moves to Monday: a Friday with 2 lead days gives Monday.
    return due.dayOfWeek() == Qt::Sunday ? due.addDays(1) : due;
}

void PurchaseOrder::dateLeft(bool changed)
{
    // The series is looked up again on every exit, because it can depend on the month of PoDate.
    lookUpSeries();
    const QDate date = headerValue(S("PoDate")).asDate();
    if (!date.isValid())
        return;
    // Without a vendor, the ship date follows the order date. With one, it is recalculated only
    // when the date actually changed, so a ship date typed by hand is kept.
    if (vendor() <= 0)
        header().setField(S("ShipDate"), date);
    else if (changed)
        header().setField(S("ShipDate"), leadTimeDate(vendor(), date));
}

std::optional<Refusal> PurchaseOrder::shipDateLeft(const QDate& before)
{
    TDM& dm = TDM::instance();
    const QDate date = headerValue(S("ShipDate")).asDate();
    // A date outside the running year is replaced by today and refused on ShipDate.
    if (!dm.CheckRunYear(date)) {
        header().setField(S("ShipDate"), dm.ServerNow().date());
        return Refusal{text::ShipDateInvalid, S("ShipDate")};
    }
    // An invalid date, or one that did not change, leaves the lines alone.
    if (!date.isValid() || date == before)
        return std::nullopt;
    DataSet& ln = lines();
    const int current = ln.recNo();
    {
        db::UpdateBatch batch(ln);
        // Every line whose own ship date differs takes the header's; the current row is restored
        // afterwards.
        for (int r = 0; r < ln.recordCount(); ++r)
            if (ln.field(r, S("ShipDate")).asDate() != date)
                ln.setField(r, S("ShipDate"), date);
    }
    if (current >= 0 && current < ln.recordCount())
        ln.setRecNo(current);
    return std::nullopt;
}

std::optional<Refusal> PurchaseOrder::taxInvoiceDateLeft()
{
    TDM& dm = TDM::instance();
    const QDate date = headerValue(S("MrTaxDate")).asDate();
    // An empty date is allowed. A date outside the running year becomes today and is refused with
    // the same invalid-date message.
    if (!date.isValid() || dm.CheckRunYear(date))
        return std::nullopt;
    header().setField(S("MrTaxDate"), dm.ServerNow().date());
    return Refusal{text::ShipDateInvalid, S("MrTaxDate")};
}

void PurchaseOrder::lineShipDateDefault(int row)
{
    DataSet& ln = lines();
    // Fills only a line with no ship date, and only from a valid header date.
    if (row >= 0 && row < ln.recordCount() && ln.field(row, S("ShipDate")).isNull()
        && headerValue(S("ShipDate")).asDate().isValid())
        ln.setField(row, S("ShipDate"), headerValue(S("ShipDate")).asDate());
}

bool PurchaseOrder::changedSinceOpened() const
{
    // Without pending changes, nothing can differ from what was shown.
    if (!header().hasPendingChanges() && !lines().hasPendingChanges())
        return false;
    if (m_shown.size() != 2)
        return true;
    // Null matches only null. Values that both read as numbers compare within 1e-9, so 1 and "1.0"
    // are equal; anything else compares as text.
    const auto same = [](const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull();
        bool x = false, y = false;
        const double u = a.toDouble(&x), v = b.toDouble(&y);
        return x && y ? std::abs(u - v) < 1e-9 : a.toString() == b.toString();
    };
    int i = 0;
    for (const db::DataSet* ds : {&header(), &lines()}) {
        const auto& rows = m_shown[i++];
        // A different row count counts as changed. Columns beyond the snapshot are not compared.
        if (rows.size() != ds->recordCount())
            return true;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size() && c < ds->fieldNames().size(); ++c)
                if (!same(rows[r][c], ds->value(r, c)))
                    return true;
    }
    return false;
}

bool PurchaseOrder::load(const QString& typedNumber)
{
    // The date and subtype on screen are kept, so a number that is not found starts a new order
    // with them.
    const QDate date = headerValue(S("PoDate")).asDate();
    const QString subType = headerValue(S("SubType")).asString();
    const bool found = document::Document::load(typedNumber);
    binding().invalidate();
    m_requisitionLines.clear();
    m_requisitionsAdded.clear();
    m_warehouseLookedUp = false;
    // Seeded from the stored lines, so a requisition line removed before saving is still reopened
    // by clearRequisitions.
    for (int r = 0; r < lines().recordCount(); ++r)
        if (const qint64 rq = lines().field(r, S("PoRQDt")).asInteger(); rq > 0)
            m_requisitionLines.insert(rq);
    m_delivery->open(found ? state().id : -1);
    if (!found) {
        db::UpdateBatch batch(header());
        if (date.isValid())
            header().setField(S("PoDate"), date);
        if (!subType.isEmpty())
            header().setField(S("SubType"), subType);
    }
    // Defaults and the series lookup run for found and new orders alike.
    defaults();
    lookUpSeries();
    return found;
}

QStringList PurchaseOrder::openMessages() const
{
    QStringList messages;
    // The base actions add their own messages first.
    actions(&messages);
    const auto& s = state();
    // Without automatic approval, an order received against (Clear neither "N" nor empty) also
    // shows the Referred message.
    if (s.existing && !isYes(configText("PO_Approved")) && !s.deleted() && s.value(S("Clear")) != u"N"
        && !s.value(S("Clear")).isEmpty())
        messages << text::Referred;
    return messages;
}

// ---------------------------------------------------------------------------
// Header.

void PurchaseOrder::setVendor(qint64 vendorId, std::optional<qint64> previous)
{
    // `previous` lets a caller whose field already holds the new vendor pass the old one, so a
    // change can still be detected.
    const qint64 before = previous.value_or(vendor());
    Query v(database(),
            S("SELECT v.*, t.Rate AS TaxRateOf FROM Vendor v LEFT JOIN Tax t ON t.Id = v.TaxCode "
              "WHERE v.Id = :Id"));
    v.bind(S("Id"), vendorId).open();
    DataSet& hd = header();
    // An unknown vendor only clears the field, with no recalculation.
    if (v.isEmpty()) {
        hd.setField(S("Vendor"), QVariant());
        return;
    }
    {
        db::UpdateBatch batch(hd);
        hd.setField(S("Vendor"), vendorId);
        hd.setField(S("TaxCode"), v.field(S("TaxCode")).variant());
        hd.setField(S("TaxRate"), v.field(S("TaxRateOf")).asFloat());
        hd.setField(S("CreditDays"), v.field(S("DueDays")).asInt());
        if (v.field(S("POCurrencyId")).asInteger() > 0)
            hd.setField(S("CurrencyId"), v.field(S("POCurrencyId")).variant());
        if (!v.field(S("Price_IE")).asString().trimmed().isEmpty())
            hd.setField(S("Price_IE"), v.field(S("Price_IE")).asString().trimmed());
        // The channel is a word; any other text gives no payment type.
        const QString channel = v.field(S("PaymentChannel")).asString().trimmed().toUpper();
        QString paid;
        if (channel == u"CASH")
            paid = S("C");
        else if (channel == u"CHEQUE")
            paid = S("Q");
        else if (channel == u"BANK TRANSFER")
            paid = S("T");
        hd.setField(S("PaidType"), paid.isEmpty() ? QVariant() : QVariant(paid));
        // A typed attention name is kept; otherwise the vendor's first contact by Id is used.
        if (hd.field(S("AttnName")).asString().trimmed().isEmpty()) {
            Query c(database(), S("SELECT Name FROM vendorcontact WHERE vendor = :V ORDER BY Id"));
            c.bind(S("V"), vendorId).open();
            if (!c.isEmpty())
                hd.setField(S("AttnName"), c.field(S("Name")).asString());
        }
        const QDate date = hd.field(S("PoDate")).asDate();
        // The ship date is recalculated from the lead time only when the vendor actually changed.
        if (vendorId != before && date.isValid())
            hd.setField(S("ShipDate"), leadTimeDate(vendorId, date));
    }
    // The default warehouse depends on the vendor's replenishment type, so it is looked up again.
    m_warehouseLookedUp = false;
    if (vendorId != before) {
        m_delivery->takeVendor(vendorId);
        fetchRate();
        // Lines take the new vendor's own prices where it has them.
        if (headerValue(S("Clear")).asString().trimmed() != u"Y") {
            Query& ps = TDmProduct::instance().QExistsPartSource_PR();
            db::UpdateBatch batch(lines());
            for (int r = 0; r < lines().recordCount(); ++r) {
                ps.bind(S("Unit"), lines().field(r, S("ProductUnits")).asInteger()).bind(S("Vendor"), vendorId).open();
                if (ps.isEmpty())
                    continue;
                lines().setField(r, S("PurchaseCode"), ps.field(S("PurchaseCode")).variant());
                lines().setField(r, S("PurchaseName"), ps.field(S("PurchaseName")).variant());
                lines().setField(r, S("Price"), ps.field(S("Price")).asFloat());
                lines().setField(r, S("Discount"), ps.field(S("DiscountStr")).variant());
            }
        }
    }
    // Runs even when the vendor is unchanged, since tax and currency may have been refreshed.
    calculateAll();
}

std::optional<std::pair<qint64, QString>> PurchaseOrder::defaultWarehouse(bool tell)
{
    // Cached until the vendor changes or the order is reloaded; a failed lookup is cached as well,
    // so its message is shown once.
    if (m_warehouseLookedUp)
        return m_defaultWarehouse;
    m_warehouseLookedUp = true;
    m_defaultWarehouse.reset();
    Query v(database(), S("SELECT ReplenishmentType FROM Vendor WHERE Id = :Id"));
    v.bind(S("Id"), vendor()).open();
    if (v.isEmpty())
        return std::nullopt;
    const QString type = v.field(S("ReplenishmentType")).asString().trimmed().toUpper();
    // "DC ITEM" and "DIRECT ITEM" vendors default to WA999999; every other vendor, including an
    // empty type, defaults to WG999999.
    const QString code = (type == u"DC ITEM" || type == u"DIRECT ITEM") ? S("WA999999") : S("WG999999");
    Query w(database(), S("SELECT Id, Code FROM Warehouse WHERE Code = :Code"));
    w.bind(S("Code"), code).open();
    if (w.isEmpty()) {
        if (tell)
            inform(text::NoDefaultWarehouse);
        return std::nullopt;
    }
    m_defaultWarehouse = std::pair{w.field(S("Id")).asInteger(), w.field(S("Code")).asString().trimmed()};
    return m_defaultWarehouse;
}

// ---------------------------------------------------------------------------
// Requisitions.

void PurchaseOrder::clearRequisitionLink()
{
    // Clears the link id, number and date together in one batch.
    db::UpdateBatch batch(header());
    header().setField(S("porqhd"), QVariant());
    header().setField(S("porqno"), QVariant());
    header().setField(S("porqdate"), QVariant());
}

QStringList PurchaseOrder::ordersUsingRequisition(const QString& number) const
{
    // Finds other live orders (this Id excluded) linked to any requisition of this number and of
    // the "A" kind.
    Query q(const_cast<PurchaseOrder*>(this)->database(),
            S("SELECT H.PoNo FROM PoHd H WHERE H.Id <> :Id AND H.DelFlag <> 'Y' AND H.porqhd IN "
              "(SELECT Q.Id FROM PoRQHd Q WHERE Q.PoRQNo = :No AND Q.PoRQType = :Kind) ORDER BY H.PoNo"));
    q.bind(S("Id"), state().id).bind(S("No"), number.trimmed()).bind(S("Kind"), requisitionKind()).open();
    QStringList list;
    for (int r = 0; r < q.recordCount(); ++r)
        list << q.field(r, S("PoNo")).asString().trimmed();
    return list;
}

bool PurchaseOrder::requisitionStillOpen(const QString& number) const
{
    // The requisition is still open only if it is not deleted or cleared, has an approved line and
    // a line with open quantity, and no other live order links it. This runs both before the save
    // and inside the transaction.
    Query q(const_cast<PurchaseOrder*>(this)->database(),
            S("SELECT h.Id FROM PoRQHd h WHERE h.PoRQNo = :No AND h.PoRQType = :Kind AND h.DelFlag <> 'Y' "
              "AND COALESCE(h.Clear, 'N') <> 'Y' "
              "AND EXISTS (SELECT 1 FROM PoRQDt a WHERE a.PoRQHd = h.Id AND a.Approved = 'Y') "
              "AND EXISTS (SELECT 1 FROM PoRQDt rd WHERE rd.PoRQHd = h.Id AND %1 > 0) "
              "AND NOT EXISTS (SELECT 1 FROM PoHd o WHERE o.porqhd = h.Id AND o.DelFlag <> 'Y' AND o.Id <> :Id)")
                .arg(QString::fromLatin1(kOpenQuantity)));
    q.bind(S("No"), number.trimmed()).bind(S("Kind"), requisitionKind()).bind(S("Id"), state().id).open();
    return !q.isEmpty();
}

bool PurchaseOrder::addRequisition(const QString& typed)
{
    const QString number = typed.trimmed();
    // Only a new order takes a requisition.
    if (!isNew())
        return false;
    // An empty number unlinks the requisition but leaves the lines in place.
    if (number.isEmpty()) {
        clearRequisitionLink();
        return false;
    }
    if (vendor() <= 0) {
        inform(text::RequisitionVendor);
        return false;
    }
    if (const QStringList used = ordersUsingRequisition(number); !used.isEmpty()) {
        inform(text::requisitionUsed(used));
        clearRequisitionLink();
        return false;
    }
    // The same number cannot be taken twice into one new order (compared case-insensitively).
    if (m_requisitionsAdded.contains(number, Qt::CaseInsensitive)) {
        inform(text::RequisitionAgain);
        return false;
    }
    // Cancelled requisitions are found too, so they can get their own message rather than the
    // generic not-found one.
    Query rq(database(),
             S("SELECT h.* FROM PoRQHd h WHERE h.PoRQNo = :No AND h.PoRQType = :Kind "
               "AND (COALESCE(h.Clear, 'N') <> 'Y' OR h.DelFlag = 'Y') "
               "AND EXISTS (SELECT 1 FROM PoRQDt rd WHERE rd.PoRQHd = h.Id AND %1 > 0) "
               "AND EXISTS (SELECT 1 FROM PoRQDt a WHERE a.PoRQHd = h.Id AND a.Approved = 'Y')")
                 .arg(QString::fromLatin1(kOpenQuantity)));
    rq.bind(S("No"), number).bind(S("Kind"), requisitionKind()).open();
    if (!rq.isEmpty() && rq.field(S("DelFlag")).isYes()) {
        inform(text::requisitionCancelled(number));
        clearRequisitionLink();
        return false;
    }
    if (rq.isEmpty()) {
        inform(text::RequisitionGone);
        clearRequisitionLink();
        return false;
    }
    const qint64 rqId = rq.field(S("Id")).asInteger();
    // Taking the requisition that is already linked changes nothing.
    if (rqId == headerValue(S("porqhd")).asInteger())
        return true;
    m_requisitionsAdded << number;

    // The requisition's commercial values; the order keeps its own vendor
    // terms, number, dates and state.
    static const QSet<QString> kept{S("POHD"),
                                    S("PONO"),
                                    S("PRNO"),
                                    S("PODATE"),
                                    S("PORQHD"),
                                    S("PORQNO"),
                                    S("POTYPE"),
                                    S("REMARK2"),
                                    S("REMARK3"),
                                    S("PURCREQUESTNO"),
                                    S("PURCREQUESTDATE"),
                                    S("ID"),
                                    S("APPROVE_NAME"),
                                    S("SUBTYPE"),
                                    S("VENDOR"),
                                    S("TAXRATE"),
                                    S("TAXCODE"),
                                    S("CREDITDAYS"),
                                    S("ATTNNAME"),
                                    S("PROJECT"),
                                    S("MEMOLINE"),
                                    S("DELIVERYCOST"),
                                    S("CHECKPRICE"),
                                    S("CHECKSHIPCOST"),
                                    S("CHECKIN"),
                                    S("MRTAXNO"),
                                    S("MRTAXDATE"),
                                    S("RATEOLD"),
                                    S("PAIDTYPE"),
                                    S("PRICE_IE"),
                                    S("ROWVERSION"),
                                    S("DELFLAG"),
                                    S("CLEAR"),
                                    S("POSTED"),
                                    S("IMPORTED"),
                                    S("APPROVED"),
                                    S("PRINTED"),
                                    S("REMARKDEL"),
                                    S("USERCODEAPPROVED"),
                                    S("CHECKINDATE")};
    DataSet& hd = header();
    {
        db::UpdateBatch batch(hd);
        // Field names are matched upper-case, so column case does not matter. Fields the
        // requisition lacks keep their values.
        for (const QString& f : hd.fieldNames()) {
            const QString up = f.toUpper();
            if (kept.contains(up) || !rq.hasField(f))
                continue;
            hd.setField(f, rq.field(f).variant());
        }
        // In the company database KWT, SubType is also taken from the requisition, although it is
        // kept everywhere else.
        if (TDM::instance().CompanyDbName.compare(S("KWT"), Qt::CaseInsensitive) == 0)
            hd.setField(S("SubType"), rq.field(S("SubType")).variant());
        if (hd.field(S("CurrencyId")).asInteger() <= 0)
            hd.setField(S("CurrencyId"), TDM::instance().MainCurrencyId);
        if (hd.field(S("ShipDate")).isNull())
            hd.setField(S("ShipDate"), hd.field(S("PoDate")).asDate());
        hd.setField(S("porqhd"), rqId);
        hd.setField(S("porqno"), number);
        hd.setField(S("porqdate"), rq.field(S("PoRQDate")).variant());
        // Approval is decided on the Total and Rate now in the header, which came from the
        // requisition, before the lines are recalculated.
        hd.setField(S("Approved"),
                    approvalFor(configText("PO_Approved"), TDM::instance().config(S("PO_LimitAutoApproved")).variant(),
                                hd.field(S("Total")).asFloat(), hd.field(S("Rate")).asFloat()));
    }

    // Takes the approved, uncleared lines with open quantity, along with the import and excise tax
    // bases and the new vendor's part codes.
    Query dt(
        database(),
        S("SELECT rd.*, %1 AS OpenQuantity, rh.PoRQNo, rh.WorkOrderHd AS HdWorkOrder, rh.Project AS HdProject, "
          "p.Code AS ProductCode, p.ThaiName AS ProductName, p.ProductType, p.UseSerial, p.LotControl, "
          "p.PriceByVolumn, COALESCE(p.ImprotTax, 0) AS ImprotTax, COALESCE(p.ExciseTax, 0) AS ProductExcise, "
          "u.UnitName, u.BarCode, w.Code AS WhCode, l.Code AS LotCode, "
          "(SELECT MIN(ps.PurchaseCode) FROM PartSource ps WHERE ps.ProductUnits = rd.ProductUnits AND ps.Vendor = :V) "
          "  AS PurchaseCode, "
          "(SELECT MIN(ps.PurchaseName) FROM PartSource ps WHERE ps.ProductUnits = rd.ProductUnits AND ps.Vendor = :V) "
          "  AS PurchaseName "
          "FROM PoRQDt rd JOIN PoRQHd rh ON rh.Id = rd.PoRQHd LEFT JOIN Product p ON p.Id = rd.Product "
          "LEFT JOIN ProductUnits u ON u.Id = rd.ProductUnits LEFT JOIN Warehouse w ON w.Id = rd.Warehouse "
          "LEFT JOIN LotNo l ON l.Id = rd.LotNo "
          "WHERE rd.PoRQHd = :Hd AND rd.Approved = 'Y' AND COALESCE(rd.Clear, 'N') <> 'Y' "
          "AND COALESCE(rh.Clear, 'N') <> 'Y' AND %1 > 0 ORDER BY rd.PoRQRecNo, rd.Id")
            .arg(QString::fromLatin1(kOpenQuantity)));
    dt.bind(S("Hd"), rqId).bind(S("V"), vendor()).open();

    // Looked up without a message. When a default warehouse is found, it replaces every line's
    // warehouse.
    const auto wh = defaultWarehouse(false);
    DataSet& ln = lines();
    static const QStringList copied{S("Product"),       S("ProductUnits"), S("Fraction"),      S("ShipDate"),
                                    S("Warehouse"),     S("LotNo"),        S("QWeightSize"),   S("Price"),
                                    S("Discount"),      S("DiscountAmt"),  S("ProductAmount"), S("Total"),
                                    S("MemoLine"),      S("MemoLine2"),    S("ProjectItemHd"), S("PrintPackageAs"),
                                    S("ProductCode"),   S("ProductName"),  S("UseSerial"),     S("LotControl"),
                                    S("PriceByVolumn"), S("UnitName"),     S("BarCode"),       S("WhCode"),
                                    S("LotCode"),       S("PurchaseCode"), S("PurchaseName")};
    const QVariant taxCode = headerValue(S("TaxCode")).variant();
    const double taxRate = headerValue(S("TaxRate")).asFloat();
    {
        db::UpdateBatch batch(ln);
        // All existing lines are removed first, so the order holds only this requisition.
        while (!ln.isEmpty())
            ln.remove(ln.recordCount() - 1);
        for (int r = 0; r < dt.recordCount(); ++r) {
            ln.append();
            const int row = ln.recordCount() - 1;
            for (const QString& f : copied)
                if (ln.hasField(f) && dt.hasField(f))
                    ln.setField(row, f, dt.field(r, f).variant());
            // The line orders the open quantity: a requisition of 10 with 4 held by other orders
            // gives 6.
            const double qty = dt.field(r, S("OpenQuantity")).asFloat();
            const double price = dt.field(r, S("Price")).asFloat();
            ln.setField(row, S("Quantity"), qty);
            ln.setField(row, S("PoRecNo"), dt.field(r, S("PoRQRecNo")).variant());
            ln.setField(row, S("PoRQDt"), dt.field(r, S("Id")).variant());
            ln.setField(row, S("PorqNo"), dt.field(r, S("PoRQNo")).variant());
            ln.setField(row, S("WorkOrderHd"), dt.field(r, S("HdWorkOrder")).variant());
            ln.setField(row, S("Project"), dt.field(r, S("HdProject")).variant());
            const QString type = dt.field(r, S("ProductType")).asString().trimmed().toUpper();
            // "S" and "M" are kept, and any other type becomes "P".
            ln.setField(row, S("ProductType"), type == u"S" || type == u"M" ? type : S("P"));
            // Taxes are computed on a scratch line holding only price and quantity, and only the
            // tax results are copied back.
            arithmetic::DocumentLine taxed;
            taxed.Price = price;
            taxed.Quantity = qty;
            calc().ProductTaxes(taxed,
                                {dt.field(r, S("ImprotTax")).asFloat(), dt.field(r, S("ProductExcise")).asFloat()});
            ln.setField(row, S("LaotaxUom"), taxed.LaotaxUom);
            ln.setField(row, S("Laotax"), taxed.Laotax);
            ln.setField(row, S("ExciseTaxUom"), taxed.ExciseTaxUom);
            ln.setField(row, S("ExciseTax"), taxed.ExciseTax);
            if (ln.field(row, S("ShipDate")).isNull())
                ln.setField(row, S("ShipDate"), headerValue(S("ShipDate")).asDate());
            if (wh) {
                ln.setField(row, S("Warehouse"), wh->first);
                ln.setField(row, S("WhCode"), wh->second);
            }
            // Only product lines take the header's tax code and rate.
            if (type != u"S" && type != u"M") {
                ln.setField(row, S("TaxCode"), taxCode);
                ln.setField(row, S("TaxRate"), taxRate);
            }
            // Recorded so clearRequisitions closes this requisition line after the save.
            m_requisitionLines.insert(dt.field(r, S("Id")).asInteger());
        }
    }
    fetchRate();
    calculateAll();
    return true;
}

// ---------------------------------------------------------------------------
// Lines.

std::optional<Refusal> PurchaseOrder::lineEntryRefusal() const
{
    // Line entry needs a vendor, a requisition number and a tax code, checked in that order; each
    // refusal names its field.
    if (headerValue(S("Vendor")).asInteger() <= 0)
        return Refusal{text::GridNoVendor, S("Vendor")};
    if (headerValue(S("porqno")).asString().trimmed().isEmpty())
        return Refusal{text::GridNoRequisition, S("porqno")};
    if (headerValue(S("TaxCode")).asString().trimmed().isEmpty())
        return Refusal{text::GridNoTax, S("TaxCode")};
    return std::nullopt;
}

void PurchaseOrder::assignBarCode(int row, const QString& barCode)
{
    TDmProduct& p = TDmProduct::instance();
    // A known barcode assigns the Code and Id found by the barcode lookup. An empty or unknown one
    // clears the line's product.
    if (!barCode.trimmed().isEmpty() && p.ExistsBarCode(barCode.trimmed())) {
        Query& q = p.QChkBarCode();
        assignProduct(row, q.field(S("Code")).asString(), q.field(S("Id")).asInteger());
    } else {
        assignProduct(row, QString(), 0);
    }
}

void PurchaseOrder::assignVendorCode(int row, const QString& purchaseCode)
{
    TDmProduct& p = TDmProduct::instance();
    // A vendor part code found for this vendor assigns its product and unit; otherwise the product
    // is cleared.
    if (p.ExistsVendorPartCode(purchaseCode.trimmed(), vendor())) {
        Query& q = p.QChkPartSource();
        assignProduct(row, q.field(S("Code")).asString(), q.field(S("ProductUnits")).asInteger());
    } else {
        assignProduct(row, QString(), 0);
    }
}

void PurchaseOrder::assignProduct(int row, const QString& code, qint64 unitId)
{
    DataSet& ln = lines();
    // Rows outside the lines are ignored.
    if (row < 0 || row >= ln.recordCount())
        return;
    TDmProduct& products = TDmProduct::instance();
    const qint64 before = ln.field(row, S("Product")).asInteger();
    QString type = ln.field(row, S("ProductType")).asString().trimmed().toUpper();
    // An "A" order keeps the row's type, using "P" when it is empty; any other order kind forces
    // its own DocKind, so DocKind "S" gives "S".
    if (m_mode.DocKind != u"A" || type.isEmpty())
        type = m_mode.DocKind == u"A" ? S("P") : m_mode.DocKind;
    // Also unlinks the requisition line when the row had held a product.
    auto clear = [&] {
        db::UpdateBatch batch(ln);
        ln.setField(row, S("Product"), QVariant());
        ln.setField(row, S("ProductCode"), QVariant());
        ln.setField(row, S("ProductName"), QVariant());
        if (before > 0)
            ln.setField(row, S("PoRQDt"), QVariant());
    };
    {
        if (type == u"P") {
            if (code.trimmed().isEmpty() || !products.ExistsProduct(code.trimmed())) {
                clear();
                return;
            }
            Query& pq = products.QChkProduct();
            const qint64 id = pq.field(S("Id")).asInteger();
            // The product must be listed for this vendor in ProductVendorOther. Otherwise only the
            // typed codes are cleared, and the previous product stays.
            Query chk(database(),
                      S("SELECT Id FROM Product WHERE Id IN (SELECT Product FROM ProductVendorOther "
                        "WHERE Vendor = :Vendor) AND Id = :Product"));
            chk.bind(S("Vendor"), vendor()).bind(S("Product"), id).open();
            if (chk.isEmpty()) {
                // Not a product of this vendor: refused without a word.
                db::UpdateBatch batch(ln);
                ln.setField(row, S("ProductCode"), QVariant());
                ln.setField(row, S("BarCode"), QVariant());
                return;
            }
            db::UpdateBatch batch(ln);
            ln.setField(row, S("ProductType"), S("P"));
            ln.setField(row, S("Product"), id);
            ln.setField(row, S("ProductCode"), pq.field(S("Code")).variant());
            ln.setField(row, S("ProductName"), pq.field(S("ThaiName")).variant());
            ln.setField(row, S("PriceByVolumn"), pq.field(S("PriceByVolumn")).variant());
            ln.setField(row, S("LotControl"), pq.field(S("LotControl")).variant());
            // An explicit unit wins. Otherwise the smallest unit is set only when the product
            // changed, so a unit chosen earlier survives.
            if (unitId > 0) {
                Query u(database(), S("SELECT Id, UnitName, Fraction, BarCode FROM ProductUnits WHERE Id = :Id"));
                u.bind(S("Id"), unitId).open();
                ln.setField(row, S("ProductUnits"), unitId);
                ln.setField(row, S("UnitName"), u.field(S("UnitName")).variant());
                ln.setField(row, S("Fraction"), u.field(S("Fraction")).asFloat());
                ln.setField(row, S("BarCode"), u.field(S("BarCode")).variant());
            } else if (id != before && !products.GetSmallUnit(id).isEmpty()) {
                Query& su = products.QSmallUnit();
                ln.setField(row, S("ProductUnits"), su.field(S("Id")).variant());
                ln.setField(row, S("UnitName"), su.field(S("UnitName")).variant());
                ln.setField(row, S("Fraction"), su.field(S("Fraction")).asFloat());
                ln.setField(row, S("BarCode"), su.field(S("BarCode")).variant());
            }
            // A line with no warehouse gets the vendor's default, and a missing default is
            // reported here.
            if (ln.field(row, S("Warehouse")).asInteger() <= 0)
                if (const auto wh = defaultWarehouse()) {
                    ln.setField(row, S("Warehouse"), wh->first);
                    ln.setField(row, S("WhCode"), wh->second);
                }
        } else {
            if (!putServiceOrSundry(row, type, code)) {
                clear();
                return;
            }
        }
        db::UpdateBatch batch(ln);
        ln.setField(row, S("TaxCode"), headerValue(S("TaxCode")).variant());
        ln.setField(row, S("TaxRate"), headerValue(S("TaxRate")).asFloat());
        if (ln.field(row, S("Project")).asInteger() <= 0 && headerValue(S("Project")).asInteger() > 0)
            ln.setField(row, S("Project"), headerValue(S("Project")).variant());
        // A line that now holds another product no longer orders its requisition line.
        if (before > 0 && ln.field(row, S("Product")).asInteger() != before)
            ln.setField(row, S("PoRQDt"), QVariant());
    }
    const Value price = ln.field(row, S("Price"));
    // A product line with a null or zero price gets the default price, while other types only
    // replace a null one. Otherwise the line is recalculated as a product change.
    if (type == u"P" ? (price.isNull() || price.asFloat() == 0) : price.isNull())
        assignDefaultPrice(row);
    else
        lineFieldChanged(row, S("ProductCode"));
}

double PurchaseOrder::lastPrice(qint64 unitId) const
{
    // The latest price of the unit from live MrDt or PcDt lines, by document date and then line
    // Id; 0 when there is none.
    Query q(const_cast<PurchaseOrder*>(this)->database(),
            S("SELECT Price FROM (SELECT d.Price, h.MrDate AS D, d.Id FROM MrDt d JOIN MrHd h ON h.Id = d.MrHd "
              "WHERE d.ProductUnits = :U AND h.DelFlag <> 'Y' UNION ALL "
              "SELECT d.Price, h.PcDate AS D, d.Id FROM PcDt d JOIN PcHd h ON h.Id = d.PcHd "
              "WHERE d.ProductUnits = :U AND h.DelFlag <> 'Y') x ORDER BY D DESC, Id DESC LIMIT 1"));
    q.bind(S("U"), unitId).open();
    return q.isEmpty() ? 0.0 : q.field(S("Price")).asFloat();
}

void PurchaseOrder::assignDefaultPrice(int row)
{
    DataSet& ln = lines();
    TDmProduct& products = TDmProduct::instance();
    const qint64 unit = ln.field(row, S("ProductUnits")).asInteger();
    {
        db::UpdateBatch batch(ln);
        // Tax, rate and ship date are refreshed from the header together with the price.
        ln.setField(row, S("TaxCode"), headerValue(S("TaxCode")).variant());
        ln.setField(row, S("TaxRate"), headerValue(S("TaxRate")).asFloat());
        ln.setField(row, S("ShipDate"), headerValue(S("ShipDate")).asDate());
        Query& ps = products.QExistsPartSource_PR();
        ps.bind(S("Unit"), unit).bind(S("Vendor"), vendor()).open();
        // The vendor's part-source price and discount come first, then the standard purchase
        // price, then 0.
        if (!ps.isEmpty()) {
            ln.setField(row, S("PurchaseCode"), ps.field(S("PurchaseCode")).variant());
            ln.setField(row, S("PurchaseName"), ps.field(S("PurchaseName")).variant());
            ln.setField(row, S("Price"), ps.field(S("Price")).asFloat());
            ln.setField(row, S("Discount"), ps.field(S("DiscountStr")).variant());
        } else {
            Query& st = products.QPriceStandard();
            st.bind(S("Unit"), unit).bind(S("Vendor"), vendor()).open();
            ln.setField(row, S("Price"), st.isEmpty() ? 0.0 : st.field(S("PurcPrice")).asFloat());
        }
        // With PurchaseLastPriceOnly, a positive last price overrides either of them.
        if (isYes(configText("PurchaseLastPriceOnly")))
            if (const double last = lastPrice(unit); last > 0)
                ln.setField(row, S("Price"), last);
    }
    lineFieldChanged(row, S("Price"));
}

std::optional<double> PurchaseOrder::requisitionAllowance(int row) const
{
    const DataSet& ln = lines();
    // A line without a requisition line has no allowance.
    const qint64 rq = ln.field(row, S("PoRQDt")).asInteger();
    if (rq <= 0)
        return std::nullopt;
    Query q(const_cast<PurchaseOrder*>(this)->database(),
            S("SELECT rd.Quantity * rd.Fraction AS Wanted, COALESCE((SELECT SUM(o.Quantity * o.Fraction) FROM PoDt o "
              "WHERE o.PoRQDt = rd.Id AND o.PoHd <> :Hd), 0) AS Taken FROM PoRQDt rd WHERE rd.Id = :Rq"));
    // A new order binds -1, so other orders' holdings are counted and no order is excluded.
    q.bind(S("Hd"), state().existing ? state().id : -1).bind(S("Rq"), rq).open();
    if (q.isEmpty())
        return std::nullopt;
    double taken = q.field(S("Taken")).asFloat();
    // Other lines of this order taking the same requisition line.
    for (int r = 0; r < ln.recordCount(); ++r)
        if (r != row && ln.field(r, S("PoRQDt")).asInteger() == rq)
            taken += ln.field(r, S("Quantity")).asFloat() * ln.field(r, S("Fraction")).asFloat();
    // Everything is counted in smallest units and converted back to the row's unit: wanted 10 × 12
    // = 120, other orders 48, another row 2 × 12 = 24, so 48 remain, which is 4 at fraction 12. A
    // fraction of zero or less counts as 1.
    double fraction = ln.field(row, S("Fraction")).asFloat();
    if (fraction <= 0)
        fraction = 1;
    return (q.field(S("Wanted")).asFloat() - taken) / fraction;
}

void PurchaseOrder::setQuantity(int row, double quantity)
{
    DataSet& ln = lines();
    // A value that formats the same as the stored one is ignored, unless the stored quantity is
    // null.
    if (arithmetic::FloatText(quantity) == arithmetic::FloatText(ln.field(row, S("Quantity")).asFloat())
        && !ln.field(row, S("Quantity")).isNull())
        return;
    ln.setField(row, S("Quantity"), quantity);
    warnOverRequisition(row);
    lineFieldChanged(row, S("Quantity"));
}

void PurchaseOrder::warnOverRequisition(int row)
{
    const double quantity = lines().field(row, S("Quantity")).asFloat();
    // Allows 1e-9 of rounding, and only informs; the quantity stays as typed.
    if (const auto allowed = requisitionAllowance(row); allowed && quantity > *allowed + 1e-9)
        inform(text::overRequisition(*allowed));
}

void PurchaseOrder::deleteLine(int row)
{
    if (row < 0 || row >= lines().recordCount())
        return;
    // The totals are recalculated once the line is gone.
    lines().remove(row);
    calculateAll();
}

void PurchaseOrder::dropLinesWithoutProduct()
{
    DataSet& ln = lines();
    db::UpdateBatch batch(ln);
    // Removes from the last row backwards, so indexes still to be visited do not shift.
    for (int r = ln.recordCount() - 1; r >= 0; --r)
        if (ln.field(r, S("Product")).asInteger() <= 0)
            ln.remove(r);
}

void PurchaseOrder::spreadDeliveryCost()
{
    binding().run([this](arithmetic::DocumentModel& m) {
        // The delivery cost is spread over the lines first, and the whole order is then
        // recalculated on the spread values.
        calc().BCalCostClick(m);
        calc().CalculateAll(m);
    });
}

bool PurchaseOrder::deliveryCostWithinLimit()
{
    // Judged on the calculator model's header, so it needs a recalculated model.
    return calc().DeliveryCostWithinLimit(binding().model().header);
}

// ---------------------------------------------------------------------------
// Save.

std::optional<Refusal> PurchaseOrder::checkComplete()
{
    DataSet& ln = lines();
    // Project and job are required on every line only when LockInputProject is set and the mode
    // requires a project.
    const bool lockProject = isYes(configText("LockInputProject")) && m_mode.RequireProject;
    bool projectMissing = false, jobMissing = false, failed = false;
    int counted = 0;
    // Dropped before counting, so empty grid rows neither fail nor count.
    dropLinesWithoutProduct();
    {
        // Stops at the first bad line. A line needs a unit and a quantity, and at least one line
        // must remain.
        for (int r = 0; r < ln.recordCount() && !failed;) {
            if (lockProject && ln.field(r, S("Project")).asInteger() <= 0)
                failed = projectMissing = true;
            else if (lockProject && ln.field(r, S("ProjectItemHd")).asInteger() <= 0)
                failed = jobMissing = true;
            else if (ln.field(r, S("ProductUnits")).asInteger() <= 0 || document::quantityMissing(ln, r))
                failed = true;
            else
                ++counted;
            ++r;
        }
    }
    if (failed || counted == 0) {
        // Recalculated because lines may have been dropped above.
        calculateAll();
        if (projectMissing)
            return Refusal{text::NoProject, S("Project")};
        if (jobMissing)
            return Refusal{text::NoJob, S("ProjectItemHd")};
        return Refusal{text::Incomplete, {}};
    }
    // A new order also checks here that its requisition is still open, before the transaction
    // checks again.
    if (isNew() && !requisitionStillOpen(headerValue(S("porqno")).asString()))
        return Refusal{text::RequisitionGone, S("porqno")};
    return std::nullopt;
}

void PurchaseOrder::approveBeforeWrite(document::WriteContext& ctx)
{
    DataSet& hd = header();
    const QString mode = configText("PO_Approved");
    const QString rule = approvalFor(mode, TDM::instance().config(S("PO_LimitAutoApproved")).variant(),
                                     hd.field(S("Total")).asFloat(), hd.field(S("Rate")).asFloat());
    db::UpdateBatch batch(hd);
    // A new order always takes the decided rule, and a missing credit term becomes 0.
    if (ctx.isNew) {
        hd.setField(S("Approved"), rule);
        if (hd.field(S("CreditDays")).isNull())
            hd.setField(S("CreditDays"), 0);
        return;
    }
    // Automatic approval is decided again on the amounts saved now; an order
    // that no longer qualifies waits for an approver again.
    if (isYes(mode) && hd.field(S("Approved")).asString().trimmed() != rule) {
        hd.setField(S("Approved"), rule);
        if (rule == u"N") {
            hd.setField(S("UserCodeApproved"), QVariant());
            hd.setField(S("approve_name"), QVariant());
        }
    }
}

void PurchaseOrder::stampLine(document::WriteContext& ctx, int row)
{
    Q_UNUSED(ctx);
    DataSet& ln = lines();
    // Writes only values that differ, and compares doubles numerically, so an unchanged row is not
    // marked modified.
    auto set = [&](const char* col, const QVariant& v) {
        const QString c = QString::fromLatin1(col);
        const Value now = ln.field(row, c);
        if (now.isNull() || now.variant() != v)
            if (!(v.typeId() == QMetaType::Double && !now.isNull() && now.asFloat() == v.toDouble()))
                ln.setField(row, c, v);
    };
    const double quantity = ln.field(row, S("Quantity")).asFloat();
    const double fraction = ln.field(row, S("Fraction")).asFloat();
    // A new row starts fully open: 5 × 12 gives BackOrder 60.
    if (ln.state(row) == db::RowState::Inserted) {
        set("Clear", S("N"));
        set("Received", 0.0);
        set("ClearedQty", 0.0);
        set("BackOrder", quantity * fraction);
    } else {
        // What receipts wrote and what was cleared by hand stay; a changed
        // quantity leaves the rest open.
        const bool changed = ln.oldField(row, S("Quantity")).asFloat() != quantity
            || ln.oldField(row, S("Fraction")).asFloat() != fraction;
        // A changed quantity or fraction leaves open what is neither received nor cleared by hand:
        // 60 − 24 − 6 = 30, never below 0.
        if (changed)
            set("BackOrder",
                std::max(0.0,
                         quantity * fraction - ln.field(row, S("Received")).asFloat()
                             - ln.field(row, S("ClearedQty")).asFloat()));
    }
    if (ln.field(row, S("Project")).asInteger() <= 0 && headerValue(S("Project")).asInteger() > 0)
        set("Project", headerValue(S("Project")).variant());
    // A null price is stored as 0.
    if (ln.field(row, S("Price")).isNull())
        ln.setField(row, S("Price"), 0.0);
}

void PurchaseOrder::writeBackPrices(document::WriteContext& ctx)
{
    // Only a new order writes its prices back to the product units.
    if (!ctx.isNew)
        return;
    Query cur(database(), S("SELECT Code FROM Misc WHERE Id = :Id"));
    cur.bind(S("Id"), headerValue(S("CurrencyId")).asInteger()).open();
    const QString code = cur.isEmpty() ? QString() : cur.field(S("Code")).asString().trimmed().toUpper();
    QString set;
    // LAK, THB and USD each fill their own column and zero the other two. Any other currency, or
    // none, updates nothing.
    if (code == u"LAK")
        set = S("PurcPriceKip = :Price, PurcPriceBaht = 0, PurcPriceUsd = 0");
    else if (code == u"THB")
        set = S("PurcPriceKip = 0, PurcPriceBaht = :Price, PurcPriceUsd = 0");
    else if (code == u"USD")
        set = S("PurcPriceKip = 0, PurcPriceBaht = 0, PurcPriceUsd = :Price");
    else
        return;
    Query update(database(),
                 S("UPDATE ProductUnits SET ") + set + S(" WHERE Product = :Product AND Id = :ProductUnits"));
    const DataSet& ln = lines();
    for (int r = 0; r < ln.recordCount(); ++r) {
        const double price = ln.field(r, S("Price")).asFloat();
        // Lines without a positive price leave their unit's prices alone.
        if (price <= 0)
            continue;
        update.bind(S("Price"), price)
            .bind(S("Product"), ln.field(r, S("Product")).variant())
            .bind(S("ProductUnits"), ln.field(r, S("ProductUnits")).variant())
            .exec();
    }
}

// Closes each requisition line the orders now hold in full (in smallest
// units) and reopens the others, then its header from its lines.
void PurchaseOrder::clearRequisitions(document::WriteContext& ctx)
{
    Q_UNUSED(ctx);
    // Adds the lines' current links to those recorded at open and at take-over, so removed links
    // are re-evaluated too.
    QSet<qint64> ids = m_requisitionLines;
    for (int r = 0; r < lines().recordCount(); ++r)
        if (const qint64 rq = lines().field(r, S("PoRQDt")).asInteger(); rq > 0)
            ids.insert(rq);
    if (ids.isEmpty())
        return;
    QList<qint64> all(ids.begin(), ids.end());
    std::sort(all.begin(), all.end());
    QSet<qint64> headers;
    // Ids are sorted and sent in chunks of 500 per IN list.
    for (qsizetype from = 0; from < all.size(); from += 500) {
        const QString list = idList(all.mid(from, 500));
        Query(
            database(),
            S("UPDATE PoRQDt SET Clear = CASE WHEN Quantity * Fraction > COALESCE((SELECT SUM(d.Quantity * d.Fraction) "
              "FROM PoDt d WHERE d.PoRQDt = PoRQDt.Id), 0) THEN 'N' ELSE 'Y' END WHERE Id IN (%1)")
                .arg(list))
            .exec();
        Query h(database(), S("SELECT DISTINCT PoRQHd FROM PoRQDt WHERE Id IN (%1)").arg(list));
        h.open();
        for (int r = 0; r < h.recordCount(); ++r)
            headers.insert(h.field(r, S("PoRQHd")).asInteger());
    }
    // Each requisition once, after all its lines; its version moves, so a
    // window holding it refuses its later save as stale.
    if (!headers.isEmpty())
        Query(database(),
              S("UPDATE PoRQHd SET Clear = CASE WHEN EXISTS (SELECT 1 FROM PoRQDt l WHERE l.PoRQHd = PoRQHd.Id "
                "AND COALESCE(l.Clear, 'N') <> 'Y') THEN 'N' ELSE 'Y' END, %1 WHERE Id IN (%2)")
                  .arg(document::movedVersion(), idList(QList<qint64>(headers.begin(), headers.end()))))
            .exec();
}

// ---------------------------------------------------------------------------
// Copy.

bool PurchaseOrder::copyFrom(const QString& number)
{
    // Only a new order can be filled by a copy.
    if (!isNew())
        return false;
    Query src(database(), orderHeaderSql());
    // The source must be of this mode's kind, since orderHeaderSql keeps its PoType filter here.
    src.bind(S("GetNo"), normalisedNumber(number)).bind(S("GetType"), m_mode.DocKind).open();
    if (src.isEmpty())
        return false;
    // Commercial values only: the copy is a new order with its own number,
    // date, requisition, approval and delivery state.
    static const QSet<QString> notCopied{S("ID"),           S("PONO"),        S("POTYPE"),
                                         S("PODATE"),       S("SUBTYPE"),     S("SOHD"),
                                         S("WORKORDERHD"),  S("PORQHD"),      S("PORQNO"),
                                         S("PORQDATE"),     S("ROWVERSION"),  S("DELFLAG"),
                                         S("CLEAR"),        S("POSTED"),      S("IMPORTED"),
                                         S("PRINTED"),      S("CHECKPRICE"),  S("CHECKSHIPCOST"),
                                         S("CHECKIN"),      S("CHECKINDATE"), S("USERCODEAPPROVED"),
                                         S("APPROVE_NAME"), S("MRTAXNO"),     S("MRTAXDATE"),
                                         S("REMARKDEL"),    S("APPROVED")};
    DataSet& hd = header();
    {
        db::UpdateBatch batch(hd);
        for (const QString& f : hd.fieldNames())
            if (!notCopied.contains(f.toUpper()) && src.hasField(f))
                hd.setField(f, src.field(f).variant());
        // The flags are reset explicitly as well, so the copy starts unchecked and undelivered.
        for (const char* flag : {"Printed", "CheckShipCost", "CheckPrice", "CheckIn", "Clear", "DelFlag"})
            hd.setField(QString::fromLatin1(flag), S("N"));
        for (const char* empty : {"UserCodeApproved", "approve_name", "CheckInDate", "MrTaxNo", "MrTaxDate",
                                  "RemarkDel", "porqhd", "porqno", "porqdate"})
            hd.setField(QString::fromLatin1(empty), QVariant());
        // The copy's approval is decided again on its copied total and rate.
        hd.setField(S("Approved"),
                    approvalFor(configText("PO_Approved"), TDM::instance().config(S("PO_LimitAutoApproved")).variant(),
                                hd.field(S("Total")).asFloat(), hd.field(S("Rate")).asFloat()));
    }
    Query srcLines(database(), orderLineSql());
    srcLines.bind(S("GetHdId"), src.field(S("Id")).asInteger()).open();
    // Links to requisition lines and any receipt or clearing figures are not copied.
    static const QSet<QString> lineNotCopied{S("ID"),        S("POHD"),       S("PORQDT"),
                                             S("PORQNO"),    S("RECEIVED"),   S("CLEAR"),
                                             S("BACKORDER"), S("CLEAREDQTY"), S("CLEARREMARK")};
    DataSet& ln = lines();
    {
        db::UpdateBatch batch(ln);
        while (!ln.isEmpty())
            ln.remove(ln.recordCount() - 1);
        for (int r = 0; r < srcLines.recordCount(); ++r) {
            ln.append();
            const int row = ln.recordCount() - 1;
            for (const QString& f : ln.fieldNames())
                if (!lineNotCopied.contains(f.toUpper()) && srcLines.hasField(f))
                    ln.setField(row, f, srcLines.field(r, f).variant());
        }
    }
    // The copy links no requisition, so nothing is recorded for clearRequisitions. The source's
    // delivery place is copied along with it.
    m_requisitionLines.clear();
    m_requisitionsAdded.clear();
    m_delivery->copyFrom(src.field(S("Id")).asInteger());
    calculateAll();
    return true;
}

} // namespace meridox::orders
