/*
 * Keeps the one current print window in a function-local static. ShowDocPrintForm forwards to it,
 * and setDocPrintWindow swaps it and hands back the old one, which ScopedDocPrintWindow restores.
 */
#include "framework/DocPrint.h"

#include <QtGlobal>

namespace meridox {

namespace {
DocPrintWindow& current()
{
    static DocPrintWindow window;
    return window;
}
} // namespace

bool ShowDocPrintForm(QWidget* parent, const DocPrintRequest& request)
{
    // With no window in place, the call warns and reports "not printed" instead of failing.
    if (!current()) {
        qWarning("ShowDocPrintForm: no print window is in place; %s is not printed", qPrintable(request.DocNo));
        return false;
    }
    return current()(parent, request);
}

DocPrintWindow setDocPrintWindow(DocPrintWindow window)
{
    DocPrintWindow previous = std::move(current());
    current() = std::move(window);
    return previous;
}

} // namespace meridox
