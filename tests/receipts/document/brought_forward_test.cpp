// Bills and notes brought forward, without a window, on both engines: one
// header row each, trimmed numbers, the amount made positive, a number used
// twice refused, paid ones locked, a delete that removes the row, and the
// receipt window leaving them alone.
#include "ReceiptFixture.h"

#include "platform/db/Query.h"
#include "receipts/document/BroughtForward.h"

using namespace meridox;
using namespace meridox::receipts;
using document::Result;

namespace {

using Fixture = test::ReceiptTest;
const auto S = [](const char* s) { return QString::fromUtf8(s); };

class BroughtForwardTest : public Fixture {
protected:
    // Builds a new document of the given kind and types a number, vendor V001, total and remark.
    // load(number) is called right after the number is set, so when that number is already stored
    // the document opens it, as the second call in the first test shows.
    std::unique_ptr<BroughtForward> entered(const BroughtForwardKind& kind, const QString& docKind, const QString& number,
                                            double total)
    {
        auto d = std::make_unique<BroughtForward>(dm(), kind, docKind);
        d->startNew();
        d->header().setField(kind.number, number);
        d->load(number);
        d->header().setField(S("Vendor"), idOf(S("Vendor"), S("V001")));
        d->header().setField(S("Total"), total);
        d->header().setField(S("Remark"), S("ยอดยกมาต้นงวด"));
        // Runs the step for leaving the total field. The first test types -1500.5 and finds 1500.5
        // stored.
        d->totalLeft();
        return d;
    }
};

TEST_P(BroughtForwardTest, ABillIsOneRowMarkedBroughtForward)
{
    // The number carries blanks and the total is negative. Both dates start at today.
    auto bill = entered(broughtForwardBill(), S("P"), S("  OB-001 "), -1500.5);
    EXPECT_EQ(bill->headerValue(S("MrDate")).asDate(), QDate::currentDate());
    EXPECT_EQ(bill->headerValue(S("DueDate")).asDate(), QDate::currentDate());
    ASSERT_TRUE(bill->save().done()) << dialogs().all().join(u'|').toStdString();
    db::Query q(company(), S("SELECT MrNo, Total, BeginBalance, Printed, Clear, PaidAmount, PoHd, DueDays, TaxCode, "
                             "DelFlag FROM MrHd WHERE BeginBalance = 'Y'"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(S("MrNo")).asString(), S("OB-001")); // trimmed, no blanks added
    EXPECT_DOUBLE_EQ(q.field(S("Total")).asFloat(), 1500.5);
    // Printed, Clear and DelFlag are read together as one string: printed, not cleared, not
    // deleted.
    EXPECT_EQ(q.field(S("Printed")).asString() + q.field(S("Clear")).asString() + q.field(S("DelFlag")).asString(),
              S("YNN"));
    EXPECT_EQ(q.field(S("TaxCode")).asInteger(),
              scalar(S("SELECT TaxCode FROM Vendor WHERE Code = 'V001'")).asInteger());
    // A brought-forward bill has no detail rows; it is the header row only.
    EXPECT_EQ(count(S("MrDt")), 0);
    EXPECT_EQ(audit().value(audit().size() - 1), S("1|0|OB-001"));

    // The same number again is refused; another kind's may have it.
    auto again = entered(broughtForwardBill(), S("P"), S("OB-001"), 10);
    EXPECT_TRUE(again->load(S("OB-001"))); // opens the stored one
    // The same number under document kind "S" saves, so the number is refused only within its own
    // kind. load's result is not checked here.
    auto twice = std::make_unique<BroughtForward>(dm(), broughtForwardBill(), S("S"));
    twice->startNew();
    twice->load(S("OB-001"));
    twice->header().setField(S("Vendor"), idOf(S("Vendor"), S("V001")));
    EXPECT_TRUE(twice->save().done());

    // The receipt window does not open it, and cannot take its number.
    GoodsReceipt receipt(dm(), {});
    receipt.startNew();
    EXPECT_FALSE(receipt.open(S("OB-001")));
}

TEST_P(BroughtForwardTest, ANumberTheKindAlreadyBroughtForwardIsRefused)
{
    ASSERT_TRUE(entered(broughtForwardBill(), S("P"), S("OB-7"), 100)->save().done());
    // A document opened as new before the other was saved.
    auto late = std::make_unique<BroughtForward>(dm(), broughtForwardBill(), S("P"));
    late->startNew();
    late->header().setField(S("Vendor"), idOf(S("Vendor"), S("V001")));
    late->header().setField(S("MrNo"), S("OB-8"));
    sql(S("UPDATE MrHd SET MrNo = 'OB-8' WHERE MrNo = 'OB-7'"));
    const Result r = late->save();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(r.refusal.message, document::numberInUseMessage(S("OB-8")));
    // Without a vendor nothing is saved.
    auto noVendor = std::make_unique<BroughtForward>(dm(), broughtForwardBill(), S("P"));
    // Only the number is loaded and no vendor is set, so the save is refused with the
    // missing-vendor message.
    noVendor->startNew();
    noVendor->load(S("OB-9"));
    EXPECT_EQ(noVendor->save().refusal.message, S("ยังไม่ได้ป้อนรหัสเจ้าหนี้"));
}

TEST_P(BroughtForwardTest, APaidNoteIsLockedAndAnOpenOneIsDeletedWhole)
{
    // The loop runs once for credit notes and once for debit notes. Each has its own header table
    // and the type that payment lines use to point at it.
    for (const auto& [kind, table, type] : {std::tuple{broughtForwardCreditNote(), "VCnHd", "C"},
                                            std::tuple{broughtForwardDebitNote(), "VDnHd", "D"}}) {
        auto note = entered(kind, S("A"), S("CN-OB1"), 250);
        EXPECT_EQ(note->headerValue(S("CDDate")).asDate(), QDate::currentDate());
        ASSERT_TRUE(note->save().done()) << table;
        const qint64 id = scalar(S("SELECT Id FROM %1 WHERE CDNo = 'CN-OB1'").arg(S(table))).asInteger();

        // Each loop pass makes its own payment number by adding the type. The payment line points
        // at the note's id, which marks the note as paid.
        sql(S("INSERT INTO PdHd (PdNo, PdDate) VALUES ('PD-1-%1', '2026-12-12')").arg(S(type)));
        sql(S("INSERT INTO PdDt (PdHd, PdDocId, PdDocType) SELECT Id, %1, '%2' FROM PdHd WHERE PdNo = 'PD-1-%2'")
                .arg(id)
                .arg(S(type)));
        BroughtForward paid(dm(), kind, S("A"));
        paid.startNew();
        ASSERT_TRUE(paid.load(S("CN-OB1")));
        // The first open message names the payment and its date, and both save and delete are
        // turned off.
        EXPECT_EQ(paid.openMessages().value(0), text::paidByPayment(S("PD-1-") + S(type), QDate(2026, 12, 12)));
        EXPECT_FALSE(paid.actions().save);
        EXPECT_FALSE(paid.actions().del);

        // With the payment lines gone the note opens unlocked. Its delete then removes the header
        // row outright, leaving a count of 0.
        sql(S("DELETE FROM PdDt"));
        BroughtForward open(dm(), kind, S("A"));
        open.startNew();
        ASSERT_TRUE(open.load(S("CN-OB1")));
        ASSERT_TRUE(open.remove().done()) << table;
        EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM %1 WHERE CDNo = 'CN-OB1'").arg(S(table))).asInt(), 0) << table;
    }
}

MERIDOX_ON_ENGINES(BroughtForwardTest);

} // namespace
