// The base search window on real keys and clicks: Enter searches and then
// chooses, Esc cancels, Down goes to the list, a double click chooses; a
// cancelled document is refused with its reason; the colours of the rows;
// the title sort; the purge of a cancelled document.
#include "SearchFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace meridox;
using namespace meridox::test;

namespace {

class SearchWindow : public SearchFixture {
protected:
    // The order search of goods, shown, listing the orders of V001.
    std::unique_ptr<search::TFrSearch> orders()
    {
        // Each call builds a new window; nothing is searched until the caller clicks or presses
        // Enter, and the preset vendor lets a search run with no text typed.
        std::unique_ptr<search::TFrSearch> w(search::createSearch(QStringLiteral("TFrSearchPoNo"), nullptr));
        w->setSetting(QStringLiteral("PoType"), QStringLiteral("P"));
        w->setSetting(QStringLiteral("Vendor"), id(QStringLiteral("Vendor"), QStringLiteral("Code = 'V001'")));
        show(*w);
        return w;
    }
    // Returns the first row whose trimmed PoNo equals number, or -1; callers pass it straight to
    // model()->index, where -1 gives an invalid index.
    static int rowOf(search::TFrSearch& w, const QString& number)
    {
        for (int r = 0; r < w.QSearch->recordCount(); ++r)
            if (w.QSearch->field(r, QStringLiteral("PoNo")).asString().trimmed() == number)
                return r;
        return -1;
    }
    // Puts focus in the grid and makes row the current one, the state a user reaches before
    // pressing Enter on a row.
    static void select(search::TFrSearch& w, int row)
    {
        w.DgSearch->setFocus();
        w.DgSearch->setCurrentIndex(w.DgSearch->model()->index(row, 0));
    }
    // Trimmed PoNo of every row in list order; the tests compare whole lists, so order counts.
    static QStringList numbers(search::TFrSearch& w)
    {
        QStringList n;
        for (int r = 0; r < w.QSearch->recordCount(); ++r)
            n << w.QSearch->field(r, QStringLiteral("PoNo")).asString().trimmed();
        return n;
    }
};

} // namespace

