/*
 * Gives the receipt tests a fixture built on DocumentTest. order() writes an approved, checked-in
 * order of vendor V001 straight into PoHd and PoDt and returns its line ids. receiptOf() builds a
 * new GoodsReceipt from such an order, and stored() opens a saved receipt by number. saveOk(),
 * orderLine() and orderClear() save a document and read back what the save did to the order, so
 * order() must run before receiptOf() can choose that order. config() reloads the settings after
 * each update so the data module sees them.
 */
#pragma once
// The demo company with purchase orders made to measure (approved and
// checked in, of vendor V001), and receipts taken from them the way the
// storekeeper takes them.
#include "framework/document/DocumentFixture.h"
#include "receipts/document/GoodsReceipt.h"

#include <vector>

namespace meridox::test {

struct OrderLine {
    const char* product; // product code
    // For example, fraction 12 with quantity 5 means five of the 12-piece unit, which order()
    // books as a back order of 60 small units.
    int fraction;        // 1 the small unit, else the unit of that fraction
    double quantity;
};

class ReceiptTest : public DocumentTest {
protected:
    // An approved, checked-in goods order of V001 at 10 a unit, 7 % VAT on
    // top; returns its line ids.
    std::vector<qint64> order(const QString& number, const std::vector<OrderLine>& lines,
                              const QDate& date = QDate(2026, 12, 1))
    {
        // Header amounts start at Total 0 with Approved and CheckIn 'Y' and Clear 'N', so the
        // order is open and can be chosen for a receipt.
        db::Query h(company(),
                    S("INSERT INTO PoHd (DelFlag, PoType, PoNo, PoDate, Vendor, Reference, TaxCode, TaxRate, Price_IE, "
                      "CreditDays, Total, Rate, CurrencyId, Approved, CheckIn, Clear, SubType) VALUES ('N', 'P', :No, "
                      ":Date, :Vendor, 'ส่งของตามนัด', :Tax, 7, 'E', 30, 0, 1, :Cur, 'Y', 'Y', 'N', '01')"));
        h.bind(S("No"), number).bind(S("Date"), date).bind(S("Vendor"), idOf(S("Vendor"), S("V001")));
        h.bind(S("Tax"), scalar(S("SELECT Id FROM Tax WHERE Rate = 7 ORDER BY Id")).variant());
        h.bind(S("Cur"), scalar(S("SELECT MainCurrencyId FROM Config")).variant()).exec();
        // The header id is found again by its number, so each order in a test needs its own
        // number.
        const qint64 hd = scalar(S("SELECT Id FROM PoHd WHERE PoNo = '%1'").arg(number)).asInteger();
        std::vector<qint64> ids;
        int recNo = 0;
        for (const OrderLine& l : lines) {
            // Each line costs 10 a unit, so Total is quantity times 10, and Received starts at 0.
            db::Query d(company(),
                        S("INSERT INTO PoDt (PoHd, PoRecNo, PoDate, Product, ProductUnits, Fraction, TaxCode, TaxRate, "
                          "Quantity, Price, Total, Received, BackOrder, Clear, Warehouse) VALUES (:Hd, :Rec, :Date, :P, "
                          ":U, :F, :Tax, 7, :Q, 10, :T, 0, :B, 'N', (SELECT MIN(Id) FROM Warehouse))"));
            d.bind(S("Hd"), hd).bind(S("Rec"), ++recNo).bind(S("Date"), date);
            d.bind(S("Tax"), scalar(S("SELECT Id FROM Tax WHERE Rate = 7 ORDER BY Id")).variant());
            d.bind(S("P"), idOf(S("Product"), S(l.product))).bind(S("U"), unitOf(l.product, l.fraction));
            d.bind(S("F"), l.fraction).bind(S("Q"), l.quantity).bind(S("T"), l.quantity * 10);
            // BackOrder is counted in small units: quantity 5 at fraction 12 gives 60.
            d.bind(S("B"), l.quantity * l.fraction).exec();
            // MAX(Id) is read right after each insert, so the ids come back in line order,
            // matching PoRecNo 1, 2, 3 and so on.
            ids.push_back(scalar(S("SELECT MAX(Id) FROM PoDt")).asInteger());
        }
        return ids;
    }
    // A new receipt (menu 3) with the order's open lines.
    std::unique_ptr<receipts::GoodsReceipt> receiptOf(const QString& orderNo, receipts::ReceiptMode mode = {})
    {
        // startNew and open with an empty number give a blank new receipt, and chooseOrder then
        // fills it with the order's open lines. A refused choice fails the test and prints every
        // dialog shown.
        auto r = std::make_unique<receipts::GoodsReceipt>(dm(), mode);
        r->startNew();
        r->open(QString());
        EXPECT_TRUE(r->chooseOrder(orderNo)) << dialogs().all().join(u'|').toStdString();
        return r;
    }
    std::unique_ptr<receipts::GoodsReceipt> stored(const QString& number, receipts::ReceiptMode mode = {})
    {
        // Opens a saved receipt by its number and fails the test if it cannot be found.
        auto r = std::make_unique<receipts::GoodsReceipt>(dm(), mode);
        r->startNew();
        EXPECT_TRUE(r->open(number));
        return r;
    }
    // Saves and returns the number.
    QString saveOk(document::Document& d)
    {
        // On failure the message joins the error, the refusal message and every dialog shown, so
        // one line tells why the save did not go through.
        const document::Result r = d.save();
        EXPECT_TRUE(r.done()) << r.error.toStdString() << " / " << r.refusal.message.toStdString() << " / "
                              << dialogs().all().join(u'|').toStdString();
        return d.header().field(d.kind().columns.number).asString();
    }
    // "Received/BackOrder/Clear" of an order line.
    QString orderLine(qint64 id)
    {
        db::Query q(company(), S("SELECT Received, BackOrder, Clear FROM PoDt WHERE Id = :Id"));
        q.bind(S("Id"), id).open();
        // A fresh order line reads "0/60/N" for 5 at fraction 12: nothing received, 60 still owed,
        // not cleared.
        return S("%1/%2/%3")
            .arg(q.field(S("Received")).asFloat())
            .arg(q.field(S("BackOrder")).asFloat())
            .arg(q.field(S("Clear")).asString());
    }
    QString orderClear(const QString& number)
    {
        return scalar(S("SELECT Clear FROM PoHd WHERE PoNo = '%1'").arg(number)).asString();
    }
    void config(const QString& assignments)
    {
        // assignments is pasted after SET as it stands, for example "AutoGenGL = 'Y'".
        // ReloadConfig makes the data module see the new values.
        sql(S("UPDATE Config SET ") + assignments);
        TDM::instance().ReloadConfig();
    }
};

} // namespace meridox::test
