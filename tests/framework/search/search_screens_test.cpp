// Pictures of the vendor and product searches at 1366x768 with Thai data,
// under screens/ beside the test program, to look at.
#include "SearchFixture.h"

#include "framework/search/Fr_SearchMasters.h"

#include <QDir>
#include <QLineEdit>

using namespace meridox;
using namespace meridox::test;

namespace {

class SearchScreens : public SearchFixture {};

} // namespace

TEST_P(SearchScreens, VendorAndProductSearch)
{
    // The pictures go to a screens folder beside the test program; mkpath makes it and leaves an
    // existing one alone.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    // Every engine other than SQLite is named PostgreSQL in the picture name, so the two runs
    // write side by side.
    const QString engine = GetParam() == db::Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
    const struct {
        const char* window;
        const char* field;
        const char* typed;
    } shots[] = {{"TFrSearchVendor", "EdName", "บริษัท"}, {"TFrSearchProductService", "EdName", "ปากกา"}};
    for (const auto& s : shots) {
        std::unique_ptr<search::TFrSearch> w(search::createSearch(QString::fromLatin1(s.window), nullptr));
        // Resized before showing so the grab comes out at 1366x768.
        w->resize(1366, 768);
        show(*w);
        w->setFieldText(QString::fromLatin1(s.field), QString::fromUtf8(s.typed));
        w->BtSearchClick();
        // More than one row, so the picture shows a list, not a single match.
        EXPECT_GT(w->QSearch->recordCount(), 1) << s.window;
        // Lets pending paint events run so the grab shows the new rows; save gives false if the
        // picture cannot be written.
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/%1-%2.png").arg(QLatin1String(s.window), engine)));
    }
}

MERIDOX_ON_ENGINES(SearchScreens);
