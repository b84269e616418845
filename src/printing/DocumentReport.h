#pragma once
// A form file run for one document, the way every print of the module runs
// one: its queries on the company connection, the company's name and address
// as the table "Company", the report functions of the system (amounts in
// words, quantities in units), and the server's clock as the time of printing.
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace meridox {

namespace db {
class DataSet;
} // namespace db

// Form files are read from the program's working directory; a name as
// SystemForm.FrfName stores it (a "\" reads as a folder separator).
QString FormFolder();
QString FormPath(const QString& frfName);
// The folders a form's includes may come from: the forms folder of the
// working directory, and for a form kept outside the working directory its
// own folder. Nothing else of the machine is read as a part of a form.
QStringList FormIncludeRoots(const QString& formPath);

// The company row printed documents show (the configuration module's
// QCompany), put in place by start-up.
using CompanyRows = std::function<const db::DataSet*()>;
void setReportCompany(CompanyRows rows);

// Gives a report the database, the company, the functions and the clock.
void WireDocumentReport(report::Report& report);
// Reads the form file and wires it; throws report::ReportError.
std::unique_ptr<report::Report> MakeDocumentReport(const QString& path);

// The preview window, modal. `onPrinted` runs after the user printed from it.
void ShowPreview(QWidget* parent, const report::PreparedReport& pages, const report::PreviewOptions& options,
                 const std::function<void()>& onPrinted);
// Tests put a recorder in place of the window.
using PreviewWindow =
    std::function<void(QWidget* parent, const report::PreparedReport& pages, const report::PreviewOptions& options,
                       const std::function<void()>& onPrinted)>;
PreviewWindow setPreviewWindow(PreviewWindow window);

} // namespace meridox
