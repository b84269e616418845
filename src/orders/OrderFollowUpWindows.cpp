// The windows that follow an order up after it is placed: clearing its back
// order (menus 94 and 97) and its delivery schedule (menu 101).
#include "framework/WindowRegistry.h"
#include "orders/Fr_PoClearBkOrder.h"
#include "orders/Fr_ShipTable.h"

namespace meridox {

void registerOrderFollowUpWindows()
{
    registerWindow(QStringLiteral("TFrPoClearBkOrder"), [] { return new TFrPoClearBkOrder; });
    registerWindow(QStringLiteral("TFrPoClearBkOrderService"), [] { return new TFrPoClearBkOrderService; });
    registerWindow(QStringLiteral("TFrShipTable"), [] { return new TFrShipTable; });
}

} // namespace meridox
