/*
 * A report preview: a toolbar of page, zoom, find, print and save controls above a scroll area
 * that holds a PageView showing one prepared page as an image. ReportView keeps the
 * PreparedReport, the current page, the zoom and the last find hit. Every change goes through
 * setPage, setZoom or findNext, and each of these calls refresh to update the spin box and buttons
 * and redraw the page with the hit's rectangle marked. Zoom 0 fits the page width and -1 fits the
 * whole page, so resizing redraws in those modes. ReportPreview puts a ReportView in a modal
 * dialog and rejects the dialog when the view asks to close.
 */
#include "platform/report/ReportPreview.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/report/ReportPrinter.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox::report {

// The current page drawn at the zoom, with the found text marked.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PageView")); }

    // Renders at dotsPerMm times the device pixel ratio so high-density screens get a sharp image,
    // then tags the image with that ratio so it is drawn at logical size. The widget's fixed size
    // is that logical size plus an 8 px margin on every side, which sizes the scroll area. For
    // example, 4 dots/mm with ratio 2 on a 210 mm page gives a 1680 px image, 840 logical px, and
    // a widget 856 px wide.
    void showPage(const PreparedReport* report, int page, double dotsPerMm, std::optional<QRectF> mark)
    {
        m_report = report;
        m_page = page;
        m_dotsPerMm = dotsPerMm;
        m_mark = mark;
        const qreal ratio = devicePixelRatioF();
        m_image = report->renderPage(page, dotsPerMm * ratio);
        m_image.setDevicePixelRatio(ratio);
        setFixedSize(QSize(qRound(m_image.width() / ratio), qRound(m_image.height() / ratio)) + QSize(16, 16));
        update();
    }
    const QImage& image() const { return m_image; }

protected:
    // The painter works in logical pixels, so the mark is turned from millimetres with m_dotsPerMm
    // alone and offset by the same 8 px origin as the page; the gray rectangle 3 px down and right
    // is the page's shadow.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (m_image.isNull())
            return;
        const QPoint origin(8, 8);
        p.fillRect(QRect(origin + QPoint(3, 3), m_image.deviceIndependentSize().toSize()), Qt::gray);
        p.drawImage(origin, m_image);
        if (m_mark) {
            const QRectF r(origin.x() + m_mark->x() * m_dotsPerMm, origin.y() + m_mark->y() * m_dotsPerMm,
                           m_mark->width() * m_dotsPerMm, m_mark->height() * m_dotsPerMm);
            p.fillRect(r, QColor(255, 200, 0, 90));
            p.setPen(QPen(QColor(230, 120, 0), 2));
            p.drawRect(r);
        }
    }

private:
    const PreparedReport* m_report = nullptr;
    int m_page = 0;
    // Logical pixels per millimetre of the shown image, without the device pixel ratio.
    double m_dotsPerMm = 4;
    std::optional<QRectF> m_mark;
    QImage m_image;
};

