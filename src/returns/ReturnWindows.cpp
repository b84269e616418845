#include "returns/ReturnWindows.h"

#include "framework/WindowRegistry.h"

namespace meridox {

// No return or vendor-note window is built yet: their menus open the plain working window.
void registerReturnWindows()
{
}

} // namespace meridox