TEST_P(SearchWindow, KeysChooseAndCancel)
{
    auto w = orders();
    // Enter in the number field searches and takes the user to the list.
    ASSERT_EQ(QApplication::focusWidget(), w->Code);
    // Typed in lower case and read back in capitals: the field turns input upper case.
    QTest::keyClicks(w->Code, QStringLiteral("po-o"));
    EXPECT_EQ(w->Code->text(), QStringLiteral("PO-O"));
    QTest::keyClick(w->Code, Qt::Key_Return);
    // Only PO-OPEN begins with PO-O.
    ASSERT_EQ(w->QSearch->recordCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w->DgSearch);
    // Back in the field, Down goes to the list again.
    w->Code->setFocus();
    QTest::keyClick(w->Code, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w->DgSearch);
    // Enter in the list chooses the row.
    QTest::keyClick(w->DgSearch, Qt::Key_Return);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Result is the chosen row's number and ResultId its header Id, checked against the database.
    EXPECT_EQ(w->Result().trimmed(), QStringLiteral("PO-OPEN"));
    EXPECT_EQ(w->ResultId(), id(QStringLiteral("PoHd"), QStringLiteral("PoNo = 'PO-OPEN'")));

    // A double click chooses too; Esc cancels and hands back nothing.
    auto again = orders();
    again->BtSearchClick();
    // PO-DONE is listed although received in full: with no receipt filter cleared orders stay in
    // the list.
    const int done = rowOf(*again, QStringLiteral("PO-DONE"));
    ASSERT_GE(done, 0);
    const QRect cell = again->DgSearch->visualRect(again->DgSearch->model()->index(done, 0));
    // As the window system sends it: a click, then the double click.
    QTest::mouseClick(again->DgSearch->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(again->DgSearch->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(again->Result().trimmed(), QStringLiteral("PO-DONE"));

    auto cancelled = orders();
    cancelled->BtSearchClick();
    // Esc on the grid rejects; Result is then empty and ResultId 0.
    QTest::keyClick(cancelled->DgSearch, Qt::Key_Escape);
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled->Result().isEmpty());
    EXPECT_EQ(cancelled->ResultId(), 0);

    // Nothing found: choosing cancels.
    auto none = orders();
    // No order number contains NO-SUCH, so the list is empty and OK rejects instead of accepting.
    none->setFieldText(QStringLiteral("Code"), QStringLiteral("NO-SUCH"));
    none->BtSearchClick();
    EXPECT_EQ(none->QSearch->recordCount(), 0);
    none->BtOkClick();
    EXPECT_EQ(none->result(), QDialog::Rejected);
}

TEST_P(SearchWindow, NothingToLookForIsSaid)
{
    // Without the vendor that orders() presets and with no text typed, the search does not run: it
    // shows one information message and leaves QSearch closed.
    std::unique_ptr<search::TFrSearch> w(search::createSearch(QStringLiteral("TFrSearchPoNo"), nullptr));
    w->setSetting(QStringLiteral("PoType"), QStringLiteral("P"));
    show(*w);
    w->BtSearchClick();
    EXPECT_EQ(dialogs().informations, QStringList{QStringLiteral("กรุณาป้อนข้อวามที่ต้องการค้นหา")});
    EXPECT_FALSE(w->QSearch->isOpen());
}

TEST_P(SearchWindow, OrderFilters)
{
    // Each case sets one field on a new window; expected lists are in the default order, newest
    // number first, which for these numbers is PO-OPEN, PO-DONE, PO-CANCEL.
    const struct {
        const char* field;
        QString value;
        QStringList numbers;
    } cases[] = {
        {"CbReceive", QStringLiteral("Y"), {"PO-DONE"}},
        {"CbReceive", QStringLiteral("N"), {"PO-OPEN", "PO-CANCEL"}},
        {"CbApproved", QStringLiteral("N"), {}},
        {"EdProduct", QStringLiteral("p0001"), {"PO-OPEN", "PO-DONE", "PO-CANCEL"}},
        {"EdProduct", QStringLiteral("P000"), {}},
        {"EdShipDate", QStringLiteral("08/12/2026"), {"PO-OPEN", "PO-DONE", "PO-CANCEL"}},
        {"EdPoDate", QStringLiteral("02/12/2026"), {}},
        {"Code", QStringLiteral("-D"), {"PO-DONE"}},
    };
    // CbApproved N finds nothing as every order is approved; the product field ignores case but
    // takes no prefix (p0001 matches, P000 does not); dates match only the exact day; the number
    // field matches inside the text, so -D finds PO-DONE.
    for (const auto& c : cases) {
        auto w = orders();
        w->setFieldText(QString::fromLatin1(c.field), c.value);
        w->BtSearchClick();
        EXPECT_EQ(numbers(*w), c.numbers) << c.field << " " << c.value.toStdString();
    }
    // The caller's receipt filter: only orders not received in full.
    auto open = orders();
    // The caller's ReceiptFilter N drops PO-DONE, the same rows as CbReceive N.
    open->setSetting(QStringLiteral("ReceiptFilter"), QStringLiteral("N"));
    open->BtSearchClick();
    EXPECT_EQ(numbers(*open), (QStringList{"PO-OPEN", "PO-CANCEL"}));
}

// The check-in's search: every kind, the branch's orders (codes compared
// trimmed), and an order checked in today and not received in full marked
// as work in progress.
TEST_P(SearchWindow, CheckInListsEveryKindOfTheBranch)
{
    // Check-in dates are the server's today, since the WIP mark rests on an order checked in that
    // day.
    const QDate today = TDM::instance().ServerNow().date();
    // The assignments are pasted into the SQL text; only today's date is bound.
    const auto set = [&](const char* no, const QString& assignments) {
        db::Query(company(),
                  QStringLiteral("UPDATE PoHd SET %1, CheckInDate = :Today WHERE PoNo = '%2'")
                      .arg(assignments, QString::fromLatin1(no)))
            .bind(QStringLiteral("Today"), today)
            .exec();
    };
    set("PO-OPEN", QStringLiteral("PoType = 'S', ToBranchCode = ' HQ ', CheckIn = 'Y'"));
    set("PO-DONE", QStringLiteral("ToBranchCode = 'HQ', CheckIn = 'Y'"));
    set("PO-CANCEL", QStringLiteral("ToBranchCode = 'FR01', CheckIn = 'N'"));
    std::unique_ptr<search::TFrSearch> w(search::createSearch(QStringLiteral("TFrSearchPoNo"), nullptr));
    // PO-OPEN now has type S and the padded branch code ' HQ ', PO-DONE keeps type P with HQ, and
    // PO-CANCEL goes to branch FR01; an empty PoType lists every kind, so PO-OPEN still shows.
    w->setSetting(QStringLiteral("PoType"), QString());
    w->setSetting(QStringLiteral("BranchCode"), QStringLiteral("HQ"));
    w->setSetting(QStringLiteral("Vendor"), id(QStringLiteral("Vendor"), QStringLiteral("Code = 'V001'")));
    show(*w);
    w->BtSearchClick();
    // PO-CANCEL is left out for its branch alone; the trimmed comparison lets ' HQ ' match HQ, and
    // the order stays newest number first.
    ASSERT_EQ(numbers(*w), (QStringList{"PO-OPEN", "PO-DONE"}));
    // PO-OPEN is checked in today and not cleared, so WIP is Y; PO-DONE is cleared, so N.
    EXPECT_EQ(w->QSearch->field(rowOf(*w, QStringLiteral("PO-OPEN")), QStringLiteral("WIP")).asString(),
              QStringLiteral("Y"));
    EXPECT_EQ(w->QSearch->field(rowOf(*w, QStringLiteral("PO-DONE")), QStringLiteral("WIP")).asString(),
              QStringLiteral("N"));
}

TEST_P(SearchWindow, CancelledDocumentIsRefusedWithItsReason)
{
    // In both languages the first message follows the session language, and the second is the
    // stored remark with the same prefix.
    struct {
        bool thai;
        QStringList said;
    } cases[] = {
        {true, {QStringLiteral("เอกสารถูกยกเลิกแล้ว"), QStringLiteral("สาเหตุยกเลิก : สั่งผิดผู้ขาย")}},
        {false, {QStringLiteral("Document Was Deleted"), QStringLiteral("สาเหตุยกเลิก : สั่งผิดผู้ขาย")}},
    };
    for (const auto& c : cases) {
        // The language is switched before the window is built, so captions follow it; the English
        // run expects Choose on the OK button.
        Session::current().LanguageThai = c.thai;
        dialogs().clear();
        auto w = orders();
        w->BtSearchClick();
        select(*w, rowOf(*w, QStringLiteral("PO-CANCEL")));
        QTest::keyClick(w->DgSearch, Qt::Key_Return);
        // The window stays open with no result, so the caller never receives a deleted order.
        EXPECT_EQ(dialogs().informations, c.said);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->Result().isEmpty());
        if (!c.thai)
            EXPECT_EQ(w->BtOk->text(), QStringLiteral("Choose"));
    }
}

