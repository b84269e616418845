#pragma once
// TFrPoClearApprove: takes the approval of orders back while nothing was
// received against them. Vendor filter -> Load -> tick -> ยกเลิกอนุมัติ.
#include "framework/Fr_TickList.h"

#include <QLineEdit>

namespace meridox {

class TFrPoClearApprove : public TFrTickList {
    Q_OBJECT
public:
    explicit TFrPoClearApprove(QWidget* parent = nullptr);

    void FormShow() override;
    void AcNewExecute() override;
    void BtLoadClick();
    void BtClearApproveClick();

    // The vendor code filter (contains; blank lists every vendor).
    QLineEdit* FaGetVendor1;
    QPushButton *BtLoad, *BtClearApprove;
};

} // namespace meridox
