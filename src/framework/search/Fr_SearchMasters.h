#pragma once
// The stand-alone searches of vendors, customers and products: the code and
// name fields, the attribute ranges beside them, and their own rules.
#include "framework/search/Fa_SelectAttr.h"
#include "framework/search/Fr_Search.h"

class QLabel;

namespace meridox::search {

// TFrSearchVendor ("ค้นหารหัสเจ้าหนี้"). Settings: IncludeBlocked,
// ExcludeDirectItem, ProductFilter (product id), ActiveOnly. The vendors are
// those the branch may buy from (VendorRule), as the vendor field accepts them.
class TFrSearchVendor : public TFrSearch {
    Q_OBJECT
public:
    explicit TFrSearchVendor(QWidget* parent = nullptr);
    static SearchSpec declaration();

    TFaSelectAttr* FaSelectVendorAttr;
    QLineEdit* EdName;

protected:
    void FormShow() override;
    void addConditions(SearchContext& ctx) override;
};

// TF_SearchCustomer and TF_SearchCustomerPos ("ค้นหาลูกค้า/สมาชิก").
// Settings: HideStore (customers of a store left out), BlockedToo. The point
// of sale variant may run on the head office's connection.
class TF_SearchCustomer : public TFrSearch {
    Q_OBJECT
public:
    explicit TF_SearchCustomer(QWidget* parent = nullptr, db::Database* headOffice = nullptr,
                               const QString& windowClass = QStringLiteral("TF_SearchCustomer"));
    static SearchSpec declaration(const QString& windowClass, db::Database* headOffice);

    TFaSelectAttr* FaSelectCustomerAttr = nullptr;

protected:
    void FormShow() override;
    void addConditions(SearchContext& ctx) override;
};

// TFrSearchProductService ("ค้นหาสินค้า/บริการ"). Settings: Kind ("A", "P",
// "S", "M", "R", "B"), Vendor (id, passed along), Year. The code matches as
// Config.SearchProductMethod says (start or anywhere, the user may change
// it), the name anywhere from its index, after a short pause in typing.
class TFrSearchProductService : public TFrSearch {
    Q_OBJECT
public:
    explicit TFrSearchProductService(QWidget* parent = nullptr);
    // `productView`: the rows of ProductView (Config.SearchProductNo 2).
    static SearchSpec declaration(bool productView = false);

    TFaSelectAttr* FaSelectProdAttr;
    QLabel* ImgProduct;

protected:
    void FormShow() override;
    void addConditions(SearchContext& ctx) override;

private:
    void showPicture();
    QString m_picturePath;
};

} // namespace meridox::search
