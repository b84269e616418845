/*
 * Builds the shared header-and-lines document window. The constructor drops the optional toolbar
 * buttons and their actions, gives the window its document, and keeps pointers to the document's
 * header and line data sets. It then lays out a header panel, a tab page holding the line grid,
 * and a footer of group boxes. A focus watch turns key preview off while the grid has the focus
 * and back on when it leaves. New, show and close then add this window's own steps around the base
 * behaviour.
 */
#include "framework/Fr_HdDtTransaction.h"

#include "framework/DocumentWindow.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ExposedDataSets.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

TFrHdDtTransaction::TFrHdDtTransaction(document::DocumentKind kind, QWidget* parent) : TFrForm(parent)
{
    // The column names are copied out before `kind` is moved into the document below, since `kind`
    // must not be read after the move.
    const QString docNoField = kind.columns.number;
    const QString dateField = kind.columns.date;
    // The short toolbar: New, Delete, Save, Exit only.
    for (QToolButton** b : {&BChgCode, &BHist, &BCopy, &BPrint, &BApporved}) {
        // Each pointer is set to null after its object is deleted, so the member never points at a
        // destroyed button or action.
        delete *b;
        *b = nullptr;
    }
    for (QAction** a : {&AcHist, &AcCopy, &AcPrint, &AcChgCode, &AcApporved}) {
        delete *a;
        *a = nullptr;
    }
    // Set as the base's field comment describes for this window.
    m_enterAlways = true;

    db::Database& db = TDM::instance().database();
    // setDocument creates the DocumentWindow. Every line below that reads m_documentWindow depends
    // on this call coming first.
    setDocument(std::make_unique<document::Document>(db, std::move(kind)));
    QHd = &m_documentWindow->document().header();
    QDt = &m_documentWindow->document().lines();
    DHd = m_documentWindow->header();
    DDt = m_documentWindow->lines();
    // A data set of its own on the same database, separate from the document's header and lines.
    // Its name is set before it is exposed so it can be found under that name.
    QHdId = std::make_unique<db::DataSet>(db);
    QHdId->setName(QStringLiteral("QHdId"));
    ui::exposeDataSet(this, *QHdId);

    auto* main = new QVBoxLayout(m_client);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    PnHeader = new QFrame(m_client);
    PnHeader->setObjectName(QStringLiteral("PnHeader"));
    // The cast is needed because PnHeader is declared as a plain QWidget.
    static_cast<QFrame*>(PnHeader)->setFrameShape(QFrame::StyledPanel);
    auto* hl = new QGridLayout(PnHeader);
    hl->setContentsMargins(8, 8, 8, 8);
    hl->setHorizontalSpacing(8);
    LbDocNo = new QLabel(PnHeader);
    FaGetDocNo = new ui::DbEdit(DHd, docNoField, PnHeader);
    FaGetDocNo->setObjectName(QStringLiteral("FaGetDocNo"));
    FaGetDocNo->setUpperCase(true);
    FaGetDocNo->setFixedWidth(160);
    // Tells the document window which field holds the document number.
    m_documentWindow->setNumberEdit(FaGetDocNo);
    LbDate = new QLabel(PnHeader);
    FaGetDate1 = new ui::DbDateEdit(DHd, dateField, PnHeader);
    FaGetDate1->setObjectName(QStringLiteral("FaGetDate1"));
    FaGetDate1->setFixedWidth(110);
    hl->addWidget(LbDocNo, 0, 0);
    hl->addWidget(FaGetDocNo, 0, 1);
    hl->addWidget(LbDate, 0, 2);
    hl->addWidget(FaGetDate1, 0, 3);
    hl->setColumnStretch(4, 1);
    main->addWidget(PnHeader);

    PageControl1 = new QTabWidget(m_client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* tl = new QVBoxLayout(TabSheet1);
    tl->setContentsMargins(2, 2, 2, 2);
    DgDt = new ui::DbGrid(DDt, TabSheet1);
    DgDt->setObjectName(QStringLiteral("DgDt"));
    tl->addWidget(DgDt);
    PageControl1->addTab(TabSheet1, QString());
    main->addWidget(PageControl1, 1);

    PnFooter = new QFrame(m_client);
    PnFooter->setObjectName(QStringLiteral("PnFooter"));
    PnFooter->setMinimumHeight(110);
    auto* fl = new QHBoxLayout(PnFooter);
    fl->setContentsMargins(0, 0, 0, 0);
    GbDiscount = new QGroupBox(PnFooter);
    GbDiscount->setObjectName(QStringLiteral("GbDiscount"));
    GbDiscount->setMinimumWidth(300);
    GbDetail = new QGroupBox(PnFooter);
    GbDetail->setObjectName(QStringLiteral("GbDetail"));
    GbTotal = new QGroupBox(PnFooter);
    GbTotal->setObjectName(QStringLiteral("GbTotal"));
    GbTotal->setMinimumWidth(300);
    fl->addWidget(GbDiscount);
    fl->addWidget(GbDetail, 1);
    fl->addWidget(GbTotal);
    BtDeleteLine = new QPushButton(GbDetail);
    BtDeleteLine->setObjectName(QStringLiteral("BtDeleteLine"));
    BtDeleteLine->setCursor(Qt::PointingHandCursor);
    // GbDetail has no layout, so its resizes are caught here to place BtDeleteLine through
    // FormResize.
    GbDetail->installEventFilter(this);
    main->addWidget(PnFooter);

    // Key preview is off while the line grid (or one of its cell editors) has the focus.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const bool wasIn = old && (old == DgDt || DgDt->isAncestorOf(old));
        const bool isIn = now && (now == DgDt || DgDt->isAncestorOf(now));
        if (isIn && !wasIn)
            DgDtEnter();
        else if (wasIn && !isIn && now && now->window() == this)
            DgDtExit();
    });
}

