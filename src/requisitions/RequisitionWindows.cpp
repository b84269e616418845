/*
 * Registers the requisition entry window under TFrPoRQTran, then the approval and clearing list
 * windows through registerRequisitionListWindows, which is declared here rather than in a header.
 */
#include "requisitions/RequisitionWindows.h"

#include "framework/WindowRegistry.h"
#include "requisitions/Fr_PoRQTran.h"

namespace meridox {

void registerRequisitionListWindows();

void registerRequisitionWindows()
{
    registerWindow(QStringLiteral("TFrPoRQTran"), [] { return new TFrPoRQTran; });
    registerRequisitionListWindows();
}

} // namespace meridox
