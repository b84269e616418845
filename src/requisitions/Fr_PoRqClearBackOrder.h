#pragma once
// TFrPoRqClearBackOrder ("ล้างใบขอซื้อ"): closes requisitions whose remaining
// quantities will not be ordered. Filters (dates, number range) -> LOAD ->
// tick -> Save; then back to the filters.
#include "framework/Fr_TickList.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

namespace meridox {

class TFrPoRqClearBackOrder : public TFrTickList {
    Q_OBJECT
public:
    explicit TFrPoRqClearBackOrder(QWidget* parent = nullptr);

    void FormShow() override;
    void AcNewExecute() override;
    void AcSaveExecute() override;
    void BtLoadClick();

    QDateEdit *EdBeginDate, *EdEndDate;
    QLineEdit *EdBeginNo, *EdEndNo;
    QToolButton *BtBeginNo, *BtEndNo;
    QPushButton* BtLoad;
    QCheckBox* ChkAll;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void searchNumber(QLineEdit* edit);
    void setFiltersEnabled(bool on);
};

} // namespace meridox
