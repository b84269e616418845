// Approving an order in its window and taking the approval back, without a
// window, on both engines: the amount levels with their messages, the
// stored order judged (unsaved changes refused), what others did meanwhile
// re-checked inside the transaction, and the chat notice sent once after
// the commit.
#include "OrderFixture.h"

#include "orders/document/OrderApproval.h"
#include "data/ChatNotices.h"
#include "platform/chat/SendLine.h"
#include "platform/db/Query.h"
#include "support/LocalHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace meridox;
using namespace meridox::orders;
using document::Result;

namespace {

using Fixture = test::OrderTest;
// Converts UTF-8 literals to QString so that the Thai expected texts compare as text and not as
// bytes.
const auto S = [](const char* s) { return QString::fromUtf8(s); };

// Each limit is an inclusive upper bound. 10000 stays at level 1 and 10000.01 moves to level 2.
// 100000 stays at level 2 and 100000.01 moves to level 3.
TEST(ApprovalLevel, AmountsAtTheLimits)
{
    const struct {
        double amount;
        int level;
    } cases[] = {{0, 1}, {10000, 1}, {10000.01, 2}, {100000, 2}, {100000.01, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(approvalLevel(c.amount, 10000, 100000), c.level) << c.amount;
    // The comparison is exact, blanks and the \r separators included. Level 1 names the lower
    // limit and level 3 the upper, and the two texts differ in the spacing after the first word.
    EXPECT_EQ(levelRefusal(1, S("PO1"), S("JOHN"), 10000, 100000),
              S("เลขที่  PO PO1\r USERCODE :  JOHN\r ไม่มีสิทธิ์อนุมัติวงเงินต่ำกว่า   10000 ได้ "));
    EXPECT_EQ(levelRefusal(3, S("PO1"), S("JOHN"), 10000, 100000),
              S("เลขที่ PO PO1\r USERCODE :  JOHN\r ไม่มีสิทธิ์อนุมัติวงเงินสูงกว่า   100000 ได้ "));
}

// Adds a helper that leaves exactly one stored, unapproved order in PoHd, so the single-row
// queries below read that order.
class OrderApproval : public Fixture {
protected:
    // A stored, unapproved order of 20,000 before VAT (level 2 with the demo's levels).
    std::unique_ptr<PurchaseOrder> storedOrder()
    {
        // The requisition line is priced 10, so 2000 units give 20000. That is above 10000 and not
        // above 100000, which makes it level 2 under these limits.
        config(S("PO_Approved = 'N', PoAmountLevel1 = 10000, PoAmountLevel2 = 100000"));
        requisition(S("RQ-1"), {{"P0001", 1, 2000}});
        auto o = orderFrom(S("RQ-1"));
        saveOk(*o);
        EXPECT_EQ(approvedOf(), S("N/-"));
        return o;
    }
    QString approvedOf()
    {
        // Joins Approved and the approver into one string, with '-' when nobody approved, so one
        // comparison checks both columns.
        return scalar(S("SELECT Approved || '/' || COALESCE(UserCodeApproved, '-') FROM PoHd")).asString();
    }
};

TEST_P(OrderApproval, LevelsDecideWhoMayApprove)
{
    auto o = storedOrder();
    Session& s = Session::current();
    s.UserCode = S("JOHN");
    s.Approve_PoLevel1 = true;
    s.Approve_PoLevel2 = false;
    dialogs().clear();
    // The user holds level 1 only, so a level-2 order is refused with one message and before any
    // question is asked.
    EXPECT_EQ(approveOrder(*o, false).outcome, Result::Refused);
    ASSERT_EQ(dialogs().informations.size(), 1);
    EXPECT_TRUE(dialogs().informations[0].contains(S("ไม่มีสิทธิ์อนุมัติวงเงินต่ำกว่า    100000 ได้")));
    EXPECT_TRUE(dialogs().questions.isEmpty());
    EXPECT_EQ(approvedOf(), S("N/-"));

    // On a central server no level is checked.
    dialogs().clear();
    // The questions come in this order: prices checked, then confirm. The approval is stored under
    // the session's user code and logs exactly one UserLog row with FunctionListId 2.
    EXPECT_TRUE(approveOrder(*o, true).done());
    EXPECT_EQ(dialogs().questions, (QStringList{S("ตรวจสอบราคาเรียบร้อยแล้ว ?"), S("Confirm Approve ?")}));
    EXPECT_EQ(approvedOf(), S("Y/JOHN"));
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM UserLog WHERE FunctionListId = 2")).asInt(), 1);
}

TEST_P(OrderApproval, DecliningAQuestionOrUnsavedChangesChangeNothing)
{
    auto o = storedOrder();
    Session::current().Approve_PoLevel2 = true;
    dialogs().answers = {false};
    // The first question is declined, so the result is Cancelled and nothing is written.
    EXPECT_EQ(approveOrder(*o, false).outcome, Result::Cancelled);
    EXPECT_EQ(approvedOf(), S("N/-"));
    o->header().setField(S("Remark"), S("แก้ไขแล้วยังไม่บันทึก"));
    dialogs().clear();
    // A header change that was not saved refuses the approval even for a user who holds level 2.
    EXPECT_EQ(approveOrder(*o, false).outcome, Result::Refused);
    EXPECT_EQ(dialogs().informations, QStringList{kSaveBeforeApproval});
    EXPECT_EQ(approvedOf(), S("N/-"));
}

TEST_P(OrderApproval, WhatOthersDidMeanwhileIsRechecked)
{
    auto o = storedOrder();
    Session::current().Approve_PoLevel2 = true;
    // Approved by someone else after this user opened it.
    sql(S("UPDATE PoHd SET Approved = 'Y', UserCodeApproved = 'MANEE'"));
    // The row was changed in the database after the order was loaded. Approval reads the stored
    // state again, so it is refused and the other user's approval stays.
    EXPECT_EQ(approveOrder(*o, false).outcome, Result::Refused);
    EXPECT_EQ(approvedOf(), S("Y/MANEE"));

    // Taking back an approval refuses once goods were received against the order.
    auto again = std::make_unique<PurchaseOrder>(dm(), OrderMode{});
    again->startNew();
    // Reopened so that the loaded state is the approved one, which makes the next call take the
    // approval back.
    ASSERT_TRUE(again->open(scalar(S("SELECT PoNo FROM PoHd")).asString()));
    // A receipt header pointing at the order is enough to block taking the approval back.
    sql(S("INSERT INTO MrHd (MrType, MrNo, MrDate, Vendor, PoHd) SELECT 'P', 'MR-1', PoDate, Vendor, Id FROM PoHd"));
    dialogs().clear();
    EXPECT_EQ(approveOrder(*again, false).outcome, Result::Refused);
    EXPECT_EQ(dialogs().informations, QStringList{kReceivedMeanwhile});
    EXPECT_EQ(approvedOf(), S("Y/MANEE"));

    sql(S("DELETE FROM MrHd"));
    EXPECT_TRUE(approveOrder(*again, false).done());
    // Taking the approval back resets Approved and the three check-in flags together, which gives
    // "NNNN".
    EXPECT_EQ(scalar(S("SELECT Approved || CheckPrice || CheckShipCost || CheckIn FROM PoHd")).asString(), S("NNNN"));
}

TEST_P(OrderApproval, TheChatNoticeIsQueuedWithTheApprovalAndGoesOnceAfterTheCommit)
{
    // The local server answers every request with 200 and an empty JSON object. The environment
    // variable points the chat sender at it.
    test::LocalHttpServer chat(test::LocalHttpServer::Mode::Answer, 200, "{}");
    qputenv(kChatNotifyEndpointVariable, chat.url("/v2/bot/message/push").toUtf8());
    // The destructor unsets the variable on every exit, failed ASSERTs included, so later tests
    // use the normal endpoint.
    struct Reset {
        ~Reset() { qunsetenv(kChatNotifyEndpointVariable); }
    } reset;
    config(S("LineTokenPoApproveLevel4 = 'C-approvals', LineChannelToken = 'channel-T'"));
    auto o = storedOrder();
    const QString poNo = o->header().field(S("PoNo")).asString().trimmed();
    Session::current().Approve_PoLevel2 = true;
    const auto outbox = [&] { return scalar(S("SELECT COUNT(*) FROM ChatOutbox")).asInt(); };

    // Someone else approved meanwhile: refused, rolled back with its notice, nothing sent.
    sql(S("UPDATE PoHd SET Approved = 'Y'"));
    EXPECT_EQ(approveOrder(*o, false).outcome, Result::Refused);
    // An empty outbox shows that the queued notice was rolled back with the refused approval.
    EXPECT_EQ(outbox(), 0);
    EXPECT_TRUE(chat.requests().isEmpty());

    sql(S("UPDATE PoHd SET Approved = 'N'"));
    // Reopened after the flag is reset so that the loaded state matches the stored one again.
    ASSERT_TRUE(o->open(poNo));
    dialogs().clear();
    ASSERT_TRUE(approveOrder(*o, false).done());
    EXPECT_EQ(outbox(), 1);
    EXPECT_EQ(scalar(S("SELECT Kind || '/' || DocNo || '/' || Status FROM ChatOutbox")).asString(),
              S("PoApproved/") + poNo + S("/S"));
    const auto sent = chat.requests();
    ASSERT_EQ(sent.size(), 1);
    // The channel token from Config becomes the bearer token. The approval-level setting becomes
    // the message's "to".
    EXPECT_EQ(sent[0].headers.value("authorization"), QByteArray("Bearer channel-T"));
    const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
    EXPECT_EQ(body.value(S("to")).toString(), S("C-approvals"));
    EXPECT_TRUE(body.value(S("messages"))
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(S("text"))
                    .toString()
                    .startsWith(S(" ") + poNo + S("\r\n  Vendor Code : ")));
    EXPECT_TRUE(dialogs().informations.isEmpty()) << "nothing to tell when the notice went";
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoHd")).asString(), S("Y"));
}

TEST_P(OrderApproval, TheClerkIsToldWhenTheNoticeWaits)
{
    // A 429 answer does not undo the approval. The notice stays queued with status W, one attempt,
    // and the answer's body kept in LastAnswer.
    test::LocalHttpServer chat(test::LocalHttpServer::Mode::Answer, 429, R"({"message":"Too Many Requests"})");
    qputenv(kChatNotifyEndpointVariable, chat.url().toUtf8());
    struct Reset {
        ~Reset() { qunsetenv(kChatNotifyEndpointVariable); }
    } reset;
    config(S("LineTokenPoApproveLevel4 = 'C-approvals', LineChannelToken = 'channel-T'"));
    auto o = storedOrder();
    Session::current().Approve_PoLevel2 = true;
    dialogs().clear();
    ASSERT_TRUE(approveOrder(*o, false).done());
    EXPECT_EQ(dialogs().informations, QStringList{kChatNoticeWaits});
    EXPECT_EQ(scalar(S("SELECT Status || Attempts FROM ChatOutbox")).asString(), S("W1"));
    EXPECT_TRUE(scalar(S("SELECT LastAnswer FROM ChatOutbox")).asString().contains(S("Too Many Requests")));
}

MERIDOX_ON_ENGINES(OrderApproval);

} // namespace
