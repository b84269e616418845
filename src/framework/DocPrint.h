#pragma once
// The print window as the document windows see it: the document number, its
// year and the print code go in, whether the user printed comes out. The
// printing folder puts its window in place at start-up (registerPrintingWindows);
// tests of document windows put their own with ScopedDocPrintWindow.
//
//   DocPrintRequest r{QHd.field("PoNo").asString(), date.year(), "PO-P"};
//   if (ShowDocPrintForm(this, r)) ... mark the order printed
#include <QString>
#include <functional>

class QWidget;

namespace meridox {

struct DocPrintRequest {
    QString DocNo;     // as stored, blanks and all
    int DocYear = 0;   // the calendar year of the document date
    QString PrintCode; // the FormCode of the forms offered
    // The approval-request section: shown only when asked, with the chat
    // token and the message its button sends once.
    bool ApproveRequest = false;
    QString LineMessage;
    QString LineToken;
};

// Shows the print window modally (and the ledger voucher window after it when
// the company posts ledger vouchers itself); true when the user printed.
bool ShowDocPrintForm(QWidget* parent, const DocPrintRequest& request);

using DocPrintWindow = std::function<bool(QWidget* parent, const DocPrintRequest& request)>;
// Puts the window in place; returns the one it replaces.
DocPrintWindow setDocPrintWindow(DocPrintWindow window);

class ScopedDocPrintWindow {
public:
    explicit ScopedDocPrintWindow(DocPrintWindow window) : m_previous(setDocPrintWindow(std::move(window))) {}
    ~ScopedDocPrintWindow() { setDocPrintWindow(std::move(m_previous)); }
    ScopedDocPrintWindow(const ScopedDocPrintWindow&) = delete;
    ScopedDocPrintWindow& operator=(const ScopedDocPrintWindow&) = delete;

private:
    DocPrintWindow m_previous;
};

} // namespace meridox
