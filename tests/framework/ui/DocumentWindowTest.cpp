// A document window on real widgets and keys: New leaves Save off until the
// number field is left; leaving it opens the stored document or takes the
// new number; F10 saves through the document (a failure keeps everything
// typed, a refusal puts the focus where the user mends it); F8 deletes.
#include "NoteDocument.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/DocumentWindow.h"
#include "framework/Fr_HdDtTransaction.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace meridox;
using db::Query;

namespace {

class NoteWindow : public TFrHdDtTransaction {
public:
    explicit NoteWindow(document::DocumentKind kind) : TFrHdDtTransaction(std::move(kind))
    {
        EdRemark = new ui::DbEdit(DHd, QStringLiteral("Remark"), PnHeader);
        EdRemark->setObjectName(QStringLiteral("EdRemark"));
        static_cast<QGridLayout*>(PnHeader->layout())->addWidget(EdRemark, 1, 1);
        DgDt->setColumns({{QStringLiteral("Code"), QStringLiteral("รหัส"), 100},
                          {QStringLiteral("Qty"), QStringLiteral("จำนวน"), 80, ui::GridColumn::Number}});
        documentWindow()->guardPendingNumber({EdRemark});
    }
    ui::DbEdit* EdRemark;
};

class DocumentWindowTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        qApp->setQuitOnLastWindowClosed(false);
        m_demo = std::make_unique<test::DemoServer>(GetParam());
        m_demo->signIn();
        Session& s = Session::current();
        s.AddRight = s.ModifyRight = s.DeleteRight = true;
        test::createNoteTables(m_demo->company());
    }
    void TearDown() override { m_demo.reset(); }
    ui::RecordingDialogs& dialogs() { return m_demo->dialogs(); }
    int count(const QString& table)
    {
        return Query(m_demo->company(), QStringLiteral("SELECT COUNT(*) AS N FROM ") + table).open().field("N").asInt();
    }
    void show(NoteWindow& w)
    {
        w.FormShow();
        w.show();
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitForWindowActive(&w);
        QApplication::processEvents();
    }
    // Typed as key presses carrying the text (Thai too).
    static void typeText(QWidget* w, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    void typeNumber(NoteWindow& w, const QString& number)
    {
        w.FaGetDocNo->setFocus();
        QTest::keyClicks(w.FaGetDocNo, number);
        QTest::keyClick(w.FaGetDocNo, Qt::Key_Return);
        QApplication::processEvents();
    }
    std::unique_ptr<test::DemoServer> m_demo;
};

TEST_P(DocumentWindowTest, NumberExitSaveWithAFailureAndDelete)
{
    NoteWindow w(test::noteKind());
    show(w);
    // After New: nothing to save until the number is given.
    EXPECT_EQ(QApplication::focusWidget(), w.FaGetDocNo);
    EXPECT_FALSE(w.AcSave->isEnabled());
    QTest::keyClick(w.FaGetDocNo, Qt::Key_F10);
    EXPECT_TRUE(dialogs().questions.isEmpty());

    typeNumber(w, QStringLiteral("cn-0001"));
    EXPECT_FALSE(w.FaGetDocNo->isEnabled());
    EXPECT_TRUE(w.AcSave->isEnabled());
    EXPECT_FALSE(w.AcDel->isEnabled());
    EXPECT_EQ(w.QHd->field(QStringLiteral("DocNo")).asString(), QStringLiteral("CN-0001"));

    w.EdRemark->setFocus();
    typeText(w.EdRemark, QStringLiteral("ส่งคืนบางส่วน"));
    const std::pair<const char*, QVariant> lines[] = {{"P-1", 2.0}, {"P-2", QVariant()}};
    for (const auto& [code, qty] : lines) {
        w.QDt->append();
        w.QDt->setField(QStringLiteral("Code"), QString::fromLatin1(code));
        w.QDt->setField(QStringLiteral("Qty"), qty);
    }
    // F10 with the remark still in its edit: it is written first; the engine
    // refuses the line without a quantity and nothing is written.
    QTest::keyClick(w.EdRemark, Qt::Key_F10);
    EXPECT_EQ(count(QStringLiteral("TstHd")), 0);
    EXPECT_EQ(count(QStringLiteral("TstDt")), 0);
    ASSERT_EQ(dialogs().errors.size(), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_TRUE(dialogs().errors[0].contains(QStringLiteral("NULL"), Qt::CaseInsensitive));
    EXPECT_EQ(w.QHd->field(QStringLiteral("Remark")).asString(), QStringLiteral("ส่งคืนบางส่วน"));
    EXPECT_EQ(w.QDt->recordCount(), 2);
    EXPECT_FALSE(TDM::instance().database().inTransaction());

    // Mended and saved: a new note starts.
    w.QDt->setField(1, QStringLiteral("Qty"), 1.0);
    QTest::keyClick(w.EdRemark, Qt::Key_F10);
    EXPECT_EQ(count(QStringLiteral("TstHd")), 1);
    EXPECT_EQ(count(QStringLiteral("TstDt")), 2);
    EXPECT_EQ(Query(m_demo->company(), QStringLiteral("SELECT SUM(RecNo) AS N FROM TstDt")).open().field("N").asInt(), 3);
    EXPECT_TRUE(w.FaGetDocNo->isEnabled());
    EXPECT_TRUE(w.QHd->field(QStringLiteral("DocNo")).isNull());
    EXPECT_EQ(w.QDt->recordCount(), 0);

    // Opened again by its number and deleted with F8: flagged, lines kept.
    typeNumber(w, QStringLiteral("CN-0001"));
    EXPECT_EQ(w.QDt->recordCount(), 2);
    EXPECT_TRUE(w.AcDel->isEnabled());
    dialogs().clear();
    QTest::keyClick(w.EdRemark, Qt::Key_F8);
    EXPECT_EQ(dialogs().questions, QStringList{Session::current().DeletePrompt});
    EXPECT_EQ(Query(m_demo->company(), QStringLiteral("SELECT DelFlag FROM TstHd")).open().field("DelFlag").asString(),
              QStringLiteral("Y"));
    EXPECT_EQ(count(QStringLiteral("TstDt")), 2);
    EXPECT_TRUE(w.QHd->field(QStringLiteral("DocNo")).isNull());
}

TEST_P(DocumentWindowTest, ARefusalPutsTheFocusWhereTheUserMendsIt)
{
    auto kind = test::noteKind();
    kind.saveChecks.push_back([](document::Document& d) -> std::optional<document::Refusal> {
        if (d.headerValue(QStringLiteral("Remark")).asString().trimmed().isEmpty())
            return document::Refusal{QStringLiteral("ยังไม่ได้ป้อนหมายเหตุ"), QStringLiteral("Remark")};
        return std::nullopt;
    });
    NoteWindow w(std::move(kind));
    show(w);
    QTest::keyClicks(w.FaGetDocNo, QStringLiteral("CN-0002"));
    // Entering a guarded field while the number is pending opens the number first.
    w.EdRemark->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.documentWindow()->numberPending());
    EXPECT_TRUE(w.AcSave->isEnabled());
    w.DgDt->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.DgDt, Qt::Key_F10);
    EXPECT_EQ(dialogs().informations, QStringList{QStringLiteral("ยังไม่ได้ป้อนหมายเหตุ")});
    EXPECT_EQ(QApplication::focusWidget(), w.EdRemark);
    EXPECT_EQ(count(QStringLiteral("TstHd")), 0);
}

MERIDOX_ON_ENGINES(DocumentWindowTest);

} // namespace
