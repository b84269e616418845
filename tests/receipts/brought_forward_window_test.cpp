// The window that brings a vendor bill forward, on real widgets and keys:
// number, vendor, remark and amount typed and saved with F10; its picture
// at its own size with Thai data under screens/ beside the test program.
#include "receipts/document/ReceiptFixture.h"

#include "data/U_DM.h"
#include "framework/DocumentWindow.h"
#include "framework/WindowRegistry.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "platform/ui/DataControls.h"
#include "receipts/Fr_StartMR.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>

using namespace meridox;

namespace {

class BroughtForwardWindow : public test::ReceiptTest {
protected:
    void SetUp() override
    {
        test::ReceiptTest::SetUp();
        qApp->setQuitOnLastWindowClosed(false);
        registerBroughtForwardWindows();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void type(const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focused(), &press);
        }
    }
    static void key(int k)
    {
        QTest::keyClick(focused(), Qt::Key(k));
        QApplication::processEvents();
    }
};

TEST_P(BroughtForwardWindow, ABillTypedAndSavedFromTheKeyboard)
{
    std::unique_ptr<TFrStartMR> w(static_cast<TFrStartMR*>(createWindow(S("TFrStartMR"))));
    w->mode.DocKind = S("P");
    w->FormShow();
    w->show();
    QApplication::setActiveWindow(w.get());
    (void)QTest::qWaitForWindowActive(w.get());
    QApplication::processEvents();
    ASSERT_EQ(focused(), w->GetMrNo);

    // A blank number is refused and the focus stays.
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().informations.value(0), receipts::text::NoBillNumber);
    EXPECT_EQ(focused(), w->GetMrNo);

    type(S("ob-2025-77"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), w->FaGetVendor1->input());
    type(S("V001"));
    key(Qt::Key_Return);
    w->GetRemark->setFocus();
    QApplication::processEvents();
    type(S("ค่าสินค้าค้างจ่ายยกมา"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), w->GetTotal);
    type(S("-12,500.75"));
    key(Qt::Key_Return);
    const QString dir = QCoreApplication::applicationDirPath() + S("/screens");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + S("/TFrStartMR-%1.png").arg(GetParam() == db::Engine::SQLite ? S("SQLite") : S("PostgreSQL"))));
    key(Qt::Key_F10);

    db::Query q(company(), S("SELECT MrNo, Total, Remark, BeginBalance FROM MrHd WHERE BeginBalance = 'Y'"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(q.field(S("MrNo")).asString(), S("OB-2025-77"));
    EXPECT_DOUBLE_EQ(q.field(S("Total")).asFloat(), 12500.75);
    EXPECT_EQ(q.field(S("Remark")).asString(), S("ค่าสินค้าค้างจ่ายยกมา"));
    // A new bill follows, the number field ready.
    EXPECT_EQ(focused(), w->GetMrNo);
    EXPECT_TRUE(w->GetMrNo->text().isEmpty());
}

// A date outside the running years is refused, takes the server's date and
// keeps the focus, in the bill date and in the due date alike.
TEST_P(BroughtForwardWindow, ARefusedDateKeepsTheFocus)
{
    std::unique_ptr<TFrStartMR> w(static_cast<TFrStartMR*>(createWindow(S("TFrStartMR"))));
    w->mode.DocKind = S("P");
    w->FormShow();
    w->show();
    QApplication::setActiveWindow(w.get());
    (void)QTest::qWaitForWindowActive(w.get());
    QApplication::processEvents();
    type(S("OB-DATE"));
    key(Qt::Key_Return);
    const QDate today = TDM::instance().ServerNow().date();
    for (ui::DbDateEdit* field : {w->GetIvDate, w->GetIvDueDate}) {
        field->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(focused(), field);
        key(Qt::Key_Home);
        type(S("01012099"));
        dialogs().clear();
        key(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(dialogs().informations, QStringList{S("วันที่ ไม่ถูกต้อง !!")}) << field->objectName().toStdString();
        EXPECT_EQ(focused(), field) << field->objectName().toStdString();
        EXPECT_EQ(field->source()->dataSet().field(field->field()).asDate(), today);
        // An accepted date moves on.
        key(Qt::Key_Return);
        EXPECT_NE(focused(), field) << field->objectName().toStdString();
    }
}

MERIDOX_ON_ENGINES(BroughtForwardWindow);

} // namespace
