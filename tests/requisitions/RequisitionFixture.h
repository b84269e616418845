#pragma once
// A demo company signed in on menu 8001 with every right, and the small steps
// the requisition tests take: vendors and bar codes by code, settings changed,
// a line typed by bar code.
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "requisitions/document/PurchaseRequisition.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace meridox::test {

class RequisitionTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        m_demo = std::make_unique<DemoServer>(GetParam());
        m_demo->signIn(8001, 1);
        Session& s = Session::current();
        s.AddRight = s.ModifyRight = s.DeleteRight = s.AccessRight = true;
        s.Approved_PORQ = s.CanSeeCost = s.UserSeeImport = true;
        TDM::instance().CompanyDbName = QStringLiteral("DEMO");
        TDM::instance().database();
    }
    void TearDown() override { m_demo.reset(); }

    db::Database& company() { return m_demo->company(); }
    ui::RecordingDialogs& dialogs() { return m_demo->dialogs(); }
    void sql(const QString& s) { db::Query(company(), s).exec(); }
    db::Value scalar(const QString& s)
    {
        db::Query q(company(), s);
        q.open();
        return q.isEmpty() ? db::Value() : db::Value(q.rowValues(0).value(0));
    }
    // A Config setting changed and read again by the session.
    void setConfig(const QString& assignment)
    {
        sql(QStringLiteral("UPDATE Config SET ") + assignment);
        TDM::instance().ReloadConfig();
    }
    qint64 vendorId(const QString& code)
    {
        return scalar(QStringLiteral("SELECT Id FROM Vendor WHERE Code = '%1'").arg(code)).asInteger();
    }
    // The bar code of a product's smallest unit (or of its large one).
    QString barcode(const QString& product, bool small = true)
    {
        return scalar(QStringLiteral("SELECT u.BarCode FROM ProductUnits u JOIN Product p ON p.Id = u.Product "
                                     "WHERE p.Code = '%1' AND u.SmallUnitFlag = '%2'")
                          .arg(product, small ? QStringLiteral("Y") : QStringLiteral("N")))
            .asString();
    }

    // A new requisition of `vendor`.
    std::unique_ptr<requisitions::PurchaseRequisition> newRequisition(const QString& vendor = QStringLiteral("V001"))
    {
        auto d = std::make_unique<requisitions::PurchaseRequisition>(TDM::instance().database());
        d->startNew();
        if (!vendor.isEmpty()) {
            d->header().setField(QStringLiteral("Vendor"), vendorId(vendor));
            d->vendorChanged();
        }
        return d;
    }
    // A line typed by the bar code of `product` with `quantity`; its row.
    int addLine(requisitions::PurchaseRequisition& d, const QString& product, double quantity)
    {
        d.appendLine();
        const int row = d.lines().recordCount() - 1;
        d.enterBarcode(row, barcode(product));
        d.lines().setField(row, QStringLiteral("Quantity"), quantity);
        return row;
    }
    // A stored requisition of V001 with pens and paper; its number.
    QString storedRequisition()
    {
        auto d = newRequisition();
        addLine(*d, QStringLiteral("P0001"), 12);
        addLine(*d, QStringLiteral("P0004"), 3);
        const document::Result r = d->save();
        EXPECT_TRUE(r.done()) << r.error.toStdString() << r.refusal.message.toStdString();
        return d->header().field(QStringLiteral("PoRQNo")).asString();
    }
    // An order line that refers to the first line of requisition `number`.
    void referFromOrder(const QString& number)
    {
        const qint64 line = scalar(QStringLiteral("SELECT MIN(d.Id) FROM PoRQDt d JOIN PoRQHd h ON h.Id = d.PoRQHd "
                                                  "WHERE h.PoRQNo = '%1'")
                                       .arg(number))
                                .asInteger();
        sql(QStringLiteral("INSERT INTO PoHd (PoType, PoNo, Vendor, DelFlag) VALUES ('P', 'PO-REF', %1, 'N')")
                .arg(vendorId(QStringLiteral("V001"))));
        const qint64 order = scalar(QStringLiteral("SELECT Id FROM PoHd WHERE PoNo = 'PO-REF'")).asInteger();
        sql(QStringLiteral("INSERT INTO PoDt (PoHd, Product, Fraction, Price, PoRQDt) VALUES (%1, 1, 1, 0, %2)")
                .arg(order)
                .arg(line));
    }

    std::unique_ptr<DemoServer> m_demo;
};

} // namespace meridox::test
