// Report expressions on tables of cases: operators and their order, texts and
// numbers meeting, the engine's functions, fields that are NULL, the program's
// functions, and the errors a form writer sees.
#include "platform/report/Expression.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace meridox::report;

namespace {

// One row of fields and a few variables, as the engine would give them.
class Fixture : public Scope, public Runtime {
public:
    // Names are stored upper-cased, so "Hd.PoNo" and "hd.pono" both find HD.PONO. The position in
    // names becomes the ref's index, and value() reads values at that same position. An unknown
    // name gives nullopt, and the error table expects "unknown name" for it.
    std::optional<NameRef> resolve(const QString& name) const override
    {
        const int i = names.indexOf(name.toUpper());
        if (i < 0)
            return std::nullopt;
        return NameRef{NameRef::Variable, i, 0};
    }
    // No bounds check: the index always comes from resolve(), and names and values both hold six
    // entries in the same order.
    QVariant value(const NameRef& ref) override { return values[ref.index]; }
    // Only TWICE is answered, in any letter case. Returning false for every other name is what
    // produces the "Unknown function Nothing" case. For example, Twice(21) gives 42 and
    // twice(Sum(Dt.Qty)) gives 10 * 2 = 20.
    bool userFunction(const QString& name, const QVariantList& args, QVariant& result) override
    {
        if (name.compare(QLatin1String("TWICE"), Qt::CaseInsensitive) != 0)
            return false;
        result = toNumber(args.value(0)) * 2;
        return true;
    }
    // Each pass writes the next quantity into the DT.QTY slot before calling each. Aggregates
    // therefore see 2, 3.5 and 4.5: Sum 10, Count 3, Avg 10/3, Max - Min 2.5. The slot stays at
    // 4.5 afterwards.
    void forEachAggregateRow(const std::function<void()>& each) override
    {
        for (double q : {2.0, 3.5, 4.5}) {
            values[names.indexOf(QStringLiteral("DT.QTY"))] = q;
            each();
        }
    }

    // HD.PONO carries blanks on both sides, so only its Trim equals DOCNO. HD.REMARK is a null
    // QVariant and stands for a NULL field.
    QStringList names{QStringLiteral("HD.PONO"),   QStringLiteral("HD.TOTAL"), QStringLiteral("HD.PODATE"),
                      QStringLiteral("HD.REMARK"), QStringLiteral("DOCNO"),    QStringLiteral("DT.QTY")};
    QVariantList values{QStringLiteral("  PO26000001 "), 1250.5, QDate(2026, 12, 11), QVariant(),
                        QStringLiteral("PO26000001"),    1.0};
};

// A fresh Fixture per call keeps the aggregate loop's writes from leaking into later cases. One
// object serves as the Scope for compile and as the Runtime for evaluate.
QString eval(const QString& text)
{
    Fixture f;
    return toText(Expression::compile(text, f).evaluate(f));
}

} // namespace

