/*
 * Date frame: a date edit on the header's date column. When the edit is left, the running-year
 * check runs first, and the frame emits `exited` only for a date that passed, so the window hears
 * nothing about a refused date.
 */
#include "framework/lookup/Fa_GetDate.h"

#include "data/U_DM.h"
#include "platform/dialogs/Dialogs.h"

#include <QTimer>

namespace meridox::lookup {

TFaGetDate::TFaGetDate(ui::DataSource* header, const QString& dateColumn, QWidget* parent)
    : TFaFrame(QStringLiteral("TFaGetDate"), QStringLiteral("วันที่"), QStringLiteral("Date"), parent)
{
    DocDate = new ui::DbDateEdit(header, dateColumn, this);
    DocDate->setObjectName(QStringLiteral("DocDate"));
    setInput(DocDate, 110);
    connect(DocDate, &ui::DbEdit::exited, this, [this](const QVariant& old) {
        if (DocDateExit())
            emit exited(old);
    });
}

bool TFaGetDate::DocDateExit()
{
    db::DataSet& ds = DocDate->source()->dataSet();
    // With no current row or no such column there is nothing to check, and the date is accepted.
    if (ds.eof() || !ds.hasField(DocDate->field()))
        return true;
    const QDate date = ds.field(DocDate->field()).asDate();
    // An empty or invalid date is accepted without the year check.
    if (!date.isValid() || TDM::instance().CheckRunYear(date))
        return true;
    ui::Dialogs::instance().information(QStringLiteral("วันที่ ไม่ถูกต้อง !!"));
    // The server's date replaces the refused one through the source, so the row sees the change.
    DocDate->source()->setField(DocDate->field(), TDM::instance().ServerNow().date());
    keepFocus(DocDate);
    return false;
}

void TFaGetDate::keepFocus(QWidget* date)
{
    // Back into the date, once the focus change that left it is over.
    QTimer::singleShot(0, date, [date] { date->setFocus(); });
}

} // namespace meridox::lookup
