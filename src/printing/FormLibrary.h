#pragma once
// The form library: the print window hands it the forms whose file name holds
// "fr3". They are files of the same format as every other form and run on the
// same engine; the library prints them, shows them, and opens its designer on them.
#include <QString>

class QWidget;

namespace meridox {

// Prints (printFlag 1) or shows (0) the form for the document of the company
// database. `userCode` and `docNo` come trimmed; the last argument is always 1.
// A missing file, a query that fails or a printer that refuses reach the error window.
void DllPrintForm(const QString& companyDb, const QString& formFile, const QString& userCode, const QString& docNo,
                  int printFlag, int reserved);

// Opens the form designer on the file: the definition beside a live preview of a
// document (`docNo`, which the designer lets the user change), saved back to the file.
void DllDesignForm(const QString& companyDb, const QString& formFile, const QString& docNo = {});

} // namespace meridox
