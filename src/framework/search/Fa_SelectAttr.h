#pragma once
// TFaSelectVendorAttr, TFaSelectCustomerAttr, TFaSelectProdAttr: the grid of
// attribute groups in the vendor, customer and product searches. Each group
// takes a begin and an end code (F5 or the cell's button opens the group's
// code search); a search then keeps the records that have an attribute of
// that group between the two codes. An empty begin means from the first code,
// an empty end up to the last.
#include "platform/db/DataSet.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"

#include <QFrame>
#include <memory>

namespace meridox::search {

class SearchQuery;

class TFaSelectAttr : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Vendor, Customer, Product };
    explicit TFaSelectAttr(Kind kind, QWidget* parent = nullptr);
    ~TFaSelectAttr() override;

    // Reads the groups afresh; the typed ranges go.
    void LoadGroups();
    // The conditions of the filled ranges on the record whose id is `ownerId`.
    void addConditions(SearchQuery& query, const QString& ownerId) const;
    // Sets a range by group code (tests, callers that preset one).
    void setRange(const QString& groupCode, const QString& begin, const QString& end);

    std::unique_ptr<db::DataSet> QAttr;
    ui::DataSource* DAttr;
    ui::DbGrid* DgAttr;

private:
    void pickCode(int row, const QString& column);

    Kind m_kind;
};

} // namespace meridox::search
