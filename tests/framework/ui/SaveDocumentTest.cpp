// The one save of every document window, on a small header-and-lines
// window over tables of its own: a failure among the lines writes nothing
// and leaves every typed value in place, so the user mends it and saves again.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/Fr_HdDtTransaction.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace meridox;
using db::Query;

namespace {

class TestNoteWindow : public TFrHdDtTransaction {
public:
    TestNoteWindow()
    {
        // Header rows are read back by Id, with -1 bound as the key. SetUp creates TstHd empty, so
        // opening this query yields no stored row and the window starts with nothing loaded.
        QHd->setSql(QStringLiteral("SELECT Id, DocNo, DocDate FROM TstHd WHERE Id = :Id"));
        QHd->bind(QStringLiteral("Id"), -1);
        // The insert leaves Id to the table's own Id column type, so a new header's key exists
        // only after the insert runs. The update and delete find their row by :OLD_Id.
        QHd->setUpdateSql({QStringLiteral("INSERT INTO TstHd (DocNo, DocDate) VALUES (:DocNo, :DocDate)"),
                           QStringLiteral("UPDATE TstHd SET DocNo = :DocNo, DocDate = :DocDate WHERE Id = :OLD_Id"),
                           QStringLiteral("DELETE FROM TstHd WHERE Id = :OLD_Id")});
        // Lines are selected by HdId. The insert writes HdId, which is NOT NULL in TstDt, so every
        // line needs its header's Id before it is written; SaveBeforeLines sets it.
        QDt->setSql(QStringLiteral("SELECT Id, HdId, Code, Qty FROM TstDt WHERE HdId = :Id"));
        QDt->bind(QStringLiteral("Id"), -1);
        QDt->setUpdateSql({QStringLiteral("INSERT INTO TstDt (HdId, Code, Qty) VALUES (:HdId, :Code, :Qty)"),
                           QStringLiteral("UPDATE TstDt SET Code = :Code, Qty = :Qty WHERE Id = :OLD_Id"),
                           QStringLiteral("DELETE FROM TstDt WHERE Id = :OLD_Id")});
        // Column 1 is Qty as a Number column. The F10 test types "abc" into that cell and expects
        // a "not a number" message instead of a save.
        DgDt->setColumns({{QStringLiteral("Code"), QStringLiteral("รหัส"), 100},
                          {QStringLiteral("Qty"), QStringLiteral("จำนวน"), 80, ui::GridColumn::Number}});
    }
    // After the base New, the header is reopened and a blank row appended through DHd. The lines
    // are then reopened and DDt refreshed, so the grid shows an empty line set for the new
    // document.
    void AcNewExecute() override
    {
        TFrHdDtTransaction::AcNewExecute();
        QHd->open();
        DHd->append();
        QDt->open();
        DDt->refresh();
    }
    // Save goes straight to the shared SaveDocument. The overridden stage hooks below record into
    // calls, so a test can see how far a save got.
    void AcSaveExecute() override { SaveDocument(); }

