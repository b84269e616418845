// Edits bound to a data set, on real widgets and real key events: typed text
// is written when the edit is left, in the field's own type, with exit events
// that carry the value the field held before; text that is no value of the
// field is refused and nothing of it is stored.
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataControls.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace meridox;
using ui::FieldKind;

namespace {

// Checks how typed text becomes a field value or a refusal, first through parseNumber,
// parseFieldText and refusalText directly, then on real DbEdit and DbDateEdit widgets driven by
// key events. The fixture creates a one-row Doc table on each engine, opens it in a DataSet and
// binds four edits to it through one DataSource. Each edit's entered and exited signals append to
// a log, so a test can assert a whole sequence as one string. RecordingDialogs replaces the dialog
// service, so refusals are collected as information texts rather than shown. Focus starts on a
// plain line edit and the log starts empty, so entering an edit is a real entered event.
TEST(FieldText, NumbersAsPeopleTypeThem)
{
    // A nullopt want means the text is refused. Commas are accepted only as groups of three digits
    // after the first group, so "1,25", ",5" and a trailing comma fail. No exponent form is
    // accepted.
    const struct {
        const char* typed;
        std::optional<double> want;
    } cases[] = {
        {"1,250.5", 1250.5}, {" 1250.50 ", 1250.5}, {"-3", -3.0}, {"+.75", 0.75}, {"12.", 12.0},
        {"1,234,567.891", 1234567.891}, {"0", 0.0},
        // Not a grouped number, a locale's decimal comma, or not a number at all.
        {"1,25", std::nullopt}, {"12,34,567", std::nullopt}, {",5", std::nullopt}, {"1,250,", std::nullopt},
        {"1.250,5", std::nullopt}, {"abc", std::nullopt}, {"1e5", std::nullopt}, {"-", std::nullopt},
        {".", std::nullopt}, {"1 250", std::nullopt}, {"12-", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::parseNumber(QString::fromLatin1(c.typed)), c.want) << c.typed;

    // Whole numbers, dates and blanks.
    EXPECT_EQ(ui::parseFieldText(QStringLiteral("1,200"), FieldKind::Integer), QVariant(qint64(1200)));
    // An Integer field refuses a fraction rather than rounding it.
    EXPECT_EQ(ui::parseFieldText(QStringLiteral("12.5"), FieldKind::Integer), std::nullopt);
    EXPECT_EQ(ui::parseFieldText(QStringLiteral("29/02/2028"), FieldKind::Date), QVariant(QDate(2028, 2, 29)));
    // 2027 is not a leap year, so 29 February that year is refused, while 2028 is accepted just
    // above.
    EXPECT_EQ(ui::parseFieldText(QStringLiteral("29/02/2027"), FieldKind::Date), std::nullopt);
    // An empty date mask and a blank number both give a null QVariant, which clears the field
    // rather than refusing it.
    EXPECT_EQ(ui::parseFieldText(QStringLiteral("//"), FieldKind::Date), QVariant());
    EXPECT_EQ(ui::parseFieldText(QStringLiteral("  "), FieldKind::Number), QVariant());
    // Date-times are read day first, and the hour may have one digit.
    EXPECT_EQ(ui::parseFieldText(QStringLiteral("01/12/2026 8:05"), FieldKind::DateTime),
              QVariant(QDateTime(QDate(2026, 12, 1), QTime(8, 5))));
}

// What a typed text stores, or why it is refused: text as typed, numbers
// within ±999,999,999.9999 (the field named when beyond), dates of the years
// 1900 to 2200 or of the Buddhist era 2400 to 2700.
TEST(FieldText, TypedTextIsStoredAsTypedOrRefusedWithTheValueNamed)
{
    // The range suffix follows the field's name and the quoted text, e.g. Quantity "1,000,000,000"
    // plus this suffix.
    const QString range = QStringLiteral(" เกินขอบเขตที่รับได้ (-999,999,999.9999 ถึง 999,999,999.9999)");
    const QString years = QStringLiteral(" (ปี ค.ศ. 1900 ถึง 2200 หรือ พ.ศ. 2400 ถึง 2700)");
    // Date refusals start with this prefix, then the quoted text, then either the year rule or the
    // expected pattern.
    const QString bad = QStringLiteral("วันที่ ไม่ถูกต้อง !! ");
    const struct {
        FieldKind kind;
        const char* typed;
        std::optional<QVariant> want;
        // Left empty when the text is accepted.
        QString refusal; // when refused
    } cases[] = {
        // "_" is a character like any other, except in a date's mask.
        {FieldKind::Text, "_", QVariant(QStringLiteral("_")), {}},
        {FieldKind::Text, " _ ", QVariant(QStringLiteral(" _ ")), {}},
        {FieldKind::Number, "_", std::nullopt, QStringLiteral("\"_\" ไม่ใช่ตัวเลข")},
        {FieldKind::Integer, "_", std::nullopt, QStringLiteral("\"_\" ไม่ใช่จำนวนเต็ม")},
        {FieldKind::Date, "__/__/____", QVariant(), {}},
        // The range of quantities, prices and amounts, both edges.
        {FieldKind::Number, "999,999,999.9999", QVariant(999999999.9999), {}},
        {FieldKind::Number, "-999999999.9999", QVariant(-999999999.9999), {}},
        {FieldKind::Number, "1,000,000,000", std::nullopt, QStringLiteral("Quantity \"1,000,000,000\"") + range},
        {FieldKind::Number, "-999999999.99991", std::nullopt, QStringLiteral("Quantity \"-999999999.99991\"") + range},
        {FieldKind::Number, "999999999999999999999", std::nullopt,
         QStringLiteral("Quantity \"999999999999999999999\"") + range},
        {FieldKind::Number, "1e308", std::nullopt, QStringLiteral("\"1e308\" ไม่ใช่ตัวเลข")},
        // Years: the Buddhist era converted, the rest within 1900 to 2200.
        {FieldKind::Date, "02/06/2568", QVariant(QDate(2025, 6, 2)), {}},
        {FieldKind::Date, "29/02/2567", QVariant(QDate(2024, 2, 29)), {}}, // 2024 is a leap year
        {FieldKind::Date, "01/01/2400", QVariant(QDate(1857, 1, 1)), {}},
        {FieldKind::Date, "31/12/2700", QVariant(QDate(2157, 12, 31)), {}},
        {FieldKind::Date, "01/01/1900", QVariant(QDate(1900, 1, 1)), {}},
        {FieldKind::Date, "31/12/2200", QVariant(QDate(2200, 12, 31)), {}},
        {FieldKind::Date, "31/12/1899", std::nullopt, bad + QStringLiteral("\"31/12/1899\"") + years},
        {FieldKind::Date, "01/01/2201", std::nullopt, bad + QStringLiteral("\"01/01/2201\"") + years},
        {FieldKind::Date, "31/12/2399", std::nullopt, bad + QStringLiteral("\"31/12/2399\"") + years},
        {FieldKind::Date, "01/01/2701", std::nullopt, bad + QStringLiteral("\"01/01/2701\"") + years},
        {FieldKind::Date, "31/02/2026", std::nullopt, bad + QStringLiteral("\"31/02/2026\" (วว/ดด/ปปปป)")},
        {FieldKind::Date, "2a/06/2025", std::nullopt, bad + QStringLiteral("\"2a/06/2025\" (วว/ดด/ปปปป)")},
        {FieldKind::DateTime, "02/06/2568 8:05", QVariant(QDateTime(QDate(2025, 6, 2), QTime(8, 5))), {}},
    };
    // The TextMatch-style table loop: parse each text, and check the message only for refused
    // ones.
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ui::parseFieldText(typed, c.kind), c.want);
        // "Quantity" is the field name passed in, which is why it heads the range refusals. Date
        // and text refusals do not name the field.
        if (!c.want)
            EXPECT_EQ(ui::refusalText(typed, c.kind, QStringLiteral("Quantity")), c.refusal);
    }
}

