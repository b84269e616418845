/*
 * The lookup fields are declared as LookupSpec data, built once into a static table keyed by
 * upper-cased frame class, so findLookupSpec and makeLookupFrame resolve names without regard to
 * case. The TFaLookup constructor sets up a LookupEdit from a spec and binds it to a header
 * column. It then wires the edit's signals: entered runs enter() (the spec's onEnter), looked runs
 * afterValidate and empties a refused code, notFound explains a refusal through refusedWhen, and
 * exited is passed on. BtSearchClick refreshes the filter, builds the search through makeSearch
 * and hands a chosen code to takeChosen.
 */
#include "framework/lookup/Fa_Lookup.h"

#include "data/Dm_Product.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/lookup/Fa_GetCustomer.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/search/Fr_Search.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "server/schema/Schema.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace meridox::lookup {

namespace {

// Decodes the UTF-8 text of the Thai captions and messages; the ASCII names elsewhere go through
// fromLatin1.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Fills every field but idColumn, upperCase, width, searchSettings, refusal and the callbacks,
// which keep their LookupSpec defaults unless the caller sets them afterwards.
LookupSpec spec(const char* frameClass, const char* caption, const char* captionEn, const char* input,
                const char* button, const char* table, const char* code, const char* description, const char* filter,
                bool allowEmpty, const char* column, const char* search)
{
    LookupSpec s;
    s.frameClass = QString::fromLatin1(frameClass);
    s.caption = S(caption);
    s.captionEn = QString::fromLatin1(captionEn);
    s.input = QString::fromLatin1(input);
    s.button = QString::fromLatin1(button);
    s.table = QString::fromLatin1(table);
    s.codeColumn = QString::fromLatin1(code);
    s.descriptionColumn = QString::fromLatin1(description);
    s.filter = QString::fromLatin1(filter);
    s.allowEmpty = allowEmpty;
    s.column = QString::fromLatin1(column);
    s.search = QString::fromLatin1(search);
    return s;
}

// A code list of the Misc table searched through TF_SearchMisc.
LookupSpec misc(const char* frameClass, const char* caption, const char* captionEn, const char* input,
                const char* group, const char* column, const char* title)
{
    // The button name is "Bt" plus the input name, e.g. "Department" gives "BtDepartment"; the
    // QByteArray temporary lives to the end of this full expression, so its constData stays valid
    // for the call.
    LookupSpec s = spec(frameClass, caption, captionEn, input, (QByteArray("Bt") + input).constData(), "Misc", "Code",
                        "Description", "", true, column, "TF_SearchMisc");
    // The group code is written into the SQL text, not bound; "DEPARTMENT" gives GroupCode =
    // 'DEPARTMENT'. The same group and the title are handed to TF_SearchMisc.
    s.filter = QStringLiteral("GroupCode = '%1'").arg(QLatin1String(group));
    s.searchSettings = {{QStringLiteral("Group"), QString::fromLatin1(group)}, {QStringLiteral("Title"), S(title)}};
    return s;
}

QHash<QString, LookupSpec> buildSpecs()
{
    QList<LookupSpec> all;

    LookupSpec vendor = spec("TFaGetVendor", "รหัสผู้ขาย", "Vendor", "Vendor", "BtVendor", "Vendor", "Code", "Name",
                             "COALESCE(Blocked, 'N') = 'N'", false, "Vendor", "TFrSearchVendor");
    vendor.refusedWhen = QStringLiteral("Blocked = 'Y'");
    vendor.refusedText = S("ระงับการใช้งาน");
    all << vendor;

    LookupSpec customer = spec("TFaGetCustomer", "รหัสลูกค้า", "Customer", "Customer", "BtCustomer", "Customer", "Code",
                               "Name", "COALESCE(Blocked, 'N') = 'N'", false, "Customer", "TF_SearchCustomer");
    customer.refusedWhen = QStringLiteral("Blocked = 'Y'");
    customer.refusedText = S("รหัสลูกค้าถูกระงับการใช้งาน !");
    all << customer;

    LookupSpec warehouse = spec("TFaGetWarehouse", "คลังสินค้า", "Warehouse", "Warehouse", "BtWarehouse", "Warehouse",
                                "Code", "Name", "", false, "Warehouse", "TF_SearchWareHouse");
    // Rebuilt on each entry, so a change to the config takes effect at once. The else branch
    // removes the filter altogether, which replaces the spec's filter; the warehouse spec's filter
    // is empty anyway.
    warehouse.onEnter = [](TFaLookup& f) {
        // Only the user's own warehouses, where the company keeps them apart.
        if (TDM::instance().config(QStringLiteral("CheckUserWarehouseFlag")).isYes())
            f.edit()->setFilter(
                QStringLiteral("Id IN (SELECT uw.Warehouse FROM UserWarehouse uw WHERE uw.UserName = :FrameUser)"),
                {{QStringLiteral("FrameUser"), Session::current().UserId}});
        else
            f.edit()->setFilter(QString());
    };
    warehouse.onSearch = [](TFaLookup& f, search::TFrSearch& w) {
        // Copies the frame's own settings under the same three names, so the search lists
        // warehouses by the rules the window gave the field.
        for (const char* s : {"NotBlockedOnly", "LocationFilter", "IncludeDummy"})
            w.setSetting(QString::fromLatin1(s), f.setting(QString::fromLatin1(s)));
    };
    all << warehouse;

    LookupSpec lot = spec("TFaGetLotNo", "LotNo", "Lot No.", "LotNo", "BtLotNo", "LotNo", "Code", "Description", "",
                          false, "LotNo", "TFrSearchLotNo");
    // A false result makes the looked handler empty the field. Without a valid ValidOnDate, the
    // lot is checked against the server's date.
    lot.onFound = [](TFaLookup& f) {
        // An expired lot is refused, with the lookup's own message.
        QDate date = f.setting(QStringLiteral("ValidOnDate")).toDate();
        if (!date.isValid())
            date = TDM::instance().ServerNow().date();
        return TDmProduct::instance().ExistsLotNo(f.code(), date);
    };
    lot.onSearch = [](TFaLookup& f, search::TFrSearch& w) {
        w.setSetting(QStringLiteral("ValidOnDate"), f.setting(QStringLiteral("ValidOnDate")));
    };
    all << lot;

    all << spec("TFaGetProject", "รหัสโครงการ", "Project", "ProjectCode", "BtProject", "Project", "Code", "Description",
                "COALESCE(Blocked, 'N') = 'N'", true, "Project", "TFrSearchProject");
    all << misc("TFaGetDepartment", "แผนก", "Department", "Department", "DEPARTMENT", "Department", "ค้นหา แผนก");
    LookupSpec cost = misc("TFaGetCostCenterNo", "Cost Center No", "Cost Center No", "CostNo", "COSTNO", "CostNo",
                           "ค้นหา Cost Center No");
    // The Misc code list normally writes the id; this one writes the code itself into CostNo.
    cost.writesCode = true;
    all << cost;
    all << misc("TFaGetProvince", "จังหวัด", "Province", "Province", "CITY", "Province", "ค้นหา รายชื่อจังหวัด");
    all << spec("TFaGetEmployee", "รหัสพนักงาน", "Employee", "Employee", "BtEmployee", "Employee", "Code", "Name", "",
                false, "Employee", "TFrSearchEmployee");
    all << spec("TFaGetPrettyCash", "รหัสเงินสดย่อย/เงินทดรองจ่าย", "Petty cash", "PrettyCash", "BtPrettyCash", "PrettyCash",
                "Code", "Description", "", false, "PrettyCash", "TFrSearchPrettyCash");
    LookupSpec budget = spec("TFaGetBudgetNo", "รหัสงบประมาณ", "Budget No.", "BudgetNo", "BtBudgetNo", "Budget",
                             "BudgetNo", "BudgetDesc", "", true, "BudgetNo", "TFrSearchBudget");
    budget.writesCode = true;
    all << budget;
    LookupSpec salesman = spec("TFaGetSalesman", "รหัสพนักงานขาย", "Salesman", "Salesman", "BtSalesman", "Salesman",
                               "Code", "Name", "Status = 'Y'", false, "Salesman", "TF_SearchSalesman");
    salesman.refusedWhen = QStringLiteral("COALESCE(Status, 'N') = 'N'");
    salesman.refusedText = S("พนักงานขาย ถูกระงับไปแล้ว !");
    all << salesman;
    LookupSpec product = spec("TFaGetProductService", "รหัสสินค้า", "Product", "ProductCode", "BtProduct", "Product",
                              "Code", "ThaiName",
                              "COALESCE(ProductType, '') <> 'S' AND COALESCE(ProductType, '') <> 'M'", false, "Product",
                              "TFrSearchProductService");
    // The field takes goods only: its search offers goods only.
    product.searchSettings = {{QStringLiteral("Kind"), QStringLiteral("P")}};
    // Wider than the default of 110.
    product.width = 130;
    all << product;

    QHash<QString, LookupSpec> h;
    // The key is upper-cased for case-insensitive lookups; a second spec with the same class would
    // replace the first.
    for (const LookupSpec& s : all)
        h.insert(s.frameClass.toUpper(), s);
    return h;
}

const QHash<QString, LookupSpec>& specs()
{
    // A function-local static is built once, on first use, and its initialisation is thread-safe
    // under C++11.
    static const QHash<QString, LookupSpec> h = buildSpecs();
    return h;
}

} // namespace

