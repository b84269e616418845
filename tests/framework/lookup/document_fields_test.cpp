// The number, date, tax code and lookup fields on a document window: a value
// typed and not yet left is validated and written before F10 saves (the tax
// code with its rate); a code the lookup empties stops the save; a cancelled
// or imported document is not kept, a posted one is; a date outside the
// running year is refused; an expired lot is refused.
#include "LookupFixture.h"

#include "framework/DocumentWindow.h"
#include "framework/Fr_Form.h"
#include "framework/document/Document.h"
#include "framework/lookup/Fa_GetDate.h"
#include "framework/lookup/Fa_GetDocNo.h"
#include "framework/lookup/Fa_GetTaxCode.h"
#include "framework/lookup/Fa_GetVendor.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace meridox;
using namespace meridox::test;

namespace {

// Points the document at the two tables SetUp creates. Lines join their header through HdId and
// are numbered by RecNo.
document::DocumentKind fieldsKind()
{
    document::DocumentKind k;
    k.columns.headerTable = QStringLiteral("TstLkHd");
    k.columns.lineTable = QStringLiteral("TstLkDt");
    k.columns.number = QStringLiteral("DocNo");
    k.columns.date = QStringLiteral("DocDate");
    k.columns.lineLink = QStringLiteral("HdId");
    k.columns.lineNumber = QStringLiteral("RecNo");
    return k;
}

// A document window with the frames a purchase document puts in its header.
class FieldsWindow : public TFrForm {
public:
    FieldsWindow()
    {
        // The window's document is built on the database that TDM holds. Every frame below is
        // bound to that document's header.
        setDocument(std::make_unique<document::Document>(TDM::instance().database(), fieldsKind()));
        DocumentWindow* d = documentWindow();
        auto* l = new QVBoxLayout(clientArea());
        FaGetDocNo1 = new lookup::TFaGetDocNo(d->header(), QStringLiteral("DocNo"), clientArea());
        // Only the number frame is bound to the document window itself. Typing a number there
        // opens or starts the document the other tests work on.
        FaGetDocNo1->bindDocument(d);
        FaGetDate1 = new lookup::TFaGetDate(d->header(), QStringLiteral("DocDate"), clientArea());
        FaGetVendor1 = new lookup::TFaGetVendor(d->header(), clientArea());
        FaGetTaxCode1 = new lookup::TFaGetTaxCode(d->header(), QStringLiteral("TaxCode"), clientArea());
        // With RateField set, the tax frame writes the chosen code's rate into TaxRate as well as
        // the code into TaxCode. The first test checks both.
        FaGetTaxCode1->RateField = QStringLiteral("TaxRate");
        // The lot frame is made by its class name and bound to the header's Lot column. The lot
        // test reaches it only through the generic lookup interface.
        FaGetLotNo1 = lookup::makeLookupFrame(QStringLiteral("TFaGetLotNo"), d->header(), clientArea(),
                                              QStringLiteral("Lot"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{FaGetDocNo1, FaGetDate1, FaGetVendor1, FaGetTaxCode1, FaGetLotNo1})
            l->addWidget(w);
        // Hands the document window the date, vendor, tax-code and lot inputs. This matters in the
        // tests that press F10 while one of these still has the focus, as in the tax-code and
        // vendor tests.
        d->guardPendingNumber(
            {FaGetDate1->DocDate, FaGetVendor1->edit(), FaGetTaxCode1->ListTaxCode, FaGetLotNo1->edit()});
        resize(700, 300);
    }
    lookup::TFaGetDocNo* FaGetDocNo1;
    lookup::TFaGetDate* FaGetDate1;
    lookup::TFaGetVendor* FaGetVendor1;
    lookup::TFaGetTaxCode* FaGetTaxCode1;
    lookup::TFaLookup* FaGetLotNo1;
};

class DocumentFields : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        if (IsSkipped())
            return;
        db::Database& db = company();
        // The Id column type comes from the engine's dialect. This lets the same DDL serve every
        // engine the fixture runs on.
        const QString id = db.dialect().columnType(db::ColumnKind::Id, 0);
        // DocNo is NOT NULL and RowVersion starts at 0. Each of the columns the frames and the
        // cancelled/imported/posted test use has a place here.
        db.execute(QStringLiteral("CREATE TABLE TstLkHd (Id %1, DelFlag CHAR(1), Posted CHAR(1), Imported CHAR(1), "
                                  "DocNo VARCHAR(20) NOT NULL, DocDate DATE, Vendor INTEGER, TaxCode INTEGER, "
                                  "TaxRate DOUBLE PRECISION, Lot INTEGER, RowVersion INTEGER DEFAULT 0)")
                       .arg(id));
        db.execute(
            QStringLiteral("CREATE TABLE TstLkDt (Id %1, HdId INTEGER NOT NULL, RecNo INTEGER, Qty DOUBLE PRECISION)")
                .arg(id));
        // FormShow runs before the window is shown, so the frames are set up by the time the first
        // key reaches them.
        w = std::make_unique<FieldsWindow>();
        w->FormShow();
        show(*w);
    }
    void TearDown() override
    {
        // The window goes first, so it no longer exists when the base fixture's teardown runs.
        w.reset();
        SearchFixture::TearDown();
    }
    // Tab leaves the number field, which is what makes it look the number up. processEvents then
    // lets any queued handling of that exit finish before the test checks anything.
    void typeNumber(const QString& number)
    {
        w->FaGetDocNo1->DocNo->setFocus();
        QTest::keyClicks(w->FaGetDocNo1->DocNo, number);
        QTest::keyClick(w->FaGetDocNo1->DocNo, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Reads one column of the header stored under a number. It returns an empty Value when no row
    // has that number.
    db::Value stored(const QString& number, const QString& column)
    {
        db::Query q(company(), QStringLiteral("SELECT %1 FROM TstLkHd WHERE DocNo = :No").arg(column));
        q.bind(QStringLiteral("No"), number).open();
        return q.isEmpty() ? db::Value() : q.field(column);
    }
    std::unique_ptr<FieldsWindow> w;
};

} // namespace

TEST_P(DocumentFields, TaxCodeChosenAndSavedWithF10KeepsItsRate)
{
    typeNumber(QStringLiteral("T-1"));
    QComboBox* list = w->FaGetTaxCode1->ListTaxCode;
    list->setFocus();
    // Each pass saves with F10 while the list still has the focus, so the selection has not been
    // left. MatchStartsWith picks the first entry starting with the code: "V7" must store rate
    // 7.0, and "V0" must store 0.0.
    for (const auto& [code, rate] : {std::pair{"V7", 7.0}, std::pair{"V0", 0.0}}) {
        list->setCurrentIndex(list->findText(QString::fromLatin1(code), Qt::MatchStartsWith));
        QTest::keyClick(list, Qt::Key_F10);
        EXPECT_EQ(stored(QStringLiteral("T-1"), QStringLiteral("TaxCode")).asInteger(),
                  id(QStringLiteral("Tax"), QStringLiteral("Code = '%1'").arg(QLatin1String(code))));
        EXPECT_EQ(stored(QStringLiteral("T-1"), QStringLiteral("TaxRate")).asFloat(), rate) << code;
        // Saved: the next document; the stored one opened again for the next change.
        typeNumber(QStringLiteral("T-1"));
        list->setFocus();
    }
}

TEST_P(DocumentFields, ACodeTheLookupEmptiesStopsTheSave)
{
    // An unknown vendor code typed and then saved with F10 must be emptied by the lookup. The save
    // must also stop before any header row exists or any question is asked.
    typeNumber(QStringLiteral("V-1"));
    auto* vendor = w->FaGetVendor1->edit();
    vendor->setFocus();
    QTest::keyClicks(vendor, QStringLiteral("nope"));
    QTest::keyClick(vendor, Qt::Key_F10);
    EXPECT_EQ(count(QStringLiteral("TstLkHd")), 0);
    EXPECT_TRUE(vendor->text().isEmpty());
    EXPECT_TRUE(dialogs().questions.isEmpty()); // not even asked

    // The same field then accepts "v001" typed in lower case. The saved header holds the id of
    // vendor V001.
    QTest::keyClicks(vendor, QStringLiteral("v001"));
    QTest::keyClick(vendor, Qt::Key_F10);
    EXPECT_EQ(stored(QStringLiteral("V-1"), QStringLiteral("Vendor")).asInteger(),
              id(QStringLiteral("Vendor"), QStringLiteral("Code = 'V001'")));
}

TEST_P(DocumentFields, CancelledImportedAndPostedDocuments)
{
    // Each row says how a stored header is flagged and which of the frame's messages should
    // appear, in order. It also says whether the document stays open afterwards.
    const struct {
        const char* no;
        const char* del;
        const char* posted;
        const char* imported;
        QStringList said;
        bool kept;
    } cases[] = {
        {"C-1", "Y", "N", "N", {QStringLiteral("เอกสารถูกยกเลิกแล้ว")}, false},
        {"I-1", "N", "N", "Y", {QStringLiteral("เอกสารถูกถ่ายโอนมาจากระบบอื่น")}, false},
        {"P-1", "N", "Y", "N", {QStringLiteral("เอกสารถูกปิดบัญชีแล้ว")}, true},
        {"CP-1", "Y", "Y", "N", {QStringLiteral("เอกสารถูกยกเลิกแล้ว"), QStringLiteral("เอกสารถูกปิดบัญชีแล้ว")}, true},
        {"OK-1", "N", "N", "N", {}, true},
    };
    // All five headers are inserted first with the same date, then each is opened in turn by
    // typing its number.
    for (const auto& c : cases)
        insert(QStringLiteral("TstLkHd"),
               {{"DocNo", c.no},
                {"DelFlag", c.del},
                {"Posted", c.posted},
                {"Imported", c.imported},
                {"DocDate", QDate(2026, 12, 1)}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no);
        // Dialogs are cleared and a new document is started for each case, so the messages and
        // state belong to that number alone.
        dialogs().clear();
        w->AcNewExecute();
        typeNumber(QString::fromLatin1(c.no));
        // The frame's own words (the window's rights may add theirs about a posted document).
        QStringList frameSaid;
        // Only messages starting with the frame's prefix are compared. Other messages, such as the
        // window's own words about a posted document, are left out.
        for (const QString& t : dialogs().informations)
            if (t.startsWith(QStringLiteral("เอกสารถูก")))
                frameSaid << t;
        EXPECT_EQ(frameSaid, c.said);
        DocumentWindow* d = w->documentWindow();
        // A kept document is the stored one with the number field locked. A refused one leaves a
        // new, empty document with the number field enabled and blank, as with the cancelled and
        // imported rows.
        if (c.kept) {
            EXPECT_FALSE(d->document().isNew());
            EXPECT_FALSE(w->FaGetDocNo1->DocNo->isEnabled());
        } else {
            // A new, empty document, the number field ready for another number.
            EXPECT_TRUE(d->document().isNew());
            EXPECT_TRUE(w->FaGetDocNo1->DocNo->isEnabled());
            EXPECT_TRUE(w->FaGetDocNo1->DocNo->text().trimmed().isEmpty());
        }
    }
}

TEST_P(DocumentFields, DateOutsideTheRunningYear)
{
    typeNumber(QStringLiteral("D-1"));
    auto* date = w->FaGetDate1->DocDate;
    date->setFocus();
    date->selectAll();
    // "01012030" fills the date edit's digits in order. The date lies outside the running year, so
    // leaving with Tab must be refused.
    QTest::keyClicks(date, QStringLiteral("01012030"));
    QTest::keyClick(date, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(dialogs().informations, QStringList{QStringLiteral("วันที่ ไม่ถูกต้อง !!")});
    // After the refusal the header still holds the date the new document had, 2026-12-11. The
    // focus stays on the date input.
    EXPECT_EQ(w->documentWindow()->document().headerValue(QStringLiteral("DocDate")).asDate(), QDate(2026, 12, 11));
    EXPECT_EQ(QApplication::focusWidget(), date);
}

TEST_P(DocumentFields, ExpiredOrUnknownLotsAreRefused)
{
    typeNumber(QStringLiteral("L-1"));
    // Lots are judged against 2026-12-11. "LOT-OLD" is refused with the expiry message, "NO-SUCH"
    // is refused silently, and the two others are accepted, the first of them typed in lower case.
    w->FaGetLotNo1->setSetting(QStringLiteral("ValidOnDate"), QDate(2026, 12, 11));
    const struct {
        const char* typed;
        bool kept;
        QStringList said;
    } cases[] = {{"LOT-OLD", false, {QStringLiteral("LotNo หมดอายุแล้ว")}},
                 {"NO-SUCH", false, {}},
                 {"lot-nx", true, {}},
                 {"LOT-A01", true, {}}};
    for (const auto& c : cases) {
        dialogs().clear();
        w->FaGetLotNo1->edit()->setFocus();
        // setCode reports whether the code was kept. The header's Lot column must be null exactly
        // when it was refused.
        EXPECT_EQ(w->FaGetLotNo1->setCode(QString::fromLatin1(c.typed)), c.kept) << c.typed;
        EXPECT_EQ(dialogs().informations, c.said) << c.typed;
        const db::Value lot = w->documentWindow()->document().headerValue(QStringLiteral("Lot"));
        EXPECT_EQ(lot.isNull(), !c.kept) << c.typed;
    }
}

// Instantiates the parameterised tests for the database engines; GetParam() yields a db::Engine.
MERIDOX_ON_ENGINES(DocumentFields);
