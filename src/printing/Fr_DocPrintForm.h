#pragma once
// TFrDocPrintForm, the print window every document window prints through: the
// forms of a print code (SystemForm rows), previewed or printed through the
// report engine or handed to the form library, the printer setup, and the
// approval request sent to the chat group. When the company makes its ledger
// vouchers itself, closing it shows the ledger voucher window.
#include "platform/db/Query.h"

#include <QDialog>
#include <QVariantMap>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

namespace meridox {

class TFrDocPrintFormGLAuto;

class TFrDocPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TFrDocPrintForm(QWidget* parent = nullptr);
    ~TFrDocPrintForm() override;

    static constexpr const char* VersionTag = "MFG18.06.14";

    // Set by the caller before showing the window.
    QString DocNo; // as stored
    int DocYear = 0;
    QString PrintCode;
    bool ApproveRequest = false;
    QString LineMessage;
    QString LineToken;

    // Read by the caller after the window closed: the user printed.
    bool Printed() const { return m_printed; }
    // The forms listed for the print code at this showing.
    int FormCount() const { return m_formCount; }
    // The selected form's file name, as stored.
    QString SelectedFrfName() const;

    // Handlers.
    virtual void FormShow();
    void BDisplayClick();
    void BPrintClick();
    void BSetPrinterClick();
    void BTSendApprovedClick();
    void ShowFormName();
    void DesignSelectedForm();

    QTableWidget* SystemFormList = nullptr;
    QLabel* LbGLAuto = nullptr;
    QPushButton* BDisplay = nullptr;
    QPushButton* BPrint = nullptr;
    QPushButton* BSetPrinter = nullptr;
    QPushButton* BExit = nullptr;
    QGroupBox* GbSendApproved = nullptr;
    QPushButton* BTSendApproved = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* MiShowFormName = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // Preview (print false) or print of the window's form(s).
    virtual void RunForm(bool print);
    // What closing does after the list is closed and the approval request cleared.
    virtual void FormClose();
    // Shows the ledger voucher window for the same document (tests watch it).
    virtual void ShowLedgerWindow();

    // Window position and the Thai or English texts of Opening.
    void placeAndLabel();
    // A report-engine form run in preview or print mode; the printed flag, the
    // audit rows and the closing after a print are the caller's.
    bool runReport(const QString& path, const QVariantMap& variables, bool print, bool previewPrinting,
                   const std::function<void()>& beforeRun);

    bool m_printed = false;
    int m_formCount = 0;

private:
    void openList();
    void closeList();

    std::unique_ptr<db::Query> m_list;
    std::unique_ptr<TFrDocPrintFormGLAuto> m_glAuto;
    bool m_closing = false;
};

} // namespace meridox
