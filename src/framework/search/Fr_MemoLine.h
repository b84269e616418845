#pragma once
// TFrMemoLine ("เพิ่มเติม คำอธิบายรายการ"): the editor of a line's further
// description, MemoLine, and optionally of the name printed instead of the
// product's (MemoLine2). It writes the line directly as the text changes;
// F5 or the button puts a standard description (TFrSearchProdMemo) at the cursor.
#include "platform/ui/DataControls.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace meridox::search {

class TFrMemoLine : public QDialog {
    Q_OBJECT
public:
    // `second` empty: the window edits MemoLine only.
    TFrMemoLine(ui::DataSource* line, const QString& first = QStringLiteral("MemoLine"),
                const QString& second = QString(), QWidget* parent = nullptr);

    QPlainTextEdit* DBMemo1;
    QPlainTextEdit* DBMemo2 = nullptr;
    QLabel* LbMemo2 = nullptr;
    QPushButton* BtSearch;
    QPushButton* BtOk;

    void BtSearchClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPlainTextEdit* memo(const QString& field);
    ui::DataSource* m_line;
};

} // namespace meridox::search
