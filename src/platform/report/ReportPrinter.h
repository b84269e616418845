#pragma once
// The printer reports go to. One printer serves the whole run: the printer
// setup box chooses it, and every later direct print uses it. With
// MERIDOX_PRINT_FILE set, prints go to that PDF file instead (scripted runs).
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace meridox::report {

class PreparedReport;

QPrinter& sharedPrinter();

// Prints every page once, collated, without a dialog. When `keepPaper` is
// false the printer takes the report's own paper and orientation; otherwise
// the pages are scaled to the paper chosen in the page setup. Throws
// PrinterError when the printer does not take the job.
void printReport(const PreparedReport& report, QPrinter& printer, bool keepPaper = false);

// The printer setup and page setup boxes on the shared printer; true when the
// user confirmed. Tests put their own in place.
using PrinterBox = std::function<bool(QWidget* parent, QPrinter& printer)>;
bool choosePrinter(QWidget* parent);
bool setUpPage(QWidget* parent);
PrinterBox setPrinterBox(PrinterBox box);
PrinterBox setPageSetupBox(PrinterBox box);

} // namespace meridox::report
