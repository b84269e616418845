/*
 * Derives the toolbar actions from a document's state and the session's rights, then lets each
 * applying rule clear actions and add its message; also builds the rules shared by every purchase
 * document.
 */
#include "framework/document/DocumentState.h"

#include "data/Session.h"

namespace meridox::document {

DocumentActions documentActions(const DocumentState& state, const Session& rights, const std::vector<StateRule>& rules,
                                bool approvable, QStringList* messages)
{
    DocumentActions a;
    a.save = state.existing ? rights.ModifyRight : rights.AddRight;
    a.del = state.existing && rights.DeleteRight && !state.deleted();
    a.print = state.existing && !state.deleted();
    a.copy = !state.existing;
    a.approve = state.existing && approvable && !state.deleted();
    // Rules without an applies function are skipped; flags can only be cleared, so rule order
    // matters only for the order of messages.
    for (const StateRule& r : rules) {
        if (!r.applies || !r.applies(state))
            continue;
        if (r.blocksSave)
            a.save = false;
        if (r.blocksDelete)
            a.del = false;
        if (r.blocksCopy)
            a.copy = false;
        if (r.blocksApprove)
            a.approve = false;
        if (r.blocksPrint)
            a.print = false;
        if (messages && !r.message.isEmpty())
            *messages << r.message;
    }
    return a;
}

// With StateRule defaults, each rule blocks save, delete and copy. For a stored posted document
// with every right, only print and approve, if approvable, stay on, and the posted message is
// added.
std::vector<StateRule> commonStateRules()
{
    std::vector<StateRule> rules;
    StateRule deleted;
    deleted.applies = [](const DocumentState& s) { return s.existing && s.deleted(); };
    deleted.blocksPrint = true;
    rules.push_back(deleted);
    StateRule posted;
    posted.applies = [](const DocumentState& s) { return s.existing && s.isYes(QStringLiteral("Posted")); };
    posted.message = QStringLiteral("ผ่านรายการเข้างบแล้วไม่สามารถแก้ไขได้");
    rules.push_back(posted);
    StateRule locked;
    locked.applies = [](const DocumentState& s) { return s.periodLocked; };
    rules.push_back(locked);
    return rules;
}

} // namespace meridox::document
