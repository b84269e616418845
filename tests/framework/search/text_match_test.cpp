// What typed text finds: a code from its start, a name anywhere, without
// regard to case, with a quote, "%" or "_" standing for itself; Thai and
// Latin alike, on both engines, through the windows' own fields (the product
// name through its substring index, short texts too).
#include "SearchFixture.h"

#include "framework/search/Fr_SearchMasters.h"

#include <set>

using namespace meridox;
using namespace meridox::test;

namespace {

class TextMatch : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        if (IsSkipped())
            return;
        const qint64 tax = id(QStringLiteral("Tax"), QStringLiteral("Code = 'V7'"));
        const std::pair<const char*, const char*> vendors[] = {{"Q'1", "O'Brien Supplies"}, {"Q%2", "ห้าง 50% ดีล"},
                                                               {"Q_3", "A_B Trading"},      {"QX3", "AXB Trading"},
                                                               {"QQ4", "บริษัท 500 บาท"},     {"QQ5", "Obrien Co."}};
        for (const auto& [code, name] : vendors)
            insert(QStringLiteral("Vendor"),
                   {{"Code", code},
                    {"Name", QString::fromUtf8(name)},
                    {"Blocked", "N"},
                    {"ReplenishmentType", "Direct Item"},
                    {"TaxCode", tax}});
        const std::pair<const char*, const char*> products[] = {
            {"QP'1", "ปากกา 100% หมึกซึม"}, {"QP%2", "ปากกา 1000 ด้าม"}, {"QP_3", "กล่อง_ใส่ของ"},
            {"QPX3", "กล่องXใส่ของ"},       {"QP4", "O'Neil Marker"},   {"QP5", "Blue PEN Marker"}};
        for (const auto& [code, name] : products)
            insert(QStringLiteral("Product"),
                   {{"Code", code},
                    {"ThaiName", QString::fromUtf8(name)},
                    {"ProductType", "P"},
                    {"Blocked", "N"},
                    {"TaxCode", tax}});
    }

    // The codes a window lists after `text` is typed into `field`, among those starting with Q.
    std::set<QString> found(const char* window, const char* field, const QString& text)
    {
        std::unique_ptr<search::TFrSearch> w(search::createSearch(QString::fromLatin1(window), nullptr));
        show(*w);
        w->setFieldText(QStringLiteral("EdName"), QString());
        w->setFieldText(QString::fromLatin1(field), text);
        w->BtSearchClick();
        std::set<QString> codes;
        for (int r = 0; r < w->QSearch->recordCount(); ++r) {
            const QString code = w->QSearch->field(r, QStringLiteral("Code")).asString().trimmed();
            if (code.startsWith(u'Q') || code.startsWith(QLatin1String("P00")))
                codes.insert(code);
        }
        return codes;
    }
};

} // namespace

TEST_P(TextMatch, TypedTextStandsForItself)
{
    const struct {
        const char* window;
        const char* field;
        const char* typed;
        std::set<QString> codes;
    } cases[] = {
        // Codes from their start, in any case.
        {"TFrSearchVendor", "Code", "q'", {"Q'1"}},
        {"TFrSearchVendor", "Code", "Q%", {"Q%2"}},
        {"TFrSearchVendor", "Code", "Q_", {"Q_3"}},
        {"TFrSearchVendor", "Code", "qq", {"QQ4", "QQ5"}},
        {"TFrSearchVendor", "Code", "'1", {}},
        // Names anywhere.
        {"TFrSearchVendor", "EdName", "o'brien", {"Q'1"}},
        {"TFrSearchVendor", "EdName", "50%", {"Q%2"}},
        {"TFrSearchVendor", "EdName", "A_B", {"Q_3"}},
        {"TFrSearchVendor", "EdName", "trading", {"Q_3", "QX3"}},
        {"TFrSearchVendor", "EdName", "500 บาท", {"QQ4"}},
        // Product names through their index; a text of one or two characters too.
        {"TFrSearchProductService", "EdName", "100%", {"QP'1"}},
        {"TFrSearchProductService", "EdName", "_ใส่", {"QP_3"}},
        {"TFrSearchProductService", "EdName", "o'neil", {"QP4"}},
        {"TFrSearchProductService", "EdName", "pen mARKER", {"QP5"}},
        {"TFrSearchProductService", "EdName", "ลูกลื่น", {"P0001", "P0002"}},
        {"TFrSearchProductService", "EdName", "%", {"QP'1"}},
        {"TFrSearchProductService", "EdName", "_", {"QP_3"}},
        {"TFrSearchProductService", "EdName", "'N", {"QP4"}},
        {"TFrSearchProductService", "Code", "qp'", {"QP'1"}},
        {"TFrSearchProductService", "Code", "QP_", {"QP_3"}},
        // The bar-code search's name field is the same index.
        {"TFrSearchBarCode", "EdName", "ลูกลื่น สีแดง", {"P0002"}},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(found(c.window, c.field, typed), c.codes) << c.window << " " << c.field << " \"" << c.typed << '"';
    }
}

TEST_P(TextMatch, CodeAnywhereWhenTheCompanySaysSo)
{
    db::Query(company(), QStringLiteral("UPDATE Config SET SearchProductMethod = 2")).exec();
    TDM::instance().ReloadConfig();
    EXPECT_EQ(found("TFrSearchProductService", "Code", QStringLiteral("p_")), (std::set<QString>{"QP_3"}));
    EXPECT_EQ(found("TFrSearchProductService", "Code", QStringLiteral("0002")), (std::set<QString>{"P0002"}));
}

MERIDOX_ON_ENGINES(TextMatch);
