// The whole purchase on the demo company, on both engines: a clerk asks for
// goods, an approver releases the requisition in the list, a buyer orders,
// the approval is taken back and given again by a user of the right level,
// the branch checks the order in, and the goods are received in two parts
// until the order is closed.
#include "requisitions/RequisitionFixture.h"

#include "framework/document/TickList.h"
#include "orders/OrderApprovalLists.h"
#include "orders/document/OrderApproval.h"
#include "orders/document/PurchaseOrder.h"
#include "receipts/document/GoodsReceipt.h"
#include "requisitions/RequisitionLists.h"

using namespace meridox;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class PurchasePath : public test::RequisitionTest {
protected:
    // Ticks the row of `number` and acts on it; returns how many rows were written.
    int tickAndApply(document::TickList& list, const QString& numberField, const QString& number)
    {
        for (int r = 0; r < list.rows().recordCount(); ++r)
            if (list.rows().field(r, numberField).asString().trimmed() == number.trimmed())
                list.setTicked(r, true);
        const document::TickResult result = list.apply();
        EXPECT_EQ(result.outcome, document::Result::Done) << result.error.toStdString();
        return result.written;
    }
    QString orderState(const QString& no)
    {
        return scalar(S("SELECT Approved || '/' || Clear FROM PoHd WHERE PoNo = '%1'").arg(no)).asString();
    }
};

TEST_P(PurchasePath, FromRequisitionToAClosedOrder)
{
    setConfig(S("PORQ_Approved = 'N', PORQ_ApprovedDT = 'Y', PO_Approved = 'N', PoAmountLevel1 = 10000, "
                "PoAmountLevel2 = 100000"));
    // 8001: the clerk asks for 12 pens and 3 reams.
    auto rq = newRequisition();
    addLine(*rq, S("P0001"), 12);
    addLine(*rq, S("P0004"), 3);
    ASSERT_TRUE(rq->save().done()) << dialogs().all().join(u'|').toStdString();
    const QString rqNo = rq->header().field(S("PoRQNo")).asString().trimmed();
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoRQHd WHERE PoRQNo = '%1'").arg(rqNo)).asString(), S("N"));

    // 325: released in the approval list, lines too.
    EXPECT_FALSE(TDM::instance().database().inTransaction());
    document::TickList rqList(TDM::instance().database(), requisitions::approvalList());
    rqList.open(requisitions::approvalListSql(true));
    EXPECT_EQ(tickAndApply(rqList, S("PoRQNo"), rqNo), 1);
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt d JOIN PoRQHd h ON h.Id = d.PoRQHd WHERE h.PoRQNo = '%1' "
                       "AND d.Approved = 'Y'")
                         .arg(rqNo))
                  .asInt(),
              2);

    // 2: the buyer orders what was asked for.
    orders::OrderMode mode;
    auto po = std::make_unique<orders::PurchaseOrder>(TDM::instance().database(), mode);
    po->startNew();
    po->open(QString());
    po->setVendor(vendorId(S("V001")));
    ASSERT_TRUE(po->addRequisition(rqNo)) << dialogs().all().join(u'|').toStdString();
    ASSERT_TRUE(po->save().done()) << dialogs().all().join(u'|').toStdString();
    const QString poNo = po->header().field(S("PoNo")).asString().trimmed();
    EXPECT_EQ(orderState(poNo), S("N/N"));

    // 323 / F9: approved by a user whose level covers the amount.
    Session& s = Session::current();
    s.UserCode = S("MANEE");
    s.Approve_PO = s.Approve_PoLevel1 = s.Approve_PoLevel2 = true;
    ASSERT_TRUE(po->open(poNo));
    ASSERT_TRUE(orders::approveOrder(*po, false).done()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(orderState(poNo), S("Y/N"));

    // 8005: the approval taken back while nothing was received, then given again.
    QVariantHash params;
    document::TickList clearing(TDM::instance().database(), orders::approvalClearingList());
    clearing.open(orders::approvalClearingListSql(QString(), params), params);
    EXPECT_EQ(tickAndApply(clearing, S("pono"), poNo), 1);
    EXPECT_EQ(orderState(poNo), S("N/N"));
    ASSERT_TRUE(po->open(poNo));
    ASSERT_TRUE(orders::approveOrder(*po, false).done()) << dialogs().all().join(u'|').toStdString();

    // The receiving branch checks the order in (its own window).
    sql(S("UPDATE PoHd SET CheckIn = 'Y' WHERE PoNo = '%1'").arg(poNo));

    // 3: half the pens come first, then the rest with the paper.
    receipts::GoodsReceipt first(TDM::instance().database(), receipts::ReceiptMode{});
    first.startNew();
    first.open(QString());
    ASSERT_TRUE(first.chooseOrder(poNo)) << dialogs().all().join(u'|').toStdString();
    ASSERT_EQ(first.lines().recordCount(), 2);
    EXPECT_TRUE(first.setQuantity(0, 6));
    ASSERT_TRUE(first.save().done()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(orderState(poNo), S("Y/P"));
    // Received against, the approval can no longer be taken back.
    document::TickList again(TDM::instance().database(), orders::approvalClearingList());
    params.clear();
    again.open(orders::approvalClearingListSql(QString(), params), params);
    for (int r = 0; r < again.rows().recordCount(); ++r)
        EXPECT_NE(again.rows().field(r, S("pono")).asString().trimmed(), poNo);

    receipts::GoodsReceipt second(TDM::instance().database(), receipts::ReceiptMode{});
    second.startNew();
    second.open(QString());
    ASSERT_TRUE(second.chooseOrder(poNo));
    ASSERT_EQ(second.lines().recordCount(), 2);
    EXPECT_TRUE(second.setQuantity(0, 6));
    EXPECT_TRUE(second.setQuantity(1, 3));
    ASSERT_TRUE(second.save().done()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(orderState(poNo), S("Y/Y"));
    EXPECT_EQ(scalar(S("SELECT SUM(BackOrder) FROM PoDt d JOIN PoHd h ON h.Id = d.PoHd WHERE h.PoNo = '%1'").arg(poNo))
                  .asFloat(),
              0.0);
}

MERIDOX_ON_ENGINES(PurchasePath);

} // namespace
