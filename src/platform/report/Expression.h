#pragma once
// The expressions of report definitions: literals ('text', 12.5), names
// (DocNo, Hd.PoNo, Page#), operators, the engine's own functions and the
// program's user functions. An expression is compiled once, with its names
// looked up, and evaluated for every row it prints.
#include "platform/os/Errors.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace meridox::report {

// A definition that cannot be read, a name that does not exist, a value that
// cannot be computed: nothing of the report is printed.
// Its message starts "Form error: " (once, however often it is wrapped with
// the place it arose), so the error window can say what kind of fault it is.
class ReportError : public Error {
public:
    explicit ReportError(const QString& message)
        : Error(message.contains(QLatin1String("Form error: ")) ? message : QStringLiteral("Form error: ") + message)
    {
    }
};

// Where a name of an expression gets its value: a field of a data set (table,
// column), a variable, or a value the layout knows (page number, line number).
struct NameRef {
    enum Kind { Field, Variable, Special };
    Kind kind = Special;
    int index = 0;
    int column = 0;
};

// Names known while compiling.
class Scope {
public:
    virtual ~Scope() = default;
    // The reference of a name (as written, e.g. "Hd.PoNo"), or nothing when unknown.
    virtual std::optional<NameRef> resolve(const QString& name) const = 0;
};

// What an expression asks while it runs.
class Runtime {
public:
    virtual ~Runtime() = default;
    virtual QVariant value(const NameRef& ref) = 0;
    // A function the engine does not know itself; true when answered.
    virtual bool userFunction(const QString& name, const QVariantList& args, QVariant& result) = 0;
    // Runs `each` with every row that an aggregate (SUM, COUNT...) covers made current.
    virtual void forEachAggregateRow(const std::function<void()>& each) = 0;
};

struct Node;

class Expression {
public:
    Expression();
    ~Expression();
    Expression(const Expression&);
    Expression& operator=(const Expression&);

    // Throws ReportError naming the text and what is wrong in it.
    static Expression compile(const QString& text, const Scope& scope);
    QVariant evaluate(Runtime& runtime) const;
    bool isEmpty() const { return !m_root; }

private:
    std::shared_ptr<const Node> m_root;
};

// A text of a text object: literal text with expressions in square brackets,
// "เลขที่ [Hd.PoNo]". "[[" is a literal "[".
class TextTemplate {
public:
    static TextTemplate compile(const QString& text, const Scope& scope);
    // Numbers are written by `numberFormat` (a picture such as "#,##0.00") when
    // one is given, dates by `dateFormat` ("dd/mm/yyyy" when empty).
    QString evaluate(Runtime& runtime, const QString& numberFormat, const QString& dateFormat) const;
    bool isConstant() const;
    bool isEmpty() const { return m_pieces.isEmpty(); }

private:
    struct Piece {
        QString literal;
        Expression expression; // empty for a literal piece
    };
    QList<Piece> m_pieces;
};

// How values read and print.
bool isNumber(const QVariant& v);
double toNumber(const QVariant& v);
bool isTrue(const QVariant& v);
// The text of a value as a report prints it without a format: numbers in their
// shortest form (at most 15 significant digits), dates as dd/mm/yyyy.
QString toText(const QVariant& v);
// A date picture as the classic engine wrote them: d dd m mm yy yyyy h hh nn ss.
QString formatDate(const QVariant& v, const QString& picture);

} // namespace meridox::report
