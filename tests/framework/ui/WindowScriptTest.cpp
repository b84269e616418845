// Window scripts on a small header-and-lines window: the focus into a lookup
// frame, Thai typing, keys through key preview and shortcuts, the answers to
// the close question, the input box and the file box, clicks with held keys on
// controls and on grid cells, grid cells and titles, the dump of windows,
// their actions and data sets, a modal window opened by a command, waiting for
// a file, and commands that cannot be carried out.
#include "data/Session.h"
#include "framework/Fr_HdDtTransaction.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/WindowScript.h"
#include "support/DemoServer.h"
#include "NoteDocument.h"
#include "support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace meridox;
using ui::WindowScript;

namespace {

// Keeps the button and held keys of the last mouse press, and counts context menus asked for.
class ClickPad : public QLabel {
public:
    using QLabel::QLabel;
    // NoButton until a press arrives, so a test can tell a click that never landed from one made
    // with the wrong button.
    Qt::MouseButton button = Qt::NoButton;
    // Held keys at the moment of the last press; a test expects exactly Ctrl and Shift for "right
    // Ctrl+Shift".
    Qt::KeyboardModifiers modifiers;
    // The test expects 1 after a scripted right click. That shows the click also delivers a
    // context-menu request, as a real right click does.
    int menus = 0;

protected:
    // Each press overwrites the last. The base handler is not called, so only the most recent
    // button and keys are kept.
    void mousePressEvent(QMouseEvent* e) override
    {
        button = e->button();
        modifiers = e->modifiers();
    }
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

// Keeps every mouse press on a grid: button, held keys and the cell under it.
class PressSpy : public QObject {
public:
    // One recorded grid press. Row and column are -1 when the press falls outside every cell,
    // because an invalid QModelIndex reports -1 for both.
    struct Press {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int row, column;
    };
    // The spy is parented to the grid, so it is deleted with it. The filter sits on the viewport
    // because mouse presses on cells are delivered there, not to the table widget itself.
    explicit PressSpy(QTableView* grid) : QObject(grid), m_grid(grid) { grid->viewport()->installEventFilter(this); }
    QList<Press> presses;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // position() is in viewport coordinates, which is what indexAt expects. No mapping is
            // needed since the filter sits on the viewport.
            const QModelIndex i = m_grid->indexAt(m->position().toPoint());
            presses << Press{m->button(), m->modifiers(), i.row(), i.column()};
        }
        // Returning false lets the grid still handle the press. The grid-click test relies on
        // this, because the cell must become current as after a real click.
        return false;
    }

private:
    QTableView* m_grid;
};

