#pragma once
// The demo company with requisitions made to measure, and an order of the
// vendor V001 taken from one of them the way the buyer takes it.
#include "framework/document/DocumentFixture.h"
#include "orders/document/PurchaseOrder.h"

#include <vector>

namespace meridox::test {

struct RequisitionLine {
    const char* product; // product code
    int fraction;        // the unit: 1 the small unit, else the unit of that fraction
    double quantity;
    bool approved = true;
};

class OrderTest : public DocumentTest {
protected:
    // An approved requisition (kind "A") of vendor V001; returns its line ids.
    std::vector<qint64> requisition(const QString& number, const std::vector<RequisitionLine>& lines,
                                    const QString& delFlag = QStringLiteral("N"))
    {
        db::Query h(company(),
                    S("INSERT INTO PoRQHd (DelFlag, PoRQType, PoRQNo, PoRQDate, Vendor, Reference, Remark, "
                      "Total, Rate, CurrencyId, Approved, Clear) VALUES (:Del, 'A', :No, :Date, :Vendor, "
                      "'ขอซื้อเพื่อใช้ในสำนักงาน', 'ด่วน', 1000, 1, :Cur, 'Y', 'N')"));
        h.bind(S("Del"), delFlag).bind(S("No"), number).bind(S("Date"), QDate(2026, 12, 10));
        h.bind(S("Vendor"), idOf(S("Vendor"), S("V001")))
            .bind(S("Cur"), scalar(S("SELECT MainCurrencyId FROM Config")).variant())
            .exec();
        const qint64 hd = scalar(S("SELECT Id FROM PoRQHd WHERE PoRQNo = '%1'").arg(number)).asInteger();
        std::vector<qint64> ids;
        int recNo = 0;
        for (const RequisitionLine& l : lines) {
            db::Query d(company(),
                        S("INSERT INTO PoRQDt (PoRQHd, PoRQRecNo, PoRQDate, Product, ProductUnits, Fraction, "
                          "Quantity, Price, Total, Approved, Clear) VALUES (:Hd, :Rec, :Date, :P, :U, :F, "
                          ":Q, 10, :T, :A, 'N')"));
            d.bind(S("Hd"), hd).bind(S("Rec"), ++recNo).bind(S("Date"), QDate(2026, 12, 10));
            d.bind(S("P"), idOf(S("Product"), S(l.product))).bind(S("U"), unitOf(l.product, l.fraction));
            d.bind(S("F"), l.fraction).bind(S("Q"), l.quantity).bind(S("T"), l.quantity * 10);
            d.bind(S("A"), l.approved ? S("Y") : S("N")).exec();
            ids.push_back(scalar(S("SELECT MAX(Id) FROM PoRQDt")).asInteger());
        }
        return ids;
    }
    // A new order of V001 with the requisition's open lines.
    std::unique_ptr<orders::PurchaseOrder> orderFrom(const QString& requisitionNo, orders::OrderMode mode = {})
    {
        auto o = std::make_unique<orders::PurchaseOrder>(dm(), mode);
        o->startNew();
        o->open(QString());
        o->setVendor(idOf(S("Vendor"), S("V001")));
        EXPECT_TRUE(o->addRequisition(requisitionNo)) << dialogs().all().join(u'|').toStdString();
        return o;
    }
    void saveOk(document::Document& d)
    {
        const document::Result r = d.save();
        ASSERT_TRUE(r.done()) << r.error.toStdString() << " / " << r.refusal.message.toStdString() << " / "
                              << dialogs().all().join(u'|').toStdString();
    }
    QString clearOf(const QString& table, qint64 id)
    {
        return scalar(S("SELECT Clear FROM %1 WHERE Id = %2").arg(table).arg(id)).asString();
    }
    void config(const QString& assignments)
    {
        sql(S("UPDATE Config SET ") + assignments);
        TDM::instance().ReloadConfig();
    }
};

} // namespace meridox::test