TEST(ReportExpression, ValuesOnATableOfCases)
{
    // Some expected values here: a NULL field acts as '' with text and as 0 with numbers. "or"
    // must skip its right side once the left is true, or 1 / 0 would throw. Round takes halves
    // away from zero (-2.5 gives -3). Copy treats start 0 like 1. Dates print day first, so 11
    // December 2026 shows as 11/12/2026.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-2 * -3", "6"},
        {"7 div 2", "3"},
        {"7 mod 3", "1"},
        {"10 / 4", "2.5"},
        {"0.1 + 0.2", "0.3"},
        {"'a' + 'b' + 1", "ab1"},
        {"'It''s'", "It's"},
        {"Hd.Total * 2", "2501"},
        {"Trim(Hd.PoNo)", "PO26000001"},
        {"Trim(Hd.PoNo) = DocNo", "True"},
        {"Hd.Remark = ''", "True"},
        {"Hd.Remark + 'x'", "x"},
        {"Hd.Remark * 3", "0"},
        {"IIF(Hd.Total > 1000, 'big', 'small')", "big"},
        {"IIF(Hd.Total > 1000 and Hd.Remark <> '', 'yes', 'no')", "no"},
        {"not (1 = 2) or 1 / 0 = 1", "True"},
        {"Copy('ABCDEF', 2, 3)", "BCD"},
        {"Copy('ABC', 0, 2)", "AB"},
        {"Length('ปากกา')", "5"},
        {"Pos('26', Hd.PoNo)", "5"},
        {"UpperCase('abc') + LowerCase('DEF')", "ABCdef"},
        {"FormatFloat('#,##0.00', Hd.Total)", "1,250.50"},
        {"FormatFloat('#,##0.00', 2.345)", "2.35"},
        {"Round(2.5)", "3"},
        {"Round(-2.5)", "-3"},
        {"Round(1.005, 2)", "1.01"},
        {"Int(-3.7)", "-3"},
        {"Frac(3.25)", "0.25"},
        {"DateToStr(Hd.PoDate)", "11/12/2026"},
        {"FormatDateTime('d/m/yy', Hd.PoDate)", "11/12/26"},
        {"YearOf(Hd.PoDate) + 0", "2026"},
        {"Hd.PoDate + 20", "31/12/2026"},
        {"Hd.PoDate - (Hd.PoDate - 30)", "30"},
        {"Val(' 12.5 ') + 1", "13.5"},
        {"Sum(Dt.Qty)", "10"},
        {"Count()", "3"},
        {"Avg(Dt.Qty)", "3.33333333333333"},
        {"Max(Dt.Qty) - Min(Dt.Qty)", "2.5"},
        {"'ผู้สั่งซื้อ' + Chr(10) + 'Purchaser'", "ผู้สั่งซื้อ\nPurchaser"},
        {"Twice(21)", "42"},
        {"twice(Sum(Dt.Qty))", "20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

TEST(ReportExpression, MistakesAreReportedWithWhatIsWrong)
{
    // Both compile mistakes (unknown name, unclosed text) and evaluation mistakes (division by
    // zero) must arrive as ReportError, because eval runs both steps.
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"Hd.Missing", "unknown name 'Hd.Missing'"},
        {"'not closed", "not closed"},
        {"1 +", "a value is missing"},
        {"(1 + 2", "')' is missing"},
        {"Copy('a')", "COPY takes 3 values"},
        {"Hd.Total / 0", "division by zero"},
        {"5 mod 0", "divides by zero"},
        {"Nothing(1)", "Unknown function Nothing"},
        {"'abc' * 2", "'abc' is not a valid floating point value"},
        {"1 ; 2", "unexpected ';'"},
    };
    for (const auto& c : cases) {
        try {
            eval(QString::fromUtf8(c.expression));
            // Reached only when nothing was thrown. The loop goes on to the next case.
            ADD_FAILURE() << c.expression << " gave no error";
        } catch (const ReportError& e) {
            // contains rather than equality, so a message may add its own context around the
            // expected words.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.expression << ": " << e.what();
        }
    }
}

// Bracketed parts are expressions and the rest is literal. "[[" gives one literal bracket. A
// bracket inside a quoted string, as in '[ว่าง]', does not close the expression. The number format
// applies to numeric values: 1250.5 becomes 1,250.50 with "#,##0.00" and 1250.5 without it.
TEST(ReportExpression, TextTemplatesMixLiteralsAndFormattedValues)
{
    Fixture f;
    const struct {
        const char* text;
        const char* numberFormat;
        const char* expected;
    } cases[] = {
        {"เลขที่ [Trim(Hd.PoNo)]", "", "เลขที่ PO26000001"},
        {"[Hd.Total]", "#,##0.00", "1,250.50"},
        {"[Hd.Total] บาท", "", "1250.5 บาท"},
        {"วันที่ [Hd.PoDate]", "", "วันที่ 11/12/2026"},
        {"[[ไม่ใช่สูตร]", "", "[ไม่ใช่สูตร]"},
        {"[IIF(Hd.Remark = '', '[ว่าง]', Hd.Remark)]", "", "[ว่าง]"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const TextTemplate t = TextTemplate::compile(QString::fromUtf8(c.text), f);
        EXPECT_EQ(t.evaluate(f, QString::fromUtf8(c.numberFormat), QString()), QString::fromUtf8(c.expected)) << c.text;
    }
    // An expression bracket that is never closed fails at compile time, not at evaluate.
    EXPECT_THROW(TextTemplate::compile(QStringLiteral("[Hd.Total"), f), ReportError);
}
