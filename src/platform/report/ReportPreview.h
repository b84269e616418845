#pragma once
// The pages of a prepared report on screen: one page at a time, zoom, page
// navigation, find, saving as PDF or CSV, and (when the caller allows it)
// printing and page setup. ReportView is the widget (the form designer shows
// one beside its text); ReportPreview the preview window around it.
#include "platform/report/Report.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace meridox::report {

class PageView;

struct PreviewOptions {
    bool printing = true; // the print and page setup buttons
    bool thai = true;     // Thai captions, English otherwise
};

class ReportView : public QWidget {
    Q_OBJECT
public:
    ReportView(PreviewOptions options, QWidget* parent = nullptr);
    ~ReportView() override;

    // Shows other pages (the same report prepared again); the page and zoom stay.
    void setReport(PreparedReport report);
    const PreparedReport& report() const { return m_report; }
    int currentPage() const { return m_page; }
    void setPage(int page);
    // Zoom in percent of the real size; 0 fits the page width, -1 the whole page.
    void setZoom(int percent);
    double dotsPerMm() const;
    // Finds the next text holding `text` (from the start when nothing was found
    // yet), shows its page and marks it; false when there is none.
    bool findNext(const QString& text);
    std::optional<PreparedReport::Hit> foundAt() const { return m_hit; }

    // Called after the user printed from the preview (the pages went to the printer).
    std::function<void()> onPrinted;

    QToolButton *BtFirst, *BtPrior, *BtNext, *BtLast, *BtFind, *BtPrint, *BtPageSetup, *BtSavePdf, *BtSaveCsv, *BtHelp,
        *BtClose;
    QSpinBox* EdPage;
    QLabel* LbPages;
    QComboBox* CbZoom;
    QLineEdit* EdFind;

signals:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void BtPrintClick();
    void BtPageSetupClick();
    void BtSavePdfClick();
    void BtSaveCsvClick();
    void BtHelpClick();
    void refresh();
    QString tr2(const char* thai, const char* english) const;

    PreparedReport m_report;
    PreviewOptions m_options;
    int m_page = 0;
    int m_zoom = 0;
    bool m_pageSetUp = false;
    QString m_lastFind;
    std::optional<PreparedReport::Hit> m_hit;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
};

// The preview window: a report view with the window's title, closed by Esc or its Close button.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(PreparedReport report, PreviewOptions options, QWidget* parent = nullptr);
    ReportView* view() const { return m_view; }

private:
    ReportView* m_view;
};

} // namespace meridox::report
