#include "orders/OrderWindows.h"

#include "framework/WindowRegistry.h"

namespace meridox {

void registerOrderApprovalWindows();

// No order window is built yet: their menus open the plain working window.
void registerOrderWindows()
{
    registerOrderApprovalWindows();
}

} // namespace meridox