namespace {

// A text-only, auto-raised tool button carrying the object name given.
QToolButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Picks the Thai or the English UTF-8 literal by the preview option.
QString ReportView::tr2(const char* thai, const char* english) const
{
    return QString::fromUtf8(m_options.thai ? thai : english);
}

ReportView::ReportView(PreviewOptions options, QWidget* parent) : QWidget(parent), m_options(options)
{
    setObjectName(QStringLiteral("ReportView"));

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    BtFirst = button(this, "BtFirst", QStringLiteral("|<"), tr2("หน้าแรก", "First page"));
    BtPrior = button(this, "BtPrior", QStringLiteral("<"), tr2("หน้าก่อน", "Previous page"));
    EdPage = new QSpinBox(this);
    EdPage->setObjectName(QStringLiteral("EdPage"));
    LbPages = new QLabel(this);
    LbPages->setObjectName(QStringLiteral("LbPages"));
    BtNext = button(this, "BtNext", QStringLiteral(">"), tr2("หน้าถัดไป", "Next page"));
    BtLast = button(this, "BtLast", QStringLiteral(">|"), tr2("หน้าสุดท้าย", "Last page"));
    CbZoom = new QComboBox(this);
    CbZoom->setObjectName(QStringLiteral("CbZoom"));
    // Item data is the zoom code: 0 is page width, -1 is whole page, and any positive value is a
    // percentage.
    CbZoom->addItem(tr2("พอดีความกว้าง", "Page width"), 0);
    CbZoom->addItem(tr2("ทั้งหน้า", "Whole page"), -1);
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        CbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    EdFind = new QLineEdit(this);
    EdFind->setObjectName(QStringLiteral("EdFind"));
    EdFind->setPlaceholderText(tr2("ค้นหา", "Find"));
    EdFind->setMaximumWidth(180);
    BtFind = button(this, "BtFind", tr2("ค้นหา", "Find"), tr2("ค้นหาคำถัดไป (F3)", "Find next (F3)"));
    BtPrint = button(this, "BtPrint", tr2("พิมพ์", "Print"), tr2("พิมพ์ทุกหน้าทางเครื่องพิมพ์", "Print every page"));
    BtPageSetup = button(this, "BtPageSetup", tr2("ตั้งค่าหน้ากระดาษ", "Page setup"),
                         tr2("กำหนดกระดาษและการวางหน้า", "Paper and orientation"));
    BtSavePdf = button(this, "BtSavePdf", tr2("บันทึกเป็น PDF", "Save as PDF"),
                       tr2("บันทึกเอกสารเป็นไฟล์ PDF", "Save the document as a PDF file"));
    BtSaveCsv = button(this, "BtSaveCsv", tr2("บันทึกเป็น CSV", "Save as CSV"),
                       tr2("บันทึกข้อความเป็นไฟล์ CSV", "Save the texts as a CSV file"));
    BtHelp = button(this, "BtHelp", QStringLiteral("?"), tr2("วิธีใช้", "Help"));
    BtClose = button(this, "BtClose", tr2("ปิด", "Close"), tr2("ปิดหน้าจอ (Esc)", "Close (Esc)"));
    for (QWidget* w : std::initializer_list<QWidget*>{BtFirst, BtPrior, EdPage, LbPages, BtNext, BtLast, CbZoom, EdFind,
                                                      BtFind, BtPrint, BtPageSetup, BtSavePdf, BtSaveCsv, BtHelp})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(BtClose);
    // Print and page setup appear only when the options allow printing.
    BtPrint->setVisible(m_options.printing);
    BtPageSetup->setVisible(m_options.printing);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageArea"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(BtFirst, &QToolButton::clicked, this, [this] { setPage(0); });
    connect(BtPrior, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(BtNext, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(BtLast, &QToolButton::clicked, this, [this] { setPage(m_report.pageCount() - 1); });
    // The spin box counts pages from 1 and setPage counts from 0.
    connect(EdPage, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    // activated fires only on a user's choice, so setZoom setting the current index does not call
    // back into here.
    connect(CbZoom, &QComboBox::activated, this, [this](int i) { setZoom(CbZoom->itemData(i).toInt()); });
    connect(BtFind, &QToolButton::clicked, this, [this] { findNext(EdFind->text()); });
    connect(EdFind, &QLineEdit::returnPressed, this, [this] { findNext(EdFind->text()); });
    connect(BtPrint, &QToolButton::clicked, this, &ReportView::BtPrintClick);
    connect(BtPageSetup, &QToolButton::clicked, this, &ReportView::BtPageSetupClick);
    connect(BtSavePdf, &QToolButton::clicked, this, &ReportView::BtSavePdfClick);
    connect(BtSaveCsv, &QToolButton::clicked, this, &ReportView::BtSaveCsvClick);
    connect(BtHelp, &QToolButton::clicked, this, &ReportView::BtHelpClick);
    connect(BtClose, &QToolButton::clicked, this, &ReportView::closeRequested);
}

ReportView::~ReportView() = default;

// A new report drops the old find hit, because its indexes belong to the old pages. The spin range
// stays at least 1 so an empty report still has a valid range, and the current page is clamped so
// a shorter report keeps a valid page.
void ReportView::setReport(PreparedReport report)
{
    m_report = std::move(report);
    m_hit.reset();
    EdPage->setRange(1, std::max(1, m_report.pageCount()));
    LbPages->setText(QStringLiteral("/ %1").arg(m_report.pageCount()));
    m_page = std::clamp(m_page, 0, std::max(0, m_report.pageCount() - 1));
    refresh();
}

// Screen logical pixels per millimetre is logicalDpiX / 25.4, which is about 3.78 at 96 dpi, so a
// 150% zoom gives about 5.67. The fit modes subtract the 16 px margin plus room for the shadow and
// the scroll bar. With a 900 px viewport and a 15 px bar, the width is 865 px, and 865 / 210 mm
// gives about 4.12. Whole page takes the smaller of the width and height fits. The 0.5 floor keeps
// a tiny viewport from giving a near-empty image.
double ReportView::dotsPerMm() const
{
    const double screen = logicalDpiX() / 25.4;
    if (m_zoom > 0)
        return screen * m_zoom / 100.0;
    const QSizeF paper = m_report.paperSize();
    // The page and its margin, and room for the vertical scroll bar a long page brings.
    const QSize room = m_scroll->viewport()->size() - QSize(20 + m_scroll->verticalScrollBar()->sizeHint().width(), 20);
    const double byWidth = std::max(1, room.width()) / paper.width();
    if (m_zoom == 0)
        return std::max(0.5, byWidth);
    return std::max(0.5, std::min(byWidth, std::max(1, room.height()) / paper.height()));
}

void ReportView::setPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_report.pageCount() - 1));
    // The null image check lets the first call draw page 0 even though m_page already equals 0.
    if (page == m_page && !m_view->image().isNull())
        return;
    m_page = page;
    refresh();
}

void ReportView::setZoom(int percent)
{
    m_zoom = percent;
    // A zoom set from the keyboard, such as 175, is not in the list, so findData returns -1 and
    // the combo keeps its earlier item.
    const int i = CbZoom->findData(percent);
    if (i >= 0)
        CbZoom->setCurrentIndex(i);
    refresh();
}

void ReportView::refresh()
{
    {
        // Without the blocker, setValue would emit valueChanged, which calls setPage and then
        // refresh again.
        const QSignalBlocker block(EdPage);
        EdPage->setValue(m_page + 1);
    }
    BtFirst->setEnabled(m_page > 0);
    BtPrior->setEnabled(m_page > 0);
    BtNext->setEnabled(m_page + 1 < m_report.pageCount());
    BtLast->setEnabled(m_page + 1 < m_report.pageCount());
    std::optional<QRectF> mark;
    if (m_hit && m_hit->page == m_page)
        mark = m_report.page(m_page).items[m_hit->item].rect;
    // With no pages, showPage is skipped and the view keeps whatever image it last had.
    if (m_report.pageCount() > 0)
        m_view->showPage(&m_report, m_page, dotsPerMm(), mark);
}

// New text restarts the search from the first page. Otherwise the search continues after the last
// hit and wraps once to the start when it reaches the end. When nothing is found, the hit is
// cleared and refresh removes the old mark before the message. Returns true when a hit is found.
bool ReportView::findNext(const QString& text)
{
    if (text != m_lastFind)
        m_hit.reset();
    m_lastFind = text;
    auto hit = m_report.find(text, m_hit);
    if (!hit && m_hit)
        hit = m_report.find(text); // round again from the first page
    m_hit = hit;
    if (!hit) {
        refresh();
        ui::Dialogs::instance().information(tr2("ไม่พบคำที่ค้นหา", "Text not found"));
        return false;
    }
    m_page = hit->page;
    refresh();
    // Scroll the mark into view.
    const QRectF r = m_report.page(m_page).items[hit->item].rect;
    const double d = dotsPerMm();
    // Pixel position of the hit's centre, with the 8 px page margin, and 50 and 80 px of space
    // kept around it.
    m_scroll->ensureVisible(qRound(8 + r.center().x() * d), qRound(8 + r.center().y() * d), 50, 80);
    return true;
}

void ReportView::BtPrintClick()
{
    // m_pageSetUp tells printReport whether the user has confirmed a page setup; onPrinted is
    // called only when it is set.
    printReport(m_report, sharedPrinter(), m_pageSetUp);
    if (onPrinted)
        onPrinted();
}

void ReportView::BtPageSetupClick()
{
    // Until the user confirms a setup, the shared printer is seeded from the report. paperSize
    // already has orientation applied, so a landscape size is transposed back to portrait for
    // QPageSize and the orientation is set separately, with zero margins. Once confirmed, later
    // setups start from the user's choice.
    if (!m_pageSetUp) {
        // The box starts from the report's own paper.
        const QSizeF paper = m_report.paperSize();
        const QSizeF portrait = m_report.landscape() ? paper.transposed() : paper;
        sharedPrinter().setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                                  m_report.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                                  QMarginsF()));
    }
    if (setUpPage(this))
        m_pageSetUp = true;
}

