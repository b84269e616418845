#pragma once
// The windows of earlier purchase prices a buyer picks a line's price from:
// TFrLastPriceListVendor (the latest receipts from the order's vendor),
// TFrLastPriceAll (the latest receipts from any vendor) and TFrPurcHistory
// (receipts and cash purchases of the product from the vendor). One list
// window serves the three; they differ in their query and columns.
// A double-click confirms the row's price; Esc or Close cancels.
#include <QDialog>
#include <QList>
#include <QVariant>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace meridox {
namespace db {
class DataSet;
}

struct PriceListColumn {
    QString field;
    QString title;
    int width; // characters
};

class TFrPriceList : public QDialog {
    Q_OBJECT
public:
    TFrPriceList(const QString& windowClass, const QString& caption, const QString& banner, const QString& sql,
                 const QVariantHash& params, const QList<PriceListColumn>& columns, QWidget* parent = nullptr);

    QTableWidget* DgList;
    QLabel* LbBanner;
    QPushButton* BtClose;
    int rowCount() const;
    // The price of the row confirmed, when one was.
    std::optional<double> chosen() const { return m_chosen; }
    void confirm(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<QVariant> m_prices;
    std::optional<double> m_chosen;
};

// The three windows; each shows itself modally and gives the price confirmed.
std::optional<double> TFrLastPriceListVendor(QWidget* parent, qint64 vendor, qint64 product, qint64 unit);
std::optional<double> TFrLastPriceAll(QWidget* parent, qint64 product, qint64 unit);
std::optional<double> TFrPurcHistory(QWidget* parent, qint64 vendor, qint64 product, const QString& productName,
                                     const QString& vendorName);
// The purchase history of a document line's product from its vendor (F7);
// nothing without a product or a vendor.
std::optional<double> TFrPurcHistory(QWidget* parent, const db::DataSet& lines, int row, qint64 vendor);

// How the windows are shown; tests put a function that answers for the user.
using PriceListRunner = std::function<void(TFrPriceList& window)>;
PriceListRunner setPriceListRunner(PriceListRunner runner);

} // namespace meridox
