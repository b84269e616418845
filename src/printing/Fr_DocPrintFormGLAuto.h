#pragma once
// TFrDocPrintFormGLAuto, the ledger voucher window: the same buttons and
// printer as the print window, one fixed form (Form_GLAuto.frf in the working
// directory) given the document and the ledger print code of its print code.
#include "printing/Fr_DocPrintForm.h"

namespace meridox {

// The ledger print code of a document's print code: the first rule that
// matches wins, comparisons exact and case-sensitive ("PRERCPT" is a receipt
// before it is a code starting with "PR"); any other code stays as it is.
QString LedgerPrintCode(const QString& printCode);

class TFrDocPrintFormGLAuto : public TFrDocPrintForm {
    Q_OBJECT
public:
    explicit TFrDocPrintFormGLAuto(QWidget* parent = nullptr);

    static constexpr const char* FormFile = "Form_GLAuto.frf";

    void FormShow() override;

protected:
    void RunForm(bool print) override;
    // Closing opens nothing further.
    void FormClose() override {}
};

} // namespace meridox
