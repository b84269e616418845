/*
 * Inserts sample purchase documents into a company database as a header row plus numbered line
 * rows, working out every amount here. makeLines picks each line's product, unit, quantity, price
 * and line discount from the document kind; sumsOf rolls the line totals into the bill discount,
 * net, VAT and total; write appends those sums to the header, then inserts the header and its
 * lines in one transaction, linking each line to the header's new identity. The public inserters
 * differ only in table names, column prefixes and header fields. insertDemoVoucher takes a
 * returned DemoDocument and posts its net, VAT and total as a three-line journal.
 */
#include "support/DemoDocuments.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/NumberFormat.h"
#include "server/demo/Demo.h"

#include <QStringList>
#include <vector>

namespace meridox::test {

namespace {

using Row = std::vector<std::pair<QString, QVariant>>;
// Decodes the literal as UTF-8, which the Thai texts below need.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Rounds by formatting to two decimals and parsing back, so each stored amount is the two-decimal
// figure that formatNumber shows.
double round2(double v)
{
    return formatNumber(v, S("0.00")).toDouble();
}

// Reads the identity of the last insert on this connection through the dialect's own SQL, so it
// must run straight after the insert it is meant for.
qint64 lastId(db::Database& db)
{
    return db::Query(db, db.dialect().lastIdentitySql()).open().field(S("New_Id")).asInteger();
}

// The table name is spliced into the SQL text, so only fixed names are passed in.
QVariant idOf(db::Database& db, const char* table, const char* code)
{
    db::Query q(db, S("SELECT Id FROM %1 WHERE Code = :c").arg(S(table)));
    return q.bind(S("c"), S(code)).open().field(S("Id")).variant();
}

// The products of a document kind, in the order the lines take them.
QStringList productsOf(const QString& kind)
{
    QStringList goods, services, sundries;
    // Codes are padded to four digits: 7 gives P0007.
    for (int i = 1; i <= 22; ++i)
        goods << S("P%1").arg(i, 4, 10, QChar(u'0'));
    for (int i = 1; i <= 4; ++i) {
        services << S("S%1").arg(i, 4, 10, QChar(u'0'));
        sundries << S("M%1").arg(i, 4, 10, QChar(u'0'));
    }
    if (kind == QLatin1String("S"))
        return services;
    if (kind == QLatin1String("M"))
        return sundries;
    // Kind "A" mixes P0001 to P0006, S0001 to S0004 and M0004 alone, which is 11 codes.
    if (kind == QLatin1String("A"))
        return goods.mid(0, 6) + services + sundries.mid(3);
    // Any other kind, "P" included, takes the 22 goods.
    return goods;
}

// One line's column values in insert order, with its total after the line discount kept apart for
// the bill sums.
struct Line {
    Row values;
    double total = 0;
};

// The lines of a document: every third with a 5% discount, every fourth in its
// larger unit, one with a name printed in place of the product's, one with a
// second description line and one with its own unit text.
std::vector<Line> makeLines(db::Database& db, const QString& kind, int count, const QVariant& tax, bool lineTexts)
{
    const QStringList codes = productsOf(kind);
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        // Codes wrap once the list runs out: kind "S" with 6 lines takes S0001 to S0004, then
        // S0001 and S0002.
        const QString code = codes[i % codes.size()];
        // Units are sorted by Fraction descending, so record 0 is the largest unit.
        db::Query p(db,
                    S("SELECT p.Id AS Product, u.Id AS Unit, u.Fraction, u.PurcPrice FROM Product p "
                      "JOIN ProductUnits u ON u.Product = p.Id WHERE p.Code = :c ORDER BY u.Fraction DESC"));
        p.bind(S("c"), code).open();
        // Every fourth line (i = 3, 7, …) and every product with one unit takes record 0; the
        // others take the smallest unit.
        const int pick = (i % 4 == 3 || p.recordCount() == 1) ? 0 : p.recordCount() - 1;
        // Quantities cycle through 1 to 12: i = 0 gives 1, i = 1 gives 8, i = 2 gives 3.
        const double quantity = 1 + (i * 7) % 12;
        double price = p.field(pick, S("PurcPrice")).asFloat();
        // A unit without a positive purchase price gets 150 + 25 × (i % 5), so i = 2 gives 200.
        if (price <= 0)
            price = 150 + 25 * (i % 5);
        // With i = 2 and the fallback price: 3 × 200 = 600 gross, then 5% off (i % 3 == 2) gives
        // 570 and a DiscountAmt of 30.
        const double gross = round2(quantity * price);
        const bool discounted = i % 3 == 2;
        const double total = discounted ? round2(gross * 0.95) : gross;
        Line l;
        l.total = total;
        l.values = {{S("Product"), p.field(pick, S("Product")).variant()},
                    {S("ProductUnits"), p.field(pick, S("Unit")).variant()},
                    {S("Fraction"), p.field(pick, S("Fraction")).asFloat()},
                    {S("TaxCode"), tax},
                    {S("TaxRate"), 7.0},
                    {S("Quantity"), quantity},
                    {S("Price"), price},
                    {S("Discount"), discounted ? S("5%") : QString()},
                    {S("DiscountAmt"), gross - total},
                    {S("ProductAmount"), total},
                    {S("Total"), total}};
        // The extra texts go only on the lines at indexes 1, 2 and 4, so a document with fewer
        // lines lacks some of them.
        if (lineTexts && i == 1)
            l.values.push_back({S("MemoLine2"), S("ปากกาลูกลื่นหมึกน้ำเงิน ขนาดหัว 0.5 มม. (ตามตัวอย่างที่แนบ)")});
        if (lineTexts && i == 2)
            l.values.push_back({S("MemoLine"), S("ส่งพร้อมใบรับประกันสินค้า 1 ปี")});
        if (lineTexts && i == 4)
            l.values.push_back({S("PrintPackageAs"), S("ชุด (12 ด้าม)")});
        lines.push_back(std::move(l));
    }
    return lines;
}

// The bill figures, each already rounded to two decimals.
struct Sums {
    double goods = 0;
    double discount = 0;
    double net = 0;
    double vat = 0;
    double total = 0;
};

// Bill discount of 2% ("ส่วนลดการค้า"), VAT 7% on what is left, prices excluding VAT.
Sums sumsOf(const std::vector<Line>& lines)
{
    // With line totals of 1000: discount 20.00, net 980.00, VAT 68.60, total 1048.60.
    Sums s;
    for (const Line& l : lines)
        s.goods += l.total;
    s.goods = round2(s.goods);
    s.discount = round2(s.goods * 0.02);
    s.net = round2(s.goods - s.discount);
    s.vat = round2(s.net * 0.07);
    // The total is taken from the net times 1.07, not from net plus the rounded VAT.
    s.total = round2(s.net * 1.07);
    return s;
}

// TaxAmt takes the goods sum before the bill discount; only the first of the three discount slots
// is used.
void addSums(Row& header, const Sums& s, const QVariant& tax)
{
    const Row sums{{S("TaxCode"), tax},    {S("TaxRate"), 7.0},         {S("Price_IE"), S("E")},
                   {S("TaxAmt"), s.goods}, {S("NoTaxAmt"), 0.0},        {S("TaxCal"), s.vat},
                   {S("TaxTotal"), s.vat}, {S("Total"), s.total},       {S("DiscName1"), S("ส่วนลดการค้า")},
                   {S("DiscRate1"), 2.0},  {S("DiscAmt1"), s.discount}, {S("DiscAmt2"), 0.0},
                   {S("DiscAmt3"), 0.0}};
    // The sums go after the caller's header fields.
    header.insert(header.end(), sums.begin(), sums.end());
}

DemoDocument write(db::Database& db, const QString& headerTable, Row header, const QString& lineTable,
                   const QString& recNo, const QString& lineDate, const QDate& date, std::vector<Line> lines,
                   const Row& lineExtra, const QString& number)
{
    // The tax row is looked up again here for the header sums.
    const QVariant tax = idOf(db, "Tax", "V7");
    const Sums s = sumsOf(lines);
    addSums(header, s, tax);
    // The header and all its lines commit together at the end.
    db::Transaction tx(db);
    server::insertRow(db, headerTable, header);
    // The id is read before any line is inserted, since each line insert would change the last
    // identity.
    const qint64 id = lastId(db);
    int n = 0;
    for (Line& l : lines) {
        // Each line holds the header id in a column named after the header table, a record number
        // from 1 and the document date.
        Row values{{headerTable, id}, {recNo, ++n}, {lineDate, date}};
        values.insert(values.end(), l.values.begin(), l.values.end());
        // The document's shared line fields go after each line's own values.
        values.insert(values.end(), lineExtra.begin(), lineExtra.end());
        server::insertRow(db, lineTable, values);
    }
    tx.commit();
    return {id, number, static_cast<int>(lines.size()), s.net, s.vat, s.total};
}

} // namespace

