#include "framework/lookup/Fa_GetRemark.h"

#include "framework/search/Fr_Search.h"

#include <QHBoxLayout>

namespace meridox::lookup {

TFaGetRemark::TFaGetRemark(ui::DataSource* header, const QString& column, QWidget* parent)
    : TFaFrame(QStringLiteral("TFaGetRemark"), QStringLiteral("หมายเหตุ"), QStringLiteral("Remark"), parent)
{
    Remark = new ui::DbEdit(header, column, this);
    Remark->setObjectName(QStringLiteral("Remark"));
    setInput(Remark, 0);
    m_layout->setStretchFactor(Remark, 1);
    addButton(QStringLiteral("BtSearch"));
}

void TFaGetRemark::BtSearchClick()
{
    const auto choice = search::runSearch(QStringLiteral("TFrSearchMisc"), window(),
                                          {{QStringLiteral("Group"), RemarkGroup},
                                           {QStringLiteral("Title"), QStringLiteral("ค้นหาหมายเหตุ")},
                                           {QStringLiteral("ResultColumn"), QStringLiteral("Description")}});
    if (choice) {
        db::DataSet& ds = Remark->source()->dataSet();
        if (!ds.eof() && ds.hasField(Remark->field()))
            Remark->source()->setField(Remark->field(), choice->code);
    }
    focusInput();
}

} // namespace meridox::lookup
