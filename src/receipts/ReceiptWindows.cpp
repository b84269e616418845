/*
 * Registers the credit receipt and cash purchase windows by class name, and stamps each one with
 * that same name, so the shared TFrMrTran code is told which of the two it runs as.
 */
#include "receipts/ReceiptWindows.h"

#include "framework/WindowRegistry.h"
#include "receipts/Fr_MrTran.h"

namespace meridox {

void registerReceiptWindows()
{
    registerWindow(QStringLiteral("TFrMrTran"), [] {
        auto* w = new TFrMrTran;
        w->setWindowClass(QStringLiteral("TFrMrTran"));
        return w;
    });
    registerWindow(QStringLiteral("TFrPcTran"), [] {
        auto* w = new TFrPcTran;
        w->setWindowClass(QStringLiteral("TFrPcTran"));
        return w;
    });
}

} // namespace meridox
