#pragma once
// TFrFormDesigner, the form library's designer: the definition of a form in
// an editor beside a live preview of a document, saved back to its file.
// The preview follows the text a moment after each change; a mistake in the
// text shows under the editor with its line, and the last good pages stay.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace meridox {

namespace db {
class Database;
} // namespace db
namespace report {
class ReportView;
} // namespace report

class TFrFormDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TFrFormDesigner(const QString& path, QWidget* parent = nullptr);

    // Where the form's queries run (the company database by default).
    void setDatabase(db::Database* database) { m_database = database; }
    // The document shown in the preview.
    void setDocNo(const QString& docNo);

    // Lays out the text as it stands; false (and the reason under the editor) when it cannot.
    bool Refresh();
    // Writes the text to the file; false when it cannot be written.
    bool Save();
    bool isModified() const;
    QString statusText() const;

    QPlainTextEdit* EdDefinition = nullptr;
    QLineEdit* EdDocNo = nullptr;
    QPushButton* BRefresh = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BClose = nullptr;
    QLabel* LbStatus = nullptr;
    report::ReportView* View = nullptr;
    QTimer* RefreshTimer = nullptr;

protected:
    void done(int result) override;

private:
    void showStatus(const QString& text, bool error);

    QString m_path;
    db::Database* m_database = nullptr;
};

} // namespace meridox