    QStringList calls;

protected:
    // A stage that runs before any line is written.
    void SaveBeforeLines() override
    {
        calls << QStringLiteral("lines");
        // On a first save, insertedId(0) holds the key the header insert just produced. When it is
        // empty, the Id already loaded in the header row is used instead. Either value is copied
        // into HdId on every line.
        const qint64 id = QHd->insertedId(0).value_or(QHd->field(QStringLiteral("Id")).asInteger());
        for (int r = 0; r < QDt->recordCount(); ++r)
            QDt->setField(r, QStringLiteral("HdId"), id);
    }
    // The remaining stages only append their marker. On success the order expected is lines,
    // after, audit, committed.
    void SaveAfterLines() override { calls << QStringLiteral("after"); }
    void SaveAudit() override { calls << QStringLiteral("audit"); }
    void SaveCommitted() override { calls << QStringLiteral("committed"); }
};

// The suite is parameterised on the database engine; SetUp skips engines that are not available.
class SaveDocumentTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        m_demo = std::make_unique<test::DemoServer>(GetParam());
        m_demo->signIn();
        // Only AddRight is granted. ApplyRights(false), meaning a record not yet stored, then
        // enables Save for a new note.
        Session::current().AddRight = true;
        db::Database& db = m_demo->company();
        const QString id = db.dialect().columnType(db::ColumnKind::Id, 0);
        // Qty DOUBLE PRECISION NOT NULL is what makes a line without a quantity fail at the
        // database.
        db.execute(QStringLiteral("CREATE TABLE TstHd (Id %1, DocNo VARCHAR(20) NOT NULL, DocDate DATE)").arg(id));
        db.execute(QStringLiteral("CREATE TABLE TstDt (Id %1, HdId INTEGER NOT NULL, Code VARCHAR(20), "
                                  "Qty DOUBLE PRECISION NOT NULL)")
                       .arg(id));
    }
    void TearDown() override { m_demo.reset(); }
    int count(const QString& table)
    {
        return Query(m_demo->company(), QStringLiteral("SELECT COUNT(*) AS N FROM ") + table).open().field("N").asInt();
    }
    std::unique_ptr<test::DemoServer> m_demo;
};

// Three lines are given, and the middle one has a null Qty. Its insert fails after the header
// insert, and the whole save must roll back.
TEST_P(SaveDocumentTest, AFailureAmongTheLinesWritesNothingAndASecondSaveSucceeds)
{
    TestNoteWindow w;
    w.FormShow();
    w.QHd->setField(QStringLiteral("DocNo"), QStringLiteral("CN-0001"));
    w.QHd->setField(QStringLiteral("DocDate"), QDate(2026, 12, 11));
    const std::pair<const char*, QVariant> lines[] = {{"P-1", 2.0}, {"P-2", QVariant()}, {"P-3", 4.5}};
    for (const auto& [code, qty] : lines) {
        w.DDt->append();
        w.QDt->setField(QStringLiteral("Code"), QString::fromLatin1(code));
        w.QDt->setField(QStringLiteral("Qty"), qty);
    }
    w.ApplyRights(false);
    ASSERT_TRUE(w.AcSave->isEnabled());

    // One queued answer says yes to the save question. Each trigger asks once, so two SavePrompt
    // questions are expected by the end.
    m_demo->dialogs().answers = {true};
    w.AcSave->trigger();
    EXPECT_EQ(count("TstHd"), 0);
    EXPECT_EQ(count("TstDt"), 0);
    ASSERT_EQ(m_demo->dialogs().errors.size(), 1) << m_demo->dialogs().all().join(u'|').toStdString();
    EXPECT_TRUE(m_demo->dialogs().errors[0].contains("NULL")) << m_demo->dialogs().errors[0].toStdString();
    // Only the "lines" stage ran, so the failure stopped the save before SaveAfterLines, the audit
    // and the commit stage.
    EXPECT_EQ(w.calls, QStringList{"lines"});
    // Everything typed is still there, still pending.
    EXPECT_EQ(w.FaGetDocNo->text(), "CN-0001");
    // The header row is still pending as Inserted after the rollback, so the second save inserts
    // it again rather than updating a row that was never kept.
    EXPECT_EQ(w.QHd->state(0), db::RowState::Inserted);
    ASSERT_EQ(w.QDt->recordCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(w.QDt->field(r, "Code").asString(), QString::fromLatin1(lines[r].first));
        EXPECT_EQ(w.QDt->state(r), db::RowState::Inserted);
    }
    // No transaction may be left open after a failed save, or the next save would run inside it.
    EXPECT_FALSE(TDM::instance().database().inTransaction());

    // Mended and saved again.
    w.QDt->setField(1, QStringLiteral("Qty"), 1.0);
    w.calls.clear();
    m_demo->dialogs().answers = {true};
    w.AcSave->trigger();
    EXPECT_EQ(w.calls, (QStringList{"lines", "after", "audit", "committed"}));
    EXPECT_EQ(count("TstHd"), 1);
    EXPECT_EQ(count("TstDt"), 3);
    EXPECT_FALSE(w.QHd->hasPendingChanges());
    EXPECT_FALSE(w.QDt->hasPendingChanges());
    const qint64 hd = Query(m_demo->company(), "SELECT Id FROM TstHd").open().field("Id").asInteger();
    // All three lines carry the generated header Id, which proves SaveBeforeLines read the fresh
    // key on the retry.
    EXPECT_EQ(Query(m_demo->company(), "SELECT COUNT(*) AS N FROM TstDt WHERE HdId = :H").bind("H", hd).open().field("N").asInt(), 3);
    EXPECT_EQ(m_demo->dialogs().questions, (QStringList{Session::current().SavePrompt, Session::current().SavePrompt}));
}

