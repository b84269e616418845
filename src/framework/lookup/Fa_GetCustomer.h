#pragma once
// TFaGetCustomer ("รหัสลูกค้า"): the customer field. Its description is the
// Thai or the English name by the user's language; a blocked customer is
// refused with "รหัสลูกค้าถูกระงับการใช้งาน !". With Config.UseCustomerLinkHead
// "Y" its search runs on the head office's database when the office answers
// (the customer chosen there is first copied into this database), and on this
// database, titled "(Offline)", when it does not.
#include "framework/lookup/Fa_Lookup.h"

namespace meridox::lookup {

class TFaGetCustomer : public TFaLookup {
    Q_OBJECT
public:
    explicit TFaGetCustomer(ui::DataSource* header, QWidget* parent = nullptr, const QString& column = {});

    void BtSearchClick() override;

protected:
    void enter() override;
};

} // namespace meridox::lookup
