#include "printing/PrintingWindows.h"

#include "framework/WindowRegistry.h"

namespace meridox {

// No printing window is built yet.
void registerPrintingWindows()
{
}

} // namespace meridox
