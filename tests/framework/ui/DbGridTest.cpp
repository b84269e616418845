// The line grid on real key and mouse events: read-only and colour rules per
// cell, cell enter and exit with the value the cell held, a key and a pop-up
// menu of a column, and rows and footer sums that follow the data set's row
// events without reading the document again.
#include "platform/db/DataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DbGrid.h"
#include "support/TestServer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QMenu>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace meridox;

namespace {

class DbGridTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        m_dialogs = new ui::RecordingDialogs;
        m_previous = ui::Dialogs::install(std::unique_ptr<ui::Dialogs>(m_dialogs));
        m_scratch = std::make_unique<test::ScratchDatabase>(GetParam());
        db::Database& d = m_scratch->db();
        const db::Dialect& x = d.dialect();
        const QString num = x.columnType(db::ColumnKind::Double, 0);
        d.execute(QStringLiteral("CREATE TABLE Line (Id %1, Kind %2, Qty %3, Price %3, Total %3)")
                      .arg(x.columnType(db::ColumnKind::Id, 0), x.columnType(db::ColumnKind::Flag, 1), num));
        d.execute(QStringLiteral("INSERT INTO Line (Kind, Qty, Price, Total) VALUES ('P', 2, 10, 20)"));
        d.execute(QStringLiteral("INSERT INTO Line (Kind, Qty, Price, Total) VALUES ('S', 1, 150, 150)"));
        d.execute(QStringLiteral("INSERT INTO Line (Kind, Qty, Price, Total) VALUES ('P', 3, 5, 15)"));
        ds = std::make_unique<db::DataSet>(d, QStringLiteral("SELECT Id, Kind, Qty, Price, Total FROM Line ORDER BY Id"));
        ds->setName(QStringLiteral("QDt"));
        ds->open();

        m_window = std::make_unique<QWidget>();
        auto* lay = new QVBoxLayout(m_window.get());
        other = new QLineEdit(m_window.get());
        lay->addWidget(other);
        source = new ui::DataSource(*ds, m_window.get());
        grid = new ui::DbGrid(source, m_window.get());
        grid->setObjectName(QStringLiteral("DgDt"));
        lay->addWidget(grid);
        popup = new QMenu(m_window.get());
        lastPrice = popup->addAction(QStringLiteral("ราคาซื้อล่าสุด"));
        QObject::connect(lastPrice, &QAction::triggered, [this] { log << QStringLiteral("menu %1").arg(ds->recNo()); });

