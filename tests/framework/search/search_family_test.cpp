// Every window of the search family opens on the demo company and searches
// with its caller's settings, on both engines; none reads more than a page.
#include "SearchFixture.h"

#include "framework/search/Fr_SearchLines.h"
#include "framework/search/Fr_SearchMasters.h"

using namespace meridox;
using namespace meridox::test;

namespace {

class SearchFamily : public SearchFixture {};

// The settings a caller gives each window, and a row the window must list.
struct Case {
    const char* window;
    // Passed one by one to setSetting before the window is shown.
    QVariantHash settings;
    const char* column; // a column of the list
    const char* value;  // a value it must show ("" any row)
};

} // namespace

TEST_P(SearchFamily, EveryWindowOpensAndSearches)
{
    // Ids of demo master rows that some cases pass as settings.
    const qint64 v1 = id(QStringLiteral("Vendor"), QStringLiteral("Code = 'V001'"));
    const qint64 pen = id(QStringLiteral("Product"), QStringLiteral("Code = 'P0001'"));
    const qint64 rq = id(QStringLiteral("PoRQHd"), QStringLiteral("PoRQNo = 'RQ-0001'"));
    const qint64 project = id(QStringLiteral("Project"), QStringLiteral("Code = 'PRJ01'"));
    const qint64 type = id(QStringLiteral("VenAttrGroup"), QStringLiteral("Code = 'TYPE'"));
    // The work order number of whichever row the query returns first; the process search is
    // filtered by it.
    const QString wo = db::Query(company(), QStringLiteral("SELECT WorkOrderNo FROM WorkOrderHd"))
                           .open()
                           .field("WorkOrderNo")
                           .asString();
    // Each case names a registered class, so createSearch can build it from the string; an empty
    // value only asks that the search open without error, even if it lists no row.
    const std::vector<Case> cases = {
        {"TFrSearchMisc", {{"Group", "REM_PURC"}}, "Description", "กรุณาส่งสินค้าตามกำหนด"},
        {"TF_SearchMisc", {{"Group", "DEPARTMENT"}}, "code", "01"},
        {"TFrSearchVendor", {}, "Code", "V001"},
        {"TF_SearchWareHouse", {{"NotBlockedOnly", true}, {"LocationFilter", 1}}, "code", "WH01"},
        {"TF_SearchWareHouseOnHand", {{"Product", pen}}, "Code", "WH01"},
        {"TFrSearchLotNo", {}, "Code", "LOT-A01"},
        {"TFrSearchUnit", {{"Product", pen}, {"Roles", 2}}, "UnitName", "กล่อง"},
        {"TFrSearchBarCode", {{"Vendor", v1}, {"ActiveBuyingOnly", true}}, "Code", "P0001"},
        {"TFrSearchProductService", {{"Kind", "P"}}, "Code", "P0001"},
        {"TFrSearchProject", {}, "Code", "PRJ01"},
        {"TFrSearchProjectItemHd", {{"PId", project}}, "code", "W01"},
        {"TFrSearchEmployee", {}, "code", "E001"},
        {"TFrSearchPrettyCash", {}, "Code", "PC01"},
        {"TFrSearchBudget", {}, "BudgetNo", ""},
        {"TFrSearchProcess", {{"WorkOrder", wo}}, "Code", "P01"},
        {"TFrSearchWorkorder", {}, "WorkOrderNo", ""},
        {"TFrSearchProdMemo", {}, "Code", "M01"},
        {"TFrSearchVCnDnCode", {}, "Code", "R01"},
        {"TFrSearchPaidChq", {}, "ChqNo", "10012345"},
        {"TFrSearchPrePaid", {{"Vendor", v1}}, "VendorCode", "V001"},
        {"TFrSearchAclu", {}, "VendorCode", "V003"},
        {"TFrSearchPoNo", {{"PoType", "P"}, {"Vendor", v1}}, "PoNo", "PO-OPEN"},
        {"TFrSearchPoRQNo", {{"PoRQType", "A"}, {"OrderFilter", "N"}}, "PoRQNo", "RQ-0001"},
        {"TFrSearchPoRQNoDetail", {{"PoRQType", "A"}}, "ProductCode", "P0001"},
        {"TFrSearchMrNo", {{"Kind", "P"}}, "MrNo", "MR-OPEN"},
        {"TFrSearchPcNo", {{"Kind", "P"}}, "PcNo", "PC-0001"},
        {"TFrSearchPrNo", {{"Kind", "P"}}, "PrNo", "PR-0001"},
        {"TFrSearchVCnNo", {{"Kind", "P"}}, "CDNo", "CN-0001"},
        {"TFrSearchVDnNo", {{"Kind", "P"}}, "CDNo", "DN-0001"},
        {"TFrSearchVBillNo", {}, "BiNo", "VB-0001"},
        {"TFrSearchSoNoService", {{"Kind", "S"}}, "CustomerCode", "C0003"},
        {"TFrSearchPoDt", {{"Vendor", v1}, {"PoType", "P"}}, "PoNo", "PO-OPEN"},
        {"TFrSearchMrDt", {{"Vendor", v1}, {"Kind", "P"}}, "MrNo", "MR-OPEN"},
        {"TF_SearchCustomer", {}, "Code", "C0001"},
        {"TF_SearchCustomerPos", {}, "Code", "C0001"},
        {"TF_SearchSalesman", {}, "Code", "S01"},
        {"TFrSearchVenAttrCode", {{"Group", type}}, "Code", "T1"},
        {"TFrSearchCusAttrCode", {{"Group", id("CusAttrGroup", "Code = 'SIZE'")}}, "Code", "L"},
        {"TFrSearchProdAttrCode", {{"Group", id("ProdAttrGroup", "Code = 'BRAND'")}}, "Code", "B01"},
        {"TFrViewPr", {{"PrId", rq}}, "ProductCode", "P0001"},
        {"TFrPreviewDetailMfg", {{"ProductCode", "P0010"}}, "WorkOrderNo", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // A null window for an unknown class name stops the whole test at the next line.
        std::unique_ptr<search::TFrSearch> w(search::createSearch(QString::fromLatin1(c.window), nullptr));
        ASSERT_TRUE(w) << c.window;
        // Iteration follows the hash, so no case may rely on one setting going in before another.
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it)
            w->setSetting(it.key(), it.value());
        show(*w);
        // The PO search asks for something to look for; a vendor is preset.
        try {
            // An exception is recorded as a failure and the loop goes on to the next case, so one
            // broken window does not hide the rest.
            w->BtSearchClick();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.window << ": " << e.what();
            continue;
        }
        // The SQL of the last search is printed when the data set did not open.
        ASSERT_TRUE(w->QSearch->isOpen()) << w->lastSql().toStdString();
        bool found = false;
        // Stops at the first row whose trimmed text in the column matches, so padded values still
        // match.
        for (int r = 0; r < w->QSearch->recordCount() && !found; ++r)
            found = !*c.value
                || w->QSearch->field(r, QString::fromLatin1(c.column)).asString().trimmed()
                    == QString::fromUtf8(c.value);
        EXPECT_TRUE(found) << c.window << " lists no " << c.column << " " << c.value << " in "
                           << w->QSearch->recordCount() << " rows: " << w->lastSql().toStdString();
        // Errors are not cleared between cases here, so an error from any earlier window also
        // fails every later case.
        EXPECT_TRUE(dialogs().errors.isEmpty()) << dialogs().errors.join(u'|').toStdString();
        // Closes the dialog before the unique_ptr deletes it at the end of the iteration.
        w->reject();
    }
    // The distribution centre's searches say that this installation has no such database.
    for (const char* dc : {"TFrSearchMrNo_DC", "TFrSearchMrDt_DC"}) {
        // Cleared per window so the single information message counted belongs to this window
        // alone.
        dialogs().clear();
        std::unique_ptr<search::TFrSearch> w(search::createSearch(QString::fromLatin1(dc), nullptr));
        ASSERT_TRUE(w);
        show(*w);
        // These windows close themselves after their message; waitFor lets events run up to two
        // seconds for that.
        EXPECT_TRUE(waitFor([&w] { return !w->isVisible(); }));
        ASSERT_EQ(dialogs().informations.size(), 1) << dc;
        EXPECT_TRUE(dialogs().informations[0].contains(QStringLiteral("NORLA")))
            << dialogs().informations[0].toStdString();
        EXPECT_TRUE(dialogs().errors.isEmpty());
    }
}