// Each test gets a fresh scratch database, dataset and window, so values written by one test never
// reach another.
class DataControlsTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        // Ownership passes to install. m_dialogs stays a non-owning alias that the tests use to
        // read the recorded messages, and install returns the previous service for TearDown.
        m_dialogs = new ui::RecordingDialogs;
        m_previous = ui::Dialogs::install(std::unique_ptr<ui::Dialogs>(m_dialogs));
        m_scratch = std::make_unique<test::ScratchDatabase>(GetParam());
        db::Database& d = m_scratch->db();
        const db::Dialect& x = d.dialect();
        // Column types come from the engine's dialect, so the same kinds (Text, Double, Integer,
        // Date) must be inferred on every engine.
        d.execute(QStringLiteral("CREATE TABLE Doc (Id %1, Code %2, Amount %3, Lines %4, DocDate %5)")
                      .arg(x.columnType(db::ColumnKind::Id, 0), x.columnType(db::ColumnKind::Text, 20),
                           x.columnType(db::ColumnKind::Double, 0), x.columnType(db::ColumnKind::Integer, 0),
                           x.columnType(db::ColumnKind::Date, 0)));
        d.execute(QStringLiteral("INSERT INTO Doc (Code, Amount, Lines, DocDate) VALUES ('a-1', 10, 1, '2026-12-01')"));
        m_ds = std::make_unique<db::DataSet>(d, QStringLiteral("SELECT Id, Code, Amount, Lines, DocDate FROM Doc"));
        // No object name is set on the DataSource, yet the kinds test expects it to be DHd.
        m_ds->setName(QStringLiteral("QHd"));
        m_ds->open();

        m_window = std::make_unique<QWidget>();
        auto* lay = new QVBoxLayout(m_window.get());
        // A widget outside the bound edits, so moving focus into any edit produces an entered
        // event.
        other = new QLineEdit(m_window.get());  // where the focus starts
        lay->addWidget(other);
        m_source = new ui::DataSource(*m_ds, m_window.get());
        code = new ui::DbEdit(m_source, QStringLiteral("Code"), m_window.get());
        code->setUpperCase(true);
        amount = new ui::DbEdit(m_source, QStringLiteral("Amount"), m_window.get());
        amount->setDisplayFormat(QStringLiteral("#,##0.00"));
        amount->setEditFormat(QStringLiteral("0.##"));
        lines = new ui::DbEdit(m_source, QStringLiteral("Lines"), m_window.get());
        date = new ui::DbDateEdit(m_source, QStringLiteral("DocDate"), m_window.get());
        // DbDateEdit is handled through its DbEdit base, so one pair of connections covers all
        // four edits.
        for (ui::DbEdit* e : {code, amount, lines, static_cast<ui::DbEdit*>(date)}) {
            lay->addWidget(e);
            QObject::connect(e, &ui::DbEdit::entered, [this, e](const QVariant& v) { log << e->field() + "+" + show(v); });
            QObject::connect(e, &ui::DbEdit::exited, [this, e](const QVariant& v) {
                // An exit entry has the form field-old=current, e.g. Amount-10=1250.5. This shows
                // both the value carried by the signal and what the dataset holds at that moment.
                log << e->field() + "-" + show(v) + "=" + show(m_ds->field(e->field()).variant());
            });
        }
        // Focus events need an active window. Without it, setFocus and the key clicks would not
        // produce entered and exited events.
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        (void)QTest::qWaitForWindowActive(m_window.get());
        other->setFocus();
        QApplication::processEvents();
        // Cleared so that focus moves made during setup do not show up in the tests' logs.
        log.clear();
    }
    void TearDown() override
    {
        // The window and its edits go first because they refer to the DataSource, which wraps
        // *m_ds. The dataset goes before the database it reads.
        m_window.reset();
        m_ds.reset();
        m_scratch.reset();
        // The previous service is restored only when this SetUp actually installed a replacement.
        if (m_dialogs)
            ui::Dialogs::install(std::move(m_previous));
    }
    // Dates are logged in ISO form, so the date edit's entry reads DocDate+2026-12-01. Null prints
    // as "null", and other values print through db::Value, e.g. 1250.5.
    static QString show(const QVariant& v)
    {
        if (v.isNull())
            return QStringLiteral("null");
        const db::Value x(v);
        return v.metaType().id() == QMetaType::QDate ? x.asDate().toString(Qt::ISODate) : x.asString();
    }
    void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Replaces the edit's text with keys, as a user would.
    void type(QLineEdit* e, const QString& text)
    {
        // Selecting all and then Backspace makes the typed keys replace the text instead of
        // appending to it.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }

    ui::RecordingDialogs* m_dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> m_previous;
    std::unique_ptr<test::ScratchDatabase> m_scratch;
    std::unique_ptr<db::DataSet> m_ds;
    std::unique_ptr<QWidget> m_window;
    ui::DataSource* m_source = nullptr;
    QLineEdit* other = nullptr;
    ui::DbEdit *code = nullptr, *amount = nullptr, *lines = nullptr;
    ui::DbDateEdit* date = nullptr;
    QStringList log;
};

