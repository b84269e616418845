/*
 * Runs the window that clears purchase requisitions in bulk. It is a tick list over the clearing
 * spec, and use goes in stages. The user sets a date range and an optional number range. LOAD
 * fills the grid from clearingListSql and locks the filters. The user ticks rows, and Save hands
 * the ticked rows to the base's act, then AcNewExecute clears the list and unlocks the filters.
 * The number edits open the requisition number search through their "..." buttons or F5.
 */
#include "requisitions/Fr_PoRqClearBackOrder.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/search/Fr_Search.h"
#include "requisitions/RequisitionLists.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace meridox {

// The base tick list is built on the company database with the clearing spec, so every grid column
// must name a field of clearingListSql's SELECT. ClearTemp is the spec's tick field and so becomes
// the check column. The filter widgets are parented to clientArea and placed in the base's panel.
// Both number edits get this window as event filter so F5 reaches eventFilter.
TFrPoRqClearBackOrder::TFrPoRqClearBackOrder(QWidget* parent)
    : TFrTickList(TDM::instance().database(), requisitions::clearingList(), parent)
{
    setWindowClass(QStringLiteral("TFrPoRqClearBackOrder"));
    m_grid->setObjectName(QStringLiteral("DataGrid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: #C0DCC0; }"));
    // Two decimals with thousands separators; a negative amount shows a leading minus, for example
    // -1,234.50.
    ui::GridColumn total = listColumn("Total", "จำนวนเงิน", 14, ui::GridColumn::Number);
    total.displayFormat = QStringLiteral("#,##0.00;-#,##0.00");
    m_grid->setColumns({listColumn("ClearTemp", "", 3, ui::GridColumn::Check),
                        listColumn("PoRqDate", "วันที่ใบขอซื้อ", 12, ui::GridColumn::Date), listColumn("PoRqNo", "เลขที่ใบขอซื้อ", 14),
                        listColumn("ScrCode", "ScrCode", 8), listColumn("Code", "รหัส", 10), listColumn("Name", "ชื่อ", 36), total,
                        listColumn("ToBranchCode", "สถานที่ส่ง", 10), listColumn("EmpCode", "รหัสพนักงาน", 10),
                        listColumn("EmpName", "ชื่อพนักงาน", 20)});

    const auto date = [this](const char* name) {
        auto* e = new QDateEdit(clientArea());
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    // Builds a number edit with its "..." button, returns the edit and hands the button back
    // through the reference. The click lambda captures that edit, so each button searches into its
    // own edit.
    const auto number = [this](const char* name, const char* button, QToolButton*& b) {
        auto* e = new QLineEdit(clientArea());
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(140);
        b = new QToolButton(clientArea());
        b->setObjectName(QString::fromLatin1(button));
        b->setText(QStringLiteral("..."));
        connect(b, &QToolButton::clicked, this, [this, e] { searchNumber(e); });
        e->installEventFilter(this);
        return e;
    };
    EdBeginDate = date("EdBeginDate");
    EdEndDate = date("EdEndDate");
    EdBeginNo = number("EdBeginNo", "BtBeginNo", BtBeginNo);
    EdEndNo = number("EdEndNo", "BtEndNo", BtEndNo);
    BtLoad = new QPushButton(QStringLiteral("LOAD"), clientArea());
    BtLoad->setObjectName(QStringLiteral("BtLoad"));
    connect(BtLoad, &QPushButton::clicked, this, &TFrPoRqClearBackOrder::BtLoadClick);
    // The select-all box comes from the base; it stays disabled until a load returns rows.
    ChkAll = addSelectAllBox(QStringLiteral("ChkAll"));
    ChkAll->setText(QStringLiteral("เลือกทั้งหมด"));

    QHBoxLayout* p = panel();
    p->addWidget(new QLabel(QStringLiteral("วันที่"), clientArea()));
    p->addWidget(EdBeginDate);
    p->addWidget(new QLabel(QStringLiteral("ถึง"), clientArea()));
    p->addWidget(EdEndDate);
    p->addSpacing(16);
    p->addWidget(new QLabel(QStringLiteral("เลขที่ใบขอซื้อ"), clientArea()));
    p->addWidget(EdBeginNo);
    p->addWidget(BtBeginNo);
    p->addWidget(new QLabel(QStringLiteral("ถึง"), clientArea()));
    p->addWidget(EdEndNo);
    p->addWidget(BtEndNo);
    p->addSpacing(16);
    p->addWidget(BtLoad);
    p->addSpacing(16);
    p->addWidget(ChkAll);
    p->addStretch(1);
}

void TFrPoRqClearBackOrder::FormShow()
{
    const Session& s = Session::current();
    setStatusText(0, s.CompanyName);
    TFrTickList::FormShow();
    setWindowTitle(s.MenuCaption.trimmed());
}

// Returns to the filter stage. Both dates become the server's today, so the default range is one
// day. The number bounds are emptied and the loaded rows are closed. Save follows the session's
// AddRight.
void TFrPoRqClearBackOrder::AcNewExecute()
{
    TFrTickList::AcNewExecute();
    const QDate today = TDM::instance().ServerNow().date();
    EdBeginDate->setDate(today);
    EdEndDate->setDate(today);
    EdBeginNo->clear();
    EdEndNo->clear();
    AcSave->setEnabled(Session::current().AddRight);
    m_list->rows().close();
    ChkAll->setEnabled(false);
    setFiltersEnabled(true);
    EdBeginDate->setFocus();
}

// Locks or unlocks the filters and LOAD together. Only AcNewExecute unlocks them, so after a load
// the range cannot change until New.
void TFrPoRqClearBackOrder::setFiltersEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{EdBeginDate, EdEndDate, EdBeginNo, EdEndNo, BtBeginNo, BtEndNo, BtLoad})
        w->setEnabled(on);
}

