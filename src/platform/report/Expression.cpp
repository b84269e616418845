/*
 * Compiles report expressions into trees of shared Node objects and runs them against a Runtime.
 * Parser reads one token ahead; its functions, from orExpr down to primary, each handle one
 * precedence level. Names are resolved through the Scope while parsing, so an unknown name fails
 * at compile time rather than when the report runs. run walks the tree and goes to the Runtime for
 * name values, aggregate rows and user functions. TextTemplate splits a text into literal pieces
 * and bracketed expressions, compiling each expression once. The value helpers at the end
 * (isNumber, toNumber, isTrue, toText, formatDate) set the loose typing that every operator relies
 * on.
 */
#include "platform/report/Expression.h"

#include "platform/text/NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace meridox::report {

namespace {

// Converts a UTF-8 literal to a QString; it is used for every message and every table key below.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// The kind of a Node. Const and Name need no args; Builtin also uses Node::fn, Aggregate uses
// Node::agg, and User uses Node::name.
enum class Op {
    Const,
    Name,
    Neg,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    Iif,
    Builtin,
    User,
    Aggregate
};

enum class Fn {
    Trim,
    LTrim,
    RTrim,
    Upper,
    Lower,
    Copy,
    Length,
    Pos,
    Str,
    Val,
    FormatFloat,
    FormatDateTime,
    DateToStr,
    Int,
    Frac,
    Round,
    Abs,
    MaxNum,
    MinNum,
    YearOf,
    MonthOf,
    DayOf,
    Chr
};
enum class Agg { Sum, Count, Avg, Min, Max };

// Arity bounds for a builtin. call() checks them while parsing, so builtin() can index args
// without checking their count again.
struct Builtin {
    Fn fn;
    int minArgs;
    int maxArgs;
};

// Keys are upper case because call() upper-cases the name before the lookup. Several names share
// one Fn (UPPER and UPPERCASE, VAL and STRTOFLOAT). The function-local static is built on first
// use.
const QHash<QString, Builtin>& builtins()
{
    static const QHash<QString, Builtin> map{
        {S("TRIM"), {Fn::Trim, 1, 1}},
        {S("LTRIM"), {Fn::LTrim, 1, 1}},
        {S("RTRIM"), {Fn::RTrim, 1, 1}},
        {S("UPPERCASE"), {Fn::Upper, 1, 1}},
        {S("UPPER"), {Fn::Upper, 1, 1}},
        {S("LOWERCASE"), {Fn::Lower, 1, 1}},
        {S("LOWER"), {Fn::Lower, 1, 1}},
        {S("COPY"), {Fn::Copy, 3, 3}},
        {S("LENGTH"), {Fn::Length, 1, 1}},
        {S("POS"), {Fn::Pos, 2, 2}},
        {S("STR"), {Fn::Str, 1, 1}},
        {S("VAL"), {Fn::Val, 1, 1}},
        {S("STRTOFLOAT"), {Fn::Val, 1, 1}},
        {S("FORMATFLOAT"), {Fn::FormatFloat, 2, 2}},
        {S("FORMATDATETIME"), {Fn::FormatDateTime, 2, 2}},
        {S("DATETOSTR"), {Fn::DateToStr, 1, 1}},
        {S("INT"), {Fn::Int, 1, 1}},
        {S("FRAC"), {Fn::Frac, 1, 1}},
        {S("ROUND"), {Fn::Round, 1, 2}},
        {S("ABS"), {Fn::Abs, 1, 1}},
        {S("MAXNUM"), {Fn::MaxNum, 2, 2}},
        {S("MINNUM"), {Fn::MinNum, 2, 2}},
        {S("YEAROF"), {Fn::YearOf, 1, 1}},
        {S("MONTHOF"), {Fn::MonthOf, 1, 1}},
        {S("DAYOF"), {Fn::DayOf, 1, 1}},
        {S("CHR"), {Fn::Chr, 1, 1}},
    };
    return map;
}

// Looked up only after IIF and the builtins have been tried, with the same upper-case key.
const QHash<QString, Agg>& aggregates()
{
    static const QHash<QString, Agg> map{{S("SUM"), Agg::Sum},
                                         {S("COUNT"), Agg::Count},
                                         {S("AVG"), Agg::Avg},
                                         {S("MIN"), Agg::Min},
                                         {S("MAX"), Agg::Max}};
    return map;
}

} // namespace

