#include "orders/OrderWindows.h"

#include "framework/WindowRegistry.h"

namespace meridox {

// No order window is built yet: their menus open the plain working window.
void registerOrderWindows()
{
}

} // namespace meridox