TEST_P(DataControlsTest, KindsComeFromTheColumnsOnEitherEngine)
{
    EXPECT_EQ(code->kind(), FieldKind::Text);
    EXPECT_EQ(amount->kind(), FieldKind::Number);
    EXPECT_EQ(lines->kind(), FieldKind::Integer);
    EXPECT_EQ(date->kind(), FieldKind::Date);
    // The DataSource's name, not a name set in SetUp.
    EXPECT_EQ(m_source->objectName(), QStringLiteral("DHd"));
    // Shown by their display formats while not focused.
    EXPECT_EQ(amount->text(), QStringLiteral("10.00"));
    EXPECT_EQ(date->text(), QStringLiteral("01/12/2026"));
    // A window may say otherwise, e.g. for a field it added in memory.
    m_ds->addField(QStringLiteral("Size"));
    ui::DbEdit size(m_source, QStringLiteral("Size"));
    EXPECT_EQ(size.kind(), FieldKind::Text);
    size.setKind(FieldKind::Number);
    EXPECT_EQ(size.kind(), FieldKind::Number);
}

TEST_P(DataControlsTest, ANumberIsWrittenOnExitWithOneExitEventCarryingTheOldValue)
{
    focus(amount);
    // While focused, the edit shows the edit format "0.##", so 10.0 appears as 10. Once left, it
    // shows the display format, 1,250.50.
    EXPECT_EQ(amount->text(), QStringLiteral("10"));  // the edit format while typing
    type(amount, QStringLiteral("1,250.5"));
    // Typing alone writes nothing. The dataset still holds 10 until Tab leaves the edit.
    EXPECT_DOUBLE_EQ(m_ds->field(QStringLiteral("Amount")).asFloat(), 10.0);  // not on every key
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(m_ds->field(QStringLiteral("Amount")).asFloat(), 1250.5);
    EXPECT_EQ(m_ds->state(0), db::RowState::Modified);
    EXPECT_EQ(amount->text(), QStringLiteral("1,250.50"));
    EXPECT_EQ(QApplication::focusWidget(), lines);
    EXPECT_EQ(log.join(u' '), "Amount+10 Amount-10=1250.5 Lines+1");

    // Passing through without typing writes nothing, but is still an exit.
    QTest::keyClick(lines, Qt::Key_Tab);
    // mid(3) skips the three entries checked above. An exit without typing still logs the
    // unchanged value on both sides, 1=1.
    EXPECT_EQ(log.mid(3).join(u' '), "Lines-1=1 DocDate+2026-12-01");
    EXPECT_TRUE(m_dialogs->informations.isEmpty());
}