// A compiled expression node. Each field other than op and args matters only for the op noted
// beside it, and children are held as pointers to const.
struct Node {
    Op op = Op::Const;
    QVariant value;     // Const
    NameRef ref;        // Name
    Fn fn = Fn::Trim;   // Builtin
    Agg agg = Agg::Sum; // Aggregate
    QString name;       // User
    std::vector<std::shared_ptr<const Node>> args;
};

namespace {

using NodePtr = std::shared_ptr<const Node>;

// ---- reading

struct Token {
    // pos is the offset where the token starts; fail() reports it as a 1-based character position.
    enum Kind { End, Number, String, Ident, Symbol };
    Kind kind = End;
    QString text;
    double number = 0;
    int pos = 0;
};

// Digits cannot start an identifier because advance() reads them as a Number first.
bool identStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
// Digits and '#' may follow the first character. Dots are handled in advance(), not here.
bool identPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Holds the text and the scope by reference, so both must outlive the parser. m_tok is the single
// lookahead token, and the constructor reads the first one.
class Parser {
public:
    Parser(const QString& text, const Scope& scope) : m_text(text), m_scope(scope) { advance(); }

    // Whatever remains after the top-level expression is an error: "1 2" fails at the '2'.
    NodePtr parseAll()
    {
        NodePtr n = orExpr();
        if (m_tok.kind != Token::End)
            fail(S("unexpected '%1'").arg(m_tok.text));
        return n;
    }

private:
    // Reports the current token's start plus one. For example, a token at offset 4 is reported as
    // character 5.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(S("Expression \"%1\": %2 (at character %3)").arg(m_text, what).arg(m_tok.pos + 1));
    }

