// The order window in check-in mode (menu 324): the distribution centre's
// database for a branch it owns, the vendor's tax-invoice fields, the three
// steps' buttons and what a loaded order allows. The rules are OrderCheckIn's.
#include "orders/Fr_PoTran.h"

#include "data/CompanyDatabase.h"
#include "framework/DocumentWindow.h"
#include "framework/ToolIcons.h"
#include "framework/lookup/Fa_GetTaxCode.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace meridox {

#define S QStringLiteral

void TFrPoTran::checkInDatabase()
{
    // A branch the distribution centre owns checks in the centre's orders:
    // the company connection is opened again there before anything reads it.
    if (orders::checksInAtDistributionCentre())
        useCompanyDatabase(orders::checkin::DistributionCentre);
}

void TFrPoTran::buildCheckIn(QGridLayout* g, int row)
{
    // OrderCheckIn is built over *m_order, so the order must already exist when the check-in
    // fields are built.
    m_checkIn = std::make_unique<orders::OrderCheckIn>(*m_order);
    ui::DataSource* DHd = documentWindow()->header();
    LbMrTaxNo = label(S("LbMrTaxNo"));
    LbMrTaxNo->setText(S("เลขที่ใบกำกับภาษี"));
    MrTaxNo = new ui::DbEdit(DHd, S("MrTaxNo"), PnHeader);
    MrTaxNo->setObjectName(S("MrTaxNo"));
    LbMrTaxDate = label(S("LbMrTaxDate"));
    LbMrTaxDate->setText(S("วันที่ใบกำกับภาษี"));
    MrTaxDate = new ui::DbDateEdit(DHd, S("MrTaxDate"), PnHeader);
    MrTaxDate->setObjectName(S("MrTaxDate"));
    MrTaxDate->setFixedWidth(100);
    // The tax-invoice number spans columns 1 to 3 of the given row; its date takes columns 4 and
    // 5.
    g->addWidget(LbMrTaxNo, row, 0);
    g->addWidget(MrTaxNo, row, 1, 1, 3);
    g->addWidget(LbMrTaxDate, row, 4);
    g->addWidget(MrTaxDate, row, 5);
    // Leaving the date asks the order whether it accepts it. A refusal is shown and the focus
    // returns to the date.
    connect(MrTaxDate, &ui::DbEdit::exited, this, [this](const QVariant&) {
        if (const auto r = m_order->taxInvoiceDateLeft()) {
            ui::Dialogs::instance().information(r->message);
            MrTaxDate->setFocus();
        }
    });

    // The three steps, in the order they are taken (Ctrl+1, Ctrl+2, Ctrl+3).
    const auto step = [this](const char* name, const QString& caption, const QString& hint, const QKeySequence& key,
                             const char* button, void (TFrPoTran::*run)()) {
        QAction* a = makeAction(QString::fromLatin1(name), caption, hint, key);
        a->setIcon(toolIcon(ToolPicture::Approve));
        connect(a, &QAction::triggered, this, [this, run] {
            // A step runs only when the pending edit could be committed, so the step works on the
            // value the user typed last.
            if (ui::commitPendingEdit(this))
                (this->*run)();
        });
        QToolButton* b = addToolButton(QString::fromLatin1(button), a);
        // Each step starts hidden and disabled; showCheckInButtons reveals the steps OrderCheckIn
        // reports as pending.
        b->hide();
        a->setEnabled(false);
        return std::pair{a, b};
    };
    // The returned pair fills the action and button members that the Execute handlers and
    // showCheckInButtons rely on.
    std::tie(AcCheckPrice, BCheckPrice) = step("AcCheckPrice", S("Price OK"), S("Price Ok"),
                                               QKeySequence(Qt::CTRL | Qt::Key_1), "BCheckPrice",
                                               &TFrPoTran::AcCheckPriceExecute);
    std::tie(AcShipOk, BCheckShipCost) = step("AcShipOk", S("ค่าขนส่งOK"), S("ค่าขนส่งOK"),
                                              QKeySequence(Qt::CTRL | Qt::Key_2), "BCheckShipCost",
                                              &TFrPoTran::AcShipOkExecute);
    std::tie(AcCheckIn, BCheckIn) = step("AcCheckIn", S("Check In"), S("Check In"), QKeySequence(Qt::CTRL | Qt::Key_3),
                                         "BCheckIn", &TFrPoTran::AcCheckInExecute);
}

