// Forms only read: a form file or the designer's text holding a statement
// that changes data (an order cancelled with UPDATE ... RETURNING, a plain
// UPDATE, DELETE or INSERT, a write behind a WITH) changes nothing, prints
// nothing and says why, in Thai first; the procedure a form row names still
// prepares its data. A form includes files of the forms folder only: a name
// leading out of it is refused without anything of that file shown.
#include "PrintFixture.h"

#include "data/U_DM.h"
#include "data/errors/ErrorHandler.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "printing/DocumentReport.h"
#include "printing/FormLibrary.h"
#include "printing/Fr_DocPrintForm.h"
#include "printing/Fr_FormDesigner.h"
#include "support/DemoDocuments.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextCursor>

using namespace meridox;
using namespace meridox::test;

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// A form whose one query is `sql`, printing what it read.
QString formWith(const QString& sql)
{
    return U("query Hd\n  %1\nend\nband title height=10\n  text x=0 y=0 w=80 h=10 \"[Hd.PoNo]\"\nend\n").arg(sql);
}

void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

class PrintWindow : public TFrDocPrintForm {
protected:
    void ShowLedgerWindow() override {}
};

} // namespace

class FormReadingTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qApp->setQuitOnLastWindowClosed(false);
        order = insertDemoOrder(company(), U("PO2600000001"), 3);
    }

    // The order as a clerk could spoil it: cancelled, its lines, the number of orders.
    QString orderState()
    {
        db::Query q(company(),
                    U("SELECT h.DelFlag, h.Remark, (SELECT COUNT(*) FROM PoDt d WHERE d.PoHd = h.Id) AS Lines, "
                      "(SELECT COUNT(*) FROM PoHd) AS Orders FROM PoHd h WHERE h.Id = :Id"));
        q.bind(U("Id"), order.id).open();
        return U("%1|%2|%3|%4")
            .arg(q.field(U("DelFlag")).asString(), q.field(U("Remark")).asString(), q.field(U("Lines")).asString(),
                 q.field(U("Orders")).asString());
    }

    // Statements that change the order, each as a form's query would hold it.
    QStringList writes() const
    {
        QStringList w{
            U("UPDATE PoHd SET DelFlag = 'Y' WHERE LTRIM(RTRIM(PoNo)) = :DocNo RETURNING PoNo"),
            U("UPDATE PoHd SET DelFlag = 'Y'"),
            U("DELETE FROM PoDt"),
            U("INSERT INTO PoHd (PoNo, PoType) VALUES ('PO2699999999', 'P')"),
            U("WITH o AS (SELECT Id FROM PoHd WHERE LTRIM(RTRIM(PoNo)) = :DocNo) "
              "UPDATE PoHd SET DelFlag = 'Y' WHERE Id IN (SELECT Id FROM o)"),
        };
        // Only PostgreSQL writes inside a WITH.
        if (GetParam() == db::Engine::PostgreSQL)
            w << U("WITH c AS (UPDATE PoHd SET DelFlag = 'Y' RETURNING PoNo) SELECT PoNo FROM c");
        return w;
    }

    DemoDocument order;
};

TEST_P(FormReadingTest, AFormFileThatWritesChangesNothingAndPrintsNothing)
{
    const QString before = orderState();
    PrintWindow w;
    w.DocNo = order.number;
    w.DocYear = 2026;
    w.PrintCode = U("WRITE");
    const QStringList statements = writes();
    for (int i = 0; i < statements.size(); ++i) {
        // The same statement through the engine's own form and through the form library.
        const QString frf = U("forms/write-%1.frf").arg(i), fr3 = U("forms/write-%1.fr3").arg(i);
        writeFile(frf, formWith(statements[i]));
        writeFile(fr3, formWith(statements[i]));
        db::Query(company(),
                  U("INSERT INTO SystemForm (FormCode, FormOrderNo, FormDesc, FrfName, ShowPrintPreview) "
                    "VALUES ('WRITE', :o, :d, :f, 'Y')"))
            .bind(U("o"), i)
            .bind(U("d"), statements[i])
            .bind(U("f"), frf)
            .exec();
    }
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.SystemFormList->rowCount(), statements.size());
    for (int i = 0; i < statements.size(); ++i) {
        w.SystemFormList->selectRow(i);
        for (bool print : {true, false}) {
            QString message;
            try {
                print ? w.BPrintClick() : w.BDisplayClick();
            } catch (const db::WriteRefusedError& e) {
                message = e.message();
            }
            EXPECT_TRUE(message.contains(db::writeRefusedMessage())) << statements[i].toStdString();
            EXPECT_TRUE(message.contains(U("write-%1.frf line 1: query Hd").arg(i))) << message.toStdString();
            // The error window puts the Thai explanation first.
            EXPECT_TRUE(explainError(message).startsWith(U("ฟอร์มอ่านข้อมูลได้อย่างเดียว"))) << message.toStdString();
        }
        EXPECT_THROW(DllPrintForm(U("DEMO"), U("forms/write-%1.fr3").arg(i), U("ADMIN"), order.number, 1, 1),
                     db::WriteRefusedError)
            << statements[i].toStdString();
        EXPECT_EQ(orderState(), before) << statements[i].toStdString();
    }
    EXPECT_TRUE(previews.empty());
    EXPECT_FALSE(w.Printed());
    EXPECT_EQ(auditRows(TDM::LogPreview) + auditRows(TDM::LogPrint), 0);

    // The connection writes again afterwards, and forms that read print.
    db::Query(company(), U("UPDATE PoHd SET Remark = 'kept' WHERE Id = :Id")).bind(U("Id"), order.id).exec();
    EXPECT_TRUE(orderState().contains(U("|kept|")));
    w.reject();
}

