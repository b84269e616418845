#pragma once
// Controls every purchase document window builds the same way: a number
// edit bound to a column, and the footer under the lines (the bill
// discounts, the line buttons with the delivery cost, the totals with the
// hand-adjusted VAT box). A window keeps the pointers under its own
// component names and says through hooks what its document does.
#include <QString>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace meridox {
class DocumentWindow;
namespace ui {
class DataSource;
class DbEdit;
} // namespace ui

// A right-aligned number edit of `field`, named after it.
ui::DbEdit* numberEdit(ui::DataSource* source, const QString& field, QWidget* parent,
                       const QString& picture = QStringLiteral("#,##0.00"));

struct PurchaseFooter {
    QWidget* PnFooter = nullptr;
    QGroupBox *GbDiscount = nullptr, *GbDetail = nullptr, *GbTotal = nullptr;
    QLabel *LbDiscName = nullptr, *LbDiscRate = nullptr, *LbDiscAmt = nullptr, *LbSumDisc = nullptr,
           *LbAmountProduct = nullptr, *LbDeliveryCost = nullptr, *LbTaxAmt = nullptr, *LbNoTaxAmt = nullptr,
           *LbTaxTotal = nullptr, *LbTotal = nullptr;
    ui::DbEdit *DiscName[3] = {}, *DiscRate[3] = {}, *DiscAmt[3] = {};
    ui::DbEdit *DeliveryCost = nullptr, *TaxAmt = nullptr, *NoTaxAmt = nullptr, *TaxTotal = nullptr, *Total = nullptr;
    // The deposit deducted (receipts and cash purchases only), read-only.
    QLabel* LbPrepaid = nullptr;
    ui::DbEdit* PrepaidAmount = nullptr;
    QCheckBox* TaxAdjusted = nullptr;
    QPushButton *BtDeleteLine = nullptr, *BtDisc = nullptr;
};

struct PurchaseFooterHooks {
    bool discountsEditable = true;                           // the receipt shows the order's, read-only
    bool showDeposit = false;                                // the deposit deducted, above the totals
    std::function<void(const QString& column)> amountLeft;   // an amount edit was left with a new value
    std::function<void()> deleteLine;                        // the delete-line button
    std::function<void(bool shown)> showDiscount;            // the show-discount button held / let go
};

// The footer over the document window's header; the hand-adjusted VAT box
// runs the window's calculator itself.
PurchaseFooter buildPurchaseFooter(QWidget* parent, DocumentWindow* document, const PurchaseFooterHooks& hooks);

} // namespace meridox
