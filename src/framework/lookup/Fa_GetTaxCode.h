#pragma once
// TFaGetTaxCode ("อัตราภาษี"): the tax code, a list of the company's tax codes
// (TDM::QTax, shown as code and rate) bound to the header's TaxCode. Leaving
// it writes the chosen tax's rate into the header column named by RateField
// ("TaxRate"); so does Save or Delete pressed while it still has the focus.
#include "framework/lookup/Fa_Frame.h"

class QComboBox;

namespace meridox::lookup {

class TFaGetTaxCode : public TFaFrame {
    Q_OBJECT
public:
    TFaGetTaxCode(ui::DataSource* header, const QString& column = QStringLiteral("TaxCode"), QWidget* parent = nullptr);

    QComboBox* ListTaxCode;
    QString RateField;

    // Writes the chosen code and, with RateField, its rate.
    void ListTaxCodeExit();
    bool commit() override;

signals:
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void load();
    ui::DataSource* m_header;
    QString m_column;
    bool m_loading = false;
};

} // namespace meridox::lookup