// Each case types bad text and then good text into the same edit. The exit after the good text
// must still carry the value from before the refused attempt.
TEST_P(DataControlsTest, TextThatIsNoValueOfTheFieldIsRefusedAndTheFocusStays)
{
    const struct {
        ui::DbEdit* edit;
        const char* bad;
        const char* message;
        const char* good;
        QVariant want;
    } cases[] = {
        {amount, "abc", "\"abc\" ไม่ใช่ตัวเลข", "-2.25", QVariant(-2.25)},
        {lines, "12.5", "\"12.5\" ไม่ใช่จำนวนเต็ม", "1,200", QVariant(qint64(1200))},
        {date, "31022026", "วันที่ ไม่ถูกต้อง !! \"31/02/2026\" (วว/ดด/ปปปป)", "15122026", QVariant(QDate(2026, 12, 15))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->field().toStdString());
        const QVariant before = m_ds->field(c.edit->field()).variant();
        focus(c.edit);
        // Cleared after focusing so that only the effects of the refused Tab are counted.
        log.clear();
        m_dialogs->clear();
        type(c.edit, QString::fromLatin1(c.bad));
        QTest::keyClick(c.edit, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(m_dialogs->informations, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(QApplication::focusWidget(), c.edit);
        // Compared through sameFieldValue with the edit's kind rather than by QVariant equality,
        // since the stored type may differ between engines.
        EXPECT_TRUE(ui::sameFieldValue(m_ds->field(c.edit->field()).variant(), before, c.edit->kind()));
        // A refusal keeps focus in the edit, so there is no exit and no other edit is entered.
        EXPECT_TRUE(log.isEmpty()) << log.join(u' ').toStdString();  // not left, and nothing else entered

        type(c.edit, QString::fromLatin1(c.good));
        QTest::keyClick(c.edit, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), c.edit);
        EXPECT_TRUE(ui::sameFieldValue(m_ds->field(c.edit->field()).variant(), c.want, c.edit->kind()));
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log[0].startsWith(c.edit->field() + "-" + show(before))) << log[0].toStdString();
    }
}