void ReportView::BtSavePdfClick()
{
    // The suggested name is the title, or "report" when there is none, in the current directory;
    // askFile may change the path and returns false on cancel.
    QString path = QDir::current().filePath((m_report.title().isEmpty() ? QStringLiteral("report") : m_report.title())
                                            + QStringLiteral(".pdf"));
    if (!ui::Dialogs::instance().askFile(ui::Dialogs::FileMode::Save, tr2("บันทึกเป็น PDF", "Save as PDF"),
                                         QStringLiteral("PDF (*.pdf)"), path))
        return;
    // Adds the extension when the chosen name lacks it, compared without regard to case.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    m_report.exportPdf(path);
}

void ReportView::BtSaveCsvClick()
{
    // Same steps as the PDF save, for the CSV text export.
    QString path = QDir::current().filePath((m_report.title().isEmpty() ? QStringLiteral("report") : m_report.title())
                                            + QStringLiteral(".csv"));
    if (!ui::Dialogs::instance().askFile(ui::Dialogs::FileMode::Save, tr2("บันทึกเป็น CSV", "Save as CSV"),
                                         QStringLiteral("CSV (*.csv)"), path))
        return;
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    m_report.exportCsv(path);
}

void ReportView::BtHelpClick()
{
    // Lists the keys that keyPressEvent handles.
    ui::Dialogs::instance().information(
        tr2("PgUp / PgDn  หน้าก่อน / หน้าถัดไป\nHome / End  หน้าแรก / หน้าสุดท้าย\n+ / -  ขยาย / ย่อ\n"
            "Ctrl+F  ค้นหา,  F3  ค้นหาคำถัดไป\nEsc  ปิดหน้าจอ",
            "PgUp / PgDn  previous / next page\nHome / End  first / last page\n+ / -  zoom in / out\n"
            "Ctrl+F  find,  F3  find next\nEsc  close"));
}

