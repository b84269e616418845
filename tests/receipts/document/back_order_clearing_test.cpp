// Clearing an order's back order (menus 94 and 97) without a window, on both
// engines: what is cleared stays cleared through later receipts and a
// re-saved order, the typed figure is checked when left and again inside
// the save, and the clearing moves the order's version.
#include "ReceiptFixture.h"

#include "orders/document/BackOrderClearing.h"
#include "orders/document/PurchaseOrder.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "receipts/document/PostingCheck.h"

using namespace meridox;
using document::Result;
using orders::BackOrderClearing;
using orders::ClearingKind;

namespace {

const auto S = [](const char* s) { return QString::fromUtf8(s); };

class Clearing : public test::ReceiptTest {
protected:
    // Receives `quantity` of the order's first open line and saves.
    void receive(const QString& orderNo, double quantity)
    {
        auto r = receiptOf(orderNo);
        ASSERT_GE(r->lines().recordCount(), 1);
        EXPECT_TRUE(r->setQuantity(0, quantity));
        saveOk(*r);
    }
    double clearedOf(qint64 line) { return scalar(S("SELECT ClearedQty FROM PoDt WHERE Id = %1").arg(line)).asFloat(); }
    QString lineClear(qint64 line) { return scalar(S("SELECT Clear FROM PoDt WHERE Id = %1").arg(line)).asString(); }
    int audits() { return scalar(S("SELECT COUNT(*) FROM UserLog WHERE FunctionListId = 18")).asInt(); }
    QStringList differences()
    {
        QStringList out;
        for (const receipts::PostingDifference& d : receipts::checkPostings(company()))
            out << S("%1 %2: %3 / %4").arg(d.area, d.subject, d.stored, d.expected);
        return out;
    }
};

TEST_P(Clearing, AClearingStaysThroughLaterReceiptsAndTheirDelete)
{
    const auto po = order(S("PO-B1"), {{"P0001", 1, 10}, {"P0002", 1, 5}});
    receive(S("PO-B1"), 4);
    ASSERT_EQ(orderLine(po[0]), S("4/6/N"));

    BackOrderClearing c(dm(), ClearingKind::Goods);
    ASSERT_EQ(c.load(S("  PO-B1 "), S("P")), BackOrderClearing::Loaded::Lines); // blanks around the number
    db::DataSet& ln = c.lines();
    ASSERT_EQ(ln.recordCount(), 2);
    EXPECT_EQ(ln.field(0, S("Quantity")).asFloat(), 10.0);
    EXPECT_EQ(ln.field(0, S("Received")).asFloat(), 4.0);
    EXPECT_EQ(ln.field(0, S("TmpBkOrder")).asFloat(), 6.0);
    ln.setField(0, S("BackOrder"), 2.0); // the vendor will send only 2 more
    ln.setField(0, S("ClearRemark"), S("ผู้ขายส่งได้ไม่ครบ"));
    EXPECT_TRUE(c.checkBackOrder(0).isEmpty());
    ASSERT_TRUE(c.save().done()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(orderLine(po[0]), S("4/2/N"));
    EXPECT_EQ(clearedOf(po[0]), 4.0);
    EXPECT_EQ(orderLine(po[1]), S("0/5/N")); // untouched, written through with nothing cleared
    EXPECT_EQ(audits(), 2);                  // one row per listed line
    EXPECT_EQ(scalar(S("SELECT ClearRemark FROM PoDt WHERE Id = %1").arg(po[0])).asString(), S("ผู้ขายส่งได้ไม่ครบ"));
    EXPECT_TRUE(dialogs().shownInTransaction.isEmpty());

    // The last 2 arrive: the line closes, the clearing stays.
    receive(S("PO-B1"), 2);
    EXPECT_EQ(orderLine(po[0]), S("6/0/Y"));
    EXPECT_EQ(clearedOf(po[0]), 4.0);
    EXPECT_EQ(orderClear(S("PO-B1")), S("P")); // the second line is still open
    EXPECT_TRUE(differences().isEmpty()) << differences().join(u'\n').toStdString();

    // Deleting that receipt gives back only what it received.
    const QString last = scalar(S("SELECT MAX(MrNo) FROM MrHd")).asString();
    auto stored = this->stored(last);
    ASSERT_TRUE(stored->remove().done()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(orderLine(po[0]), S("4/2/N"));
    EXPECT_EQ(clearedOf(po[0]), 4.0);
    EXPECT_TRUE(differences().isEmpty()) << differences().join(u'\n').toStdString();
}

TEST_P(Clearing, ClearingEveryOpenLineClosesTheOrder)
{
    const auto po = order(S("PO-B2"), {{"P0001", 1, 10}, {"P0002", 12, 2}});
    receive(S("PO-B2"), 4);
    BackOrderClearing c(dm(), ClearingKind::Goods);
    ASSERT_EQ(c.load(S("PO-B2"), S("P")), BackOrderClearing::Loaded::Lines);
    ASSERT_EQ(c.lines().recordCount(), 2);
    EXPECT_EQ(c.lines().field(1, S("Quantity")).asFloat(), 24.0); // smallest units
    c.lines().setField(0, S("BackOrder"), 0.0);
    c.lines().setField(1, S("BackOrder"), 0.0);
    ASSERT_TRUE(c.save().done());
    EXPECT_EQ(orderLine(po[0]), S("4/0/Y"));
    EXPECT_EQ(orderLine(po[1]), S("0/0/Y"));
    EXPECT_EQ(orderClear(S("PO-B2")), S("Y"));
    // Nothing open is listed any more.
    EXPECT_EQ(c.load(S("PO-B2"), S("P")), BackOrderClearing::Loaded::NoLines);
}

TEST_P(Clearing, WhatIsLoaded)
{
    order(S("PO-B3"), {{"P0001", 1, 10}});
    BackOrderClearing c(dm(), ClearingKind::Goods);
    EXPECT_EQ(c.load(S("  "), S("P")), BackOrderClearing::Loaded::Nothing);
    EXPECT_FALSE(c.isLoaded());
    EXPECT_EQ(c.load(S("PO-XX"), S("P")), BackOrderClearing::Loaded::NotFound);
    EXPECT_EQ(c.load(S("PO-B3"), S("S")), BackOrderClearing::Loaded::NotFound); // another kind
    EXPECT_FALSE(c.isLoaded());
    EXPECT_FALSE(c.save().done()); // nothing loaded: nothing asked, nothing written
    EXPECT_TRUE(dialogs().all().isEmpty());
}

TEST_P(Clearing, TheTypedBackOrderStaysWithinWhatIsOpenWhenLeft)
{
    order(S("PO-B4"), {{"P0002", 12, 10}});
    receive(S("PO-B4"), 5); // 60 of 120 pieces
    BackOrderClearing c(dm(), ClearingKind::Goods);
    ASSERT_EQ(c.load(S("PO-B4"), S("P")), BackOrderClearing::Loaded::Lines);
    struct Case {
        double typed;
        const QString message; // empty: kept
    } cases[] = {{70, orders::text::ClearAboveOpen}, {-1, orders::text::ClearBelowZero}, {60, {}}, {0, {}}, {59.5, {}}};
    for (const Case& k : cases) {
        c.lines().setField(0, S("BackOrder"), k.typed);
        const QString m = c.checkBackOrder(0);
        EXPECT_EQ(m.section(u'\r', 0, 0), k.message) << k.typed;
        EXPECT_EQ(c.lines().field(0, S("BackOrder")).asFloat(), k.message.isEmpty() ? k.typed : 60.0) << k.typed;
        if (!k.message.isEmpty())
            EXPECT_TRUE(m.contains(QString::number(k.typed))) << m.toStdString(); // names the value typed
    }
}

TEST_P(Clearing, TheSaveChecksTheTypedFigureAgainstWhatIsOpenNow)
{
    const auto po = order(S("PO-B5"), {{"P0001", 1, 10}});
    BackOrderClearing c(dm(), ClearingKind::Goods);
    ASSERT_EQ(c.load(S("PO-B5"), S("P")), BackOrderClearing::Loaded::Lines);
    c.lines().setField(0, S("BackOrder"), 5.0);
    ASSERT_TRUE(c.checkBackOrder(0).isEmpty());
    receive(S("PO-B5"), 7); // another user's receipt meanwhile: 3 open
    const qint64 version = scalar(S("SELECT RowVersion FROM PoHd WHERE PoNo = 'PO-B5'")).asInteger();

    Result r = c.save();
    ASSERT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(r.refusal.message.section(u'\r', 0, 0), orders::text::ClearAboveOpen);
    EXPECT_EQ(r.refusal.field, S("BackOrder"));
    EXPECT_EQ(r.refusal.row, 0);
    EXPECT_EQ(orderLine(po[0]), S("7/3/N")); // nothing written
    EXPECT_EQ(audits(), 0);
    EXPECT_EQ(scalar(S("SELECT RowVersion FROM PoHd WHERE PoNo = 'PO-B5'")).asInteger(), version);
    EXPECT_EQ(c.lines().field(0, S("BackOrder")).asFloat(), 5.0); // what was typed stays

    // 1 is still within what is open: 2 are cleared, from the figure of now.
    c.lines().setField(0, S("BackOrder"), 1.0);
    ASSERT_TRUE(c.save().done());
    EXPECT_EQ(orderLine(po[0]), S("7/1/N"));
    EXPECT_EQ(clearedOf(po[0]), 2.0);
    EXPECT_TRUE(differences().isEmpty());
}

TEST_P(Clearing, TheProcedureRefusesMoreThanIsOpen)
{
    const auto po = order(S("PO-B6"), {{"P0001", 1, 10}});
    for (double q : {10.5, -1.0}) {
        db::StoredProc sp(company(), S("UpdatePoDt"));
        sp.setParam(S("@PoDtId"), po[0]).setParam(S("@Qnty"), q).setParam(S("@Remark"), S("x"));
        EXPECT_THROW(sp.exec(), Error) << q;
    }
    EXPECT_EQ(orderLine(po[0]), S("0/10/N"));
}

// An order window that read the order before a clearing is refused as stale;
// opened again, its re-save keeps the cleared quantity apart.
TEST_P(Clearing, TheClearingMovesTheOrdersVersionAndAReSaveKeepsIt)
{
    // Stored as the order window numbers it, padded to the series' length.
    const QString no = TDM::PadDocumentNo(S("PO-B7"), TDM::instance().GetDocumentLength(S("PO-01")));
    const auto po = order(no, {{"P0001", 1, 10}});
    // Taken from a requisition, as every order the window saves.
    sql(S("INSERT INTO PoRQHd (DelFlag, PoRQType, PoRQNo, PoRQDate, Vendor, Approved, Clear) "
          "VALUES ('N', 'A', 'RQ-B7', '2026-12-01', %1, 'Y', 'Y')")
            .arg(idOf(S("Vendor"), S("V001"))));
    sql(S("UPDATE PoHd SET porqhd = (SELECT Id FROM PoRQHd WHERE PoRQNo = 'RQ-B7') WHERE Id = (SELECT PoHd FROM PoDt "
          "WHERE Id = %1)")
            .arg(po[0]));
    auto before = std::make_unique<orders::PurchaseOrder>(dm(), orders::OrderMode{});
    before->startNew();
    ASSERT_TRUE(before->open(S("PO-B7"))) << dialogs().all().join(u'|').toStdString();

    BackOrderClearing c(dm(), ClearingKind::Goods);
    ASSERT_EQ(c.load(S("PO-B7"), S("P")), BackOrderClearing::Loaded::Lines);
    c.lines().setField(0, S("BackOrder"), 6.0);
    ASSERT_TRUE(c.save().done());
    EXPECT_EQ(orderLine(po[0]), S("0/6/N"));
    EXPECT_EQ(orderClear(no), S("N")); // nothing closed, nothing received

    before->setQuantity(0, 11);
    const Result stale = before->save();
    ASSERT_EQ(stale.outcome, Result::Refused);
    EXPECT_EQ(stale.refusal.message, document::kStaleDocumentMessage);
    EXPECT_EQ(orderLine(po[0]), S("0/6/N"));

    auto again = std::make_unique<orders::PurchaseOrder>(dm(), orders::OrderMode{});
    again->startNew();
    ASSERT_TRUE(again->open(S("PO-B7")));
    again->setQuantity(0, 12);
    const Result saved = again->save();
    ASSERT_TRUE(saved.done()) << saved.refusal.message.toStdString() << saved.error.toStdString();
    EXPECT_EQ(orderLine(po[0]), S("0/8/N")); // 12 ordered, 4 cleared
    EXPECT_EQ(clearedOf(po[0]), 4.0);
}

// Services: the amount received counts live receipts only; a ticked line is
// closed whatever is open of it, an unticked one is left as it is.
TEST_P(Clearing, TheServiceWindowClosesTickedLines)
{
    const auto po = order(S("PO-S1"), {{"S0001", 1, 1}, {"S0002", 1, 1}, {"P0001", 1, 3}});
    sql(S("UPDATE PoHd SET PoType = 'S' WHERE PoNo = 'PO-S1'"));
    sql(S("UPDATE PoDt SET Total = 5000 WHERE Id = %1").arg(po[0]));
    sql(S("UPDATE PoDt SET Total = 900 WHERE Id = %1").arg(po[1]));
    // A live receipt of 3000 and a cancelled one of 1000 against the first line.
    for (const auto& [no, del, amount] : {std::tuple{"MR-S1", "N", 3000}, std::tuple{"MR-S2", "Y", 1000}}) {
        sql(S("INSERT INTO MrHd (DelFlag, MrType, MrNo, MrDate, Vendor) VALUES ('%1', 'S', '%2', '2026-12-05', %3)")
                .arg(S(del), S(no))
                .arg(idOf(S("Vendor"), S("V001"))));
        sql(S("INSERT INTO MrDt (MrHd, MrRecNo, Product, PoDt, Quantity, Fraction, Price, Total) "
              "VALUES ((SELECT Id FROM MrHd WHERE MrNo = '%1'), 1, %2, %3, 1, 1, %4, %4)")
                .arg(S(no))
                .arg(idOf(S("Product"), S("S0001")))
                .arg(po[0])
                .arg(amount));
    }
    BackOrderClearing c(dm(), ClearingKind::Services);
    ASSERT_EQ(c.load(S("PO-S1"), S("S")), BackOrderClearing::Loaded::Lines);
    db::DataSet& ln = c.lines();
    ASSERT_EQ(ln.recordCount(), 2); // the goods line is not listed
    EXPECT_EQ(ln.field(0, S("Received")).asFloat(), 3000.0);
    EXPECT_EQ(ln.field(0, S("BackOrder")).asFloat(), 2000.0);
    EXPECT_EQ(ln.field(1, S("Received")).asFloat(), 0.0);
    ln.setField(0, S("Clear"), S("Y"));
    ln.setField(0, S("ClearRemark"), S("ยกเลิกงานที่เหลือ"));
    ln.setField(1, S("ClearRemark"), S("ไม่ได้ติ๊ก"));
    ASSERT_TRUE(c.save().done());
    EXPECT_EQ(lineClear(po[0]), S("Y"));
    EXPECT_EQ(lineClear(po[1]), S("N"));
    EXPECT_TRUE(scalar(S("SELECT ClearRemark FROM PoDt WHERE Id = %1").arg(po[1])).isNull());
    EXPECT_EQ(audits(), 2);
    EXPECT_EQ(orderClear(S("PO-S1")), S("P"));
    ASSERT_EQ(c.load(S("PO-S1"), S("S")), BackOrderClearing::Loaded::Lines);
    EXPECT_EQ(c.lines().recordCount(), 1);
}

MERIDOX_ON_ENGINES(Clearing);

} // namespace