// Breaking the connection first keeps focus changes during destruction from reaching DgDt through
// the lambda.
TFrHdDtTransaction::~TFrHdDtTransaction()
{
    // No focus change while the window goes reaches this half-destroyed window;
    // TFrForm lets the fields and the grid go before the document.
    disconnect(m_focusWatch);
}

void TFrHdDtTransaction::FormShow()
{
    const Session& s = Session::current();
    LbDocNo->setText(s.tr(QStringLiteral("เลขที่เอกสาร"), QStringLiteral("Doc. No.")));
    LbDate->setText(s.tr(QStringLiteral("วันที่"), QStringLiteral("Date")));
    BtDeleteLine->setText(s.tr(QStringLiteral("ลบรายการ"), QStringLiteral("Delete Line")));
    TFrForm::FormShow();
}

void TFrHdDtTransaction::AcNewExecute()
{
    AcSave->setEnabled(false);
    AcDel->setEnabled(false);
    PageControl1->setCurrentIndex(0);
    PageControl1->setTabText(0, Session::current().tr(QStringLiteral("รายละเอียดเอกสาร"), QStringLiteral("Description")));
    // The focus may have been in the grid, where preview was turned off, so a new document starts
    // with it on again.
    m_keyPreview = true;
    m_documentWindow->New();
}

void TFrHdDtTransaction::DgDtEnter()
{
    m_keyPreview = false;
}

void TFrHdDtTransaction::DgDtExit()
{
    m_keyPreview = true;
}

bool TFrHdDtTransaction::FormClose()
{
    // The same question through the data module's confirmation, in green this once.
    TDM& dm = TDM::instance();
    // The previous colour is restored after the question, so only this confirmation shows in
    // green.
    const QColor previous = dm.ConfirmColor;
    dm.ConfirmColor = QColor(0, 128, 0);
    const Session& s = Session::current();
    const bool yes = dm.AskConfirm(s.tr(s.ExitPrompt, QStringLiteral("Exit Program ?")));
    dm.ConfirmColor = previous;
    return yes;
}

void TFrHdDtTransaction::FormResize()
{
    const int h = BtDeleteLine->sizeHint().height();
    // The button spans the bottom of GbDetail with 4-pixel side margins. For a 300×100 box and a
    // hint height of 24, the geometry is x 4, y 68, width 292, height 24.
    BtDeleteLine->setGeometry(4, GbDetail->height() - h - 8, GbDetail->width() - 8, h);
}

bool TFrHdDtTransaction::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == GbDetail && e->type() == QEvent::Resize)
        FormResize();
    // The base still sees every event, so the resize is never consumed here.
    return TFrForm::eventFilter(watched, e);
}

} // namespace meridox
