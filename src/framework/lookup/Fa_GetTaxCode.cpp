/*
 * Tax code frame: a combo box filled once from TDM's tax list, showing each code with its rate and
 * holding the tax Id as item data. Choosing an item writes the Id to the header column. `load`
 * copies the column back into the combo whenever the header changes or moves, or its rows change;
 * `m_loading` stops that copy from writing the Id back again. The rate goes to RateField when the
 * focus truly leaves the combo and when `commit` runs.
 */
#include "framework/lookup/Fa_GetTaxCode.h"

#include "data/U_DM.h"
#include "platform/text/NumberFormat.h"

#include <QComboBox>
#include <QFocusEvent>

namespace meridox::lookup {

TFaGetTaxCode::TFaGetTaxCode(ui::DataSource* header, const QString& column, QWidget* parent)
    : TFaFrame(QStringLiteral("TFaGetTaxCode"), QStringLiteral("อัตราภาษี"), QStringLiteral("Tax"), parent),
      m_header(header), m_column(column)
{
    ListTaxCode = new QComboBox(this);
    ListTaxCode->setObjectName(QStringLiteral("ListTaxCode"));
    db::DataSet& tax = TDM::instance().QTax();
    // The list is read only here; for example, a code with rate 7 shows as the code, two spaces
    // and "7.00".
    for (int r = 0; r < tax.recordCount(); ++r)
        ListTaxCode->addItem(tax.field(r, QStringLiteral("Code")).asString() + QStringLiteral("  ")
                                 + formatNumber(tax.field(r, QStringLiteral("Rate")).asFloat(), QStringLiteral("0.00")),
                             tax.field(r, QStringLiteral("Id")).variant());
    setInput(ListTaxCode, 120);
    // The code is written as it is chosen; the rate when the list is left.
    connect(ListTaxCode, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_loading || i < 0)
            return;
        db::DataSet& ds = m_header->dataSet();
        // The Id is written only when it differs from the stored one.
        if (!ds.eof() && ds.hasField(m_column)
            && ds.field(m_column).asInteger() != ListTaxCode->itemData(i).toLongLong())
            m_header->setField(m_column, ListTaxCode->itemData(i));
    });
    for (auto signal : {&ui::DataSource::changed, &ui::DataSource::moved})
        connect(header, signal, this, &TFaGetTaxCode::load);
    connect(header, &ui::DataSource::rowsChanged, this, &TFaGetTaxCode::load);
    load();
}

void TFaGetTaxCode::load()
{
    db::DataSet& ds = m_header->dataSet();
    m_loading = true;
    // A closed set, no row, a null value or an Id not in the list all leave the combo with no
    // selection (-1).
    ListTaxCode->setCurrentIndex(ds.isOpen() && !ds.eof() && ds.hasField(m_column) && !ds.field(m_column).isNull()
                                     ? ListTaxCode->findData(ds.field(m_column).variant())
                                     : -1);
    m_loading = false;
}

void TFaGetTaxCode::ListTaxCodeExit()
{
    db::DataSet& ds = m_header->dataSet();
    // Without a RateField, or with a null code, only the code is kept and no rate is written.
    if (RateField.isEmpty() || !ds.isOpen() || ds.eof() || !ds.hasField(RateField) || ds.field(m_column).isNull())
        return;
    const double rate = TDM::instance().GetTaxRate(ds.field(m_column).asInt());
    // The rate is written when the field is empty or differs; for example, a stored 10 with a code
    // whose rate is 7 becomes 7.
    if (ds.field(RateField).isNull() || ds.field(RateField).asFloat() != rate)
        m_header->setField(RateField, rate);
}

bool TFaGetTaxCode::commit()
{
    // An action such as Save gets the rate written even if the focus never left the combo; the
    // frame never refuses here.
    ListTaxCodeExit();
    return true;
}

bool TFaGetTaxCode::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ListTaxCode && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // Losing the focus to the combo's own popup or to another window is not an exit.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            ListTaxCodeExit();
            emit exited();
        }
    }
    return TFaFrame::eventFilter(watched, e);
}

} // namespace meridox::lookup