DemoDocument insertDemoOrder(db::Database& db, const QString& number, int count, const QString& kind, QDate date)
{
    const QVariant tax = idOf(db, "Tax", "V7");
    const Row header{{S("DelFlag"), S("N")},
                     {S("PoType"), kind},
                     {S("PoNo"), number},
                     {S("PoDate"), date},
                     {S("Vendor"), idOf(db, "Vendor", "V001")},
                     {S("ShipDate"), date.addDays(7)},
                     {S("CreditDays"), 30},
                     {S("Reference"), S("ใบเสนอราคาเลขที่ QT-2569/0118")},
                     {S("Remark"), S("กรุณาส่งสินค้าตามกำหนด และแนบสำเนาใบสั่งซื้อมากับใบส่งของทุกครั้ง")},
                     {S("AttnName"), S("คุณสมศรี ขายดี")},
                     {S("Approved"), S("Y")},
                     {S("approve_name"), S("มานี รักงาน")},
                     {S("PaidType"), S("T")},
                     {S("ToBranchCode"), S("HQ")},
                     {S("Printed"), S("N")}};
    // Order lines carry the extra texts and repeat the header's ship date, seven days after the
    // order date.
    return write(db, S("PoHd"), header, S("PoDt"), S("PoRecNo"), S("PoDate"), date,
                 makeLines(db, kind, count, tax, true), {{S("ShipDate"), date.addDays(7)}}, number);
}