void ReportView::keyPressEvent(QKeyEvent* e)
{
    // While the find box or page box has focus, Home, End, + and - keep their editing meaning;
    // PageUp, PageDown and F3 work everywhere.
    const bool inFind = EdFind->hasFocus() || EdPage->hasFocus();
    switch (e->key()) {
    case Qt::Key_PageDown: setPage(m_page + 1); return;
    case Qt::Key_PageUp: setPage(m_page - 1); return;
    case Qt::Key_Home:
        if (!inFind) {
            setPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (!inFind) {
            setPage(m_report.pageCount() - 1);
            return;
        }
        break;
    case Qt::Key_F3: findNext(EdFind->text()); return;
    case Qt::Key_F:
        if (e->modifiers() & Qt::ControlModifier) {
            EdFind->setFocus();
            EdFind->selectAll();
            return;
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!inFind) {
            // The current effective percentage comes from dotsPerMm, so a fit mode becomes a fixed
            // zoom. For example, 4.12 px/mm on a 3.78 screen is 109%, and + then gives 134%,
            // clamped to 25..400.
            const int now = qRound(dotsPerMm() / (logicalDpiX() / 25.4) * 100);
            setZoom(std::clamp(now + (e->key() == Qt::Key_Plus ? 25 : -25), 25, 400));
            return;
        }
        break;
    default: break;
    }
    // Keys not handled here go to the base class.
    QWidget::keyPressEvent(e);
}

void ReportView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only the fit modes depend on the viewport's size.
    if (m_zoom <= 0)
        refresh();
}

// A modal dialog titled in Thai or English, with the report's title appended when it has one. The
// view's close request rejects the dialog, and the report is handed over once the view is in the
// layout.
ReportPreview::ReportPreview(PreparedReport report, PreviewOptions options, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    const QString title = report.title();
    setWindowTitle(QString::fromUtf8(options.thai ? "ตัวอย่างก่อนพิมพ์" : "Preview")
                   + (title.isEmpty() ? QString() : QStringLiteral(" - ") + title));
    setModal(true);
    setSizeGripEnabled(true);
    m_view = new ReportView(options, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &ReportView::closeRequested, this, &QDialog::reject);
    resize(980, 860);
    m_view->setReport(std::move(report));
}

} // namespace meridox::report
