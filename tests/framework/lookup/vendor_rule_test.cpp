// Which vendors a branch may use: one rule for the vendor search and the
// vendor field, so the search never offers what the field refuses and the
// field takes every vendor the search offers. By branch (franchise or not),
// installation (NORLA, compared trimmed and in any case), the user's import
// right, ExcludeDirectItem, ActiveOnly and ProductFilter; a NULL Blocked
// reads as "N".
#include "LookupFixture.h"

#include "data/Installation.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/search/Fr_SearchMasters.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <set>

using namespace meridox;
using namespace meridox::test;

namespace {

using Codes = std::set<QString>;

// The codes as one text, so a difference reads plainly.
std::string text(const Codes& codes)
{
    QStringList l(codes.begin(), codes.end());
    return l.join(u',').toStdString();
}

class VendorRuleTest : public LookupFixture {
protected:
    Codes allVendors()
    {
        Codes all;
        db::Query q(company(), QStringLiteral("SELECT Code FROM Vendor"));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            all.insert(q.field(r, QStringLiteral("Code")).asString());
        return all;
    }
    Codes offered(qint64 product, bool excludeDirect, bool activeOnly)
    {
        search::TFrSearchVendor w;
        w.setSetting(QStringLiteral("ProductFilter"), product);
        w.setSetting(QStringLiteral("ExcludeDirectItem"), excludeDirect);
        w.setSetting(QStringLiteral("ActiveOnly"), activeOnly);
        show(w);
        w.EdName->clear();
        w.BtSearchClick();
        Codes c;
        for (int r = 0; r < w.QSearch->recordCount(); ++r)
            c.insert(w.QSearch->field(r, QStringLiteral("Code")).asString());
        return c;
    }
    Codes accepted(qint64 product, bool activeOnly)
    {
        lookup::TFaGetVendor f(source, &window);
        f.ProductFilter = product;
        f.ActiveOnly = activeOnly;
        // Entering the field builds its filter.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(f.edit(), &in);
        Codes c;
        for (const QString& code : allVendors()) {
            f.setCode(code);
            if (f.code() == code)
                c.insert(code);
        }
        return c;
    }
};

} // namespace

