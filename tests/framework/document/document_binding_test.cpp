// The calculator runs on a document's data sets through its binding: a typed
// quantity reaches the model, the results come back to the rows, and only
// what changed is written.
#include "DocumentFixture.h"

#include "framework/arithmetic/DocumentCalculator.h"

using namespace meridox;
using namespace meridox::document;

namespace {

const QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class BindingTest : public test::DocumentTest {};

TEST_P(BindingTest, TheCalculatorWorksOnTheRowsAndWritesBackOnlyWhatChanged)
{
    Document d(dm(), test::orderKind());
    d.startNew();
    db::DataSet& hd = d.header();
    hd.setField(S("TaxRate"), 7.0);
    hd.setField(S("Price_IE"), S("E"));
    for (double qty : {2.0, 3.0}) {
        d.lines().append();
        d.lines().setField(S("Product"), 1);
        d.lines().setField(S("Quantity"), qty);
        d.lines().setField(S("Price"), 100.0);
    }
    const arithmetic::DocumentCalculator calc(arithmetic::PolicyFor(arithmetic::DocumentKind::PurchaseOrder));
    d.binding().run([&](arithmetic::DocumentModel& m) { calc.CalculateAll(m); });
    EXPECT_DOUBLE_EQ(hd.field(S("TaxAmt")).asFloat(), 500.0);
    EXPECT_DOUBLE_EQ(hd.field(S("TaxTotal")).asFloat(), 35.0);
    EXPECT_DOUBLE_EQ(hd.field(S("Total")).asFloat(), 535.0);
    EXPECT_DOUBLE_EQ(d.lines().field(1, S("Total")).asFloat(), 300.0);

    // A quantity typed on the first line: only that line is read again and
    // only the values that moved are written.
    int writes = 0;
    const int key = d.lines().valueChanged.connect([&](int, int, const QVariant&) { ++writes; });
    int views = 0;
    const int viewKey = d.lines().rowsChanged.connect([&](int, int) { ++views; });
    d.lines().setField(0, S("Quantity"), 4.0);
    writes = 0;
    views = 0;
    d.binding().run([&](arithmetic::DocumentModel& m) { calc.CalculateAll(m); });
    EXPECT_DOUBLE_EQ(d.lines().field(0, S("Total")).asFloat(), 400.0);
    EXPECT_DOUBLE_EQ(hd.field(S("Total")).asFloat(), 749.0);
    EXPECT_GT(writes, 0);
    EXPECT_LE(writes, 3);  // the first line's Total and ProductAmount, at most one more
    EXPECT_EQ(views, 1);   // one refresh for the batch
    d.lines().valueChanged.disconnect(key);
    d.lines().rowsChanged.disconnect(viewKey);

    // Lines added and removed keep the model in step with the rows.
    d.lines().remove(0);
    d.binding().run([&](arithmetic::DocumentModel& m) { calc.CalculateAll(m); });
    EXPECT_DOUBLE_EQ(hd.field(S("Total")).asFloat(), 321.0);
    EXPECT_EQ(d.binding().model().lines.size(), 1u);
}

MERIDOX_ON_ENGINES(BindingTest);

} // namespace