void TFrPoTran::checkInShow()
{
    // In check-in the document date caption reads as the check-in date.
    LbDate->setText(S("CheckIn Date"));
}

// New: nothing is created here; what belongs to the stored order stays locked.
void TFrPoTran::checkInNew()
{
    // The check-in state is reset before the controls are locked and the buttons recomputed, so no
    // step of the previous order stays offered.
    m_checkIn->reset();
    lockForCheckIn();
    showCheckInButtons();
}

void TFrPoTran::lockForCheckIn()
{
    // Every listed pointer is dereferenced, so all these controls must be built before check-in
    // uses this. They stay disabled both after New and after an order is opened.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FaGetDate1, ToBranchCode, FaGetVendor1, PurcReqNo, BSearchRequest, PurcReqDate,
                                         FaGetTaxCode1, MainCurrency, GetSubType, BtDeleteLine})
        w->setEnabled(false);
    // Copy is hidden as well as disabled, so neither the toolbar nor its shortcut can start a
    // copy.
    AcCopy->setVisible(false);
    AcCopy->setEnabled(false);
}

void TFrPoTran::checkInOpened(bool found)
{
    // opened reports whether a found order can be checked in. The controls are locked before that
    // answer is acted on.
    const bool ready = m_checkIn->opened(found);
    lockForCheckIn();
    // A missing order is not refused: the window stays on it, and its buttons follow the pending
    // states.
    if (found && !ready) {
        // Refused (the user was told): the window starts a new order.
        AcNewExecute();
        return;
    }
    showCheckInButtons();
    refreshFooter();
    Reference->setFocus();
}

void TFrPoTran::showCheckInButtons()
{
    // Each entry pairs a step's action and button with its pending flag. The button is visible,
    // and the action enabled, only while that step is pending, which also gates Ctrl+1 to Ctrl+3.
    const std::tuple<QAction*, QToolButton*, bool> steps[] = {
        {AcCheckPrice, BCheckPrice, m_checkIn->pricePending()},
        {AcShipOk, BCheckShipCost, m_checkIn->shipCostPending()},
        {AcCheckIn, BCheckIn, m_checkIn->checkInPending()},
    };
    for (const auto& [action, button, pending] : steps) {
        button->setVisible(pending);
        action->setEnabled(pending);
    }
}

void TFrPoTran::checkInDone(const document::Result& r)
{
    // A refusal with no field, and a success, change nothing here.
    if (r.outcome == document::Result::Failed)
        ui::Application::handleException(r.error); // the order stays as it was
    else if (r.outcome == document::Result::Refused && !r.refusal.field.isEmpty())
        documentWindow()->focusField(r.refusal.field, r.refusal.row);
}

void TFrPoTran::AcCheckPriceExecute()
{
    // The enabled check stops a step that is not pending, whether it comes by shortcut or by a
    // direct call. A null m_checkIn means the window is not in check-in mode.
    if (!m_checkIn || !AcCheckPrice->isEnabled())
        return;
    const document::Result r = m_checkIn->confirmPrice();
    checkInDone(r);
    // The buttons are recomputed after every outcome, so a step that succeeded drops out when
    // OrderCheckIn stops reporting it pending.
    showCheckInButtons();
}

void TFrPoTran::AcShipOkExecute()
{
    if (!m_checkIn || !AcShipOk->isEnabled())
        return;
    const document::Result r = m_checkIn->confirmShipCost();
    checkInDone(r);
    showCheckInButtons();
}

void TFrPoTran::AcCheckInExecute()
{
    if (!m_checkIn || !AcCheckIn->isEnabled())
        return;
    // The focus is moved off the grid onto a header field before the step runs.
    Reference->setFocus();
    const document::Result r = m_checkIn->checkIn();
    // The columns and footer are rebuilt before checkInDone, so a refused field is focused on the
    // grid as it now stands.
    SetDgDtColumn();
    refreshFooter();
    checkInDone(r);
    // Only a finished check-in starts a new order; a failure or refusal leaves the order open.
    if (r.done())
        AcNewExecute();
}

} // namespace meridox
