// Declared text sizes hold on both engines, and typed text reaches the
// database without control characters.
#include "platform/db/Query.h"
#include "server/Installer.h"
#include "server/schema/Schema.h"
#include "support/TestServer.h"

#include <string_view>

using namespace meridox;
using namespace std::literals;
using db::Query;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
// Text that may hold NULs.
QString raw(std::u16string_view s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }

class TextLimitsTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        m_scratch = std::make_unique<test::ScratchDatabase>(GetParam());
        using namespace schema;
        for (const QString& s : server::createTableStatements(
                 db().dialect(), {"Part", {id(), text("Code", 5, true), flag("Flag"), memo("Note"), text("Serial", 0)}, {}}))
            db().execute(s);
    }
    db::Database& db() { return m_scratch->db(); }

    // The error of writing one value into one column of a new row, or "".
    QString write(const QString& column, const QString& value)
    {
        const QString sql = column == QLatin1String("Code") ? S("INSERT INTO Part (Code) VALUES (:V)")
                                                            : S("INSERT INTO Part (Code, %1) VALUES ('K', :V)").arg(column);
        try {
            Query(db(), sql).bind(S("V"), value).exec();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    }
    QString stored(const QString& column)
    {
        return Query(db(), S("SELECT %1 AS V FROM Part ORDER BY Id DESC").arg(column)).open().field(S("V")).asString();
    }

    std::unique_ptr<test::ScratchDatabase> m_scratch;
};

TEST_P(TextLimitsTest, DeclaredSizesHold)
{
    struct Case {
        const char* column;
        QString value;
        bool fits;
    };
    const std::vector<Case> cases{
        {"Code", S("ABCDE"), true},
        {"Code", S("ปากกา"), true},  // five letters in fifteen bytes: characters count
        {"Code", S("ABCDEF"), false},
        {"Code", S("ABC       "), true},  // trailing blanks do not count
        {"Flag", S("Y"), true},
        {"Flag", S("YN"), false},
        {"Serial", QString(255, u'9'), true},   // no size given: 255
        {"Serial", QString(10240, u'9'), false},
        {"Note", QString(10240, u'x'), true},   // a memo has no limit
    };
    for (const Case& c : cases) {
        const QString error = write(S(c.column), c.value);
        if (c.fits) {
            EXPECT_EQ(error, QString()) << c.column << " " << c.value.size();
            EXPECT_EQ(stored(S(c.column)), c.value) << c.column;
        } else {
            EXPECT_TRUE(error.startsWith(S("String or binary data would be truncated in table 'Part', column '%1'")
                                             .arg(S(c.column))))
                << error.toStdString();
        }
    }
    // An update is held to the same size.
    Query(db(), S("INSERT INTO Part (Code) VALUES ('U')")).exec();
    EXPECT_THROW(Query(db(), S("UPDATE Part SET Code = 'TOOLONG' WHERE Code = 'U'")).exec(), DatabaseError);
}

TEST_P(TextLimitsTest, ColumnsAddedByAnUpgradeAreLimitedToo)
{
    schema::UpgradeScript script{"t", {schema::addColumn("Part", schema::text("Extra", 3))}};
    server::runUpgrade(db(), script);
    EXPECT_EQ(write(S("Extra"), S("abc")), QString());
    EXPECT_TRUE(write(S("Extra"), S("abcd")).contains(S("column 'Extra'")));
}

// A text declared larger by an upgrade takes longer text from then on; what
// it held stays, and a second run finds nothing to do.
TEST_P(TextLimitsTest, AnUpgradeResizesADeclaredText)
{
    ASSERT_EQ(write(S("Code"), S("ABCDE")), QString());
    EXPECT_FALSE(write(S("Code"), S("ABCDEFGH")).isEmpty());
    const schema::UpgradeScript script{"t", {schema::resizeText("Part", schema::text("Code", 8, true))}};
    EXPECT_EQ(server::runUpgrade(db(), script), 1);
    EXPECT_EQ(write(S("Code"), S("ABCDEFGH")), QString());
    EXPECT_TRUE(write(S("Code"), S("ABCDEFGHI"))
                    .startsWith(S("String or binary data would be truncated in table 'Part', column 'Code'. "
                                  "The column holds at most 8 characters.")));
    EXPECT_EQ(Query(db(), S("SELECT COUNT(*) AS N FROM Part WHERE Code IN ('ABCDE', 'ABCDEFGH')"))
                  .open()
                  .field(S("N"))
                  .asInt(),
              2);
    // The column keeps what it was besides its size: compared without regard to case.
    EXPECT_EQ(Query(db(), S("SELECT COUNT(*) AS N FROM Part WHERE Code = 'abcdefgh'")).open().field(S("N")).asInt(), 1);
    EXPECT_EQ(server::runUpgrade(db(), script), 0);
}

TEST_P(TextLimitsTest, ControlCharactersAreStrippedButTabsAndLineBreaksKept)
{
    struct Case {
        QString typed;
        QString stored;
    };
    const std::vector<Case> cases{
        {raw(u"A\u0000B"sv), S("AB")},
        {raw(u"\u0001\u001b[1mX\u007f\u0085"sv), S("[1mX")},
        {S("line 1\r\nline 2\tend"), S("line 1\r\nline 2\tend")},
        {raw(u"\u0000\u0000\u0000"sv), S("")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write(S("Note"), c.typed), QString());
        EXPECT_EQ(stored(S("Note")), c.stored);
        // A typed control character never makes a look-up fail either.
        Query find(db(), S("SELECT COUNT(*) AS N FROM Part WHERE Note = :V"));
        EXPECT_GE(find.bind(S("V"), c.typed).open().field(S("N")).asInt(), 1);
    }
}

MERIDOX_ON_ENGINES(TextLimitsTest);

TEST(TextSizes, AnsweredFromTheDeclarationIncludingUpgrades)
{
    struct Case {
        const char* table;
        const char* column;
        int size;
    };
    const std::vector<Case> cases{
        {"CheckVersionProgramEXE", "ProgramEXE", 30},  // a table an upgrade creates
        {"pohd", "REMARKDEL", 100},                     // a column an upgrade adds, any case
        {"Config", "MainCurrencyId", 0},                // not text
        {"Config", "AutoGenGL", 1},                     // a flag
        {"NoSuchTable", "Code", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schema::textSize(c.table, c.column), c.size) << c.table << "." << c.column;
    // Every declared text of a document header answers its own size.
    const schema::Table* pohd = schema::findTable(schema::companySchema(), "PoHd");
    ASSERT_NE(pohd, nullptr);
    for (const schema::Column& c : pohd->columns)
        EXPECT_EQ(schema::textSize("PoHd", c.name), schema::declaredSize(c)) << c.name;
}

} // namespace