    // Skips whitespace and reads one token into m_tok. At the end of the text it leaves kind End,
    // with pos equal to the text's length.
    void advance()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        m_tok.pos = m_pos;
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
            int end = m_pos;
            while (end < m_text.size() && (m_text[end].isDigit() || m_text[end] == u'.'))
                ++end;
            m_tok.kind = Token::Number;
            m_tok.text = m_text.mid(m_pos, end - m_pos);
            bool ok = false;
            m_tok.number = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(S("'%1' is not a number").arg(m_tok.text));
            m_pos = end;
        } else if (c == u'\'') {
            QString s;
            int p = m_pos + 1;
            for (;;) {
                if (p >= m_text.size())
                    fail(S("a text is not closed with '"));
                if (m_text[p] == u'\'') {
                    // A doubled quote inside a text is one literal quote: 'it''s' gives it's.
                    if (p + 1 < m_text.size() && m_text[p + 1] == u'\'') {
                        s += u'\'';
                        p += 2;
                        continue;
                    }
                    break;
                }
                s += m_text[p++];
            }
            m_tok.kind = Token::String;
            m_tok.text = s;
            // Moves past the closing quote.
            m_pos = p + 1;
        } else if (identStart(c)) {
            int end = m_pos;
            // A dot joins the identifier only when an identifier start follows it, so
            // "orders.total" is one token handed whole to Scope::resolve, while "a.1" stops after
            // "a".
            while (end < m_text.size()
                   && (identPart(m_text[end])
                       || (m_text[end] == u'.' && end + 1 < m_text.size() && identStart(m_text[end + 1]))))
                ++end;
            m_tok.kind = Token::Ident;
            m_tok.text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
        } else {
            // The two-character operators are tried first so that "<=" is not read as "<" followed
            // by "=".
            static const QStringList two{S("<>"), S("<="), S(">=")};
            const QString pair = m_text.mid(m_pos, 2);
            m_tok.kind = Token::Symbol;
            if (two.contains(pair)) {
                m_tok.text = pair;
                m_pos += 2;
            } else if (QStringLiteral("+-*/=<>(),").contains(c)) {
                m_tok.text = c;
                ++m_pos;
            } else {
                m_tok.text = c;
                fail(S("unexpected '%1'").arg(c));
            }
        }
    }

    bool isSymbol(const char* s) const { return m_tok.kind == Token::Symbol && m_tok.text == QLatin1String(s); }
    // Keywords such as and, or, not, div and mod match in any case.
    bool isWord(const char* w) const
    {
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // The message differs at the end of input, because there is no token text to quote.
    void expect(const char* s)
    {
        if (!isSymbol(s))
            fail(m_tok.kind == Token::End ? S("'%1' is missing").arg(QLatin1String(s))
                                          : S("'%1' expected instead of '%2'").arg(QLatin1String(s), m_tok.text));
        advance();
    }

    static NodePtr make(Op op, std::vector<NodePtr> args)
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = std::move(args);
        return n;
    }

    // Lowest precedence and left-associative: "a or b and c" means "a or (b and c)".
    NodePtr orExpr()
    {
        NodePtr l = andExpr();
        while (isWord("or")) {
            advance();
            l = make(Op::Or, {l, andExpr()});
        }
        return l;
    }
    NodePtr andExpr()
    {
        NodePtr l = notExpr();
        while (isWord("and")) {
            advance();
            l = make(Op::And, {l, notExpr()});
        }
        return l;
    }
    // NOT binds looser than a comparison, so "not a = b" means "not (a = b)". Repeated NOTs nest.
    NodePtr notExpr()
    {
        if (isWord("not")) {
            advance();
            return make(Op::Not, {notExpr()});
        }
        return comparison();
    }
    // Only one comparison is allowed. In "a < b < c" the second '<' is left over and parseAll
    // fails. The order of entries does not matter, because two-character symbols already arrive as
    // one token.
    NodePtr comparison()
    {
        NodePtr l = additive();
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"<", Op::Lt},
                                                         {"<=", Op::Le}, {">", Op::Gt},  {">=", Op::Ge}};
        for (const auto& [s, op] : ops)
            if (isSymbol(s)) {
                advance();
                return make(op, {l, additive()});
            }
        return l;
    }
    // Left-associative: 10 - 3 - 2 is built as (10 - 3) - 2 = 5.
    NodePtr additive()
    {
        NodePtr l = multiplicative();
        for (;;) {
            if (isSymbol("+")) {
                advance();
                l = make(Op::Add, {l, multiplicative()});
            } else if (isSymbol("-")) {
                advance();
                l = make(Op::Sub, {l, multiplicative()});
            } else {
                return l;
            }
        }
    }
    // div and mod are words, not symbols, and share the level of * and /.
    NodePtr multiplicative()
    {
        NodePtr l = unary();
        for (;;) {
            Op op;
            if (isSymbol("*"))
                op = Op::Mul;
            else if (isSymbol("/"))
                op = Op::Div;
            else if (isWord("div"))
                op = Op::IntDiv;
            else if (isWord("mod"))
                op = Op::Mod;
            else
                return l;
            advance();
            l = make(op, {l, unary()});
        }
    }
    // Unary minus binds tighter than *, so -2*3 is (-2)*3. A unary plus is dropped.
    NodePtr unary()
    {
        if (isSymbol("-")) {
            advance();
            return make(Op::Neg, {unary()});
        }
        if (isSymbol("+")) {
            advance();
            return unary();
        }
        return primary();
    }

    NodePtr constant(const QVariant& v)
    {
        auto n = std::make_shared<Node>();
        n->op = Op::Const;
        n->value = v;
        return n;
    }

    // An identifier followed by "(" is a call. Otherwise true, false, null and nil are tried
    // before the scope, so a scope name spelt like one of them is never reached.
    NodePtr primary()
    {
        if (m_tok.kind == Token::Number) {
            const double v = m_tok.number;
            advance();
            return constant(v);
        }
        if (m_tok.kind == Token::String) {
            const QString v = m_tok.text;
            advance();
            return constant(v);
        }
        if (isSymbol("(")) {
            advance();
            NodePtr n = orExpr();
            expect(")");
            return n;
        }
        if (m_tok.kind != Token::Ident)
            fail(m_tok.kind == Token::End ? S("a value is missing") : S("unexpected '%1'").arg(m_tok.text));
        const QString name = m_tok.text;
        advance();
        if (isSymbol("("))
            return call(name);
        if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return constant(true);
        if (name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return constant(false);
        if (name.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
            return constant(QVariant());
        // Resolved once here. Evaluation then uses only the NameRef.
        const std::optional<NameRef> ref = m_scope.resolve(name);
        if (!ref)
            fail(S("unknown name '%1'").arg(name));
        auto n = std::make_shared<Node>();
        n->op = Op::Name;
        n->ref = *ref;
        return n;
    }

    // The arguments are parsed before the name is checked, so an error inside an argument is
    // reported first. The checks go in order: IIF, then builtins, then aggregates. Any other name
    // becomes a User call, which is checked only when the Runtime runs it.
    NodePtr call(const QString& name)
    {
        advance(); // "("
        std::vector<NodePtr> args;
        if (!isSymbol(")")) {
            args.push_back(orExpr());
            while (isSymbol(",")) {
                advance();
                args.push_back(orExpr());
            }
        }
        expect(")");
        const QString upper = name.toUpper();
        auto n = std::make_shared<Node>();
        n->args = std::move(args);
        const int count = static_cast<int>(n->args.size());
        if (upper == QLatin1String("IIF")) {
            if (count != 3)
                fail(S("IIF takes 3 values"));
            n->op = Op::Iif;
        } else if (const auto b = builtins().constFind(upper); b != builtins().constEnd()) {
            if (count < b->minArgs || count > b->maxArgs)
                fail(S("%1 takes %2 values")
                         .arg(upper)
                         .arg(b->minArgs == b->maxArgs ? QString::number(b->minArgs)
                                                       : S("%1 or %2").arg(b->minArgs).arg(b->maxArgs)));
            n->op = Op::Builtin;
            n->fn = b->fn;
        } else if (const auto a = aggregates().constFind(upper); a != aggregates().constEnd()) {
            // An aggregate takes at most one value, and only COUNT may take none. COUNT() counts
            // rows, while COUNT(x) counts the rows where x is not null.
            if (count > 1 || (count == 0 && *a != Agg::Count))
                fail(S("%1 takes one value").arg(upper));
            n->op = Op::Aggregate;
            n->agg = *a;
        } else {
            // The name keeps its original case for the Runtime; only the lookups above use the
            // upper-case form.
            n->op = Op::User;
            n->name = name;
        }
        return n;
    }

    const QString& m_text;
    const Scope& m_scope;
    int m_pos = 0;
    Token m_tok;
};

// ---- running

bool isText(const QVariant& v)
{
    // Only QString counts as text; other types that can convert to a string do not.
    return v.metaType().id() == QMetaType::QString;
}

bool isDate(const QVariant& v)
{
    const int t = v.metaType().id();
    return t == QMetaType::QDate || t == QMetaType::QDateTime;
}

// A text is tried first as an ISO date on its first ten characters, so a trailing time part is
// ignored, and then as dd/MM/yyyy. Anything else, including a number, gives an invalid QDate.
QDate dateOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (isText(v)) {
        const QString s = v.toString().trimmed();
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
        return d;
    }
    return {};
}

