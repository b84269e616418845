#pragma once
// TFaGetVendor ("รหัสผู้ขาย"): the vendor field. Entering it builds its filter
// afresh from the vendor rule (the user's import right, the branch, the
// installation, ActiveOnly, ProductFilter), the same rule the vendor search
// applies. Leaving it with a vendor reads QVendor, the columns the window
// fills its header from; a blocked vendor is refused with "ระงับการใช้งาน",
// one the rule leaves out is emptied without a word.
#include "framework/lookup/Fa_Lookup.h"
#include "platform/db/Query.h"

#include <memory>

namespace meridox::lookup {

class TFaGetVendor : public TFaLookup {
    Q_OBJECT
public:
    explicit TFaGetVendor(ui::DataSource* header, QWidget* parent = nullptr, const QString& column = {});

    // Plain fields the window sets.
    qint64 ProductFilter = 0;       // > 0: only vendors listed for this product
    bool ExcludeDirectItem = false; // passed to the vendor search
    bool ActiveOnly = false;        // only vendors with VendorCurrentStatus "A"

    // The vendor row read when the field was left with a vendor.
    std::unique_ptr<db::Query> QVendor;

protected:
    void enter() override;
    bool afterValidate(bool found) override;
    search::TFrSearch* makeSearch() override;
};

} // namespace meridox::lookup
