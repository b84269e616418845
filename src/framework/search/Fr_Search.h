#pragma once
// TFrSearch, the modal search window every code field opens: a header panel
// with the code field "Code" and the window's further fields, the buttons
// BtSearch, BtOk and BtCancel, and the read-only list DgSearch over QSearch.
// Enter in a field searches, Enter or a double click in the list chooses, Esc
// cancels, Down moves from a field to the list. A cancelled document cannot
// be chosen; its row is red, a settled one blue. A click on a column title
// sorts by it; Ctrl+Shift and the right button on a cancelled document purge it.
//
// What a window lists and how its fields narrow the list is its SearchSpec;
// callers set their settings (setSetting) before exec() and read Result(),
// ResultId() and the chosen row afterwards.
#include "framework/search/SearchSpec.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace meridox::search {

class TFrSearch : public QDialog {
    Q_OBJECT
public:
    explicit TFrSearch(const SearchSpec& spec, QWidget* parent = nullptr);
    ~TFrSearch() override;

    const SearchSpec& spec() const { return m_spec; }

    // The caller's settings ("PoType", "Vendor", "ActiveOnly", ...), set before exec().
    void setSetting(const QString& name, const QVariant& value) { m_settings.insert(name.toUpper(), value); }
    QVariant setting(const QString& name) const { return m_settings.value(name.toUpper()); }
    void setCaption(const QString& caption);

    // After a choice: the value of the result column, its id, and the row.
    const QString& Result() const { return m_result; }
    qint64 ResultId() const { return m_resultId; }
    int chosenRow() const { return m_chosenRow; }
    // The ticked rows of a window whose rows are ticked.
    QList<int> tickedRows() const;

    // Runs the search with the window's conditions (BtSearch).
    void BtSearchClick();
    // Chooses the current row (BtOk, Enter in the list, a double click).
    void BtOkClick();
    // A click on the title of a column.
    void TitleClick(const QString& field);
    // Purges the cancelled document of a row (Ctrl+Shift and the right button).
    void PurgeRow(int row);

    // The field of the header panel of that name, its typed text or chosen value.
    QWidget* field(const QString& name) const { return m_fields.value(name.toUpper()); }
    QString fieldText(const QString& name) const;
    QVariant fieldValue(const QString& name) const;
    void setFieldText(const QString& name, const QString& text);
    // The statement the last search ran (tests read it).
    const QString& lastSql() const { return m_lastSql; }
    // The order the next search runs with.
    const QString& currentOrder() const { return m_order; }
    db::Database& database() const { return *m_db; }

    // Components.
    QWidget* PnHeader;
    QLineEdit* Code = nullptr;
    QPushButton *BtSearch, *BtOk, *BtCancel;
    std::unique_ptr<db::DataSet> QSearch;
    ui::DataSource* DSearch;
    ui::DbGrid* DgSearch;

protected:
    // Steps a window adds: after the base show, and to the statement.
    virtual void FormShow();
    virtual void addConditions(SearchContext& ctx);
    // A widget shown in the header panel beside the fields (attribute grids);
    // while it has the focus the window's keys are its own.
    void setHeaderExtra(QWidget* extra);
    // The list's fields after a search, for a window that adds some.
    virtual void afterSearch() {}
    // What the user reads when the rows come from a database this installation lacks.
    void setUnavailable(const QString& message) { m_unavailable = message; }

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

    QHash<QString, QVariant> m_settings;

private:
    void buildFields();
    QWidget* makeField(const SearchField& f);
    QColor rowColour(int row) const;
    bool canPurge(int row) const;
    // Runs the statement; `keepRow` keeps the current row (more rows fetched),
    // `toList` puts the focus in the list when rows came back.
    void run(bool keepRow, bool toList = true);
    void fetchMore();
    void toggleTick(int row);

    SearchSpec m_spec;
    db::Database* m_db;
    QGridLayout* m_fieldLayout = nullptr;
    QHBoxLayout* m_headerLayout = nullptr;
    QHash<QString, QWidget*> m_fields; // by upper-case name
    QList<QLabel*> m_labels;
    QPointer<QWidget> m_extra;
    QString m_result;
    qint64 m_resultId = 0;
    int m_chosenRow = -1;
    QString m_order;     // ORDER BY text of the next search
    QString m_sortField; // the title clicked last; empty: the window's own order
    bool m_sortDesc = false;
    int m_limit = 0;
    QString m_lastSql;
    QString m_unavailable;
    bool m_shown = false;
    bool m_running = false;
    QTimer* m_typing = nullptr;
};

// Opens the search window of a class: the one registered as a sub-window
// (tests put their own in place), else one made from its declaration.
TFrSearch* createSearch(const QString& windowClass, QWidget* parent);

// What a caller gets back from a search.
struct SearchChoice {
    QString code; // the result column
    qint64 id = 0;
};
// Opens the search modally with the caller's settings; nullopt when nothing was chosen.
std::optional<SearchChoice> runSearch(const QString& windowClass, QWidget* parent, const QVariantHash& settings = {});

// The texts of the window, as the classic program showed them.
QString cancelledDocumentText();
QString cancelReasonText();

} // namespace meridox::search
