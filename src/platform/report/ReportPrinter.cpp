/*
 * Prints prepared reports through one QPrinter that lives for the whole run, and opens Qt's
 * printer and page setup dialogs on that same printer. sharedPrinter builds the printer on first
 * use, so a printer or paper chosen in a dialog carries over to every later printReport call. The
 * two dialogs are held as replaceable functions, and setPrinterBox and setPageSetupBox swap them.
 * printReport sets up the job, opens a painter on the printer and has the report paint each page
 * at a computed number of device dots per millimetre.
 */
#include "platform/report/ReportPrinter.h"

#include "platform/os/Errors.h"
#include "platform/report/Report.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace meridox::report {

namespace {

PrinterBox& printerBox()
{
    // Built once on first call; the returned reference is what setPrinterBox assigns into. Page
    // range, selection and current page are hidden because printReport always prints all pages.
    static PrinterBox box = [](QWidget* parent, QPrinter& printer) {
        QPrintDialog d(&printer, parent);
        d.setOption(QAbstractPrintDialog::PrintPageRange, false);
        d.setOption(QAbstractPrintDialog::PrintSelection, false);
        d.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return d.exec() == QDialog::Accepted;
    };
    return box;
}

PrinterBox& pageSetupBox()
{
    static PrinterBox box = [](QWidget* parent, QPrinter& printer) {
        QPageSetupDialog d(&printer, parent);
        return d.exec() == QDialog::Accepted;
    };
    return box;
}

} // namespace

QPrinter& sharedPrinter()
{
    // Created on the first call and kept until exit, so settings made in either dialog persist
    // into later prints.
    static std::unique_ptr<QPrinter> printer;
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString file = qEnvironmentVariable("MERIDOX_PRINT_FILE");
        // An unset or empty variable leaves the system printer as the output.
        if (!file.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
        }
    }
    return *printer;
}

void printReport(const PreparedReport& report, QPrinter& printer, bool keepPaper)
{
    printer.setDocName(report.title().isEmpty() ? QStringLiteral("Meridox") : report.title());
    // These overwrite any copy count or range picked in the dialog; a full page puts the painter's
    // origin at the paper edge with no margins.
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFullPage(true);
    const QSizeF paper = report.paperSize();
    if (!keepPaper) {
        // A landscape report's paper size is stored already turned, so it is turned back and the
        // layout's orientation rotates it. Example: 297x210 becomes a 210x297 page set to
        // Landscape.
        const QSizeF portrait = report.landscape() ? paper.transposed() : paper;
        printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                          report.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF()));
    }
    QPainter p;
    // The error names the PDF file when output goes to a file, otherwise the printer.
    if (!p.begin(&printer)) {
        const QString name = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                           : printer.printerName();
        throw PrinterError(QStringLiteral("ไม่สามารถพิมพ์ได้ เครื่องพิมพ์ \"%1\" ไม่พร้อมใช้งาน").arg(name));
    }
    // Device pixels per millimetre; a page larger than the chosen paper shrinks to fit it.
    const QRectF target = printer.paperRect(QPrinter::Millimeter);
    double scale = 1.0;
    if (keepPaper && target.width() > 0 && target.height() > 0)
        scale = std::min({1.0, target.width() / paper.width(), target.height() / paper.height()});
    const double dotsPerMm = printer.resolution() / 25.4 * scale;
    for (int i = 0; i < report.pageCount(); ++i) {
        // Every page after the first starts a new sheet; on refusal the painter is ended first and
        // the page number in the message is 1-based.
        if (i > 0 && !printer.newPage()) {
            p.end();
            throw PrinterError(QStringLiteral("ไม่สามารถพิมพ์ได้ เครื่องพิมพ์ไม่รับหน้าที่ %1").arg(i + 1));
        }
        report.paintPage(p, i, dotsPerMm);
    }
    p.end();
}

bool choosePrinter(QWidget* parent)
{
    return printerBox()(parent, sharedPrinter());
}

bool setUpPage(QWidget* parent)
{
    return pageSetupBox()(parent, sharedPrinter());
}

PrinterBox setPrinterBox(PrinterBox box)
{
    // The previous box is returned so a caller can put it back by passing it in again.
    PrinterBox previous = printerBox();
    printerBox() = std::move(box);
    return previous;
}

PrinterBox setPageSetupBox(PrinterBox box)
{
    PrinterBox previous = pageSetupBox();
    pageSetupBox() = std::move(box);
    return previous;
}

} // namespace meridox::report
