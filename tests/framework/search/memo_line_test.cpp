// The line description window writes the line as the text changes, and F5
// puts a standard description at the cursor.
#include "SearchFixture.h"

#include "framework/search/Fr_MemoLine.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace meridox;
using namespace meridox::test;

namespace {

class MemoLine : public SearchFixture {};

} // namespace

TEST_P(MemoLine, EditsTheLineAndTakesAStandardText)
{
    // The first line of every seeded document; the three order lines match, and the window edits
    // the current one.
    db::DataSet lines(company(), QStringLiteral("SELECT * FROM PoDt WHERE PoRecNo = 1"));
    lines.open();
    ASSERT_GT(lines.recordCount(), 0);
    ui::DataSource source(lines);
    // The window writes to the MemoLine and MemoLine2 columns of the source's current record.
    search::TFrMemoLine w(&source, QStringLiteral("MemoLine"), QStringLiteral("MemoLine2"));
    show(w);
    w.DBMemo1->setFocus();
    typeText(w.DBMemo1, QStringLiteral("ส่งก่อนเที่ยง "));
    // Registered before F5 so it answers the search the key opens, choosing the standard text with
    // code M02.
    whenModal([](QWidget* m) {
        auto* s = qobject_cast<search::TFrSearch*>(m);
        s->setFieldText(QStringLiteral("Code"), QStringLiteral("M02"));
        s->BtSearchClick();
        s->BtOkClick();
    });
    QTest::keyClick(w.DBMemo1, Qt::Key_F5);
    EXPECT_EQ(lines.field(QStringLiteral("MemoLine")).asString(), QStringLiteral("ส่งก่อนเที่ยง บรรจุกล่องละ 12 ชิ้น"));
    // MemoLine2 stays NULL since only the first memo was edited.
    EXPECT_TRUE(lines.field(QStringLiteral("MemoLine2")).isNull());
    EXPECT_EQ(w.LbMemo2->text(), QStringLiteral("ชื่อพิมพ์ออกแทนชื่อสินค้า"));
}

MERIDOX_ON_ENGINES(MemoLine);
