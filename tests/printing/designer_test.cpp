// The form designer on a copy of the purchase order form: the live preview of
// a demo order, a mistake shown with its line while the last pages stay, the
// text saved back to the file, and the question when closing with changes.
#include "PrintFixture.h"

#include "platform/report/ReportPreview.h"
#include "printing/DocumentReport.h"
#include "printing/Fr_FormDesigner.h"
#include "support/DemoDocuments.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

using namespace meridox;
using namespace meridox::test;

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

// What typing does: the whole text replaced, the editor modified.
void type(QPlainTextEdit* e, const QString& text)
{
    QTextCursor c(e->document());
    c.select(QTextCursor::Document);
    c.insertText(text);
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class DesignerTest : public PrintFixture {};

TEST_P(DesignerTest, TheTextBesideItsPagesSavedBackToTheFile)
{
    const DemoDocument order = insertDemoOrder(company(), U("PO2600000007"), 4);
    const QString path = FormPath(U("forms/PO-P.frf"));
    QString original = readAll(path);
    TFrFormDesigner d(path);
    d.setDocNo(order.number);
    EXPECT_EQ(d.statusText(), U("1 หน้า"));
    EXPECT_TRUE(d.View->report().pageTexts(0).contains(U("PURCHASE ORDER")));
    EXPECT_FALSE(d.isModified());

    type(d.EdDefinition, original + U("band summary height=5\n  text x=0 y=0 w=10 h=5 colour=red \"x\"\nend\n"));
    EXPECT_FALSE(d.Refresh());
    EXPECT_TRUE(d.statusText().contains(U("PO-P.frf line 8: unknown setting 'colour'"))) << d.statusText().toStdString();
    EXPECT_TRUE(d.View->report().pageTexts(0).contains(U("PURCHASE ORDER"))) << "the last good pages stay";

    type(d.EdDefinition, original.replace(U("'PURCHASE ORDER'"), U("'PURCHASE ORDER (DRAFT)'")));
    EXPECT_TRUE(d.Refresh());
    EXPECT_TRUE(d.View->report().pageTexts(0).contains(U("PURCHASE ORDER (DRAFT)")));
    EXPECT_TRUE(d.isModified());
    EXPECT_TRUE(d.Save());
    EXPECT_EQ(readAll(path), d.EdDefinition->toPlainText());
    EXPECT_FALSE(d.isModified());

    // Closing with changes asks; No leaves the file as it was saved.
    d.EdDefinition->appendPlainText(U("# a note"));
    demo->dialogs().answers << false;
    d.reject();
    EXPECT_EQ(demo->dialogs().questions, QStringList{U("บันทึกการแก้ไขฟอร์ม ?")});
    EXPECT_FALSE(readAll(path).contains(U("# a note")));
}
MERIDOX_ON_ENGINES(DesignerTest);