// A header-and-lines window with extra header controls. Each control gives the script commands
// something to act on or to fail on. The public counters and lists record what the controls did,
// so tests can check effects after a script ends.
class TestNoteWindow : public TFrHdDtTransaction {
public:
    TestNoteWindow() : TFrHdDtTransaction(test::noteKind())
    {
        // The dump reports this class name as the window's "name", so tests look for
        // "TFrTestNote".
        setWindowClass(QStringLiteral("TFrTestNote"));
        // Scripts refer to columns by their name ("Code", "Qty"), not by their title. Qty is a
        // numeric column 80 wide.
        DgDt->setColumns({{QStringLiteral("Code"), QStringLiteral("รหัสสินค้า")},
                          {QStringLiteral("Qty"), QStringLiteral("จำนวน"), 80, ui::GridColumn::Number}});
        // Every header click is recorded. The "title DgDt Code" command must add the Code column
        // exactly once.
        connect(DgDt->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { titles << c; });

        // The header panel's layout is taken to be a grid layout. The controls below go in rows 1
        // and 2 of it.
        auto* header = static_cast<QGridLayout*>(PnHeader->layout());
        // A lookup frame: the frame takes no focus, its edit does.
        FaGetVendor1 = new QFrame(PnHeader);
        // Scripts find controls by object name. "focus FaGetVendor1" names the frame, and the
        // focus must end on EdVendor inside it.
        FaGetVendor1->setObjectName(QStringLiteral("FaGetVendor1"));
        auto* fl = new QHBoxLayout(FaGetVendor1);
        fl->addWidget(new QLabel(QStringLiteral("รหัสผู้ขาย"), FaGetVendor1));
        EdVendor = new QLineEdit(FaGetVendor1);
        EdVendor->setObjectName(QStringLiteral("EdVendor"));
        fl->addWidget(EdVendor);
        header->addWidget(FaGetVendor1, 1, 0, 1, 2);
        EdRemark = new QLineEdit(PnHeader);
        EdRemark->setObjectName(QStringLiteral("EdRemark"));
        // EdRemark stays disabled. "focus EdRemark" must then fail with "is disabled", and the
        // dump must show enabled false.
        EdRemark->setEnabled(false);
        header->addWidget(EdRemark, 1, 2);
        BtPad = new ClickPad(QStringLiteral("pad"), PnHeader);
        BtPad->setObjectName(QStringLiteral("BtPad"));
        header->addWidget(BtPad, 1, 3);
        auto* search = new QPushButton(QStringLiteral("ค้นหา"), PnHeader);
        search->setObjectName(QStringLiteral("BtSearch"));
        // The search button opens a modal dialog that runs its own event loop. Script commands
        // after it must run inside that loop.
        connect(search, &QPushButton::clicked, this, [this] { BtSearchClick(); });
        header->addWidget(search, 1, 4);
        auto* import = new QPushButton(QStringLiteral("นำเข้า"), PnHeader);
        import->setObjectName(QStringLiteral("BtImport"));
        // Records the chosen path, or "cancelled" when the file box gives no path. With one "file"
        // answer queued, the first click gets the path and the second cancels.
        connect(import, &QPushButton::clicked, this, [this] {
            QString path;
            imports << (ui::Dialogs::instance().askFile(ui::Dialogs::FileMode::Open, QStringLiteral("Import lines"),
                                                         QStringLiteral("Excel (*.xlsx)"), path)
                            ? path
                            : QStringLiteral("cancelled"));
        });
        header->addWidget(import, 1, 5);
        auto* ask = new QPushButton(QStringLiteral("เหตุผล"), PnHeader);
        ask->setObjectName(QStringLiteral("BtAsk"));
        // Records the typed reason, or "cancelled" when the input box is refused. The input test
        // queues answers that land here in click order.
        connect(ask, &QPushButton::clicked, this, [this] {
            QString reason;
            reasons << (ui::Dialogs::instance().input(QStringLiteral("สาเหตุ"), QStringLiteral("สาเหตุ"), reason)
                            ? reason
                            : QStringLiteral("cancelled"));
        });
        header->addWidget(ask, 1, 6);
        // Buttons a person cannot press: one disabled, one hidden.
        for (const char* name : {"BtOff", "BtGone"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), PnHeader);
            b->setObjectName(QString::fromLatin1(name));
            connect(b, &QPushButton::clicked, this, [this] { ++unpressable; });
            header->addWidget(b, 2, 0);
        }
        findChild<QPushButton*>(QStringLiteral("BtOff"))->setEnabled(false);
        findChild<QPushButton*>(QStringLiteral("BtGone"))->hide();
        // The spy is created after the grid's columns are set. It records every press on the
        // grid's viewport from then on.
        gridPresses = new PressSpy(DgDt);
    }
    // Counts Save runs. F10 in the first script must reach the Save shortcut exactly once, so the
    // action is enabled beforehand.
    void AcSaveExecute() override { ++saves; }

    // A modal search window with its own edit.
    void BtSearchClick()
    {
        // The dialog lives on the stack and exec() blocks in a nested event loop until it is
        // accepted or closed. A script's close on failure ends it as rejected.
        QDialog d(this);
        d.setObjectName(QStringLiteral("FrSearch"));
        auto* l = new QHBoxLayout(&d);
        auto* find = new QLineEdit(&d);
        find->setObjectName(QStringLiteral("EdFind"));
        auto* ok = new QPushButton(QStringLiteral("OK"), &d);
        ok->setObjectName(QStringLiteral("BtOk"));
        connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
        l->addWidget(find);
        l->addWidget(ok);
        // A closed or rejected dialog leaves "cancelled". Only BtOk, through accept, keeps the
        // typed text.
        found = d.exec() == QDialog::Accepted ? find->text() : QStringLiteral("cancelled");
    }

    // FaGetVendor1 holds only a label and EdVendor, so focus given to the frame must pass to the
    // edit.
    QFrame* FaGetVendor1;
    QLineEdit *EdVendor, *EdRemark;
    ClickPad* BtPad;
    QList<int> titles;
    QStringList imports, reasons;
    QString found;
    // gridPresses is owned by the grid, through the spy's parent, not by the window directly.
    PressSpy* gridPresses;
    int saves = 0, unpressable = 0;
};

