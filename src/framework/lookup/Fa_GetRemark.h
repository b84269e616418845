#pragma once
// TFaGetRemark ("หมายเหตุ"): the remark, a plain edit on the header's Remark;
// its search offers the standard remarks of the Misc group RemarkGroup
// ("REM_PURC" on purchase documents, "REM_SALE" on bill acceptance), and the
// one chosen replaces the remark's text.
#include "framework/lookup/Fa_Frame.h"

namespace meridox::lookup {

class TFaGetRemark : public TFaFrame {
    Q_OBJECT
public:
    TFaGetRemark(ui::DataSource* header, const QString& column = QStringLiteral("Remark"), QWidget* parent = nullptr);

    ui::DbEdit* Remark;
    QString RemarkGroup = QStringLiteral("REM_PURC");
    void BtSearchClick() override;
};

} // namespace meridox::lookup
