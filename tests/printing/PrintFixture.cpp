/*
 * Gives each printing test a signed-in demo server for one database engine. SetUp loads the DEMO
 * company, installs the shipped forms into a temporary directory it makes current, swaps the
 * preview window for a recorder filling previews and points the shared printer at a PDF there;
 * TearDown restores the hooks, configuration and directory, then drops the server.
 */
#include "PrintFixture.h"

#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/report/ReportPrinter.h"
#include "printing/DocumentReport.h"
#include "server/demo/Forms.h"
#include "start/Dm_Config.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace meridox::test {

void PrintFixture::SetUp()
{
    MERIDOX_REQUIRE_ENGINE(GetParam());
    demo = std::make_unique<DemoServer>(GetParam());
    demo->signIn(2, 1);
    Session& s = Session::current();
    s.UserCode = QStringLiteral("ADMIN");
    s.LanguageThai = true;
    TDMConfig::reset();
    TDMConfig::instance().setServer(demo->server());
    ASSERT_TRUE(TDMConfig::instance().GetCompanyConfig(QStringLiteral("DEMO")));
    setReportCompany([] { return &TDMConfig::instance().QCompany(); });

    ASSERT_TRUE(workDir.isValid());
    server::installForms(QStringLiteral(MERIDOX_FORMS_DIR), workDir.path());
    m_previousDir = QDir::currentPath();
    // Relative form paths such as forms/PO-P.frf resolve against the working directory from here
    // on.
    QDir::setCurrent(workDir.path());

    m_previousPreview = setPreviewWindow([this](QWidget*, const report::PreparedReport& pages,
                                                const report::PreviewOptions& options,
                                                const std::function<void()>& onPrinted) {
        previews.push_back({pages, options, onPrinted});
    });
    QPrinter& printer = report::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printFile());
}

void PrintFixture::TearDown()
{
    // demo is null when SetUp stopped before creating it, and nothing needs restoring then.
    if (!demo)
        return;
    setPreviewWindow(std::move(m_previousPreview));
    setReportCompany({});
    TDMConfig::reset();
    QDir::setCurrent(m_previousDir);
    demo.reset();
}

db::Database& PrintFixture::company()
{
    return TDM::instance().database();
}

QString PrintFixture::printFile() const
{
    return workDir.filePath(QStringLiteral("printer.pdf"));
}

int PrintFixture::printedPages() const
{
    QFile f(printFile());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Counts page objects: the byte after /Page must not be s, so the /Pages tree node is skipped;
    // /Type /Pages plus two /Type /Page entries gives 2.
    return QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
}

int PrintFixture::auditRows(int action, const QString& remark)
{
    QString sql = QStringLiteral("SELECT COUNT(*) AS N FROM UserLog WHERE FunctionListId = :a");
    // With an empty remark, rows of the action count whatever their remark.
    if (!remark.isEmpty())
        sql += QStringLiteral(" AND Remark = :r");
    db::Query q(company(), sql);
    q.bind(QStringLiteral("a"), action);
    if (!remark.isEmpty())
        q.bind(QStringLiteral("r"), remark);
    return q.open().field(QStringLiteral("N")).asInt();
}

void PrintFixture::sql(const QString& statement)
{
    db::Query(company(), statement).exec();
}

} // namespace meridox::test
