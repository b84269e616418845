// An order's delivery schedule (menu 101) without a window, on both engines:
// rows without a date or with a quantity of 0 or less are refused and nothing
// is written; lines of one product share its schedule; a number not found
// empties the lists; a product that leaves the order takes its rows along.
#include "OrderFixture.h"

#include "orders/document/ShipSchedule.h"

using namespace meridox;
using namespace meridox::orders;
using document::Result;

namespace {

using Schedule = test::OrderTest;
const auto S = [](const char* s) { return QString::fromUtf8(s); };

TEST_P(Schedule, RowsAreCheckedThenSavedTogetherPerProduct)
{
    requisition(S("RQ-S1"), {{"P0001", 1, 10}, {"P0002", 1, 4}, {"P0001", 12, 1}});
    auto o = orderFrom(S("RQ-S1"));
    saveOk(*o);
    const QString no = o->header().field(S("PoNo")).asString();
    const qint64 id = o->header().field(S("Id")).asInteger();

    ShipSchedule s(dm());
    ASSERT_TRUE(s.findOrder(S(" ") + no.trimmed() + S(" "), S("P")));
    ASSERT_EQ(s.orderLines().recordCount(), 3);
    s.showLine(0);
    db::DataSet& rows = s.schedule();
    EXPECT_TRUE(rows.isEmpty());
    s.appendRow();
    EXPECT_EQ(rows.field(0, S("pohd")).asInteger(), id);
    EXPECT_EQ(rows.field(0, S("product")).asInteger(), idOf(S("Product"), S("P0001")));
    EXPECT_EQ(rows.field(0, S("productunits")).asInteger(), unitOf("P0001", 1));
    rows.setField(0, S("quantity"), 6.0);
    s.appendRow();
    rows.setField(1, S("shipdate"), QDate(2026, 12, 24));

    struct Case {
        QVariant firstDate, secondQuantity;
        QString message;
        int row;
    } cases[] = {
        {QVariant(), 4.0, text::ScheduleNoDate, 0},
        {QDate(2026, 12, 20), QVariant(), text::ScheduleNoQuantity, 1},
        {QDate(2026, 12, 20), 0.0, text::ScheduleNoQuantity, 1},
        {QDate(2026, 12, 20), -2.0, text::ScheduleNoQuantity, 1},
    };
    for (const Case& c : cases) {
        rows.setField(0, S("shipdate"), c.firstDate);
        rows.setField(1, S("quantity"), c.secondQuantity);
        const Result r = s.save();
        ASSERT_EQ(r.outcome, Result::Refused) << c.row;
        EXPECT_EQ(r.refusal.message.section(u'\r', 0, 0), c.message);
        EXPECT_EQ(r.refusal.row, c.row);
        EXPECT_EQ(count(S("ShipTable")), 0);
        EXPECT_EQ(rows.recordCount(), 2); // what was typed stays
    }
    rows.setField(1, S("quantity"), 4.0);
    ASSERT_TRUE(s.save().done());
    EXPECT_EQ(count(S("ShipTable WHERE pohd = %1").arg(id)), 2);

    // The third line is the same product: it shows the same schedule.
    s.showLine(2);
    EXPECT_EQ(s.schedule().recordCount(), 2);
    s.showLine(1);
    EXPECT_TRUE(s.schedule().isEmpty());

    // Not found: both lists are emptied.
    EXPECT_FALSE(s.findOrder(S("PO-NONE"), S("P")));
    EXPECT_FALSE(s.orderLines().isOpen());
    EXPECT_FALSE(s.schedule().isOpen());
    EXPECT_FALSE(s.findOrder(no, S("S"))); // another kind
}

TEST_P(Schedule, AProductThatLeavesTheOrderTakesItsRowsAlong)
{
    requisition(S("RQ-S2"), {{"P0001", 1, 10}, {"P0002", 1, 4}});
    auto o = orderFrom(S("RQ-S2"));
    saveOk(*o);
    const QString no = o->header().field(S("PoNo")).asString();
    const qint64 id = o->header().field(S("Id")).asInteger();
    ShipSchedule s(dm());
    ASSERT_TRUE(s.findOrder(no, S("P")));
    for (int line : {0, 1}) {
        s.showLine(line);
        s.appendRow();
        s.schedule().setField(0, S("shipdate"), QDate(2026, 12, 20 + line));
        s.schedule().setField(0, S("quantity"), 2.0);
        ASSERT_TRUE(s.save().done());
    }
    ASSERT_EQ(count(S("ShipTable")), 2);

    PurchaseOrder again(dm(), OrderMode{});
    again.startNew();
    ASSERT_TRUE(again.open(no));
    again.deleteLine(1);
    saveOk(again);
    EXPECT_EQ(count(S("ShipTable WHERE pohd = %1 AND product = %2").arg(id).arg(idOf(S("Product"), S("P0002")))), 0);
    EXPECT_EQ(count(S("ShipTable WHERE pohd = %1").arg(id)), 1);
}

MERIDOX_ON_ENGINES(Schedule);

} // namespace