TEST_P(SearchWindow, RowColours)
{
    auto w = orders();
    w->BtSearchClick();
    // Reads the foreground brush the grid's model gives for column 1 of the row.
    auto colour = [&w](const char* number) {
        const QModelIndex i = w->DgSearch->model()->index(rowOf(*w, QString::fromLatin1(number)), 1);
        return w->DgSearch->model()->data(i, Qt::ForegroundRole).value<QBrush>().color();
    };
    // Deleted rows are red, cleared rows blue, and an open row gives no foreground at all, leaving
    // the grid's own colour.
    EXPECT_EQ(colour("PO-CANCEL"), QColor(Qt::red));
    EXPECT_EQ(colour("PO-DONE"), QColor(Qt::blue));
    const QModelIndex open = w->DgSearch->model()->index(rowOf(*w, QStringLiteral("PO-OPEN")), 1);
    EXPECT_FALSE(w->DgSearch->model()->data(open, Qt::ForegroundRole).isValid());
}

TEST_P(SearchWindow, TitleSortCycles)
{
    auto w = orders();
    w->BtSearchClick();
    EXPECT_EQ(numbers(*w), (QStringList{"PO-OPEN", "PO-DONE", "PO-CANCEL"})); // newest number first
    QHeaderView* header = w->DgSearch->horizontalHeader();
    const int column = w->DgSearch->columnOf(QStringLiteral("PoNo"));
    // Clicks 5 pixels into the PoNo header section, halfway down the header.
    auto click = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // The first click sorts ascending, the second descending, the third ascending again; the
    // starting order does not count as the first state.
    const struct {
        const char* order;
        QStringList rows;
    } cycle[] = {{"", {"PO-CANCEL", "PO-DONE", "PO-OPEN"}},
                 {" Desc", {"PO-OPEN", "PO-DONE", "PO-CANCEL"}},
                 {"", {"PO-CANCEL", "PO-DONE", "PO-OPEN"}}};
    // The order is written as PoNo's 1-based position in the data set, with Desc added when
    // descending; for field index 1 it reads 2, then 2 Desc, then 2.
    const QString position = QString::number(w->QSearch->fieldIndex(QStringLiteral("PoNo")) + 1);
    for (const auto& step : cycle) {
        click();
        EXPECT_EQ(w->currentOrder(), position + QLatin1String(step.order));
        EXPECT_EQ(numbers(*w), step.rows);
    }
    // Another column sorts ascending; a remark is not sorted by.
    w->TitleClick(QStringLiteral("VendorName"));
    EXPECT_FALSE(w->currentOrder().endsWith(QLatin1String("Desc")));
    // A new window starts from its own order.
    auto fresh = orders();
    // The starting order is the SQL expression, not a position, and clicks on one window do not
    // carry over to another.
    EXPECT_EQ(fresh->currentOrder(), QStringLiteral("h.PoNo DESC"));
}