// Opens the requisition number search with fixed filter values. The edit changes only when a
// choice comes back; cancelling leaves its text as it was.
void TFrPoRqClearBackOrder::searchNumber(QLineEdit* edit)
{
    const auto chosen = search::runSearch(QStringLiteral("TFrSearchPoRQNo"), this,
                                          {{QStringLiteral("PoRQType"), QStringLiteral("A")},
                                           {QStringLiteral("OrderFilter"), QStringLiteral("N")},
                                           {QStringLiteral("Approval"), QStringLiteral("Y")}});
    if (chosen)
        edit->setText(chosen->code);
}

// F5 in either number edit runs the same search as that edit's button and is consumed. Any other
// key or widget goes to the base filter.
bool TFrPoRqClearBackOrder::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5
        && (watched == EdBeginNo || watched == EdEndNo)) {
        searchNumber(static_cast<QLineEdit*>(watched));
        return true;
    }
    return TFrTickList::eventFilter(watched, e);
}

// clearingListSql fills params with the bound values while it builds the SQL, so the same hash
// must go to open. ticked stays false, so every row starts unticked. The filters lock even when
// nothing is found. ChkAll, the tick state and the first current row are set only when rows came
// back.
void TFrPoRqClearBackOrder::BtLoadClick()
{
    requisitions::ClearingRange range;
    range.begin = EdBeginDate->date();
    range.end = EdEndDate->date();
    range.beginNo = EdBeginNo->text();
    range.endNo = EdEndNo->text();
    QVariantHash params;
    const QString sql = requisitions::clearingListSql(range, params);
    m_list->open(sql, params);
    if (!m_list->rows().isEmpty()) {
        ChkAll->setEnabled(true);
        showTickState();
    }
    setFiltersEnabled(false);
    m_grid->setFocus();
    if (!m_list->rows().isEmpty())
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
}

// Does nothing unless the list is open and has a ticked row. act takes the question and the
// completion text; when it returns true the window goes back to the filter stage.
void TFrPoRqClearBackOrder::AcSaveExecute()
{
    if (!m_list->rows().isOpen() || m_list->tickedRows().isEmpty())
        return;
    if (act(QStringLiteral("บันทักข้อมูลล้างใบขอซื้อ ?"), QStringLiteral("ล้างใบขอซื้อ เรียบร้อยแล้ว")))
        AcNewExecute();
}

} // namespace meridox
