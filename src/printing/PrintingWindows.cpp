#include "printing/PrintingWindows.h"

#include "framework/DocPrint.h"
#include "printing/Fr_DocPrintForm.h"

namespace meridox {

// The print window is no menu window: the document windows reach it through
// ShowDocPrintForm, one window per print.
void registerPrintingWindows()
{
    setDocPrintWindow([](QWidget* parent, const DocPrintRequest& request) {
        TFrDocPrintForm window(parent);
        window.DocNo = request.DocNo;
        window.DocYear = request.DocYear;
        window.PrintCode = request.PrintCode;
        window.ApproveRequest = request.ApproveRequest;
        window.LineMessage = request.LineMessage;
        window.LineToken = request.LineToken;
        window.exec();
        return window.Printed();
    });
}

} // namespace meridox