// Turns an infinity or NaN from + - * / into a ReportError. For example, 1/0 produces infinity and
// throws.
double checkedNumber(double v)
{
    if (!std::isfinite(v))
        throw ReportError(S("A calculation of the report gave no number (a division by zero or an overflow)"));
    return v;
}

// Compares numerically when each side is a number (Bool included) or null, unless both are null.
// So null against 5 compares 0 with 5 and gives -1. Two nulls fall through to the text comparison,
// where both are empty and therefore equal. Two dates compare as date-times. Any other mix
// compares the texts case-sensitively, which makes 5 and '5' equal, and a text here is never
// passed to toNumber, so it cannot throw.
int compare(const QVariant& a, const QVariant& b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if ((isNumber(a) || aNull) && (isNumber(b) || bNull) && !(aNull && bNull)) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDate(a) && isDate(b)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = toText(a).compare(toText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Decimals are clamped to 0..15, so a negative count rounds to a whole number. Rounding is done by
// formatting with a picture such as "0.00" for 2 and reading the text back.
QVariant roundTo(double v, int decimals)
{
    decimals = std::clamp(decimals, 0, 15);
    const QString picture = decimals ? S("0.") + QString(decimals, u'0') : S("0");
    return formatNumber(v, picture).toDouble();
}

QVariant run(const Node& n, Runtime& rt);

// Evaluates the argument again on every call; nothing is cached.
QVariant arg(const Node& n, int i, Runtime& rt)
{
    return run(*n.args[static_cast<size_t>(i)], rt);
}

QVariant builtin(const Node& n, Runtime& rt)
{
    auto text = [&](int i) { return toText(arg(n, i, rt)); };
    auto number = [&](int i) { return toNumber(arg(n, i, rt)); };
    switch (n.fn) {
    case Fn::Trim: return text(0).trimmed();
    case Fn::LTrim: {
        const QString s = text(0);
        int i = 0;
        while (i < s.size() && s[i].isSpace())
            ++i;
        return s.mid(i);
    }
    case Fn::RTrim: {
        QString s = text(0);
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    }
    case Fn::Upper: return text(0).toUpper();
    case Fn::Lower: return text(0).toLower();
    // The start is 1-based and raised to at least 1. COPY('abcdef', 2, 3) takes mid(1, 3) = "bcd",
    // and a count of zero or less gives an empty text.
    case Fn::Copy: {
        const QString s = text(0);
        const int start = std::max(1, static_cast<int>(number(1)));
        const int count = static_cast<int>(number(2));
        return count <= 0 ? QString() : s.mid(start - 1, count);
    }
    case Fn::Length: return static_cast<double>(text(0).size());
    // POS(sub, s) gives a 1-based index, or 0 when sub is absent: POS('c', 'abc') = 3, and
    // indexOf's -1 becomes 0.
    case Fn::Pos: return static_cast<double>(text(1).indexOf(text(0)) + 1);
    case Fn::Str: return toText(arg(n, 0, rt));
    case Fn::Val: return toNumber(arg(n, 0, rt));
    // The picture comes first and the value second, for both FormatFloat and FormatDateTime.
    case Fn::FormatFloat: return formatNumber(number(1), text(0));
    case Fn::FormatDateTime: return formatDate(arg(n, 1, rt), text(0));
    case Fn::DateToStr: return formatDate(arg(n, 0, rt), QString());
    // Truncates toward zero, so INT(-2.7) = -2, and Frac keeps the sign of its value.
    case Fn::Int: return std::trunc(number(0));
    case Fn::Frac: {
        const double v = number(0);
        return v - std::trunc(v);
    }
    case Fn::Round: return roundTo(number(0), n.args.size() > 1 ? static_cast<int>(number(1)) : 0);
    case Fn::Abs: return std::fabs(number(0));
    case Fn::MaxNum: return std::max(number(0), number(1));
    case Fn::MinNum: return std::min(number(0), number(1));
    case Fn::Chr: {
        // The code point is clamped to 0..0x10FFFF and any fraction is truncated.
        const auto code = static_cast<char32_t>(std::clamp(number(0), 0.0, 1114111.0));
        return QString::fromUcs4(&code, 1);
    }
    case Fn::YearOf:
    case Fn::MonthOf:
    case Fn::DayOf: {
        // No date, no year: an empty value rather than year 0.
        const QDate d = dateOf(arg(n, 0, rt));
        if (!d.isValid())
            return {};
        return static_cast<double>(n.fn == Fn::YearOf ? d.year() : (n.fn == Fn::MonthOf ? d.month() : d.day()));
    }
    }
    return {};
}

// The Runtime chooses the rows and calls the lambda once per row, so run() on args[0] sees that
// row's values. Null values are skipped. For the values 2, null and 4, SUM is 6, COUNT is 2 and
// AVG is 3. With no values, AVG gives 0 while MIN and MAX give null.
QVariant aggregate(const Node& n, Runtime& rt)
{
    double sum = 0;
    int count = 0;
    std::optional<double> low, high;
    rt.forEachAggregateRow([&] {
        if (n.args.empty()) {
            ++count;
            return;
        }
        const QVariant v = run(*n.args[0], rt);
        if (v.isNull() || !v.isValid())
            return;
        const double x = toNumber(v);
        sum += x;
        ++count;
        low = low ? std::min(*low, x) : x;
        high = high ? std::max(*high, x) : x;
    });
    switch (n.agg) {
    case Agg::Sum: return sum;
    case Agg::Count: return static_cast<double>(count);
    case Agg::Avg: return count ? sum / count : 0.0;
    case Agg::Min: return low ? QVariant(*low) : QVariant();
    case Agg::Max: return high ? QVariant(*high) : QVariant();
    }
    return {};
}

QVariant run(const Node& n, Runtime& rt)
{
    switch (n.op) {
    case Op::Const: return n.value;
    case Op::Name: return rt.value(n.ref);
    case Op::Neg: return -toNumber(arg(n, 0, rt));
    case Op::Not: return !isTrue(arg(n, 0, rt));
    // C++ && and || short-circuit, so the right side is not evaluated once the left side decides.
    // IIF likewise runs only the chosen branch.
    case Op::And: return isTrue(arg(n, 0, rt)) && isTrue(arg(n, 1, rt));
    case Op::Or: return isTrue(arg(n, 0, rt)) || isTrue(arg(n, 1, rt));
    case Op::Iif: return isTrue(arg(n, 0, rt)) ? arg(n, 1, rt) : arg(n, 2, rt);
    // Text on either side concatenates: 1 + 'a' gives "1a". A date plus a non-date adds whole
    // days, with any fraction truncated. Two dates fall through to adding their day numbers.
    case Op::Add: {
        const QVariant a = arg(n, 0, rt), b = arg(n, 1, rt);
        if (isText(a) || isText(b))
            return toText(a) + toText(b);
        if (isDate(a) && !isDate(b))
            return dateOf(a).addDays(static_cast<qint64>(toNumber(b)));
        return checkedNumber(toNumber(a) + toNumber(b));
    }
    case Op::Sub: {
        const QVariant a = arg(n, 0, rt), b = arg(n, 1, rt);
        // A date minus a date gives the days from b to a; a date minus a number goes back that
        // many days.
        if (isDate(a) && isDate(b))
            return static_cast<double>(dateOf(b).daysTo(dateOf(a)));
        if (isDate(a))
            return dateOf(a).addDays(-static_cast<qint64>(toNumber(b)));
        return checkedNumber(toNumber(a) - toNumber(b));
    }
    case Op::Mul: return checkedNumber(toNumber(arg(n, 0, rt)) * toNumber(arg(n, 1, rt)));
    case Op::Div: return checkedNumber(toNumber(arg(n, 0, rt)) / toNumber(arg(n, 1, rt)));
    // Both sides are truncated to integers first. C++ integer division truncates toward zero, so
    // -7 div 2 = -3 and -7 mod 2 = -1. Zero is checked here because integer division by zero has
    // no result to check afterwards.
    case Op::IntDiv:
    case Op::Mod: {
        const auto a = static_cast<qint64>(std::trunc(toNumber(arg(n, 0, rt))));
        const auto b = static_cast<qint64>(std::trunc(toNumber(arg(n, 1, rt))));
        if (b == 0)
            throw ReportError(S("A calculation of the report divides by zero"));
        return static_cast<double>(n.op == Op::IntDiv ? a / b : a % b);
    }
    case Op::Eq: return compare(arg(n, 0, rt), arg(n, 1, rt)) == 0;
    case Op::Ne: return compare(arg(n, 0, rt), arg(n, 1, rt)) != 0;
    case Op::Lt: return compare(arg(n, 0, rt), arg(n, 1, rt)) < 0;
    case Op::Le: return compare(arg(n, 0, rt), arg(n, 1, rt)) <= 0;
    case Op::Gt: return compare(arg(n, 0, rt), arg(n, 1, rt)) > 0;
    case Op::Ge: return compare(arg(n, 0, rt), arg(n, 1, rt)) >= 0;
    case Op::Builtin: return builtin(n, rt);
    case Op::Aggregate: return aggregate(n, rt);
    // Every argument is evaluated before the Runtime sees the name. A false return from
    // userFunction means the name is unknown.
    case Op::User: {
        QVariantList args;
        for (const auto& a : n.args)
            args << run(*a, rt);
        QVariant result;
        if (!rt.userFunction(n.name, args, result))
            throw ReportError(S("Unknown function %1 in the report").arg(n.name));
        return result;
    }
    }
    return {};
}

} // namespace

// ---- Expression

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression&) = default;
Expression& Expression::operator=(const Expression&) = default;