// A depth-first search of the dumped control tree by "name" that returns the first match in
// preorder. With no match it returns an empty object, whose lookups give undefined values: empty
// strings and false.
QJsonObject findNode(const QJsonObject& node, const QString& name)
{
    if (node[QStringLiteral("name")].toString() == name)
        return node;
    for (const QJsonValue& c : node[QStringLiteral("children")].toArray())
        if (QJsonObject hit = findNode(c.toObject(), name); !hit.isEmpty())
            return hit;
    return {};
}

// A linear scan of the window's "dataSets". An unknown name gives an empty object, whose "state"
// reads as an empty string.
QJsonObject findDataSet(const QJsonObject& window, const QString& name)
{
    for (const QJsonValue& d : window[QStringLiteral("dataSets")].toArray())
        if (d[QStringLiteral("name")].toString() == name)
            return d.toObject();
    return {};
}

// A field of a dumped row; PostgreSQL reports field names in lower case.
QJsonValue fieldOf(const QJsonValue& row, const QString& name)
{
    // The name is matched without regard to case, so "DocNo" finds "docno". Undefined is returned
    // on a miss, unlike a present null. So the isNull check on DocDate passes only if the field is
    // dumped with a null value.
    const QJsonObject fields = row[QStringLiteral("fields")].toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue::Undefined;
}

