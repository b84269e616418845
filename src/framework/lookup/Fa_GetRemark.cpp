/*
 * Remark frame: an edit on the header column that stretches over the spare width, plus a search
 * button. The search offers the Misc entries of RemarkGroup, and the chosen description goes into
 * the edit.
 */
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
    // RemarkGroup is read at click time, so a window may change it after construction. With
    // ResultColumn "Description", the returned code is the remark's text.
    const auto choice = search::runSearch(QStringLiteral("TFrSearchMisc"), window(),
                                          {{QStringLiteral("Group"), RemarkGroup},
                                           {QStringLiteral("Title"), QStringLiteral("ค้นหาหมายเหตุ")},
                                           {QStringLiteral("ResultColumn"), QStringLiteral("Description")}});
    // The standard remark replaces the text, as if typed.
    if (choice && !Remark->source()->dataSet().eof())
        Remark->choose(choice->code);
    // The focus returns to the input whether or not a remark was chosen.
    focusInput();
}

} // namespace meridox::lookup