        auto kind = [this](int row) { return ds->field(row, QStringLiteral("Kind")).asString(); };
        QList<ui::GridColumn> cols(4);
        cols[0] = {QStringLiteral("Kind"), QStringLiteral("ชนิด"), 40};
        cols[0].readOnly = true;
        cols[1] = {QStringLiteral("Qty"), QStringLiteral("จำนวน"), 70, ui::GridColumn::Number, 2};
        cols[1].readOnlyIf = [kind](int row) { return kind(row) == QLatin1String("S"); };
        cols[2] = {QStringLiteral("Price"), QStringLiteral("ราคา"), 90, ui::GridColumn::Number};
        cols[2].displayFormat = QStringLiteral("#,##0.000");
        cols[2].color = [this](int row) { return ds->field(row, QStringLiteral("Price")).asFloat() > 100 ? QColor(Qt::red) : QColor(); };
        cols[2].keys[Qt::Key_F7] = [this](int row) {
            log << QStringLiteral("F7 %1 at %2").arg(row).arg(ds->field(row, QStringLiteral("Price")).asFloat());
        };
        cols[2].popup = popup;
        cols[3] = {QStringLiteral("Total"), QStringLiteral("รวม"), 100, ui::GridColumn::Number};
        cols[3].footerSum = true;
        for (ui::GridColumn& c : cols) {
            const QString f = c.field;
            c.onEnter = [this, f](int row, const QVariant& v) { log << QStringLiteral("%1+%2:%3").arg(f).arg(row).arg(text(v)); };
            c.onExit = [this, f](int row, const QVariant& old) {
                log << QStringLiteral("%1-%2:%3=%4").arg(f).arg(row).arg(text(old), text(ds->field(row, f).variant()));
            };
        }
        grid->setColumns(cols);
        m_window->resize(600, 400);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        (void)QTest::qWaitForWindowActive(m_window.get());
        other->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_window.reset();
        ds.reset();
        m_scratch.reset();
        if (m_dialogs)
            ui::Dialogs::install(std::move(m_previous));
    }
    static QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("null") : db::Value(v).asString(); }
    QModelIndex cell(int row, const char* field) { return grid->model()->index(row, grid->columnOf(QString::fromLatin1(field))); }
    // Into the grid at a cell, as a click would put the user there.
    void enter(int row, const char* field)
    {
        QApplication::processEvents();  // back from a pop-up menu
        m_window->activateWindow();
        (void)QTest::qWaitForWindowActive(m_window.get());
        grid->setFocus(Qt::MouseFocusReason);
        grid->setCurrentIndex(cell(row, field));
        QApplication::processEvents();
        log.clear();
    }
    QWidget* focused() { return QApplication::focusWidget(); }
    // Typing on a cell opens its editor with the first key; the rest goes to the editor.
    void type(const QString& text)
    {
        QTest::keyClicks(grid, text.left(1));
        QTest::keyClicks(focused(), text.mid(1));
    }
    double value(int row, const char* field) { return ds->field(row, QString::fromLatin1(field)).asFloat(); }
    std::string footer(const char* field) { return grid->footerText(grid->columnOf(QString::fromLatin1(field))).toStdString(); }
    std::string shown(int row, const char* field) { return grid->model()->data(cell(row, field)).toString().toStdString(); }
    // A right click, with the context-menu event the window system sends after it.
    void rightClick(int row, const char* field)
    {
        const QPoint at = grid->visualRect(cell(row, field)).center();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &menu);
    }

    ui::RecordingDialogs* m_dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> m_previous;
    std::unique_ptr<test::ScratchDatabase> m_scratch;
    std::unique_ptr<db::DataSet> ds;
    std::unique_ptr<QWidget> m_window;
    ui::DataSource* source = nullptr;
    ui::DbGrid* grid = nullptr;
    QLineEdit* other = nullptr;
    QMenu* popup = nullptr;
    QAction* lastPrice = nullptr;
    QStringList log;
};

