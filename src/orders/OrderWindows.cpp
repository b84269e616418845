/*
 * Registers both order entry windows under their class names, each tagging its new window with
 * that same name, then the approval and follow-up windows.
 */
#include "orders/OrderWindows.h"

#include "framework/WindowRegistry.h"
#include "orders/Fr_PoTran.h"

namespace meridox {

void registerOrderApprovalWindows();
void registerOrderFollowUpWindows();

void registerOrderWindows()
{
    registerWindow(QStringLiteral("TFrPoTran"), [] {
        auto* w = new TFrPoTran;
        w->setWindowClass(QStringLiteral("TFrPoTran"));
        return w;
    });
    registerWindow(QStringLiteral("TFrPoTran2"), [] {
        auto* w = new TFrPoTran2;
        w->setWindowClass(QStringLiteral("TFrPoTran2"));
        return w;
    });
    registerOrderApprovalWindows();
    registerOrderFollowUpWindows();
}

} // namespace meridox