const LookupSpec* findLookupSpec(const QString& frameClass)
{
    const auto it = specs().constFind(frameClass.toUpper());
    // The pointer refers into the static const hash, so it stays valid for the life of the
    // program.
    return it == specs().constEnd() ? nullptr : &*it;
}

QStringList lookupFrameClasses()
{
    QStringList names;
    for (const LookupSpec& s : specs())
        names << s.frameClass;
    // Sorted by name, since the hash's own order is unspecified.
    names.sort();
    return names;
}

// ---------------------------------------------------------------------------

TFaLookup::TFaLookup(const LookupSpec& spec, ui::DataSource* header, const QString& column, QWidget* parent)
    : TFaFrame(spec.frameClass, spec.caption, spec.captionEn, parent), m_spec(spec)
{
    // The edit has no source yet; bind() at the end of setup ties it to the header column.
    m_edit = new ui::LookupEdit(nullptr, QString(), this);
    m_edit->setObjectName(spec.input);
    m_edit->setUpperCase(spec.upperCase);
    m_edit->setWritesCode(spec.writesCode);
    m_edit->setAllowEmpty(spec.allowEmpty);
    m_edit->setFilter(spec.filter);
    // textSize gives 0 when the column's size is unknown; then no maximum length is set. Otherwise
    // the input cannot hold more characters than the code column.
    if (const int size = schema::textSize(spec.table.toStdString(), spec.codeColumn.toStdString()))
        m_edit->setMaxLength(size);
    setInput(m_edit, spec.width);
    addButton(spec.button);
    m_edit->setDescriptionLabel(addDescription(QStringLiteral("Lb") + spec.input));
    m_edit->setTable(spec.table, spec.idColumn, spec.codeColumn, spec.descriptionColumn);
    // A column given by the window overrides the spec's default one.
    m_edit->bind(header, column.isEmpty() ? spec.column : column);

    connect(m_edit, &ui::LookupEdit::entered, this, [this] { enter(); });
    connect(m_edit, &ui::LookupEdit::looked, this, [this](bool found) {
        // clear() validates again, and that may emit looked once more; the flag stops the handler
        // from running afterValidate and clearing again inside itself.
        if (m_checking)
            return;
        m_checking = true;
        // Only a shown code is emptied, so a refusal of an already empty field does nothing.
        if (!afterValidate(found) && !code().isEmpty())
            clear();
        m_checking = false;
    });
    connect(m_edit, &ui::LookupEdit::notFound, this, [this](const QString& typed) {
        // Without a refusal condition, a code that was not found is passed over without a message.
        if (m_spec.refusedWhen.isEmpty())
            return;
        // Why the code was refused, when the user can do something about it.
        db::Query q(m_edit->source()->dataSet().database(),
                    QStringLiteral("SELECT 1 AS Found FROM %1 WHERE %2 = :Code AND (%3)")
                        .arg(m_spec.table, m_spec.codeColumn, m_spec.refusedWhen));
        // The table, code column and condition are written into the SQL text; only the typed code
        // is bound. The message shows only if that code's row exists and meets the condition, e.g.
        // a vendor whose Blocked is 'Y'.
        if (!q.bind(QStringLiteral("Code"), typed).open().isEmpty())
            ui::Dialogs::instance().information(m_spec.refusedText);
    });
    connect(m_edit, &ui::LookupEdit::exited, this, &TFaLookup::exited);
}