DemoDocument insertDemoRequisition(db::Database& db, const QString& number, int count, QDate date)
{
    const QVariant tax = idOf(db, "Tax", "V7");
    const Row header{{S("DelFlag"), S("N")},
                     {S("PoRQType"), S("A")},
                     {S("PoRQNo"), number},
                     {S("PoRQDate"), date},
                     {S("Vendor"), idOf(db, "Vendor", "V002")},
                     {S("ShipDate"), date.addDays(10)},
                     {S("CreditDays"), 30},
                     {S("Reference"), S("แผนกซ่อมบำรุง ขอเบิกวัสดุประจำเดือน")},
                     {S("Remark"), S("ต้องการใช้งานก่อนสิ้นเดือน")},
                     {S("Approved"), S("Y")},
                     {S("ToBranchCode"), S("HQ")}};
    // A requisition is always kind "A" without line texts; its lines repeat the ship date, ten
    // days on, and the approval flag.
    return write(db, S("PoRQHd"), header, S("PoRQDt"), S("PoRQRecNo"), S("PoRQDate"), date,
                 makeLines(db, S("A"), count, tax, false), {{S("ShipDate"), date.addDays(10)}, {S("Approved"), S("Y")}},
                 number);
}

DemoDocument insertDemoReceipt(db::Database& db, const QString& number, bool cash, int count, const QString& kind,
                               QDate date)
{
    const QVariant tax = idOf(db, "Tax", "V7");
    const QVariant warehouse = idOf(db, "Warehouse", "WH01");
    // A cash purchase uses the Pc tables and column prefix, a credit receipt the Mr ones; their
    // tax number columns are spelled differently.
    const QString h = cash ? S("PcHd") : S("MrHd");
    const QString p = cash ? S("Pc") : S("Mr");
    Row header{{S("DelFlag"), S("N")},
               {p + S("Type"), kind},
               {p + S("No"), number},
               {p + S("Date"), date},
               {cash ? S("PcTaxNo") : S("MrTAXNO"), S("IV2569-004512")},
               {p + S("TaxDate"), date},
               {S("Vendor"), idOf(db, "Vendor", "V001")},
               {S("Warehouse"), warehouse},
               {S("Reference"), S("ใบส่งของเลขที่ DO-88120")},
               {S("Remark"), S("ตรวจรับครบถ้วน")}};
    // Only a credit receipt gets a due date, 30 days after the document date.
    if (!cash)
        header.insert(header.end(), {{S("DueDays"), 30}, {S("DueDate"), date.addDays(30)}});
    // Every line carries the header's warehouse.
    return write(db, h, header, cash ? S("PcDt") : S("MrDt"), p + S("RecNo"), p + S("Date"), date,
                 makeLines(db, kind, count, tax, true), {{S("Warehouse"), warehouse}}, number);
}

void insertDemoVoucher(db::Database& db, const DemoDocument& receipt, QDate date)
{
    db::Transaction tx(db);
    server::insertRow(db, S("glhd"),
                      {{S("glfromdocid"), receipt.id},
                       {S("glfromdocno"), receipt.number},
                       {S("glno"), S("JV%1-0001").arg(date.toString(S("yyMM")))},
                       {S("gldate"), date},
                       {S("glbook"), S("PURC")},
                       {S("remark"), S("บันทึกซื้อสินค้าเชื่อ ตามใบรับสินค้า ") + receipt.number}});
    // Read before the lines go in, as in write.
    const qint64 id = lastId(db);
    // Stock takes the net and input VAT the VAT as debits, and the vendor account takes the
    // receipt total as a credit.
    const struct {
        const char* code;
        const char* name;
        double debit;
        double credit;
    } lines[] = {{"1150-00", "สินค้าคงเหลือ", receipt.net, 0},
                 {"1154-00", "ภาษีซื้อ", receipt.vat, 0},
                 {"2110-00", "เจ้าหนี้การค้า - บริษัท ไทยเครื่องเขียน จำกัด", 0, receipt.total}};
    int n = 0;
    for (const auto& l : lines)
        server::insertRow(db, S("gldt"),
                          {{S("glhd"), id},
                           {S("glrecno"), ++n},
                           {S("accountcode"), S(l.code)},
                           {S("accountname"), S(l.name)},
                           {S("debit"), l.debit},
                           {S("credit"), l.credit},
                           {S("remark"), receipt.number}});
    tx.commit();
}

} // namespace meridox::test
