#include "requisitions/RequisitionWindows.h"

#include "framework/WindowRegistry.h"

namespace meridox {

// No requisition window is built yet: their menus open the plain working window.
void registerRequisitionWindows()
{
}

} // namespace meridox