// Answering No to the save question writes nothing, runs no stage hook, and leaves the header edit
// pending.
TEST_P(SaveDocumentTest, NoToTheSaveQuestionWritesNothing)
{
    TestNoteWindow w;
    w.FormShow();
    w.QHd->setField(QStringLiteral("DocNo"), QStringLiteral("CN-0002"));
    m_demo->dialogs().answers = {false};
    w.ApplyRights(false);
    w.AcSave->trigger();
    EXPECT_EQ(count("TstHd"), 0);
    EXPECT_TRUE(w.calls.isEmpty());
    EXPECT_TRUE(w.QHd->hasPendingChanges());
}

// F10 does not move the focus, yet the text still in the focused edit or grid cell must be stored
// before the save reads the data.
TEST_P(SaveDocumentTest, F10WritesWhatTheFocusedFieldOrCellHoldsBeforeTheSave)
{
    TestNoteWindow w;
    w.FormShow();
    w.DDt->append();
    w.QDt->setField(QStringLiteral("Code"), QStringLiteral("P-1"));
    w.QDt->setField(QStringLiteral("Qty"), 1.0);
    w.ApplyRights(false);
    w.show();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitForWindowActive(&w);

    // The number typed and not left: F10 does not move the focus, yet it is saved.
    w.FaGetDocNo->setFocus();
    // The number is typed in lower case; the stored DocNo is expected as "CN-0003".
    QTest::keyClicks(w.FaGetDocNo, QStringLiteral("cn-0003"));
    m_demo->dialogs().answers = {true};
    QTest::keyClick(w.FaGetDocNo, Qt::Key_F10);
    ASSERT_EQ(count("TstHd"), 1) << m_demo->dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(Query(m_demo->company(), "SELECT DocNo FROM TstHd").open().field("DocNo").asString(), "CN-0003");

    // A quantity typed in a line: "abc" stops the save before its question; a number is saved.
    w.DgDt->setFocus();
    w.DgDt->setCurrentIndex(w.DgDt->model()->index(0, 1));
    // The first key opens the cell's editor and focus moves into it. That is why the rest of the
    // text, and F10, go to focusWidget() rather than to the grid.
    QTest::keyClicks(w.DgDt, QStringLiteral("a"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bc"));
    m_demo->dialogs().clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    // The bad number stops the save before its question, and the cell stays in editing so the user
    // can correct it in place.
    EXPECT_TRUE(m_demo->dialogs().questions.isEmpty());
    EXPECT_EQ(m_demo->dialogs().informations, QStringList{QStringLiteral("\"abc\" ไม่ใช่ตัวเลข")});
    EXPECT_TRUE(w.DgDt->isEditing());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // selectAll makes the typed "4.5" replace "abc" instead of being appended to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("4.5"));
    m_demo->dialogs().answers = {true};
    QTest::keyClick(editor, Qt::Key_F10);
    EXPECT_DOUBLE_EQ(Query(m_demo->company(), "SELECT Qty FROM TstDt").open().field("Qty").asFloat(), 4.5);
    EXPECT_FALSE(w.QDt->hasPendingChanges());
}

MERIDOX_ON_ENGINES(SaveDocumentTest);

} // namespace
