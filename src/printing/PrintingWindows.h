#pragma once
// The working windows of this folder, made known to the window registry by
// name. Start-up calls this once, before the menu's window is made.
namespace meridox {

void registerPrintingWindows();

} // namespace meridox
