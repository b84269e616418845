#include "requisitions/RequisitionWindows.h"

#include "framework/WindowRegistry.h"

namespace meridox {

void registerRequisitionListWindows();

// No requisition window is built yet: their menus open the plain working window.
void registerRequisitionWindows()
{
    registerRequisitionListWindows();
}

} // namespace meridox