// A blank or whitespace-only text gives an Expression with no root; evaluate() then returns an
// invalid QVariant, which the value helpers treat as null.
Expression Expression::compile(const QString& text, const Scope& scope)
{
    Expression e;
    if (text.trimmed().isEmpty())
        return e;
    Parser p(text, scope);
    e.m_root = p.parseAll();
    return e;
}

QVariant Expression::evaluate(Runtime& runtime) const
{
    return m_root ? run(*m_root, runtime) : QVariant();
}

// ---- TextTemplate

TextTemplate TextTemplate::compile(const QString& text, const Scope& scope)
{
    // Splits the text into literal pieces and expression pieces, and "[[" stands for a literal
    // "[". For example, "Total: [sum(x)] [[ea]" gives "Total: ", then the expression sum(x), then
    // " [ea]".
    TextTemplate t;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        // The expression runs to the matching "]"; quoted texts may hold brackets.
        int depth = 1;
        int j = i + 1;
        bool quoted = false;
        // Each quote flips the quoted state, so a doubled quote inside a text flips it twice and
        // brackets inside quotes are not counted. Nested '[' raise the depth, so the piece ends
        // only at the matching ']'.
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            if (d == u'\'')
                quoted = !quoted;
            else if (!quoted && d == u'[')
                ++depth;
            else if (!quoted && d == u']' && --depth == 0)
                break;
        }
        if (j >= text.size())
            throw ReportError(S("Text \"%1\": a '[' is not closed with ']'").arg(text));
        // The pending literal is flushed first so that the pieces keep their order in the text.
        if (!literal.isEmpty()) {
            t.m_pieces.append({literal, {}});
            literal.clear();
        }
        const QString source = text.mid(i + 1, j - i - 1);
        if (source.trimmed().isEmpty())
            throw ReportError(S("Text \"%1\": empty []").arg(text));
        // Compiled now, so a bad expression throws while the template is compiled.
        t.m_pieces.append({QString(), Expression::compile(source, scope)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.m_pieces.append({literal, {}});
    return t;
}

// A template that is one literal is returned as it is, and an empty template gives an empty text.
// The number picture applies only when it is non-empty and the value is not a Bool, so booleans
// still print True or False. Dates use dateFormat, and formatDate uses its default picture when
// that is empty.
QString TextTemplate::evaluate(Runtime& runtime, const QString& numberFormat, const QString& dateFormat) const
{
    if (m_pieces.size() == 1 && m_pieces[0].expression.isEmpty())
        return m_pieces[0].literal;
    QString out;
    for (const Piece& p : m_pieces) {
        if (p.expression.isEmpty()) {
            out += p.literal;
            continue;
        }
        const QVariant v = p.expression.evaluate(runtime);
        if (isNumber(v) && !numberFormat.isEmpty() && v.metaType().id() != QMetaType::Bool)
            out += formatNumber(toNumber(v), numberFormat);
        else if (isDate(v))
            out += formatDate(v, dateFormat);
        else
            out += toText(v);
    }
    return out;
}

// True also for an empty template.
bool TextTemplate::isConstant() const
{
    for (const Piece& p : m_pieces)
        if (!p.expression.isEmpty())
            return false;
    return true;
}

// ---- values

bool isNumber(const QVariant& v)
{
    // Bool counts as a number, so true + 1 gives 2, and comparisons treat booleans numerically.
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

double toNumber(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    if (isNumber(v))
        return v.toDouble();
    if (isText(v)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw ReportError(S("'%1' is not a valid floating point value").arg(s));
        return d;
    }
    if (isDate(v))
        return static_cast<double>(QDate(1899, 12, 30).daysTo(dateOf(v)));
    return v.toDouble();
}

// Any non-empty text is true, including "0" and "False". Dates and other types that are not null
// are true.
bool isTrue(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    if (isText(v))
        return !v.toString().isEmpty();
    return true;
}

// A whole double below 1e15 prints with no decimals, so 3.0 gives "3". Other doubles use up to 15
// significant digits, so 2.5 gives "2.5".
QString toText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::fabs(d) < 1e15 && d == std::trunc(d))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool: return v.toBool() ? S("True") : S("False");
    case QMetaType::QDate:
    case QMetaType::QDateTime: return formatDate(v, QString());
    default: return v.toString();
    }
}

