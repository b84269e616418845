#pragma once
// TFaLookup, the lookup fields that take a code through the lookup edit:
// each is declared as data (LookupSpec: caption, table, id, code and
// description columns, filter, the column it writes, its search window) and
// made by makeLookupFrame(). The vendor and customer fields add rules of
// their own (TFaGetVendor, TFaGetCustomer).
//
//   auto* f = makeLookupFrame("TFaGetDepartment", DHd, PnHeader);
//   f->setObjectName("FaGetDepartment1");   // the window's component name
//
// Frames: TFaGetVendor, TFaGetCustomer, TFaGetWarehouse (settings
// NotBlockedOnly, LocationFilter, IncludeDummy), TFaGetLotNo (ValidOnDate),
// TFaGetProject, TFaGetDepartment, TFaGetCostCenterNo, TFaGetProvince,
// TFaGetEmployee, TFaGetPrettyCash, TFaGetBudgetNo, TFaGetSalesman,
// TFaGetProductService.
#include "framework/lookup/Fa_Frame.h"
#include "platform/ui/LookupEdit.h"

#include <QVariantHash>
#include <functional>

namespace meridox::search {
class TFrSearch;
} // namespace meridox::search

namespace meridox::lookup {

class TFaLookup;

struct LookupSpec {
    QString frameClass; // "TFaGetDepartment"
    QString caption, captionEn;
    QString input, button; // component names: "Department", "BtDepartment"
    QString table, idColumn = QStringLiteral("Id"), codeColumn, descriptionColumn;
    QString filter; // the design filter (NULL flags read as "N")
    bool allowEmpty = true;
    bool upperCase = true;
    bool writesCode = false;     // the column holds the code (BudgetNo, CostNo), not the id
    QString column;              // the header column it writes by default
    QString search;              // the search window
    QVariantHash searchSettings; // given to the search
    // Why a typed code was not found, told to the user: a condition on the
    // table that the code's row meets (its Blocked flag), and the message.
    QString refusedWhen, refusedText;
    int width = 110;
    // The frame's own rules: on entering (the filter rebuilt), after a code
    // was found (false: refused, the field is emptied), the search's settings.
    std::function<void(TFaLookup&)> onEnter;
    std::function<bool(TFaLookup&)> onFound;
    std::function<void(TFaLookup&, search::TFrSearch&)> onSearch;
};

const LookupSpec* findLookupSpec(const QString& frameClass);
QStringList lookupFrameClasses();

class TFaLookup : public TFaFrame {
    Q_OBJECT
public:
    // Bound to `column` of the header source; the declared column when empty.
    TFaLookup(const LookupSpec& spec, ui::DataSource* header, const QString& column = {}, QWidget* parent = nullptr);

    const LookupSpec& spec() const { return m_spec; }
    ui::LookupEdit* edit() const { return m_edit; }
    // The code shown, the id found and the description.
    QString code() const { return m_edit->text().trimmed(); }
    QVariant id() const { return m_edit->foundId(); }
    void bind(ui::DataSource* header, const QString& column) { m_edit->bind(header, column); }

    // Opens the search; a chosen code is put into the input and validated as if typed.
    void BtSearchClick() override;
    // Puts a code into the input and validates it with the frame's rules, as if typed.
    bool setCode(const QString& code);
    // A code chosen in the search: validated and left through the input's
    // exit (the window's exit rules run), then the input keeps the focus.
    void takeChosen(const QString& code);
    // Empties the input, the description and the column.
    void clear();

signals:
    // After the frame's own exit rules (the window's exit handler connects here).
    void exited(const QVariant& old);

protected:
    // The frame's rules once the edit validated a typed code; false when refused.
    virtual bool afterValidate(bool found);
    virtual void enter();
    // Makes the search window with the frame's settings.
    virtual search::TFrSearch* makeSearch();

    LookupSpec m_spec;
    ui::LookupEdit* m_edit;

private:
    bool m_checking = false;
};

// A frame of the table by class name (TFaGetVendor and TFaGetCustomer are made as their own class).
TFaLookup* makeLookupFrame(const QString& frameClass, ui::DataSource* header, QWidget* parent = nullptr,
                           const QString& column = {});

} // namespace meridox::lookup
