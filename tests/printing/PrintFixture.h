#pragma once
// A demo company signed in for printing: the company row of the configuration
// module for the forms' heads, the shipped forms installed in a working
// directory of the test's own, the preview window replaced by a recorder and
// the printer writing a PDF file.
#include "data/Session.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace meridox::test {

class PrintFixture : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Database& company();
    // What the preview window was given, one entry per preview shown.
    struct Preview {
        report::PreparedReport pages;
        report::PreviewOptions options;
        std::function<void()> onPrinted;
    };
    std::vector<Preview> previews;
    // The file the printer writes; its pages, read back (0 when nothing was printed).
    QString printFile() const;
    int printedPages() const;
    // The number of audit rows of an action (5 printed, 10 previewed) for a remark.
    int auditRows(int action, const QString& remark = QString());
    // Runs an SQL statement on the company (rows, settings).
    void sql(const QString& statement);

    std::unique_ptr<DemoServer> demo;
    QTemporaryDir workDir;

private:
    QString m_previousDir;
    std::function<void(QWidget*, const report::PreparedReport&, const report::PreviewOptions&,
                       const std::function<void()>&)>
        m_previousPreview;
};

} // namespace meridox::test
