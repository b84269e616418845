#include "receipts/ReceiptWindows.h"

#include "framework/WindowRegistry.h"

namespace meridox {

// No receipt window is built yet: their menus open the plain working window.
void registerReceiptWindows()
{
}

} // namespace meridox