void TFaLookup::enter()
{
    // Without onEnter, the edit keeps the filter set in the constructor.
    if (m_spec.onEnter)
        m_spec.onEnter(*this);
}

bool TFaLookup::afterValidate(bool found)
{
    // A code that was not found, or a frame with no rule of its own, is accepted here.
    if (!found || !m_spec.onFound)
        return true;
    return m_spec.onFound(*this);
}

void TFaLookup::clear()
{
    m_edit->setText(QString());
    // Validating the empty text lets the edit update the description and the bound column as well.
    m_edit->validate();
}

bool TFaLookup::setCode(const QString& code)
{
    // Trimmed like code(). A code that afterValidate refuses is emptied during validate(), so the
    // result is false for it as for an unknown code.
    m_edit->setText(code.trimmed());
    m_edit->validate();
    return !this->code().isEmpty();
}

search::TFrSearch* TFaLookup::makeSearch()
{
    // The search is made by name with this window as parent; null means no search of that name
    // exists.
    search::TFrSearch* w = search::createSearch(m_spec.search, window());
    if (!w)
        return nullptr;
    // The spec's fixed settings go first and onSearch runs after them, so the frame's own settings
    // win when a name repeats.
    for (auto it = m_spec.searchSettings.begin(); it != m_spec.searchSettings.end(); ++it)
        w->setSetting(it.key(), it.value());
    if (m_spec.onSearch)
        m_spec.onSearch(*this, *w);
    return w;
}