// A date-time is used as it is; anything else goes through dateOf at midnight, and an invalid
// result gives an empty text. Picture letters are read in any case, and each run of one letter is
// counted as a unit.
QString formatDate(const QVariant& v, const QString& picture)
{
    QDateTime dt;
    if (v.metaType().id() == QMetaType::QDateTime)
        dt = v.toDateTime();
    else
        dt = QDateTime(dateOf(v), QTime(0, 0));
    if (!dt.isValid())
        return {};
    const QString pic = picture.isEmpty() ? S("dd/mm/yyyy") : picture;
    QString out;
    int i = 0;
    bool afterHour = false;
    // Counts how many characters, starting at i, match c in any case.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < pic.size() && pic[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < pic.size()) {
        const QChar c = pic[i].toLower();
        int n = 1;
        if (c == u'd') {
            n = run(c);
            // One d gives the day unpadded; two or more give two digits.
            out += n >= 2 ? dt.toString(S("dd")) : QString::number(dt.date().day());
        } else if (c == u'm') {
            n = run(c);
            // "m" right after an hour is minutes, as the classic engine read it.
            const int value = afterHour ? dt.time().minute() : dt.date().month();
            out += n >= 2 ? QString::number(value).rightJustified(2, u'0') : QString::number(value);
        } else if (c == u'y') {
            n = run(c);
            // Up to two y give the last two digits, zero-padded; three or more give the full year.
            out += n <= 2 ? QString::number(dt.date().year() % 100).rightJustified(2, u'0')
                          : QString::number(dt.date().year());
        } else if (c == u'h') {
            n = run(c);
            out += n >= 2 ? QString::number(dt.time().hour()).rightJustified(2, u'0')
                          : QString::number(dt.time().hour());
            // Marks that the next "m" means minutes. ':' keeps the mark, so "hh:mm" shows minutes
            // while "hh mm" shows the month, because the space clears it.
            afterHour = true;
            i += n;
            continue;
        } else if (c == u'n') {
            n = run(c);
            out += QString::number(dt.time().minute()).rightJustified(n >= 2 ? 2 : 1, u'0');
        } else if (c == u's') {
            n = run(c);
            out += QString::number(dt.time().second()).rightJustified(n >= 2 ? 2 : 1, u'0');
        } else {
            out += pic[i];
            if (c != u':')
                afterHour = false;
            i += n;
            continue;
        }
        // Any letter other than h clears the mark, so only an "m" right after an hour, or after
        // colons that follow it, reads as minutes.
        afterHour = false;
        i += n;
    }
    return out;
}

} // namespace meridox::report
