#include "billing/BillingWindows.h"

#include "framework/WindowRegistry.h"

namespace meridox {

// No billing window is built yet: its menu opens the plain working window.
void registerBillingWindows()
{
}

} // namespace meridox