TEST_P(FormReadingTest, TheProcedureOfTheFormRowStillPreparesItsData)
{
    db::registerProcedure(U("MarkOrderForPrint"), [](db::Database& d, db::ProcParams& p) {
        db::Query(d, U("UPDATE PoHd SET Remark = 'prepared' WHERE LTRIM(RTRIM(PoNo)) = :No"))
            .bind(U("No"), p.get(U("@No")).toString().trimmed())
            .exec();
    });
    writeFile(U("forms/remark.frf"), formWith(U("SELECT Remark AS PoNo FROM PoHd WHERE LTRIM(RTRIM(PoNo)) = :DocNo")));
    db::Query(company(),
              U("INSERT INTO SystemForm (FormCode, FormOrderNo, FormDesc, FrfName, SpName, ShowPrintPreview) "
                "VALUES ('SPW', 1, 'remark', 'forms/remark.frf', 'MarkOrderForPrint', 'Y')"))
        .exec();
    PrintWindow w;
    w.DocNo = order.number;
    w.DocYear = 2026;
    w.PrintCode = U("SPW");
    w.show();
    QApplication::processEvents();
    w.BDisplayClick();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].pages.pageTexts(0), QStringList{U("prepared")});
    EXPECT_TRUE(orderState().contains(U("|prepared|")));
    w.reject();
}

TEST_P(FormReadingTest, TheDesignerSaysAQueryMayNotWriteAndChangesNothing)
{
    const QString before = orderState();
    const QString path = FormPath(U("forms/PO-P.frf"));
    TFrFormDesigner d(path);
    d.setDocNo(order.number);
    ASSERT_EQ(d.statusText(), U("1 หน้า"));
    for (const QString& sql : writes()) {
        QTextCursor c(d.EdDefinition->document());
        c.select(QTextCursor::Document);
        c.insertText(formWith(sql));
        EXPECT_FALSE(d.Refresh()) << sql.toStdString();
        const QStringList status = d.statusText().split(u'\n');
        ASSERT_GE(status.size(), 2) << d.statusText().toStdString();
        EXPECT_TRUE(status[0].startsWith(U("ฟอร์มอ่านข้อมูลได้อย่างเดียว"))) << d.statusText().toStdString();
        EXPECT_TRUE(status[1].startsWith(U("PO-P.frf line 1: query Hd: ") + db::writeRefusedMessage()))
            << d.statusText().toStdString();
        EXPECT_EQ(orderState(), before) << sql.toStdString();
    }
    // A query that reads shows its pages again.
    QTextCursor c(d.EdDefinition->document());
    c.select(QTextCursor::Document);
    c.insertText(formWith(U("SELECT PoNo FROM PoHd WHERE LTRIM(RTRIM(PoNo)) = :DocNo")));
    EXPECT_TRUE(d.Refresh()) << d.statusText().toStdString();
    EXPECT_EQ(d.View->report().pageTexts(0), QStringList{order.number});
    d.EdDefinition->document()->setModified(false);
}

TEST_P(FormReadingTest, AnIncludeOutsideTheFormsFolderIsRefusedWithoutShowingTheFile)
{
    // A file beside the forms folder, and one far from the working directory.
    const QString secret = workDir.filePath(U("Server.Dat"));
    writeFile(secret, U("postgresql://vantel:SECRET-PASSWORD@db/\n"));
    QTemporaryDir elsewhere;
    const QString far = QDir(elsewhere.path()).filePath(U("notes.txt"));
    writeFile(far, U("SECRET-LINE\n"));
    QFile::link(secret, U("forms/parts/link.inc"));
    const QString depth = U("../../../../../../../../../../..");
    const struct {
        QString include;
    } refused[] = {
        {U("../Server.Dat")},          {depth + U("/etc/passwd")}, {depth + far}, {far},
        {U("parts/../../Server.Dat")}, {U("parts/link.inc")}, // inside by its name, outside where it leads
    };
    for (const auto& r : refused) {
        writeFile(U("forms/include.frf"), U("include \"%1\"\n").arg(r.include));
        QString message;
        try {
            MakeDocumentReport(FormPath(U("forms/include.frf")));
        } catch (const Error& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(U("include.frf line 1: include \"%1\" is refused").arg(r.include)))
            << message.toStdString();
        EXPECT_FALSE(message.contains(U("SECRET"))) << message.toStdString();
        EXPECT_FALSE(message.contains(U("root:"))) << message.toStdString();
        EXPECT_FALSE(explainError(message).isEmpty()) << message.toStdString();
    }
    // The designer says the same under its editor.
    TFrFormDesigner d(FormPath(U("forms/include.frf")));
    d.setDocNo(order.number);
    EXPECT_TRUE(d.statusText().contains(U("is refused"))) << d.statusText().toStdString();
    EXPECT_FALSE(d.statusText().contains(U("SECRET")));
    d.EdDefinition->document()->setModified(false);

    // What the shipped forms include stays readable: parts beside a form, and
    // the ledger voucher at the top of the working directory including forms/GLAuto.frf.
    for (const char* form : {"forms/PO-P.frf", "Form_GLAuto.frf", "forms/GLAuto.frf"})
        EXPECT_NO_THROW(MakeDocumentReport(FormPath(U(form)))) << form;
    writeFile(U("forms/sub/deeper.frf"), U("include \"../parts/Page.inc\"\n"));
    EXPECT_NO_THROW(MakeDocumentReport(FormPath(U("forms/sub/deeper.frf"))));
}
MERIDOX_ON_ENGINES(FormReadingTest);
