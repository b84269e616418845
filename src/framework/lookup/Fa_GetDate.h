#pragma once
// TFaGetDate ("วันที่"): the document date. Leaving it checks the year
// against the company's running year (TDM::CheckRunYear); a date outside
// it is refused with "วันที่ ไม่ถูกต้อง !!", becomes today's (the server's
// clock) and keeps the focus.
#include "framework/lookup/Fa_Frame.h"

namespace meridox::lookup {

class TFaGetDate : public TFaFrame {
    Q_OBJECT
public:
    TFaGetDate(ui::DataSource* header, const QString& dateColumn, QWidget* parent = nullptr);

    ui::DbDateEdit* DocDate;
    // The check on leaving; false when the date was refused.
    bool DocDateExit();
    // A refused date keeps the focus (also for date fields outside the frame).
    static void keepFocus(QWidget* date);

signals:
    // After the frame's check (the window's exit handler connects here).
    void exited(const QVariant& old);
};

} // namespace meridox::lookup