void TFaLookup::BtSearchClick()
{
    enter(); // the filter as the field applies it now
    std::unique_ptr<search::TFrSearch> w(makeSearch());
    if (!w)
        return;
    // The result is read before the dialog is destroyed; the dialog is deleted before takeChosen,
    // so focus moves back to this window's widgets.
    const bool chosen = w->exec() == QDialog::Accepted;
    const QString chosenCode = w->Result();
    w.reset();
    if (chosen)
        takeChosen(chosenCode);
    else
        focusInput();
}

void TFaLookup::takeChosen(const QString& code)
{
    // The focus as it was before the code is taken, to tell whether the exit rules moved it.
    QWidget* before = window()->focusWidget();
    // Validates the code and leaves the input through its exit, so the window's exit handlers run
    // and may move the focus.
    m_edit->choose(code);
    // The input keeps the focus unless the exit rules sent it elsewhere.
    if (window()->focusWidget() == before || !window()->focusWidget())
        focusInput();
    else
        window()->activateWindow();
}

TFaLookup* makeLookupFrame(const QString& frameClass, ui::DataSource* header, QWidget* parent, const QString& column)
{
    // Vendor and customer are matched first so they get their own classes and rules; any other
    // name falls back to a plain TFaLookup built from the table, or null when unknown.
    if (frameClass.compare(QLatin1String("TFaGetVendor"), Qt::CaseInsensitive) == 0)
        return new TFaGetVendor(header, parent, column);
    if (frameClass.compare(QLatin1String("TFaGetCustomer"), Qt::CaseInsensitive) == 0)
        return new TFaGetCustomer(header, parent, column);
    const LookupSpec* s = findLookupSpec(frameClass);
    return s ? new TFaLookup(*s, header, column, parent) : nullptr;
}

} // namespace meridox::lookup
