/*
 * A tick-list window that lists orders for a vendor filter and takes back the approval of the
 * ticked ones. The list and its SQL come from orders::approvalClearingList and
 * approvalClearingListSql. BtLoadClick fills the grid, the user ticks rows in the Selected column,
 * and BtClearApproveClick checks the list before calling act. When act succeeds, AcNewExecute
 * empties the window again.
 */
#include "orders/Fr_PoClearApprove.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/search/Fr_Search.h"
#include "orders/OrderApprovalLists.h"
#include "platform/dialogs/Dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace meridox {

TFrPoClearApprove::TFrPoClearApprove(QWidget* parent)
    : TFrTickList(TDM::instance().database(), orders::approvalClearingList(), parent)
{
    setWindowClass(QStringLiteral("TFrPoClearApprove"));
    m_grid->setObjectName(QStringLiteral("DbGrid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The total column is built on its own so its display format is set before it joins the column
    // list.
    ui::GridColumn total = listColumn("total", "จำนวน", 15, ui::GridColumn::Number);
    total.displayFormat = QStringLiteral("#,##0.00");
    m_grid->setColumns({listColumn("Selected", "เลือก", 5, ui::GridColumn::Check),
                        listColumn("podate", "วันที่", 12, ui::GridColumn::Date), listColumn("pono", "เลขที่เอกสาร", 20),
                        listColumn("code", "รหัสผู้ขาย", 15), listColumn("name", "ชื่อผู้ขาย", 40),
                        listColumn("tobranchcode", "สถานที่ส่ง", 15), total});

    FaGetVendor1 = new QLineEdit(clientArea());
    FaGetVendor1->setObjectName(QStringLiteral("FaGetVendor1"));
    FaGetVendor1->setMaximumWidth(160);
    auto* vendorButton = new QToolButton(clientArea());
    vendorButton->setObjectName(QStringLiteral("BtVendor"));
    vendorButton->setText(QStringLiteral("..."));
    // A vendor chosen in the vendor search replaces the filter text. Cancelling the search leaves
    // the typed text as it was.
    const auto searchVendor = [this] {
        if (const auto c = search::runSearch(QStringLiteral("TFrSearchVendor"), this))
            FaGetVendor1->setText(c->code);
    };
    connect(vendorButton, &QToolButton::clicked, this, searchVendor);
    BtLoad = new QPushButton(QStringLiteral("Load"), clientArea());
    BtLoad->setObjectName(QStringLiteral("BtLoad"));
    connect(BtLoad, &QPushButton::clicked, this, &TFrPoClearApprove::BtLoadClick);
    BtClearApprove = new QPushButton(QStringLiteral("ยกเลิกอนุมัติ"), clientArea());
    BtClearApprove->setObjectName(QStringLiteral("BtClearApprove"));
    connect(BtClearApprove, &QPushButton::clicked, this, &TFrPoClearApprove::BtClearApproveClick);

    QHBoxLayout* p = panel();
    p->addWidget(new QLabel(QStringLiteral("รหัสผู้ขาย"), clientArea()));
    p->addWidget(FaGetVendor1);
    p->addWidget(vendorButton);
    p->addSpacing(16);
    p->addWidget(BtLoad);
    p->addWidget(BtClearApprove);
    p->addStretch(1);
}

void TFrPoClearApprove::FormShow()
{
    const Session& s = Session::current();
    setStatusText(0, s.CompanyName);
    TFrTickList::FormShow();
    setWindowTitle(s.MenuCaption.trimmed());
    // Saving and deleting don't apply here; the only action is the clear-approve button.
    BSave->hide();
    BDel->hide();
}

void TFrPoClearApprove::AcNewExecute()
{
    TFrTickList::AcNewExecute();
    // The button stays disabled until a load returns rows. Closing the rows makes a later click
    // report that nothing is loaded.
    BtClearApprove->setEnabled(false);
    m_list->rows().close();
    FaGetVendor1->clear();
    FaGetVendor1->setFocus();
}

void TFrPoClearApprove::BtLoadClick()
{
    QVariantHash params;
    // The SQL builder fills params with the values its text refers to, and open takes both
    // together.
    const QString sql = orders::approvalClearingListSql(FaGetVendor1->text(), params);
    m_list->open(sql, params);
    // The button is enabled only when the load found rows. The first row is then made current so
    // ticking can start from the keyboard.
    BtClearApprove->setEnabled(!m_list->rows().isEmpty());
    if (!m_list->rows().isEmpty()) {
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    }
}

void TFrPoClearApprove::BtClearApproveClick()
{
    ui::Dialogs& d = ui::Dialogs::instance();
    // Three checks run in turn, each with its own message: nothing loaded, no rows, nothing
    // ticked. Only a list that passes all three reaches act.
    if (!m_list->rows().isOpen()) {
        d.information(QStringLiteral("ยังไม่ได้ Load รายการ Po"));
        return;
    }
    if (m_list->rows().isEmpty()) {
        d.information(QStringLiteral("ไม่พบรายการ Po"));
        return;
    }
    if (m_list->tickedRows().isEmpty()) {
        d.information(QStringLiteral("ไม่ได้เลือกเลขที่ Po "));
        return;
    }
    // A true result from act resets the window, closing the list that held the cleared orders.
    if (act(QStringLiteral(" ยกเลิกการอนุมัติ Po "), QStringLiteral("  ยกเลิก Approved เรียบร้อย ")))
        AcNewExecute();
}

} // namespace meridox
