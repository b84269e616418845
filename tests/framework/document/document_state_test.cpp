// The rule from a document's state and the user's rights to what the toolbar
// allows, on a table of cases.
#include "data/Session.h"
#include "framework/document/DocumentState.h"

#include <gtest/gtest.h>

using namespace meridox;
using namespace meridox::document;

namespace {

// Builds the state of a document that is already stored. Each flag name is upper-cased before it
// goes into the columns, and each value is kept as given.
DocumentState stored(std::initializer_list<std::pair<const char*, const char*>> flags)
{
    DocumentState s;
    s.existing = true;
    for (const auto& [c, v] : flags)
        s.columns.insert(QString::fromLatin1(c).toUpper(), QString::fromLatin1(v));
    return s;
}

TEST(DocumentActions, StateAndRightsDecideTheToolbar)
{
    StateRule received;
    // The extra rule applies only to a stored document whose Clear is anything but "N". The
    // "received" case uses "P", which makes this rule refuse changes and report its message.
    received.applies = [](const DocumentState& s) { return s.existing && s.value(QStringLiteral("Clear")) != u"N"; };
    received.message = QStringLiteral("รับสินค้าแล้ว");
    // The common rules come first and the received rule is appended after them. The messages a
    // case expects are whatever rules applied, in the order they were reported.
    std::vector<StateRule> rules = commonStateRules();
    rules.push_back(received);

    // add, modify and del are the user's rights. The expected actions are listed by position, as
    // DocumentActions compares them.
    struct Case {
        const char* name;
        DocumentState state;
        bool add, modify, del;
        DocumentActions expected;
        QStringList messages;
    };
    // Apart from its locked period, this is the same as the "stored, every right" case. Its
    // outcome therefore matches the posted case (only the third flag), but it reports no message.
    DocumentState locked = stored({{"Clear", "N"}});
    locked.periodLocked = true;
    // The outcomes follow from the rights. For a new document, the first flag follows the add
    // right and the fourth is set: the "may not add" case has modify and delete but gets only the
    // fourth. For a stored one, the first flag follows modify and the second follows delete.
    const Case cases[] = {
        {"new, may add", DocumentState{}, true, false, false, {true, false, false, true, false}, {}},
        {"new, may not add", DocumentState{}, false, true, true, {false, false, false, true, false}, {}},
        {"stored, every right", stored({{"Clear", "N"}}), true, true, true, {true, true, true, false, false}, {}},
        {"stored, no modify", stored({{"Clear", "N"}}), true, false, true, {false, true, true, false, false}, {}},
        {"stored, no delete", stored({{"Clear", "N"}}), true, true, false, {true, false, true, false, false}, {}},
        {"received", stored({{"Clear", "P"}}), true, true, true, {false, false, true, false, false}, {QStringLiteral("รับสินค้าแล้ว")}},
        {"posted", stored({{"Clear", "N"}, {"Posted", "Y"}}), true, true, true, {false, false, true, false, false},
         {QStringLiteral("ผ่านรายการเข้างบแล้วไม่สามารถแก้ไขได้")}},
        {"deleted", stored({{"Clear", "N"}, {"DelFlag", "Y"}}), true, true, true, {false, false, false, false, false}, {}},
        {"closed period", locked, true, true, true, {false, false, true, false, false}, {}},
    };
    // Each case gets a fresh Session with only the three rights set. Passing false means the kind
    // never lets the document be approved.
    for (const Case& c : cases) {
        Session rights;
        rights.AddRight = c.add;
        rights.ModifyRight = c.modify;
        rights.DeleteRight = c.del;
        QStringList messages;
        EXPECT_EQ(documentActions(c.state, rights, rules, false, &messages), c.expected) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
    }
}

// This test uses default rights and no state rules. Approval needs all three together: a stored
// document, no DelFlag "Y", and a kind that allows it.
TEST(DocumentActions, ApproveOnlyForAStoredLiveDocumentTheKindLetsBeApproved)
{
    Session rights;
    EXPECT_FALSE(documentActions(DocumentState{}, rights, {}, true).approve);
    EXPECT_TRUE(documentActions(stored({}), rights, {}, true).approve);
    EXPECT_FALSE(documentActions(stored({}), rights, {}, false).approve);
    EXPECT_FALSE(documentActions(stored({{"DelFlag", "Y"}}), rights, {}, true).approve);
}

} // namespace
