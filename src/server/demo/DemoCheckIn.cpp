// Orders of the demo company waiting at the receiving branch (menu 324), one
// at each step of the check-in.
#include "server/demo/Demo.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <cmath>
#include <tuple>

namespace meridox::server {

// S wraps each literal in QStringLiteral, so the table names, codes and SQL below are QStrings
// built at compile time.
#define S QStringLiteral

// Adds three approved orders addressed to HQ, numbered POyy80000001 to 3, each with the same two
// product lines, all inside one transaction, then gathers statistics and closes the connection.
void seedDemoCheckIns(const db::ServerName& server, QDate today)
{
    using db::Query;
    // The connection name given here is the one closed at the end, so the two must stay the same.
    db::Database& db = db::Database::open(S("install-checkins"), server, S("DEMO"));
    {
        db::Transaction tx(db);
        // Only the table name is formatted into the SQL; the code is bound as a parameter.
        auto idOf = [&](const QString& table, const QString& code) {
            return Query(db, S("SELECT Id FROM %1 WHERE Code = :C").arg(table))
                .bind(S("C"), code)
                .open()
                .field(S("Id"))
                .variant();
        };
        // lastId reads the identity made by the most recent INSERT, so it must run straight after
        // the header insert and before any line insert.
        auto lastId = [&] { return Query(db, db.dialect().lastIdentitySql()).open().field(S("New_Id")).variant(); };
        const QVariant vendor = idOf(S("Vendor"), S("V001"));
        const QVariant tax = idOf(S("Tax"), S("V7"));
        const QVariant thb =
            Query(db, S("SELECT MainCurrencyId FROM Config")).open().field(S("MainCurrencyId")).variant();
        const QVariant wh = idOf(S("Warehouse"), S("WA999999"));
        // Two-digit year with a leading zero, e.g. 2025 gives "25" and 2007 gives "07".
        const QString yy = QString::number(today.year() % 100).rightJustified(2, u'0');
        // Product code, quantity and price of each line: 48 × 5.5 = 264 and 12 × 45 = 540, so
        // every order's net is 804.
        const std::vector<std::tuple<const char*, double, double>> lines{{"P0001", 48, 5.5}, {"P0005", 12, 45}};
        struct Step {
            int number;
            const char* kind;
            const char* price;    // CheckPrice
            const char* shipCost; // CheckShipCost
        };
        // Nothing confirmed (a goods order of menu 2), the prices confirmed
        // (an order of all kinds), both confirmed (goods, with a delivery cost).
        for (const Step& step : {Step{1, "P", "N", "N"}, Step{2, "A", "Y", "N"}, Step{3, "P", "Y", "Y"}}) {
            // Each order is dated three days back, and its ship date is five days after that, so
            // two days ahead of today.
            const QDate date = today.addDays(-3);
            double net = 0;
            for (const auto& [code, qty, price] : lines)
                net += qty * price;
            const double delivery = step.number == 3 ? 50.0 : 0.0;
            // VAT at 7% rounded to two decimals: round(804 × 7) / 100 = 56.28, giving a total of
            // 860.28.
            const double vat = std::round(net * 7) / 100;
            Query h(db,
                    S("INSERT INTO PoHd (DelFlag, PoType, PoNo, PoDate, Printed, Vendor, ShipDate, CreditDays, "
                      "Reference, Remark, TaxCode, TaxRate, Price_IE, TaxAmt, NoTaxAmt, TaxCal, TaxTotal, Total, "
                      "Clear, Posted, Imported, PaidType, Approved, UserCodeApproved, CanUseTax, SubType, "
                      "CurrencyId, Rate, ToBranchCode, CheckPrice, CheckShipCost, CheckIn, DeliveryCost) VALUES "
                      "('N', :Kind, :No, :Date, 'Y', :Vendor, :Ship, 30, 'รอรับเข้าสาขา', 'ตรวจราคาและค่าขนส่งก่อนรับ', "
                      ":Tax, 7, 'E', :Net, 0, :Vat, :Vat, :Total, 'N', 'N', 'N', 'T', 'Y', 'MANEE', 'Y', '01', "
                      ":Cur, 1, 'HQ', :Price, :ShipCost, 'N', :Delivery)"));
            // The number is 80000000 plus the step, e.g. PO2580000001, which is already eight
            // digits without padding.
            h.bind(S("Kind"), QString::fromLatin1(step.kind))
                .bind(S("No"), S("PO%1%2").arg(yy).arg(80000000 + step.number))
                .bind(S("Date"), date)
                .bind(S("Vendor"), vendor)
                .bind(S("Ship"), date.addDays(5))
                .bind(S("Tax"), tax)
                .bind(S("Net"), net)
                .bind(S("Vat"), vat)
                .bind(S("Total"), net + vat)
                .bind(S("Cur"), thb)
                .bind(S("Price"), QString::fromLatin1(step.price))
                .bind(S("ShipCost"), QString::fromLatin1(step.shipCost))
                .bind(S("Delivery"), delivery)
                .exec();
            const QVariant po = lastId();
            int rec = 0;
            for (const auto& [code, qty, price] : lines) {
                // Product and unit are looked up again for every order, because the lines are the
                // same for each step.
                const QVariant product = idOf(S("Product"), QString::fromLatin1(code));
                // The line uses the product's smallest unit, the ProductUnits row with
                // SmallUnitFlag 'Y'.
                const QVariant unit = Query(db,
                                            S("SELECT Id FROM ProductUnits WHERE Product = :P AND SmallUnitFlag = 'Y'"))
                                          .bind(S("P"), product)
                                          .open()
                                          .field(S("Id"))
                                          .variant();
                // Received is 0 and BackOrder equals Quantity, so each line arrives at check-in
                // with nothing received yet.
                Query d(db,
                        S("INSERT INTO PoDt (PoHd, PoRecNo, PoDate, Product, ProductUnits, Fraction, TaxCode, "
                          "TaxRate, Quantity, Price, ProductAmount, Total, ShipDate, Warehouse, Received, BackOrder, "
                          "Clear, DeliveryCost, DeliveryCostUom) VALUES (:Hd, :Rec, :Date, :P, :U, 1, :Tax, 7, :Q, "
                          ":Price, :Amount, :Amount, :Ship, :Wh, 0, :Q, 'N', :Delivery, :DeliveryUom)"));
                // The line's share of the delivery cost is proportional to its amount. For step 3,
                // P0001 gets 50 × 264 / 804 ≈ 16.42 and P0005 gets ≈ 33.58, and the two add up to
                // 50. The per-unit figure for P0001 is 50 × 5.5 / 804 ≈ 0.342. For steps 1 and 2
                // the delivery cost is 0, so both values are 0.
                d.bind(S("Hd"), po)
                    .bind(S("Rec"), ++rec)
                    .bind(S("Date"), date)
                    .bind(S("P"), product)
                    .bind(S("U"), unit)
                    .bind(S("Tax"), tax)
                    .bind(S("Q"), qty)
                    .bind(S("Price"), price)
                    .bind(S("Amount"), qty * price)
                    .bind(S("Ship"), date.addDays(5))
                    .bind(S("Wh"), wh)
                    .bind(S("Delivery"), delivery * qty * price / net)
                    .bind(S("DeliveryUom"), delivery * price / net)
                    .exec();
            }
        }
        tx.commit();
    }
    // Statistics are gathered only after the commit. Passing the company upgrade scripts keeps the
    // database's upgrade stamp in place.
    analyse(db, schema::companyUpgrades());
    db::Database::close(S("install-checkins"));
}

} // namespace meridox::server