TEST_P(DbGridTest, ReadOnlyAndColourRulesPerCell)
{
    QAbstractItemModel* m = grid->model();
    EXPECT_TRUE(m->flags(cell(0, "Qty")) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(cell(1, "Qty")) & Qt::ItemIsEditable);  // a service line
    EXPECT_FALSE(m->flags(cell(0, "Kind")) & Qt::ItemIsEditable);
    EXPECT_EQ(m->data(cell(1, "Price"), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(m->data(cell(0, "Price"), Qt::BackgroundRole).isValid());  // the alternate rows show through
    EXPECT_EQ(shown(1, "Price"), "150.000");
    EXPECT_EQ(shown(1, "Qty"), "1.00");

    // Typing on the service line's quantity opens no editor and changes nothing.
    enter(1, "Qty");
    QTest::keyClicks(grid, QStringLiteral("9"));
    EXPECT_FALSE(grid->isEditing());
    EXPECT_DOUBLE_EQ(value(1, "Qty"), 1.0);
    // The rule follows the line: made a goods line, the cell takes typing.
    ds->setField(1, QStringLiteral("Kind"), QStringLiteral("P"));
    QTest::keyClicks(grid, QStringLiteral("9"));
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(value(1, "Qty"), 9.0);
}

TEST_P(DbGridTest, CellEnterAndExitCarryTheValueTheCellHeld)
{
    enter(0, "Qty");
    type(QStringLiteral("1,250.5"));
    ASSERT_TRUE(grid->isEditing());
    EXPECT_DOUBLE_EQ(value(0, "Qty"), 2.0);  // written when the cell is left
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(value(0, "Qty"), 1250.5);
    EXPECT_EQ(log.join(u' '), "Qty-0:2=1250.5 Price+0:10");
    EXPECT_EQ(shown(0, "Qty"), "1,250.50");

    // Text that is no number: refused, the editor stays open, the cell is not left.
    log.clear();
    type(QStringLiteral("abc"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(m_dialogs->informations, QStringList{QStringLiteral("\"abc\" ไม่ใช่ตัวเลข")});
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(grid->currentIndex(), cell(0, "Price"));
    EXPECT_DOUBLE_EQ(value(0, "Price"), 10.0);
    // Nor does a click elsewhere, or leaving the grid, take it away.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell(2, "Total")).center());
    QApplication::processEvents();
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex(), cell(0, "Price"));
    EXPECT_TRUE(grid->isAncestorOf(focused()));
    EXPECT_EQ(m_dialogs->informations.size(), 3);
    EXPECT_TRUE(log.isEmpty()) << log.join(u' ').toStdString();

    // Leaving the grid with a good value writes it and exits the cell once.
    auto* editor = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12"));
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(value(0, "Price"), 12.0);
    EXPECT_EQ(log.join(u' '), "Price-0:10=12");

    // A value written by code into the cell being typed in (a search window's choice) wins.
    enter(2, "Qty");
    type(QStringLiteral("5"));
    ds->setField(2, QStringLiteral("Qty"), 8.0);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(value(2, "Qty"), 8.0);
    EXPECT_EQ(log.join(u' '), "Qty-2:3=8 Price+2:5");
}

TEST_P(DbGridTest, AColumnKeyAndPopUpMenuWorkOnTheRow)
{
    enter(2, "Price");
    type(QStringLiteral("7.5"));
    QTest::keyClick(focused(), Qt::Key_F7);  // what was typed is written first
    EXPECT_EQ(log.join(u' '), "F7 2 at 7.5");
    EXPECT_FALSE(grid->isEditing());

    QTest::keyClick(grid, Qt::Key_Menu);
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    // A right click on another line's price: that line, that column's menu.
    rightClick(0, "Price");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(ds->recNo(), 0);
    lastPrice->trigger();
    popup->hide();
    EXPECT_EQ(log.last(), "menu 0");
    // Keys of the grid as a whole, also while a cell is being typed in: F11 held shows a column.
    grid->onKeyDown = [this](QKeyEvent* k) {
        if (k->key() != Qt::Key_F11)
            return false;
        grid->setColumnHidden(grid->columnOf(QStringLiteral("Kind")), false);
        return true;
    };
    grid->onKeyUp = [this](QKeyEvent* k) {
        if (k->key() != Qt::Key_F11)
            return false;
        grid->setColumnHidden(grid->columnOf(QStringLiteral("Kind")), true);
        return true;
    };
    grid->setColumnHidden(grid->columnOf(QStringLiteral("Kind")), true);
    enter(1, "Price");
    type(QStringLiteral("2"));
    QTest::keyPress(focused(), Qt::Key_F11);
    EXPECT_FALSE(grid->isColumnHidden(grid->columnOf(QStringLiteral("Kind"))));
    QTest::keyRelease(focused(), Qt::Key_F11);
    EXPECT_TRUE(grid->isColumnHidden(grid->columnOf(QStringLiteral("Kind"))));
    EXPECT_TRUE(grid->isEditing());  // the typing goes on
    QTest::keyClick(focused(), Qt::Key_Escape);

    // Keys and menus belong to their column.
    log.clear();
    enter(0, "Total");
    QTest::keyClick(grid, Qt::Key_F7);
    QTest::keyClick(grid, Qt::Key_Menu);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(log.isEmpty()) << log.join(u' ').toStdString();
}

TEST_P(DbGridTest, RowsAndSumsFollowTheDataSetWithoutAReset)
{
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(grid->model(), &QAbstractItemModel::rowsRemoved);
    auto rows = [this] { return grid->model()->rowCount(); };
    EXPECT_EQ(footer("Total"), "185.00");

    enter(2, "Total");
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(rows(), 4);
    EXPECT_EQ(grid->currentIndex(), cell(3, "Qty"));
    grid->setCurrentIndex(cell(3, "Total"));
    type(QStringLiteral("100"));
    QTest::keyClick(focused(), Qt::Key_Up);
    EXPECT_EQ(footer("Total"), "285.00");

    ds->remove(1);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(shown(1, "Total"), "15.00");
    EXPECT_EQ(footer("Total"), "135.00");

    // A batch write: the views hear once, the sums follow every value.
    {
        db::UpdateBatch batch(*ds);
        const int total = ds->fieldIndex(QStringLiteral("Total"));
        for (int r = 0; r < ds->recordCount(); ++r)
            ds->setValue(r, total, 1.25 * (r + 1));
    }
    EXPECT_EQ(footer("Total"), "7.50");
    EXPECT_EQ(shown(2, "Total"), "3.75");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);

    // Dropping the changes is the one reset: the document as it was read.
    ds->cancelUpdates();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(footer("Total"), "185.00");
    EXPECT_EQ(shown(1, "Price"), "150.000");
}

TEST_P(DbGridTest, AnUntouchedNewLineIsDroppedEvenAfterLinesAboveItWent)
{
    enter(2, "Qty");
    QTest::keyClick(grid, Qt::Key_Down);  // Down on the last line adds one
    ASSERT_EQ(ds->recordCount(), 4);
    ds->remove(0);  // a line above goes (a window's rule, say)
    ASSERT_EQ(ds->recordCount(), 3);
    grid->setCurrentIndex(cell(0, "Qty"));
    QApplication::processEvents();
    ASSERT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(ds->field(0, QStringLiteral("Kind")).asString(), QStringLiteral("S"));
    EXPECT_EQ(ds->field(1, QStringLiteral("Kind")).asString(), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(value(1, "Qty"), 3.0);
}

TEST_P(DbGridTest, EnterPassesOverCellsThatCannotChangeAndAKeyOnOneSaysSo)
{
    QStringList told;
    grid->onReadOnlyKey = [&](int row, int column) {
        told << QStringLiteral("%1 %2").arg(row).arg(grid->columns()[column].field);
    };
    enter(0, "Total");
    // The service line's kind and quantity cannot change: Enter goes on to its price.
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), cell(1, "Price"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), cell(2, "Qty"));
    // Past the last cell of the last line: a new line, on its first cell that takes typing.
    grid->setCurrentIndex(cell(2, "Total"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(grid->currentIndex(), cell(3, "Qty"));
    // A key typed on a cell that cannot change is not thrown away unsaid; nothing changes.
    grid->setCurrentIndex(cell(1, "Qty"));
    QTest::keyClicks(grid, QStringLiteral("9"));
    EXPECT_EQ(told, QStringList{QStringLiteral("1 Qty")});
    EXPECT_FALSE(grid->isEditing());
    EXPECT_DOUBLE_EQ(value(1, "Qty"), 1.0);
}

TEST_P(DbGridTest, EveryTitleIsReadWhole)
{
    QList<ui::GridColumn> cols(3);
    cols[0] = {QStringLiteral("Kind"), QStringLiteral("ลำดับ"), 8};
    cols[1] = {QStringLiteral("Qty"), QStringLiteral("Ordered Qty (Base Unit)"), 30, ui::GridColumn::Number};
    cols[2] = {QStringLiteral("Price"), QStringLiteral("ราคา"), 200, ui::GridColumn::Number};
    grid->setColumns(cols);
    const QFontMetrics fm(grid->horizontalHeader()->font());
    const int margins = 2 * grid->horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (int c = 0; c < cols.size(); ++c)
        EXPECT_GE(grid->columnWidth(c), fm.horizontalAdvance(cols[c].title) + margins) << cols[c].title.toStdString();
    EXPECT_EQ(grid->columnWidth(2), 200); // a column wider than its title keeps its width
}

MERIDOX_ON_ENGINES(DbGridTest);

} // namespace