TEST_P(VendorRuleTest, SearchAndFieldAgree)
{
    db::Query(company(), QStringLiteral("UPDATE Vendor SET VendorCurrentStatus = 'I' WHERE Code = 'V003'")).exec();
    const qint64 plug = id(QStringLiteral("Product"), QStringLiteral("Code = 'P0010'"));
    const struct {
        const char* database;
        bool seeImport;
        bool excludeDirect;
        bool activeOnly;
        qint64 product;
        Codes codes;
    } cases[] = {
        // The branch buys its own lines; a vendor never marked blocked is one it may use.
        {"DEMO", true, false, false, 0, {"V001", "V002", "V003", "V004", "V006", "Z001"}},
        {"DEMO", false, false, false, 0, {"V001", "V002", "V003", "V006", "Z001"}},
        {"DEMO", true, false, true, 0, {"V001", "V002", "V004", "V006", "Z001"}},
        {"DEMO", true, false, false, plug, {"V002", "V004"}},
        // A franchise branch also buys from the franchise's vendors.
        {"FRANCHISE01", true, false, false, 0, {"V001", "V002", "V003", "V004", "V006", "V007", "Z001"}},
        // The distribution centre buys from everyone but the franchise vendors.
        {"NORLA", true, false, false, 0, {"V001", "V002", "V003", "V004", "V005", "V006", "DC01", "Z001"}},
        {" norla ", false, false, false, 0, {"V001", "V002", "V003", "V005", "V006", "DC01", "Z001"}},
        {"NORLA", true, true, false, 0, {"V005", "DC01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        TDM::instance().CompanyDbName = QString::fromLatin1(c.database);
        Session::current().UserSeeImport = c.seeImport;
        EXPECT_EQ(text(offered(c.product, c.excludeDirect, c.activeOnly)), text(c.codes))
            << c.database << " import " << c.seeImport << " product " << c.product;
        if (!c.excludeDirect) // the field has no such setting of its own
            EXPECT_EQ(text(accepted(c.product, c.activeOnly)), text(c.codes))
                << c.database << " import " << c.seeImport << " product " << c.product;
    }
    EXPECT_TRUE(isInstallation(QStringLiteral("norla")));
}

TEST_P(VendorRuleTest, TheFieldTellsOnlyOfABlockedVendor)
{
    Session::current().UserSeeImport = false;
    lookup::TFaGetVendor f(source, &window);
    show(window);
    f.edit()->setFocus();
    // Blocked: said and emptied; import vendor or not listed: emptied without a word.
    EXPECT_FALSE(f.setCode(QStringLiteral("V008")));
    EXPECT_EQ(dialogs().informations, QStringList{QStringLiteral("ระงับการใช้งาน")});
    dialogs().clear();
    EXPECT_FALSE(f.setCode(QStringLiteral("V004")));
    EXPECT_TRUE(header->field(QStringLiteral("Vendor")).isNull());
    EXPECT_TRUE(dialogs().all().isEmpty());
    // A vendor found: the header takes its id, the label its name, QVendor its row.
    EXPECT_TRUE(f.setCode(QStringLiteral("v001")));
    EXPECT_EQ(header->field(QStringLiteral("Vendor")).asInteger(),
              id(QStringLiteral("Vendor"), QStringLiteral("Code = 'V001'")));
    EXPECT_EQ(f.description()->text(), QStringLiteral("บริษัท ไทยเครื่องเขียน จำกัด"));
    ASSERT_TRUE(f.QVendor && !f.QVendor->isEmpty());
    EXPECT_DOUBLE_EQ(f.QVendor->field(QStringLiteral("TaxRate")).asFloat(), 7.0);
    // Leaving an empty field changes nothing.
    lookup::TFaGetVendor other(source, &window, QStringLiteral("PrePaid"));
    other.edit()->setFocus();
    QTest::keyClick(other.edit(), Qt::Key_Tab);
    EXPECT_TRUE(header->field(QStringLiteral("PrePaid")).isNull());
    EXPECT_EQ(header->field(QStringLiteral("Vendor")).asInteger(),
              id(QStringLiteral("Vendor"), QStringLiteral("Code = 'V001'")));
    EXPECT_TRUE(dialogs().all().isEmpty());
}

TEST_P(VendorRuleTest, SomeKwtUsersOnlyBuyFromZVendors)
{
    TDM::instance().CompanyDbName = QStringLiteral("KWT");
    const struct {
        const char* user;
        bool locked;
    } cases[] = {{"STD01", true}, {"ams9", true}, {"ADMIN", false}};
    for (const auto& c : cases) {
        Session::current().UserCode = QString::fromLatin1(c.user);
        search::TFrSearchVendor w;
        show(w);
        EXPECT_EQ(w.Code->isReadOnly(), c.locked) << c.user;
        EXPECT_EQ(w.Code->text(), c.locked ? QStringLiteral("Z") : QString()) << c.user;
        w.BtSearchClick();
        Codes listed;
        for (int r = 0; r < w.QSearch->recordCount(); ++r)
            listed.insert(w.QSearch->field(r, QStringLiteral("Code")).asString());
        if (c.locked)
            EXPECT_EQ(text(listed), "Z001");
        else
            EXPECT_GT(listed.size(), 1u);
    }
}

MERIDOX_ON_ENGINES(VendorRuleTest);

// The attribute ranges narrow the vendors to those with an attribute of the
// group between the two codes; an empty end runs to the last code.
TEST_P(VendorRuleTest, AttributeRanges)
{
    const struct {
        const char* group;
        const char* begin;
        const char* end;
        Codes codes;
    } cases[] = {
        {"TYPE", "T2", "T2", {"V002", "V003", "V004"}},
        {"TYPE", "T2", "", {"V002", "V003", "V004", "V006", "Z001"}},
        {"ZONE", "", "Z1", {"V001", "V002", "V003", "V006"}},
        {"ZONE", "Z3", "Z3", {"V004"}},
    };
    for (const auto& c : cases) {
        search::TFrSearchVendor w;
        show(w);
        w.EdName->clear();
        w.FaSelectVendorAttr->setRange(QString::fromLatin1(c.group), QString::fromLatin1(c.begin),
                                       QString::fromLatin1(c.end));
        w.BtSearchClick();
        Codes listed;
        for (int r = 0; r < w.QSearch->recordCount(); ++r)
            listed.insert(w.QSearch->field(r, QStringLiteral("Code")).asString());
        EXPECT_EQ(text(listed), text(c.codes)) << c.group << ' ' << c.begin << '-' << c.end;
    }
}