TEST_P(SearchWindow, PurgeOfACancelledDocument)
{
    const qint64 cancelled = id(QStringLiteral("PoHd"), QStringLiteral("PoNo = 'PO-CANCEL'"));
    // Press then release at the centre of the row's first cell, carrying the given modifiers on
    // both.
    auto rightClick = [&](search::TFrSearch& w, const char* number, Qt::KeyboardModifiers mods) {
        const QRect cell = w.DgSearch->visualRect(w.DgSearch->model()->index(rowOf(w, QString::fromLatin1(number)), 0));
        QTest::mousePress(w.DgSearch->viewport(), Qt::RightButton, mods, cell.center());
        QTest::mouseRelease(w.DgSearch->viewport(), Qt::RightButton, mods, cell.center());
    };
    // Ctrl and Shift must both be held; Ctrl alone, tried below, does nothing.
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    auto w = orders();
    w->BtSearchClick();

    // A document that is not cancelled, or keys other than both: nothing, not a word.
    rightClick(*w, "PO-OPEN", both);
    rightClick(*w, "PO-CANCEL", Qt::ControlModifier);
    // all() covers every kind of message, so nothing at all may have been shown.
    EXPECT_TRUE(dialogs().all().isEmpty());

    // The second confirmation refused: nothing goes.
    dialogs().answers = {true, false};
    rightClick(*w, "PO-CANCEL", both);
    // Both questions were asked, and the header is still there.
    EXPECT_EQ(dialogs().questions, (QStringList{"Confirm Delete #1/2 ?", "Confirm Delete #2/2 ?"}));
    EXPECT_EQ(count(QStringLiteral("PoHd"), QStringLiteral("Id = %1").arg(cancelled)), 1);

    // Without the right to delete, not offered.
    Session::current().DeleteRight = false;
    dialogs().clear();
    // Checked empty after clear, so not even the first confirmation is asked.
    rightClick(*w, "PO-CANCEL", both);
    EXPECT_TRUE(dialogs().questions.isEmpty());
    // Restored so the last step runs with the right to delete.
    Session::current().DeleteRight = true;

    // Both confirmed: the header and its lines go in one transaction, with an audit row.
    const int audits = count(QStringLiteral("UserLog"), QStringLiteral("FunctionListId = 3"));
    dialogs().clear();
    dialogs().answers = {true, true};
    rightClick(*w, "PO-CANCEL", both);
    EXPECT_EQ(count(QStringLiteral("PoHd"), QStringLiteral("Id = %1").arg(cancelled)), 0);
    EXPECT_EQ(count(QStringLiteral("PoDt"), QStringLiteral("PoHd = %1").arg(cancelled)), 0);
    EXPECT_EQ(count(QStringLiteral("UserLog"), QStringLiteral("FunctionListId = 3 AND DocumentId = %1").arg(cancelled)),
              1);
    EXPECT_EQ(count(QStringLiteral("UserLog"), QStringLiteral("FunctionListId = 3")), audits + 1);
    EXPECT_EQ(rowOf(*w, QStringLiteral("PO-CANCEL")), -1); // the search ran again
    // Two of the three seeded orders remain.
    EXPECT_EQ(count(QStringLiteral("PoHd")), 2);
    // No transaction stays open once the purge ends.
    EXPECT_FALSE(company().inTransaction());
}

