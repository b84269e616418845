/*
 * Edits one or two text fields of a data source's current record in a dialog; the second field and
 * its label appear only when a second name is given. Each editor loads its field once and writes
 * every change straight back, so the record holds what was typed however the dialog closes.
 * BtSearchClick, reached from the button or F5, inserts a chosen standard description at the
 * cursor.
 */
#include "framework/search/Fr_MemoLine.h"

#include "framework/search/Fr_Search.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meridox::search {

TFrMemoLine::TFrMemoLine(ui::DataSource* line, const QString& first, const QString& second, QWidget* parent)
    : QDialog(parent), m_line(line)
{
    setObjectName(QStringLiteral("TFrMemoLine"));
    setWindowTitle(QStringLiteral("เพิ่มเติม คำอธิบายรายการ"));
    auto* l = new QVBoxLayout(this);
    DBMemo1 = memo(first);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    l->addWidget(DBMemo1, 1);
    if (!second.isEmpty()) {
        LbMemo2 = new QLabel(QStringLiteral("ชื่อพิมพ์ออกแทนชื่อสินค้า"), this);
        LbMemo2->setObjectName(QStringLiteral("LbMemo2"));
        l->addWidget(LbMemo2);
        DBMemo2 = memo(second);
        DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
        l->addWidget(DBMemo2, 1);
    }
    auto* buttons = new QHBoxLayout();
    BtSearch = new QPushButton(QStringLiteral("คำอธิบายมาตรฐาน (F5)"), this);
    BtSearch->setObjectName(QStringLiteral("BtSearch"));
    BtOk = new QPushButton(QStringLiteral("ตกลง"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    // Neither button becomes an auto-default, so Enter presses neither of them.
    for (QPushButton* b : {BtSearch, BtOk})
        b->setAutoDefault(false);
    buttons->addWidget(BtSearch);
    buttons->addStretch(1);
    buttons->addWidget(BtOk);
    l->addLayout(buttons);
    connect(BtSearch, &QPushButton::clicked, this, &TFrMemoLine::BtSearchClick);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, second.isEmpty() ? 260 : 380);
}

QPlainTextEdit* TFrMemoLine::memo(const QString& field)
{
    auto* e = new QPlainTextEdit(this);
    db::DataSet& ds = m_line->dataSet();
    // At end of data, or when the field is absent, the editor starts empty.
    if (!ds.eof() && ds.hasField(field))
        e->setPlainText(ds.field(field).asString());
    // The line takes the text as it is typed.
    connect(e, &QPlainTextEdit::textChanged, this, [this, e, field] {
        db::DataSet& d = m_line->dataSet();
        if (d.eof() || !d.hasField(field))
            return;
        const QString t = e->toPlainText();
        // Writing only on a real difference skips redundant setField calls. Empty text is stored
        // as NULL.
        if (d.field(field).asString() != t)
            m_line->setField(field, t.isEmpty() ? QVariant() : QVariant(t));
    });
    return e;
}

void TFrMemoLine::BtSearchClick()
{
    if (const auto choice = runSearch(QStringLiteral("TFrSearchProdMemo"), this)) {
        // The second memo is the target only while it holds the focus, as when F5 is pressed
        // inside it. Otherwise the first memo takes the text.
        QPlainTextEdit* target = DBMemo2 && DBMemo2->hasFocus() ? DBMemo2 : DBMemo1;
        target->insertPlainText(choice->code);
        target->setFocus();
    }
}

void TFrMemoLine::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        BtSearchClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace meridox::search
