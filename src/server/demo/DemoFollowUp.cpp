// What the demo company shows of an order's follow-up: a service order whose
// open amount can be closed (menu 97), the open order's own delivery place
// and its delivery schedule (menu 101). The partly received order POyy00000002
// is the one whose back order can be cleared (menu 94).
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "server/demo/Demo.h"

#include <cmath>

namespace meridox::server {

using db::Database;
using db::Query;

namespace {
// Converts UTF-8, so the Thai literals below are read correctly and the lambdas can take plain
// char pointers.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

// Adds to DEMO a service order, POyy90000011, with two lines. When the open order POyy00000001
// exists, it also adds that order's delivery place and a two-part schedule for its first line. All
// of this is done in one transaction.
void seedDemoFollowUp(const db::ServerName& server, QDate today)
{
    Database& db = Database::open(S("install-follow-up"), server, S("DEMO"));
    {
        db::Transaction tx(db);
        // Every query passed in aliases its single result column as V and takes the code as :C;
        // value returns that column from the result.
        const auto value = [&](const QString& sql, const QString& code) {
            return Query(db, sql).bind(S("C"), code).open().field(0, S("V")).variant();
        };
        const auto idOf = [&](const char* table, const char* code) {
            return value(S("SELECT Id AS V FROM %1 WHERE Code = :C").arg(S(table)), S(code));
        };
        // Finds the smallest unit through a join on the product code, so no separate product Id
        // lookup is needed.
        const auto smallUnit = [&](const char* code) {
            return value(S("SELECT u.Id AS V FROM ProductUnits u JOIN Product p ON p.Id = u.Product "
                           "WHERE p.Code = :C AND u.SmallUnitFlag = 'Y'"),
                         S(code));
        };
        const QString yy = QString::number(today.year() % 100).rightJustified(2, u'0');
        // Pads the number to eight digits: orderNo(1) gives PO2500000001 and orderNo(90000011)
        // gives PO2590000011.
        const auto orderNo = [&](int n) { return S("PO%1%2").arg(yy).arg(n, 8, 10, QLatin1Char('0')); };
        const QVariant vendor = idOf("Vendor", "V003");
        const QVariant tax = idOf("Tax", "V7");
        const QVariant thb = Query(db, S("SELECT MainCurrencyId AS V FROM Config")).open().field(0, S("V")).variant();
        const QVariant wh = idOf("Warehouse", "WA999999");

        // A service order, approved and checked in, nothing received yet.
        const QDate date = today.addDays(-5);
        // Two services, one of each: net 1500 + 3500 = 5000, VAT round(5000 × 7) / 100 = 350,
        // total 5350.
        const std::vector<std::tuple<const char*, double>> services{{"S0001", 1500}, {"S0004", 3500}};
        double net = 0;
        for (const auto& [code, price] : services)
            net += price;
        const double vat = std::round(net * 7) / 100;
        // The order is approved and marked as checked in one day after its date. This makes its
        // open amount available for closing, while nothing has been received.
        insertRow(db, S("PoHd"),
                  {{S("DelFlag"), S("N")},
                   {S("PoType"), S("S")},
                   {S("PoNo"), orderNo(90000011)},
                   {S("PoDate"), date},
                   {S("Printed"), S("Y")},
                   {S("Vendor"), vendor},
                   {S("ShipDate"), date.addDays(7)},
                   {S("CreditDays"), 30},
                   {S("Reference"), S("งานบริการอาคารประจำไตรมาส")},
                   {S("TaxCode"), tax},
                   {S("TaxRate"), 7.0},
                   {S("Price_IE"), S("E")},
                   {S("TaxAmt"), net},
                   {S("NoTaxAmt"), 0.0},
                   {S("TaxCal"), vat},
                   {S("TaxTotal"), vat},
                   {S("Total"), net + vat},
                   {S("Clear"), S("N")},
                   {S("Posted"), S("N")},
                   {S("Imported"), S("N")},
                   {S("Approved"), S("Y")},
                   {S("CanUseTax"), S("Y")},
                   {S("SubType"), S("01")},
                   {S("CurrencyId"), thb},
                   {S("Rate"), 1.0},
                   {S("ToBranchCode"), S("HQ")},
                   {S("CheckIn"), S("Y")},
                   {S("CheckInDate"), date.addDays(1)}});
        // The new header's Id is fetched by its order number, because insertRow returns nothing.
        const QVariant service = Query(db, S("SELECT Id AS V FROM PoHd WHERE PoNo = :C"))
                                     .bind(S("C"), orderNo(90000011))
                                     .open()
                                     .field(0, S("V"))
                                     .variant();
        int rec = 0;
        // Each line has quantity 1, BackOrder 1, Received 0 and ClearedQty 0, so the full amount
        // of each service is still open.
        for (const auto& [code, price] : services)
            insertRow(db, S("PoDt"),
                      {{S("PoHd"), service},
                       {S("PoRecNo"), ++rec},
                       {S("PoDate"), date},
                       {S("Product"), idOf("Product", code)},
                       {S("ProductUnits"), smallUnit(code)},
                       {S("Fraction"), 1.0},
                       {S("TaxCode"), tax},
                       {S("TaxRate"), 7.0},
                       {S("Quantity"), 1.0},
                       {S("Price"), price},
                       {S("ProductAmount"), price},
                       {S("Total"), price},
                       {S("ShipDate"), date.addDays(7)},
                       {S("Warehouse"), wh},
                       {S("Received"), 0.0},
                       {S("BackOrder"), 1.0},
                       {S("ClearedQty"), 0.0},
                       {S("Clear"), S("N")}});

        // The open order POyy00000001: its own delivery place, and its first
        // product delivered in two parts.
        const QVariant open = Query(db, S("SELECT Id AS V FROM PoHd WHERE PoNo = :C"))
                                  .bind(S("C"), orderNo(1))
                                  .open()
                                  .field(0, S("V"))
                                  .variant();
        // The order exists only when seedDemoOrders has already run; otherwise this part is
        // skipped.
        if (!open.isNull()) {
            // Province is the Misc row of the CITY group whose description is the Thai city name.
            const QVariant chonburi = value(S("SELECT Id AS V FROM Misc WHERE GroupCode = 'CITY' AND Description = :C"),
                                            S("ชลบุรี"));
            insertRow(db, S("PoShip"),
                      {{S("PoHd"), open},
                       {S("ShipAddr1"), S("คลังสินค้าสาขาบางแสน")},
                       {S("ShipAddr2"), S("88/8 ถนนลงหาดบางแสน ต.แสนสุข")},
                       {S("ShipAddr3"), S("อ.เมืองชลบุรี")},
                       {S("Province"), chonburi},
                       {S("ZipCode"), S("20130")},
                       {S("PhoneNo"), S("038-123456")}});
            Query first(db,
                        S("SELECT Product, ProductUnits, Quantity, ShipDate FROM PoDt WHERE PoHd = :Id "
                          "ORDER BY PoRecNo"));
            first.bind(S("Id"), open).open();
            if (!first.isEmpty()) {
                // The quantity is split with the smaller half first: 25 becomes 12 now and 13 a
                // week later, and 24 becomes 12 and 12. The two parts always add up to the line's
                // quantity.
                const double half = std::floor(first.field(S("Quantity")).asFloat() / 2);
                // A null or invalid ship date falls back to today, so the schedule always has a
                // valid date to start from.
                const QDate due = first.field(S("ShipDate")).asDate().isValid() ? first.field(S("ShipDate")).asDate()
                                                                                : today;
                for (const auto& [when, quantity] :
                     {std::pair{due, half}, std::pair{due.addDays(7), first.field(S("Quantity")).asFloat() - half}})
                    insertRow(db, S("ShipTable"),
                              {{S("pohd"), open},
                               {S("product"), first.field(S("Product")).variant()},
                               {S("productunits"), first.field(S("ProductUnits")).variant()},
                               {S("shipdate"), when},
                               {S("quantity"), quantity}});
            }
        }
        // The service order and the delivery rows are committed together. Unlike the check-in
        // seeding, no statistics are gathered here.
        tx.commit();
    }
    Database::close(S("install-follow-up"));
}

} // namespace meridox::server
