#pragma once
// The demo company of the receipt benchmarks: signed in with every right,
// the vendor without a credit limit (a million baht of goods stays within
// it), and approved, checked-in orders of the serial-numbered product.
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/DemoServer.h"

namespace meridox::bench {

struct ReceiptCompany {
    explicit ReceiptCompany(db::Engine engine) : demo(engine)
    {
        demo.signIn(2, 1);
        Session& s = Session::current();
        s.AddRight = s.ModifyRight = s.DeleteRight = true;
        db::Query(TDM::instance().database(), QStringLiteral("UPDATE Vendor SET CreditLimit = 0 WHERE Id = 1")).exec();
    }
    // An approved, checked-in order of `pieces` pieces of the serial-numbered product.
    void serialOrder(const QString& number, int pieces)
    {
        db::Database& db = TDM::instance().database();
        db::Query(db, QStringLiteral(
                          "INSERT INTO PoHd (DelFlag, PoType, PoNo, PoDate, Vendor, TaxCode, TaxRate, Price_IE, Total, "
                          "Rate, CurrencyId, Approved, CheckIn, Clear) VALUES ('N', 'P', :No, '2026-12-01', 1, "
                          "(SELECT MIN(Id) FROM Tax WHERE Rate = 7), 7, 'E', 0, 1, :Cur, 'Y', 'Y', 'N')"))
            .bind(QStringLiteral("No"), number)
            .bind(QStringLiteral("Cur"), TDM::instance().MainCurrencyId)
            .exec();
        db::Query(db, QStringLiteral(
                          "INSERT INTO PoDt (PoHd, PoRecNo, PoDate, Product, ProductUnits, Fraction, TaxCode, TaxRate, "
                          "Quantity, Price, Total, Received, BackOrder, Clear, Warehouse) SELECT h.Id, 1, h.PoDate, "
                          "p.Id, (SELECT MIN(u.Id) FROM ProductUnits u WHERE u.Product = p.Id), 1, h.TaxCode, 7, :Q, "
                          "100, :Q * 100, 0, :Q, 'N', (SELECT MIN(Id) FROM Warehouse) FROM PoHd h, Product p "
                          "WHERE h.PoNo = :No AND p.Code = 'P0010'"))
            .bind(QStringLiteral("No"), number)
            .bind(QStringLiteral("Q"), pieces)
            .exec();
    }
    test::DemoServer demo;
};

} // namespace meridox::bench
