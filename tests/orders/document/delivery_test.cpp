// The order's delivery place and due dates without a window, on both
// engines: the place saved in the order's transaction, refused without its
// province, copied with the order and removed when turned off; the header due
// date carried to the lines only when it changed; an empty line date filled.
#include "OrderFixture.h"

#include "orders/document/DeliveryPlace.h"

using namespace meridox;
using namespace meridox::orders;
using document::Result;

namespace {

using Delivery = test::OrderTest;
const auto S = [](const char* s) { return QString::fromUtf8(s); };

TEST_P(Delivery, ThePlaceIsSavedWithTheOrderCopiedAndRemovedWhenTurnedOff)
{
    sql(S("INSERT INTO Misc (GroupCode, Code, Description) VALUES ('CITY', 'T99', 'ชลบุรี')"));
    const qint64 province = scalar(S("SELECT Id FROM Misc WHERE GroupCode = 'CITY' AND Code = 'T99'")).asInteger();
    requisition(S("RQ-D1"), {{"P0001", 1, 10}});
    requisition(S("RQ-D2"), {{"P0002", 1, 4}});
    auto o = orderFrom(S("RQ-D1"));
    // The vendor's delivery address is offered while the box is off.
    EXPECT_FALSE(o->delivery().used());
    db::DataSet& place = o->delivery().row();
    EXPECT_EQ(place.field(0, S("ShipAddr1")).variant(),
              scalar(S("SELECT ShipAddr1 FROM Vendor WHERE Code = 'V001'")).variant());
    o->delivery().setUsed(true);
    place.setField(0, S("Province"), QVariant());
    place.setField(0, S("ShipAddr1"), S("99 ถนนสุขุมวิท"));
    place.setField(0, S("ZipCode"), S("20000"));

    // Kept without a province: refused before anything is written.
    const Result refused = o->save();
    ASSERT_EQ(refused.outcome, Result::Refused);
    EXPECT_EQ(refused.refusal.message, text::NoShipProvince);
    EXPECT_EQ(count(S("PoHd")), 0);
    EXPECT_EQ(count(S("PoShip")), 0);

    place.setField(0, S("Province"), province);
    saveOk(*o);
    const QString no = o->header().field(S("PoNo")).asString();
    const qint64 id = o->header().field(S("Id")).asInteger();
    EXPECT_EQ(scalar(S("SELECT ShipAddr1 FROM PoShip WHERE PoHd = %1").arg(id)).asString(), S("99 ถนนสุขุมวิท"));
    EXPECT_EQ(scalar(S("SELECT Province FROM PoShip WHERE PoHd = %1").arg(id)).asInteger(), province);

    // A copy keeps the delivery place and saves its own row.
    PurchaseOrder c(dm(), OrderMode{});
    c.startNew();
    c.open(QString());
    ASSERT_TRUE(c.copyFrom(no));
    EXPECT_TRUE(c.delivery().used());
    EXPECT_EQ(c.delivery().row().field(0, S("ZipCode")).asString(), S("20000"));
    ASSERT_TRUE(c.addRequisition(S("RQ-D2")));
    saveOk(c);
    const qint64 copy = c.header().field(S("Id")).asInteger();
    EXPECT_NE(copy, id);
    EXPECT_EQ(scalar(S("SELECT ShipAddr1 FROM PoShip WHERE PoHd = %1").arg(copy)).asString(), S("99 ถนนสุขุมวิท"));

    // Read again: the box is on; turned off, the stored row goes with the save.
    PurchaseOrder again(dm(), OrderMode{});
    again.startNew();
    ASSERT_TRUE(again.open(no));
    EXPECT_TRUE(again.delivery().used());
    EXPECT_EQ(again.delivery().row().field(0, S("ShipAddr1")).asString(), S("99 ถนนสุขุมวิท"));
    again.delivery().setUsed(false);
    again.header().setField(S("Remark"), S("ส่งตามที่อยู่ผู้ขาย"));
    saveOk(again);
    EXPECT_EQ(count(S("PoShip WHERE PoHd = %1").arg(id)), 0);
    EXPECT_EQ(count(S("PoShip")), 1); // the copy's stays
}

TEST_P(Delivery, TheHeaderDueDateReachesTheLinesOnlyWhenItChanged)
{
    requisition(S("RQ-D3"), {{"P0001", 1, 10}, {"P0002", 1, 3}});
    auto o = orderFrom(S("RQ-D3"));
    db::DataSet& ln = o->lines();
    ASSERT_EQ(ln.recordCount(), 2);
    const QDate header = o->headerValue(S("ShipDate")).asDate();
    const QDate typed(2026, 12, 20);
    ln.setField(0, S("ShipDate"), typed);
    // Left unchanged: the typed line date stays.
    EXPECT_FALSE(o->shipDateLeft(header));
    EXPECT_EQ(ln.field(0, S("ShipDate")).asDate(), typed);
    // Changed: every line takes it, the typed one too.
    const QDate later(2026, 12, 28);
    o->header().setField(S("ShipDate"), later);
    EXPECT_FALSE(o->shipDateLeft(header));
    EXPECT_EQ(ln.field(0, S("ShipDate")).asDate(), later);
    EXPECT_EQ(ln.field(1, S("ShipDate")).asDate(), later);
    // A date the running year refuses gives way to the server's date; the lines stay.
    const int runYear = TDM::instance().config(S("RunYear")).asInt();
    o->header().setField(S("ShipDate"), QDate(runYear + 2, 1, 5));
    const auto r = o->shipDateLeft(later);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, text::ShipDateInvalid);
    EXPECT_EQ(o->headerValue(S("ShipDate")).asDate(), TDM::instance().ServerNow().date());
    EXPECT_EQ(ln.field(1, S("ShipDate")).asDate(), later);
    // A line date: an empty one takes the header's, a typed one stays.
    ln.setField(0, S("ShipDate"), QVariant());
    o->lineShipDateDefault(0);
    EXPECT_EQ(ln.field(0, S("ShipDate")).asDate(), o->headerValue(S("ShipDate")).asDate());
    ln.setField(1, S("ShipDate"), typed);
    o->lineShipDateDefault(1);
    EXPECT_EQ(ln.field(1, S("ShipDate")).asDate(), typed);
}

MERIDOX_ON_ENGINES(Delivery);

} // namespace
