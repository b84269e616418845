#pragma once
// The search fixture with a purchase-order header row to bind lookup fields to.
#include "../search/SearchFixture.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataControls.h"

#include <QWidget>

namespace meridox::test {

class LookupFixture : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        if (IsSkipped())
            return;
        header = std::make_unique<db::DataSet>(company(), QStringLiteral("SELECT * FROM PoHd WHERE Id = -1"));
        header->setName(QStringLiteral("QHd"));
        header->open();
        header->append();
        source = new ui::DataSource(*header, &window);
        window.resize(800, 300);
    }
    void TearDown() override
    {
        // The controls go before the header they show.
        for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete w;
        delete source;
        header.reset();
        SearchFixture::TearDown();
    }

    QWidget window;
    std::unique_ptr<db::DataSet> header;
    ui::DataSource* source = nullptr;
};

} // namespace meridox::test