// The date mask would erase the selected date before dropping a key that is
// no digit, and the date would be stored as blank: the key is refused, the
// date stays. A year of the Buddhist era is shown converted.
TEST_P(DataControlsTest, AKeyThatIsNoDigitKeepsTheDate)
{
    // Includes the separator "/" and a Thai letter. Each must be refused with the date left whole,
    // not cleared by the mask.
    for (const char* key : {"a", "-", ".", "_", " ", "ก", "/"}) {
        SCOPED_TRACE(key);
        focus(date);
        date->selectAll();
        m_dialogs->clear();
        // Key_unknown carrying only text delivers the bare character, as typed text would arrive
        // from an input method.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(key));
        QApplication::sendEvent(date, &press);
        QApplication::processEvents();
        EXPECT_EQ(date->text(), QStringLiteral("01/12/2026"));
        // The date refusal for a single key is the same message refusalText gives for that key,
        // without a field name.
        EXPECT_EQ(m_dialogs->informations, QStringList{ui::refusalText(QString::fromUtf8(key), FieldKind::Date)});
        EXPECT_TRUE(m_dialogs->informations.value(0).startsWith(QStringLiteral("วันที่ ไม่ถูกต้อง !!")));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(m_ds->field(QStringLiteral("DocDate")).asDate(), QDate(2026, 12, 1));
    }
    focus(date);
    // 2568 of the Buddhist era is stored as 2025 (2568 − 543) and shown as 02/06/2025 once the
    // edit is left.
    type(date, QStringLiteral("02/06/2568"));
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(m_ds->field(QStringLiteral("DocDate")).asDate(), QDate(2025, 6, 2));
    EXPECT_EQ(date->text(), QStringLiteral("02/06/2025"));
}

TEST_P(DataControlsTest, CommitWritesTheFocusedEditBeforeAnAction)
{
    focus(code);
    type(code, QStringLiteral("p-0007"));
    // setUpperCase turns typed letters to capitals as they are entered, before anything is
    // written.
    EXPECT_EQ(code->text(), QStringLiteral("P-0007"));
    // commitPendingEdit writes the focused edit without moving focus, and returns true when
    // nothing was refused.
    EXPECT_TRUE(ui::commitPendingEdit(m_window.get()));
    EXPECT_EQ(m_ds->field(QStringLiteral("Code")).asString(), QStringLiteral("P-0007"));
    EXPECT_EQ(QApplication::focusWidget(), code);
    // As if left and entered again: the next exit compares with what was written.
    EXPECT_EQ(log.join(u' '), "Code+a-1 Code-a-1=P-0007 Code+P-0007");
    EXPECT_TRUE(ui::commitPendingEdit(m_window.get()));  // nothing typed since: no events
    QTest::keyClick(code, Qt::Key_Tab);
    EXPECT_EQ(log.mid(3, 1).join(u' '), "Code-P-0007=P-0007");

    focus(amount);
    // "12,5" is a decimal comma, not a three-digit group, so the commit is refused, returns false
    // and writes nothing.
    type(amount, QStringLiteral("12,5"));
    m_dialogs->clear();
    EXPECT_FALSE(ui::commitPendingEdit(m_window.get()));
    EXPECT_EQ(m_dialogs->informations, QStringList{QStringLiteral("\"12,5\" ไม่ใช่ตัวเลข")});
    EXPECT_DOUBLE_EQ(m_ds->field(QStringLiteral("Amount")).asFloat(), 10.0);
    EXPECT_EQ(QApplication::focusWidget(), amount);
}

TEST_P(DataControlsTest, AValueSetByCodeReplacesWhatWasTypedAndTheExitSeesTheChange)
{
    // A search window fills the field while the user is in it (F5 on a code).
    focus(code);
    type(code, QStringLiteral("P-0"));
    // Writing the dataset while the user types replaces the typed text. The exit then reports the
    // value from before entry, a-1, against the new P-0100.
    m_ds->setField(QStringLiteral("Code"), QStringLiteral("P-0100"));
    EXPECT_EQ(code->text(), QStringLiteral("P-0100"));
    QTest::keyClick(code, Qt::Key_Tab);
    EXPECT_EQ(m_ds->field(QStringLiteral("Code")).asString(), QStringLiteral("P-0100"));
    EXPECT_EQ(log.mid(0, 2).join(u' '), "Code+a-1 Code-a-1=P-0100");
}

MERIDOX_ON_ENGINES(DataControlsTest);

} // namespace