TEST_P(SearchFamily, SimpleSearchInOneCall)
{
    // Registered before SimpleSearch because that call opens a modal search and returns only once
    // it closes; the callback types the text, searches, expects one row and chooses it.
    whenModal([](QWidget* w) {
        auto* s = qobject_cast<search::TFrSearch*>(w);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->windowTitle(), QStringLiteral("ค้นหาเหตุผล"));
        s->setFieldText(QStringLiteral("Code"), QStringLiteral("ชำรุด"));
        s->BtSearchClick();
        ASSERT_EQ(s->QSearch->recordCount(), 1);
        s->BtOkClick();
    });
    // Only the table and the window title are given; the chosen code comes back in the
    // out-parameter.
    TDM::SimpleSearchRequest r;
    r.table = QStringLiteral("VCnDnCode");
    r.title = QStringLiteral("ค้นหาเหตุผล");
    QString code;
    EXPECT_TRUE(TDM::instance().SimpleSearch(r, code));
    EXPECT_EQ(code, QStringLiteral("R01"));
}

// The product search's figures are in small units: an order line's back order
// already is (2 boxes of 12 outstanding count 24, not 288), and a figure with
// nothing behind it reads 0.
TEST_P(SearchFamily, ProductFiguresInSmallUnits)
{
    const qint64 pen = id(QStringLiteral("Product"), QStringLiteral("Code = 'P0001'"));
    const qint64 po = id(QStringLiteral("PoHd"), QStringLiteral("PoNo = 'PO-OPEN'"));
    // A second line on PO-OPEN: 2 boxes of 12, with BackOrder given as 24 small units and no unit
    // row set.
    insert(QStringLiteral("PoDt"),
           {{"PoHd", po},
            {"PoRecNo", 2},
            {"Product", pen},
            {"Fraction", 12.0},
            {"Quantity", 2.0},
            {"Price", 60.0},
            {"BackOrder", 24.0},
            {"Clear", "N"}});
    std::unique_ptr<search::TFrSearch> w(search::createSearch(QStringLiteral("TFrSearchProductService"), nullptr));
    w->setSetting(QStringLiteral("Kind"), QStringLiteral("P"));
    show(*w);
    // The prefix P000 matches more than one product, so row 1 is another product with no seeded
    // order lines.
    w->setFieldText(QStringLiteral("Code"), QStringLiteral("P000"));
    w->BtSearchClick();
    ASSERT_GE(w->QSearch->recordCount(), 2);
    const auto figure = [&w](int row, const char* column) {
        return w->QSearch->field(row, QString::fromLatin1(column)).asFloat();
    };
    EXPECT_EQ(w->QSearch->field(0, QStringLiteral("Code")).asString(), QStringLiteral("P0001"));
    // PO-DONE and PO-CANCEL each hold a line of 10 on back order too; leaving them out gives 10 +
    // 24 = 34, not 54.
    EXPECT_DOUBLE_EQ(figure(0, "BackOrder"), 34.0); // PO-OPEN only: 10 pieces and 2 boxes of 12
    // For the second product only non-NULL is checked, for each of the three figures.
    EXPECT_FALSE(w->QSearch->field(1, QStringLiteral("BackOrder")).isNull());
    EXPECT_FALSE(w->QSearch->field(1, QStringLiteral("InProduction")).isNull());
    EXPECT_FALSE(w->QSearch->field(1, QStringLiteral("Awaited")).isNull());
    w->reject();
}

MERIDOX_ON_ENGINES(SearchFamily);