MERIDOX_ON_ENGINES(SearchWindow);

namespace {

class SearchSession : public SearchFixture {};

} // namespace

// The name typed last is offered again when the company says so; a long list
// comes a page at a time as the user scrolls to its end.
TEST_P(SearchSession, LastNameAndPages)
{
    // The loop variable hides the fixture's show, hence the qualified SearchFixture::show inside
    // the loop.
    for (const char* show : {"Y", "N"}) {
        // The company setting is written, then ReloadConfig makes the next windows read the new
        // value.
        db::Query(company(), QStringLiteral("UPDATE Config SET ShowLastSearch = :S"))
            .bind(QStringLiteral("S"), QString::fromLatin1(show))
            .exec();
        TDM::instance().ReloadConfig();
        {
            // Scoped so the first window is destroyed before the second is built; the name it
            // searched for must outlive it.
            std::unique_ptr<search::TFrSearch> w(search::createSearch(QStringLiteral("TFrSearchVendor"), nullptr));
            SearchFixture::show(*w);
            w->setFieldText(QStringLiteral("EdName"), QStringLiteral("สยาม"));
            w->BtSearchClick();
        }
        std::unique_ptr<search::TFrSearch> again(search::createSearch(QStringLiteral("TFrSearchVendor"), nullptr));
        SearchFixture::show(*again);
        // With Y the typed name comes back in the new window; with N the field starts empty.
        EXPECT_EQ(again->fieldText(QStringLiteral("EdName")), *show == 'Y' ? QStringLiteral("สยาม") : QString())
            << show;
    }

    // A window built from a spec instead of a registered name: one grid column, the result taken
    // from Code, pages of 8 rows.
    search::SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchPaged");
    s.select = QStringLiteral("p.Id, p.Code, p.ThaiName");
    s.from = QStringLiteral("Product p");
    s.order = QStringLiteral("p.Code");
    s.columns = {{{QStringLiteral("Code"), QStringLiteral("รหัส"), 100}, {}, true}};
    s.resultColumn = QStringLiteral("Code");
    s.pageRows = 8;
    search::TFrSearch w(s);
    // A small window keeps the grid short enough to scroll.
    w.resize(400, 200);
    SearchFixture::show(w);
    w.BtSearchClick();
    // Only the first page of 8 is read.
    EXPECT_EQ(w.QSearch->recordCount(), 8);
    // Row 5 is made current to check that it stays current when the next page arrives.
    w.DgSearch->setCurrentIndex(w.DgSearch->model()->index(5, 0));
    const QString current = w.QSearch->field(5, QStringLiteral("Code")).asString();
    // Scrolling to the end reads one more page: 8 rows become 16, and recNo still points at the
    // same Code.
    w.DgSearch->verticalScrollBar()->setValue(w.DgSearch->verticalScrollBar()->maximum());
    EXPECT_EQ(w.QSearch->recordCount(), 16);
    EXPECT_EQ(w.QSearch->field(w.QSearch->recNo(), QStringLiteral("Code")).asString(), current);
    const int products = count(QStringLiteral("Product"));
    // Scrolls to the end up to ten more times until every product is read; the list must then hold
    // exactly the table's count.
    for (int i = 0; i < 10 && w.QSearch->recordCount() < products; ++i)
        w.DgSearch->verticalScrollBar()->setValue(w.DgSearch->verticalScrollBar()->maximum());
    EXPECT_EQ(w.QSearch->recordCount(), products);
}

MERIDOX_ON_ENGINES(SearchSession);
