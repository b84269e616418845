/*
 * Builds report objects for document forms: resolves a form name against the working directory,
 * chooses include folders, loads the form, and wires it to the application database, an optional
 * Company table, quantity-formatting user functions and the server clock. Two process-wide hooks,
 * the company rows provider and the preview window function, live in function-local statics. They
 * can be replaced through setReportCompany and setPreviewWindow, and ShowPreview always calls
 * whichever preview function is current.
 */
#include "printing/DocumentReport.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "data/units/QuantityTexts.h"
#include "platform/db/DataSet.h"
#include "printing/ReportFunctions.h"

#include <QDir>
#include <QFileInfo>

namespace meridox {

namespace {

CompanyRows& companyRows()
{
    static CompanyRows rows;
    return rows;
}

PreviewWindow& previewWindow()
{
    // The default preview is a modal ReportPreview run with exec, so ShowPreview blocks until it
    // closes; onPrinted is handed to its view.
    static PreviewWindow window = [](QWidget* parent, const report::PreparedReport& pages,
                                     const report::PreviewOptions& options, const std::function<void()>& onPrinted) {
        report::ReportPreview preview(pages, options, parent);
        preview.view()->onPrinted = onPrinted;
        preview.exec();
    };
    return window;
}

report::DataTable tableOf(const db::DataSet& set)
{
    // Copies every record, field by field in fieldNames order, into a table that no longer depends
    // on the data set.
    report::DataTable t;
    t.fields = set.fieldNames();
    for (int r = 0; r < set.recordCount(); ++r) {
        QVector<QVariant> row;
        row.reserve(t.fields.size());
        for (int c = 0; c < t.fields.size(); ++c)
            row.append(set.value(r, c));
        t.rows.append(std::move(row));
    }
    return t;
}

QuantityRenderers quantityRenderers()
{
    QuantityRenderers r;
    r.quantityText = [](double q, int unit) { return QuantityText(q, unit); };
    r.quantityPartText = [](double q, int unit, int part) { return QuantityPartText(q, unit, part); };
    r.stockFractionText = [](double q, int unit) { return StockFractionText(q, unit); };
    return r;
}

} // namespace

QString FormFolder()
{
    return QDir::currentPath();
}

QString FormPath(const QString& frfName)
{
    // Trimmed, with backslashes made forward slashes, then taken relative to the working folder;
    // an absolute name stays absolute.
    QString name = frfName.trimmed();
    name.replace(u'\\', u'/');
    return QDir(FormFolder()).filePath(name);
}

namespace {

bool within(const QString& path, const QString& folder)
{
    // A prefix test on a folder boundary, so "/a/bc" is not within "/a/b".
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

} // namespace

QStringList FormIncludeRoots(const QString& formPath)
{
    const QString working = QDir::cleanPath(QDir(FormFolder()).absolutePath());
    QStringList roots{QDir(working).filePath(QStringLiteral("forms"))};
    const QString own = QDir::cleanPath(QFileInfo(formPath).absolutePath());
    // The form's own folder is added only when neither it nor the working folder contains the
    // other.
    if (!within(own, working) && !within(working, own))
        roots << own;
    return roots;
}

void setReportCompany(CompanyRows rows)
{
    companyRows() = std::move(rows);
}

void WireDocumentReport(report::Report& r)
{
    TDM& dm = TDM::instance();
    r.setDatabase(&dm.database());
    // The Company table is set only when a provider is installed and it returns a data set.
    if (const CompanyRows& rows = companyRows())
        if (const db::DataSet* company = rows())
            r.setTable(QStringLiteral("Company"), tableOf(*company));
    r.setUserFunction(
        [renderers = quantityRenderers()](const QString& name, const QVariantList& args, QVariant& value) {
            return ReportUserFunction(name, args, value, renderers);
        });
    r.setNow(dm.ServerNow());
}

std::unique_ptr<report::Report> MakeDocumentReport(const QString& path)
{
    auto r = std::make_unique<report::Report>();
    r->load(path, FormIncludeRoots(path));
    WireDocumentReport(*r);
    return r;
}

void ShowPreview(QWidget* parent, const report::PreparedReport& pages, const report::PreviewOptions& options,
                 const std::function<void()>& onPrinted)
{
    previewWindow()(parent, pages, options, onPrinted);
}

PreviewWindow setPreviewWindow(PreviewWindow window)
{
    // The replaced function is returned so a caller can put it back.
    PreviewWindow previous = std::move(previewWindow());
    previewWindow() = std::move(window);
    return previous;
}

} // namespace meridox
