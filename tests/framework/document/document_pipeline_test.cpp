// The one save and the one delete of every document, on the real order and
// receipt tables without a window: numbering, refusals shown only after the
// rollback, failures that leave everything typed, and a second user's save
// or delete refused when the document changed meanwhile.
#include "DocumentFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using namespace meridox;
using namespace meridox::document;
using db::Query;

namespace {

// Each test fills a Document of the order or receipt kind with no window, saves or removes it,
// then checks the rows with the fixture's scalar, count and audit helpers and the dialogs the
// fixture recorded. PipelineTest's fillOrder builds the same two-line order every time, so numbers
// such as PO2600000001 and the total 411 can be expected directly. Dialogs shown while a
// transaction was open are collected apart, and most tests end by requiring that list to be empty.
// LockedPipelineTest shortens the database lock wait around the base fixture's SetUp and TearDown,
// so a save that meets another connection's open transaction gives up after one second instead of
// hanging. S converts UTF-8 literals so the Thai remarks and messages reach QString intact.
const QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class PipelineTest : public test::DocumentTest {
protected:
    // A new order of vendor 1 with two lines (a box of 12 pens, 3 reams).
    void fillOrder(Document& d, const QVariant& secondPrice = 115.0)
    {
        d.startNew();
        db::DataSet& hd = d.header();
        hd.setField(S("SubType"), S("01"));
        hd.setField(S("PoDate"), QDateTime(QDate(2026, 12, 11), QTime(14, 30)));
        hd.setField(S("Vendor"), 1);
        hd.setField(S("Remark"), S("ด่วน"));
        // The header total is set by hand and matches only the default second price: 1 × 66 + 3 ×
        // 115 = 411. A different secondPrice leaves it at 411.
        hd.setField(S("Total"), 411.0);
        d.lookUpSeries();
        // Each pair is a product id and its price; ProductUnits reuses the product id, and the
        // quantity is 1 for product 1 and 3 for product 4.
        const std::pair<int, QVariant> lines[] = {{1, 66.0}, {4, secondPrice}};
        for (const auto& [product, price] : lines) {
            d.lines().append();
            d.lines().setField(S("Product"), product);
            d.lines().setField(S("ProductUnits"), product);
            d.lines().setField(S("Fraction"), 1);
            d.lines().setField(S("Quantity"), product == 1 ? 1.0 : 3.0);
            d.lines().setField(S("Price"), price);
        }
    }
    // The counter of the PO-01 series; 0 means no number has been used.
    qint64 lastNo() { return scalar(S("SELECT LastNo FROM DocumentNo WHERE Code = 'PO-01'")).asInteger(); }
    // The recorded texts are joined with '|' so a failure prints which dialogs appeared inside the
    // transaction.
    void expectNothingShownInTransaction() { EXPECT_TRUE(dialogs().shownInTransaction.isEmpty()) << dialogs().shownInTransaction.join(u'|').toStdString(); }
};

TEST_P(PipelineTest, ANewDocumentTakesTheServersNumberAndItsLinesTheHeader)
{
    Document d(dm(), test::orderKind());
    fillOrder(d);
    // The series still runs automatically here, unlike the typed-number test, which turns AutoRun
    // off first.
    ASSERT_TRUE(d.autoNumber());
    const Result r = d.save();
    ASSERT_TRUE(r.done()) << r.error.toStdString() << r.refusal.message.toStdString();

    EXPECT_EQ(d.header().field(S("PoNo")).asString(), S("PO2600000001"));
    // After a successful save neither data set holds pending changes, so a second save of the same
    // state writes nothing new.
    EXPECT_FALSE(d.header().hasPendingChanges());
    EXPECT_FALSE(d.lines().hasPendingChanges());
    const qint64 id = scalar(S("SELECT Id FROM PoHd WHERE PoNo = 'PO2600000001' AND PoType = 'P'")).asInteger();
    EXPECT_EQ(d.state().id, id);
    EXPECT_TRUE(d.state().existing);
    // Every stored line must carry the new header id, a record number counting from 1, and the
    // header's date.
    Query dt(company(), S("SELECT PoHd, PoRecNo, PoDate, Price FROM PoDt ORDER BY PoRecNo"));
    dt.open();
    ASSERT_EQ(dt.recordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(dt.field(r, S("PoHd")).asInteger(), id);
        EXPECT_EQ(dt.field(r, S("PoRecNo")).asInt(), r + 1);
        EXPECT_EQ(dt.field(r, S("PoDate")).asDate(), QDate(2026, 12, 11));
    }
    // The time of day is cut; new-header values and the kind are written.
    EXPECT_EQ(scalar(S("SELECT PoDate FROM PoHd")).asDate(), QDate(2026, 12, 11));
    EXPECT_EQ(scalar(S("SELECT Clear || DelFlag || Posted FROM PoHd")).asString(), S("NNN"));
    // An audit entry reads action|id|number; a new document logs action 1 with id 0.
    EXPECT_EQ(audit(), QStringList{S("1|0|PO2600000001")});
    EXPECT_EQ(dialogs().questions, QStringList{Session::current().SavePrompt});
    expectNothingShownInTransaction();

    // Saved again after a line went: action 2 with the id, lines renumbered without a gap.
    d.lines().remove(0);
    d.lines().append();
    d.lines().setField(S("Product"), 3);
    d.lines().setField(S("ProductUnits"), 3);
    d.lines().setField(S("Fraction"), 1);
    d.lines().setField(S("Price"), 4.0);
    ASSERT_TRUE(d.save().done());
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoDt WHERE PoHd = %1 AND PoRecNo IN (1, 2)").arg(id)).asInt(), 2);
    EXPECT_EQ(count(S("PoDt")), 2);
    EXPECT_EQ(audit().last(), S("2|%1|PO2600000001").arg(id));
    EXPECT_EQ(lastNo(), 1);
}

TEST_P(PipelineTest, TypedNumbersArePaddedAndANumberInUseIsRefusedBeforeAnythingIsWritten)
{
    // With AutoRun 'N' the number must be typed, so autoNumber() is false and a save without PoNo
    // is refused.
    sql(S("UPDATE DocumentNo SET AutoRun = 'N' WHERE Code = 'PO-01'"));
    auto kind = test::orderKind();
    kind.padTypedNumber = true;
    {
        Document d(dm(), kind);
        fillOrder(d);
        ASSERT_FALSE(d.autoNumber());
        ASSERT_EQ(d.numberLength(), 12);
        // No number typed: refused with the numbering message.
        Result r = d.save();
        EXPECT_EQ(r.outcome, Result::Refused);
        EXPECT_EQ(r.refusal.message, kNumberMissingMessage);
        EXPECT_EQ(r.refusal.field, S("PoNo"));
        d.header().setField(S("PoNo"), S("123"));
        r = d.save();
        ASSERT_TRUE(r.done()) << r.error.toStdString();
        // The typed "123" is padded with spaces on the left to the number length of 12: nine
        // spaces, then 123.
        EXPECT_EQ(scalar(S("SELECT PoNo FROM PoHd")).asString(), S("         123"));
    }
    dialogs().clear();
    Document again(dm(), kind);
    fillOrder(again);
    // " 123 " must resolve to the same stored number, so the refusal names "123" and comes before
    // any row is written.
    again.header().setField(S("PoNo"), S(" 123 "));
    const Result r = again.save();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(r.refusal.message, numberInUseMessage(S("123")));
    EXPECT_EQ(dialogs().informations, QStringList{numberInUseMessage(S("123"))});
    expectNothingShownInTransaction();
    EXPECT_EQ(count(S("PoHd")), 1);
    EXPECT_EQ(count(S("PoDt")), 2);
    // Everything typed is as it was, still waiting to be saved.
    EXPECT_EQ(again.header().field(S("PoNo")).asString(), S(" 123 "));
    // The refused header keeps its Inserted state and the lines never receive a header id, so the
    // next save still inserts everything.
    EXPECT_EQ(again.header().state(), db::RowState::Inserted);
    EXPECT_EQ(again.lines().recordCount(), 2);
    EXPECT_TRUE(again.lines().field(0, S("PoHd")).isNull());
}

// A refusal from a step before the transaction and one from inside it: the
// message comes after the rollback, nothing is written, and once the cause is
// gone the same document saves.
TEST_P(PipelineTest, RefusalsRollBackKeepWhatWasTypedAndASecondSaveSucceeds)
{
    auto kind = test::orderKind();
    bool creditRefuses = true, requisitionGone = true;
    // This savePrepare step refuses before the transaction starts; the afterLines step below
    // refuses from inside it through ctx.refuse, after header and lines were already written.
    kind.savePrepare.push_back([&](Document&) -> std::optional<Refusal> {
        if (creditRefuses)
            return Refusal{S("วงเงินเครดิตไม่พอ"), S("Vendor")};
        return std::nullopt;
    });
    kind.afterLines.push_back([&](WriteContext& ctx) {
        if (requisitionGone)
            ctx.refuse(S("ใบขอซื้อถูกอ้างไปแล้ว"), S("porqhd"));
    });
    Document d(dm(), kind);
    fillOrder(d);

    Result r = d.save();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(r.refusal.field, S("Vendor"));
    creditRefuses = false;
    r = d.save();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(r.refusal.field, S("porqhd"));
    // Both refusals reach the user only as informations shown after rollback, in the order they
    // occurred.
    EXPECT_EQ(dialogs().informations, (QStringList{S("วงเงินเครดิตไม่พอ"), S("ใบขอซื้อถูกอ้างไปแล้ว")}));
    expectNothingShownInTransaction();
    EXPECT_EQ(count(S("PoHd")), 0);
    EXPECT_EQ(count(S("PoDt")), 0);
    EXPECT_EQ(count(S("UserLog")), 0);
    // The rolled-back number is not consumed: the series stays at 0 and the next successful save
    // still gets PO2600000001.
    EXPECT_EQ(lastNo(), 0);
    // The number drawn inside the rolled-back transaction is not left on screen.
    EXPECT_TRUE(d.header().field(S("PoNo")).isNull());
    // The record numbers assigned during the failed attempt are cleared as well as the header
    // number.
    EXPECT_TRUE(d.lines().field(1, S("PoRecNo")).isNull());
    EXPECT_EQ(d.header().field(S("Remark")).asString(), S("ด่วน"));

    requisitionGone = false;
    ASSERT_TRUE(d.save().done());
    EXPECT_EQ(d.header().field(S("PoNo")).asString(), S("PO2600000001"));
    EXPECT_EQ(count(S("PoDt")), 2);
}

TEST_P(PipelineTest, AFailureWritingTheLinesWritesNothingAndUsesNoNumber)
{
    Document d(dm(), test::orderKind());
    // A null QVariant as the second price makes the engine reject the line insert, a failure
    // rather than a refusal.
    fillOrder(d, QVariant());  // a line without a price: the engine refuses it
    Result r = d.save();
    ASSERT_EQ(r.outcome, Result::Failed);
    EXPECT_TRUE(r.error.contains(S("Price"), Qt::CaseInsensitive)) << r.error.toStdString();
    EXPECT_EQ(count(S("PoHd")), 0);
    EXPECT_EQ(count(S("PoDt")), 0);
    EXPECT_EQ(lastNo(), 0);
    // The failure must not leave the shared connection inside a transaction.
    EXPECT_FALSE(TDM::instance().database().inTransaction());
    EXPECT_TRUE(d.header().field(S("PoNo")).isNull());
    // The rejected line stays Inserted, so fixing its price and saving again inserts it.
    EXPECT_EQ(d.lines().state(1), db::RowState::Inserted);

    d.lines().setField(1, S("Price"), 115.0);
    r = d.save();
    ASSERT_TRUE(r.done()) << r.error.toStdString();
    EXPECT_EQ(d.header().field(S("PoNo")).asString(), S("PO2600000001"));
}

TEST_P(PipelineTest, DeleteAsksTheReasonFlagsTheHeaderAndRemovesTheLines)
{
    Document d(dm(), test::orderKind());
    fillOrder(d);
    ASSERT_TRUE(d.save().done());
    const qint64 id = d.state().id;

    Document again(dm(), test::orderKind());
    ASSERT_TRUE(again.load(S("PO2600000001")));
    EXPECT_EQ(again.lines().recordCount(), 2);
    // A loaded, stored order offers delete; after the delete both delete and save are switched
    // off.
    EXPECT_TRUE(again.actions().del);

    dialogs().clear();
    // An empty inputs list answers the reason box with cancel: the result is Cancelled and the
    // lines stay.
    dialogs().inputs = {};  // the reason box cancelled: nothing happens
    EXPECT_EQ(again.remove().outcome, Result::Cancelled);
    EXPECT_EQ(count(S("PoDt")), 2);

    dialogs().inputs = {S("ผู้ขายยกเลิก")};
    const Result r = again.remove();
    ASSERT_TRUE(r.done()) << r.error.toStdString();
    // The header is flagged, not removed: DelFlag 'Y' followed by the typed reason in RemarkDel.
    EXPECT_EQ(scalar(S("SELECT DelFlag || RemarkDel FROM PoHd")).asString(), S("Yผู้ขายยกเลิก"));
    EXPECT_EQ(count(S("PoDt")), 0);
    EXPECT_EQ(audit().last(), S("3|%1|PO2600000001").arg(id));
    EXPECT_EQ(dialogs().questions.last(), Session::current().DeletePrompt);
    expectNothingShownInTransaction();
    EXPECT_FALSE(again.actions().del);
    EXPECT_FALSE(again.actions().save);
}

// Two users open the same document. The first saves; the second's save and
// the second's delete are refused and overwrite nothing.
TEST_P(PipelineTest, ASecondUsersStaleSaveOrDeleteIsRefused)
{
    {
        Document d(dm(), test::orderKind());
        fillOrder(d);
        ASSERT_TRUE(d.save().done());
    }
    // Both documents load the same stored version before either one saves.
    Document first(dm(), test::orderKind());
    Document second(dm(), test::orderKind());
    ASSERT_TRUE(first.load(S("PO2600000001")));
    ASSERT_TRUE(second.load(S("PO2600000001")));

    first.header().setField(S("Remark"), S("ของผู้ใช้คนแรก"));
    first.lines().setField(0, S("Quantity"), 7.0);
    ASSERT_TRUE(first.save().done());

    second.header().setField(S("Remark"), S("ของผู้ใช้คนที่สอง"));
    second.lines().setField(1, S("Quantity"), 9.0);
    dialogs().clear();
    Result r = second.save();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(dialogs().informations, QStringList{kStaleDocumentMessage});
    EXPECT_EQ(scalar(S("SELECT Remark FROM PoHd")).asString(), S("ของผู้ใช้คนแรก"));
    EXPECT_EQ(scalar(S("SELECT SUM(Quantity) FROM PoDt")).asFloat(), 10.0);
    // The second user's typing is still there.
    EXPECT_EQ(second.header().field(S("Remark")).asString(), S("ของผู้ใช้คนที่สอง"));
    EXPECT_EQ(second.lines().field(1, S("Quantity")).asFloat(), 9.0);

    dialogs().inputs = {S("ซ้ำ")};
    r = second.remove();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(scalar(S("SELECT DelFlag FROM PoHd")).asString(), S("N"));
    EXPECT_EQ(count(S("PoDt")), 2);

    // The first user saves again from the version it holds.
    first.header().setField(S("Remark"), S("แก้ครั้งที่สอง"));
    ASSERT_TRUE(first.save().done());
    // A flag another program set meanwhile (goods received) refuses with its own message.
    sql(S("UPDATE PoHd SET Clear = 'P'"));
    first.header().setField(S("Remark"), S("หลังรับสินค้า"));
    dialogs().clear();
    r = first.save();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(dialogs().informations, QStringList{S("รายการสั่งซื้ออ้างรับสินค้าแล้ว ไม่สามารถแก้ไขได้")});
    EXPECT_EQ(scalar(S("SELECT Remark FROM PoHd")).asString(), S("แก้ครั้งที่สอง"));
    expectNothingShownInTransaction();
}

// Only what the user changed is written: a column another program wrote
// meanwhile keeps its value.
TEST_P(PipelineTest, ASaveWritesOnlyWhatChanged)
{
    Document d(dm(), test::orderKind());
    fillOrder(d);
    ASSERT_TRUE(d.save().done());
    Document again(dm(), test::orderKind());
    ASSERT_TRUE(again.load(S("PO2600000001")));
    // Printed changes between load and save; because only the changed Remark is written, Printed
    // keeps 'Y'.
    sql(S("UPDATE PoHd SET Printed = 'Y'"));
    again.header().setField(S("Remark"), S("แก้"));
    ASSERT_TRUE(again.save().done());
    EXPECT_EQ(scalar(S("SELECT Printed || Remark FROM PoHd")).asString(), S("Yแก้"));
}

TEST_P(PipelineTest, AReceiptStampsItsLinesCostShareAndItsDeleteKeepsTheLines)
{
    Document d(dm(), test::receiptKind());
    d.startNew();
    db::DataSet& hd = d.header();
    hd.setField(S("SubType"), S("P"));
    hd.setField(S("MrDate"), QDate(2026, 12, 11));
    hd.setField(S("Vendor"), 1);
    // The expected costs equal each line's share of the net amount: (963 − 63) = 900 spread by
    // line totals over 1000, giving 600/1000 × 900 = 540 and 400/1000 × 900 = 360.
    hd.setField(S("TaxAmt"), 1000.0);
    hd.setField(S("Total"), 963.0);
    hd.setField(S("TaxTotal"), 63.0);
    d.lookUpSeries();
    for (double total : {600.0, 400.0}) {
        d.lines().append();
        d.lines().setField(S("Product"), 1);
        d.lines().setField(S("ProductUnits"), 1);
        d.lines().setField(S("Fraction"), 1);
        d.lines().setField(S("Quantity"), 1.0);
        d.lines().setField(S("Price"), total);
        d.lines().setField(S("Total"), total);
    }
    const Result r = d.save();
    ASSERT_TRUE(r.done()) << r.error.toStdString();
    EXPECT_EQ(d.header().field(S("MrNo")).asString(), S("MR2600000001"));
    Query q(company(), S("SELECT Cost FROM MrDt ORDER BY MrRecNo"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_DOUBLE_EQ(q.field(0, S("Cost")).asFloat(), 540.0);
    EXPECT_DOUBLE_EQ(q.field(1, S("Cost")).asFloat(), 360.0);

    Document again(dm(), test::receiptKind());
    ASSERT_TRUE(again.load(S("MR2600000001")));
    // Unlike an order, a receipt delete flags its header and keeps both lines.
    ASSERT_TRUE(again.remove().done());
    EXPECT_EQ(scalar(S("SELECT DelFlag FROM MrHd")).asString(), S("Y"));
    EXPECT_EQ(count(S("MrDt")), 2);
    // The audit entry carries the id assigned to the first Document when it saved.
    EXPECT_EQ(audit().last(), S("3|%1|MR2600000001").arg(d.state().id));
}

// Runs every PipelineTest once per engine given by GetParam.
MERIDOX_ON_ENGINES(PipelineTest);

} // namespace

namespace {

// Another user is in the middle of saving the same document: the wait is
// bounded, the user is told to save again, and nothing typed is lost.
class LockedPipelineTest : public PipelineTest {
protected:
    void SetUp() override
    {
        // The limits in force are kept in m_limits and set back after the base TearDown, so later
        // tests keep the normal lock wait.
        m_limits = db::Database::limits();
        db::ConnectionLimits quick = m_limits;
        quick.lockWaitMs = 1000;
        db::Database::setLimits(quick);
        // The short wait is set before the base SetUp and stays for the whole test.
        PipelineTest::SetUp();
    }
    void TearDown() override
    {
        PipelineTest::TearDown();
        db::Database::setLimits(m_limits);
    }
    db::ConnectionLimits m_limits;
};

TEST_P(LockedPipelineTest, ASaveThatMeetsAnotherUsersSaveIsRefusedAndSucceedsLater)
{
    {
        Document d(dm(), test::orderKind());
        fillOrder(d);
        ASSERT_TRUE(d.save().done());
    }
    Document mine(dm(), test::orderKind());
    ASSERT_TRUE(mine.load(S("PO2600000001")));
    mine.header().setField(S("Remark"), S("ของฉัน"));

    // A second, separately named connection to the same server and DEMO database acts as the other
    // user.
    db::Database& other = db::Database::open(S("other-user"), m_demo->server(), S("DEMO"));
    {
        // The open transaction holds its update on the PoHd row until commit, so mine.save() waits
        // up to lockWaitMs and is refused with AnotherUserSavingText.
        db::Transaction holding(other);
        Query(other, S("UPDATE PoHd SET Printed = 'Y'")).exec();
        dialogs().clear();
        const Result r = mine.save();
        EXPECT_EQ(r.outcome, Result::Refused);
        EXPECT_EQ(dialogs().informations, QStringList{TDM::AnotherUserSavingText()});
        holding.commit();
    }
    EXPECT_EQ(mine.header().field(S("Remark")).asString(), S("ของฉัน"));
    // The refused save leaves the typed remark pending, so once the lock is released the same save
    // succeeds and keeps the other user's Printed.
    EXPECT_TRUE(mine.header().hasPendingChanges());
    ASSERT_TRUE(mine.save().done());
    EXPECT_EQ(scalar(S("SELECT Printed || Remark FROM PoHd")).asString(), S("Yของฉัน"));
}

MERIDOX_ON_ENGINES(LockedPipelineTest);

} // namespace