// Each test runs once per database engine parameter. SetUp builds a fresh demo server, note tables
// and window every time.
class WindowScriptTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        // Keeps closing windows, such as a modal a script leaves open, from quitting the
        // application during a test.
        qApp->setQuitOnLastWindowClosed(false);
        m_demo = std::make_unique<test::DemoServer>(GetParam());
        m_demo->signIn();
        // The chained assignment grants both the add and modify rights to the signed-in session.
        Session::current().AddRight = Session::current().ModifyRight = true;
        db::Database& db = m_demo->company();
        test::createNoteTables(db);
        // A stored note CN-01 with three lines.
        db.execute(QStringLiteral("INSERT INTO TstHd (DocNo, DelFlag) VALUES ('CN-01', 'N')"));
        // The three lines are P-1 to P-3 with quantities 1 to 3. The dump check on the third row
        // expects P-3 and 3.0.
        db.execute(QStringLiteral("INSERT INTO TstDt (HdId, RecNo, Code, Qty) VALUES (1, 1, 'P-1', 1), (1, 2, 'P-2', 2), (1, 3, 'P-3', 3)"));
        m_window = std::make_unique<TestNoteWindow>();
        // FormShow runs before the window is shown and made active, so typed keys and shortcuts
        // reach it.
        m_window->FormShow();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        (void)QTest::qWaitForWindowActive(m_window.get());
    }
    void TearDown() override
    {
        // The window goes first, while the demo server and its company connection still exist.
        m_window.reset();
        m_demo.reset();
    }

    // Runs a script to its end; a modal window still open when it failed is closed.
    std::unique_ptr<WindowScript> run(const QString& text)
    {
        auto script = std::make_unique<WindowScript>(text);
        // Connected before start, with the script as context. When a script ends while a modal
        // dialog is open, as after "click BtSearch" fails, the dialog is closed and its exec()
        // returns.
        QObject::connect(script.get(), &WindowScript::ended, script.get(), [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        QSignalSpy ended(script.get(), &WindowScript::ended);
        script->start(m_window.get());
        // A script can end inside start(), as a bad-syntax script does before anything runs.
        // Waiting then would only time out, so the wait happens only while it is still running.
        if (script->outcome() == WindowScript::Outcome::Running)
            EXPECT_TRUE(ended.wait(30000)) << text.toStdString();
        return script;
    }
    QJsonObject readDump(const QString& path)
    {
        QFile f(path);
        // A missing file reports its path. The empty object returned then makes the later checks
        // fail rather than crash.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    std::unique_ptr<test::DemoServer> m_demo;
    std::unique_ptr<TestNoteWindow> m_window;
    // Dump and import paths go in this temporary directory, which is removed with the fixture.
    QTemporaryDir m_dir;
};

TEST_P(WindowScriptTest, DrivesTheWindowAsAPersonWouldAndDumpsIt)
{
    TestNoteWindow& w = *m_window;
    w.AcSave->setEnabled(true);
    const QString dump = m_dir.filePath(QStringLiteral("window.json"));
    const QString lines = m_dir.filePath(QStringLiteral("lines.xlsx"));
    // "#" starts a comment on most lines, but type text is taken as it stands, so EdVendor gets
    // "#2" too. "cn-01" followed by Enter loads the stored CN-01. Script rows count from 1, so
    // "cell DgDt 2 Qty" leaves QDt at recNo 1. The queued "file" and "answer No" each serve the
    // next box of their kind.
    const auto script = run(QStringLiteral(R"(focus FaGetDocNo   # leaving the number field opens the stored note
type cn-01
key Enter
# a lookup frame gives the focus to its edit
focus FaGetVendor1
type ผู้ขาย ก1 #2
title DgDt Code
cell DgDt 2 Qty
click BtPad right Ctrl+Shift
file %1
click BtImport
click BtImport
# Esc inside the grid belongs to the grid: out of it first
focus FaGetVendor1
answer No
key Esc
key F10
dump %2
)")
                                .arg(lines, dump));
    // The failure text is printed when the script did not reach its end.
    ASSERT_EQ(script->outcome(), WindowScript::Outcome::Done) << script->failure().toStdString();
    EXPECT_EQ(script->exitStatus(), 0);

    EXPECT_EQ(w.EdVendor->text(), QStringLiteral("ผู้ขาย ก1 #2"));
    EXPECT_EQ(w.QHd->field(QStringLiteral("DocNo")).asString(), QStringLiteral("CN-01"));
    EXPECT_EQ(w.QDt->recNo(), 1);
    EXPECT_EQ(w.DgDt->currentIndex().column(), w.DgDt->columnOf(QStringLiteral("Qty")));
    EXPECT_EQ(w.titles, QList<int>{w.DgDt->columnOf(QStringLiteral("Code"))});
    EXPECT_EQ(w.BtPad->button, Qt::RightButton);
    EXPECT_EQ(w.BtPad->modifiers, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.BtPad->menus, 1);
    // The first import click took the queued path. The second found none queued and cancelled.
    EXPECT_EQ(w.imports, (QStringList{lines, QStringLiteral("cancelled")}));
    // Esc asked the close question; No kept the window. F10 reached the Save shortcut.
    EXPECT_TRUE(w.isVisible());
    // Only one question came up, the session's exit prompt, which Esc raised.
    EXPECT_EQ(script->dialogs().questions, QStringList{Session::current().ExitPrompt});
    EXPECT_EQ(w.saves, 1);
    // Done: the boxes are the test's own again.
    EXPECT_EQ(&ui::Dialogs::instance(), &m_demo->dialogs());

    const QJsonObject doc = readDump(dump);
    const QJsonArray windows = doc[QStringLiteral("windows")].toArray();
    ASSERT_EQ(windows.size(), 1);
    const QJsonObject window = windows[0].toObject();
    EXPECT_EQ(window[QStringLiteral("name")].toString(), QStringLiteral("TFrTestNote"));
    // The dump records the focused control by name. After the last focus command that is the edit
    // inside the lookup frame.
    EXPECT_EQ(doc[QStringLiteral("focus")].toString(), QStringLiteral("EdVendor"));
    const QJsonObject vendor = findNode(window, QStringLiteral("EdVendor"));
    EXPECT_EQ(vendor[QStringLiteral("text")].toString(), QStringLiteral("ผู้ขาย ก1 #2"));
    EXPECT_TRUE(vendor[QStringLiteral("visible")].toBool());
    EXPECT_FALSE(findNode(window, QStringLiteral("EdRemark"))[QStringLiteral("enabled")].toBool());
    // The number frame reports the header field it is bound to.
    EXPECT_EQ(findNode(window, QStringLiteral("FaGetDocNo"))[QStringLiteral("field")].toString(), QStringLiteral("DocNo"));
    const QJsonObject grid = findNode(window, QStringLiteral("DgDt"));
    // The dump counts the grid row from 1, matching the script's "cell DgDt 2 Qty".
    EXPECT_EQ(grid[QStringLiteral("current")].toObject()[QStringLiteral("row")].toInt(), 2);
    EXPECT_EQ(grid[QStringLiteral("current")].toObject()[QStringLiteral("column")].toString(), QStringLiteral("Qty"));

    const QJsonObject hd = findDataSet(window, QStringLiteral("QHd"));
    EXPECT_EQ(hd[QStringLiteral("state")].toString(), QStringLiteral("open"));
    const QJsonValue hdRow = hd[QStringLiteral("rows")].toArray()[0];
    EXPECT_EQ(hdRow[QStringLiteral("state")].toString(), QStringLiteral("unchanged"));
    EXPECT_EQ(fieldOf(hdRow, QStringLiteral("DocNo")).toString(), QStringLiteral("CN-01"));
    // DocDate was never set on the stored header, so it is dumped as null rather than left out.
    EXPECT_TRUE(fieldOf(hdRow, QStringLiteral("DocDate")).isNull());
    const QJsonObject dt = findDataSet(window, QStringLiteral("QDt"));
    EXPECT_EQ(dt[QStringLiteral("state")].toString(), QStringLiteral("open"));
    // The data set's current row is dumped as 2 while QDt->recNo() is 1, so the dump counts rows
    // from 1.
    EXPECT_EQ(dt[QStringLiteral("current")].toInt(), 2);
    const QJsonArray dtRows = dt[QStringLiteral("rows")].toArray();
    ASSERT_EQ(dtRows.size(), 3);
    EXPECT_EQ(fieldOf(dtRows[2], QStringLiteral("Code")).toString(), QStringLiteral("P-3"));
    EXPECT_EQ(fieldOf(dtRows[2], QStringLiteral("Qty")).toDouble(), 3.0);
    EXPECT_EQ(dtRows[2][QStringLiteral("state")].toString(), QStringLiteral("unchanged"));
    // QHdId is listed though it is closed. With QHd and QDt that makes the three data sets counted
    // below.
    EXPECT_EQ(findDataSet(window, QStringLiteral("QHdId"))[QStringLiteral("state")].toString(), QStringLiteral("closed"));
    EXPECT_EQ(window[QStringLiteral("dataSets")].toArray().size(), 3);
}

TEST_P(WindowScriptTest, CommandsGoOnInsideAModalWindow)
{
    const QString dump = m_dir.filePath(QStringLiteral("modal.json"));
    // The dump runs while FrSearch's exec() is still blocking. BtOk then accepts it and the script
    // ends.
    const auto script = run(QStringLiteral("click BtSearch\nfocus EdFind\ntype 42\ndump %1\nclick BtOk\n").arg(dump));
    ASSERT_EQ(script->outcome(), WindowScript::Outcome::Done) << script->failure().toStdString();
    EXPECT_EQ(m_window->found, QStringLiteral("42"));

    const QJsonArray windows = readDump(dump)[QStringLiteral("windows")].toArray();
    // The main window comes first and the open modal second, flagged as modal.
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("TFrTestNote"));
    const QJsonObject search = windows[1].toObject();
    EXPECT_EQ(search[QStringLiteral("name")].toString(), QStringLiteral("FrSearch"));
    EXPECT_TRUE(search[QStringLiteral("modal")].toBool());
    EXPECT_EQ(findNode(search, QStringLiteral("EdFind"))[QStringLiteral("text")].toString(), QStringLiteral("42"));
}

TEST_P(WindowScriptTest, InputAnswersTheNextInputBox)
{
    // The text as it stands, "#" included; none queued cancels; nothing after the command is an empty answer.
    const auto script = run(QStringLiteral("input ลูกค้ายกเลิก #2 \nclick BtAsk\nclick BtAsk\ninput\nclick BtAsk\n"));
    ASSERT_EQ(script->outcome(), WindowScript::Outcome::Done) << script->failure().toStdString();
    EXPECT_EQ(m_window->reasons,
              (QStringList{QStringLiteral("ลูกค้ายกเลิก #2 "), QStringLiteral("cancelled"), QString()}));
    // All three clicks showed the box, including the one that cancelled, so a box is recorded even
    // with no answer queued.
    EXPECT_EQ(script->dialogs().all().count(QStringLiteral("สาเหตุ")), 3);
}

TEST_P(WindowScriptTest, ClickOnAGridCellGoesToThatCellWithItsButtonAndHeldKeys)
{
    TestNoteWindow& w = *m_window;
    const auto script = run(QStringLiteral(
        "focus FaGetDocNo\ntype cn-01\nkey Enter\nclick DgDt 3 Code right Ctrl+Shift\nclick DgDt 2 Qty\n"));
    ASSERT_EQ(script->outcome(), WindowScript::Outcome::Done) << script->failure().toStdString();
    const int code = w.DgDt->columnOf(QStringLiteral("Code")), qty = w.DgDt->columnOf(QStringLiteral("Qty"));
    // Exactly two presses arrived. The scripted right click reached the grid once, not once per
    // held key.
    ASSERT_EQ(w.gridPresses->presses.size(), 2);
    const PressSpy::Press right = w.gridPresses->presses[0], left = w.gridPresses->presses[1];
    EXPECT_EQ(right.button, Qt::RightButton);
    EXPECT_EQ(right.modifiers, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(std::pair(right.row, right.column), std::pair(2, code));
    EXPECT_EQ(left.button, Qt::LeftButton);
    EXPECT_EQ(left.modifiers, Qt::NoModifier);
    EXPECT_EQ(std::pair(left.row, left.column), std::pair(1, qty));
    // As a real click: the cell is current and the data set follows.
    EXPECT_EQ(w.DgDt->currentIndex().row(), 1);
    EXPECT_EQ(w.DgDt->currentIndex().column(), qty);
    EXPECT_EQ(w.QDt->recNo(), 1);
}

TEST_P(WindowScriptTest, TheDumpListsEveryActionOfTheWindow)
{
    TestNoteWindow& w = *m_window;
    // The disabled and hidden actions must still be dumped, with those states.
    w.AcSave->setEnabled(false);
    w.AcNew->setVisible(false);
    // Owned by the window without being added to it or shown on a button.
    auto* all = new QAction(QStringLiteral("ทั้งหมด"), &w);
    all->setObjectName(QStringLiteral("AcShowAll"));
    all->setCheckable(true);
    all->setChecked(true);
    all->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+A")), QKeySequence(Qt::Key_F7)});
    const QString dump = m_dir.filePath(QStringLiteral("actions.json"));
    const auto script = run(QStringLiteral("dump %1\n").arg(dump));
    ASSERT_EQ(script->outcome(), WindowScript::Outcome::Done) << script->failure().toStdString();

    const QJsonArray windows = readDump(dump)[QStringLiteral("windows")].toArray();
    ASSERT_EQ(windows.size(), 1);
    QHash<QString, QJsonObject> actions;
    for (const QJsonValue& a : windows[0][QStringLiteral("actions")].toArray()) {
        // Each action name appears once, even where an action is reachable in more than one way.
        EXPECT_FALSE(actions.contains(a[QStringLiteral("name")].toString()))
            << a[QStringLiteral("name")].toString().toStdString();
        actions.insert(a[QStringLiteral("name")].toString(), a.toObject());
    }
    const QJsonObject save = actions.value(QStringLiteral("AcSave"));
    EXPECT_EQ(save[QStringLiteral("text")].toString(), QStringLiteral("Save"));
    // The true default makes a missing "enabled" key fail the check rather than pass it.
    EXPECT_FALSE(save[QStringLiteral("enabled")].toBool(true));
    EXPECT_TRUE(save[QStringLiteral("visible")].toBool());
    EXPECT_EQ(save[QStringLiteral("shortcut")].toString(), QStringLiteral("F10"));
    // AcSave is not checkable, so the dump leaves out "checked" altogether.
    EXPECT_FALSE(save.contains(QStringLiteral("checked")));
    const QJsonObject add = actions.value(QStringLiteral("AcNew"));
    EXPECT_FALSE(add[QStringLiteral("visible")].toBool(true));
    EXPECT_EQ(add[QStringLiteral("shortcut")].toString(), QStringLiteral("F3"));
    const QJsonObject exit = actions.value(QStringLiteral("AcExit"));
    EXPECT_TRUE(exit[QStringLiteral("enabled")].toBool());
    EXPECT_TRUE(exit[QStringLiteral("visible")].toBool());
    EXPECT_EQ(exit[QStringLiteral("shortcut")].toString(), QStringLiteral("Ctrl+X"));
    const QJsonObject shown = actions.value(QStringLiteral("AcShowAll"));
    EXPECT_TRUE(shown[QStringLiteral("checked")].toBool());
    // Several shortcuts are joined with "; " in the order they were set.
    EXPECT_EQ(shown[QStringLiteral("shortcut")].toString(), QStringLiteral("Ctrl+Shift+A; F7"));
}

TEST_P(WindowScriptTest, WaitPausesUntilTheFileIsThere)
{
    const QString flag = m_dir.filePath(QStringLiteral("go"));
    // The script is built by hand instead of through run(), so the test can look at it while it is
    // still waiting.
    WindowScript script(QStringLiteral("focus FaGetVendor1\nwait %1\ntype x\n").arg(flag));
    QSignalSpy ended(&script, &WindowScript::ended);
    script.start(m_window.get());
    // After 400 ms without the file the script must still be running. "type x" has not run, so
    // EdVendor is still empty.
    QTest::qWait(400);
    EXPECT_EQ(script.outcome(), WindowScript::Outcome::Running);
    EXPECT_TRUE(m_window->EdVendor->text().isEmpty());
    // Opening a temporary QFile for writing creates the empty flag file. The file closes when the
    // temporary is destroyed at the end of the statement.
    QFile(flag).open(QIODevice::WriteOnly);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(script.outcome(), WindowScript::Outcome::Done);
    EXPECT_EQ(m_window->EdVendor->text(), QStringLiteral("x"));
}

TEST_P(WindowScriptTest, ACommandThatCannotBeCarriedOutEndsTheScriptWithStatusThree)
{
    struct Case {
        const char* script;
        const char* failure;
    };
    // Failure messages are matched by prefix, so some cases give only the leading words. Runtime
    // failures stop at the failing line. Syntax errors reject the whole script before its first
    // line runs.
    const Case cases[] = {
        {"focus FaGetVendor1\nfocus Nowhere\ntype zz", "script line 2: no control named Nowhere"},
        {"focus EdRemark", "script line 1: EdRemark is disabled"},
        {"focus BtPad", "script line 1: BtPad cannot take the focus"},
        {"cell DgDt 4 Qty", "script line 1: DgDt has no row 4"},
        {"title DgDt Price", "script line 1: DgDt has no column Price"},
        {"cell EdVendor 1 Qty", "script line 1: EdVendor is not a grid"},
        {"click BtSearch\nfocus FaGetDocNo", "script line 2: FaGetDocNo is behind the modal window FrSearch"},
        // A click where a person could not click.
        {"click BtOff", "script line 1: BtOff is disabled"},
        {"click BtGone right", "script line 1: BtGone is hidden"},
        {"click DgDt 4 Qty right Ctrl+Shift", "script line 1: DgDt has no row 4"},
        {"click DgDt 1 Price", "script line 1: DgDt has no column Price"},
        // Bad syntax anywhere: nothing runs.
        {"focus FaGetVendor1\ntype zz\njump now", "script line 3: unknown command 'jump'"},
        {"focus FaGetVendor1\ntype zz\nkey Ctrl+Nothing", "script line 3: 'Ctrl+Nothing' is not a key sequence"},
        {"focus FaGetVendor1\ntype zz\nanswer Maybe", "script line 3: expected \"answer Yes\" or \"answer No\""},
        {"focus FaGetVendor1\ntype zz\nclick BtPad sideways", "script line 3: 'sideways' is neither a mouse button"},
        {"focus FaGetVendor1\ntype zz\ncell DgDt 0 Qty", "script line 3: the row '0' is not a number from 1"},
        {"focus FaGetVendor1\ntype zz\nclick DgDt 0 Qty", "script line 3: the row '0' is not a number from 1"},
        {"focus FaGetVendor1\ntype zz\nclick DgDt 1",
         "script line 3: expected \"click GRID ROW COLUMN [BUTTON] [KEYS]\""},
        {"focus FaGetVendor1\ntype zz\nclick DgDt 1 Qty left right Ctrl", "script line 3: expected \"click GRID ROW"},
    };
    // One window serves all cases. run() closes the FrSearch dialog the modal case leaves open, so
    // the next case starts on the main window.
    for (const Case& c : cases) {
        const auto script = run(QString::fromUtf8(c.script));
        EXPECT_EQ(script->outcome(), WindowScript::Outcome::Failed) << c.script;
        EXPECT_EQ(script->exitStatus(), 3) << c.script;
        EXPECT_TRUE(script->failure().startsWith(QString::fromUtf8(c.failure))) << script->failure().toStdString();
        // Every case fails at or before the command that would have typed into the vendor edit, so
        // its text stays empty.
        EXPECT_TRUE(m_window->EdVendor->text().isEmpty()) << c.script;
    }
    // Neither the disabled nor the hidden button ever emitted clicked.
    EXPECT_EQ(m_window->unpressable, 0);
}

MERIDOX_ON_ENGINES(WindowScriptTest);

} // namespace
