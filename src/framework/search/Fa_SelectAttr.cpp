/*
 * Shows one kind's attribute groups in a grid whose begin and end cells take codes, and turns the
 * filled rows into search conditions. The kind selects one AttrTables set. Its names go into all
 * the SQL text and also name the code-search window. QAttr holds the groups and the typed ranges:
 * pickCode and setRange write into it, and addConditions reads it back into a SearchQuery. Nothing
 * is added until the groups have been loaded.
 */
#include "framework/search/Fa_SelectAttr.h"

#include "data/U_DM.h"
#include "framework/search/Fr_Search.h"
#include "framework/search/SearchQuery.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace meridox::search {

namespace {

// These names are spliced as text into the SQL built below, so each one must be a plain table or
// column name.
struct AttrTables {
    const char* frame;      // the frame's class
    const char* groups;     // the groups
    const char* codes;      // the codes of a group
    const char* attributes; // a record's attributes
    const char* owner;      // the record's column in the attributes
    const char* group;      // the group's column in the attributes
    const char* codeGroup;  // the group's column in the codes
    const char* search;     // the code search
};

// Function-local statics give each kind one set for the whole run. A value outside the three
// enumerators falls through to the vendor set.
const AttrTables& tables(TFaSelectAttr::Kind kind)
{
    static const AttrTables vendor{
        "TFaSelectVendorAttr", "VenAttrGroup", "VenAttrCode",         "VendorAttribute", "Vendor",
        "GroupCode",           "VenAttrGroup", "TFrSearchVenAttrCode"};
    static const AttrTables customer{
        "TFaSelectCustomerAttr", "CusAttrGroup", "CusAttrCode",         "CustomerAttribute", "Customer",
        "CusAttrGroup",          "CusAttrGroup", "TFrSearchCusAttrCode"};
    static const AttrTables product{"TFaSelectProdAttr", "ProdAttrGroup", "ProdAttrCode",  "ProductAttribute",
                                    "Product",           "ProdAttrGroup", "ProdAttrGroup", "TFrSearchProdAttrCode"};
    switch (kind) {
    case TFaSelectAttr::Kind::Vendor: return vendor;
    case TFaSelectAttr::Kind::Customer: return customer;
    case TFaSelectAttr::Kind::Product: return product;
    }
    return vendor;
}

} // namespace

TFaSelectAttr::TFaSelectAttr(Kind kind, QWidget* parent) : QFrame(parent), m_kind(kind)
{
    const AttrTables& t = tables(kind);
    setObjectName(QString::fromLatin1(t.frame).mid(1)); // FaSelectVendorAttr
    // The two NULL columns, typed VARCHAR(30), give every group empty string cells in which the
    // grid holds the begin and end codes.
    QAttr = std::make_unique<db::DataSet>(
        TDM::instance().database(),
        QStringLiteral("SELECT g.Id, g.Code, g.Description, CAST(NULL AS VARCHAR(30)) AS BeginCode, "
                       "CAST(NULL AS VARCHAR(30)) AS EndCode FROM %1 g ORDER BY g.Code")
            .arg(QLatin1String(t.groups)));
    QAttr->setName(QStringLiteral("QAttr"));
    DAttr = new ui::DataSource(*QAttr, this);
    DgAttr = new ui::DbGrid(DAttr, this);
    DgAttr->setObjectName(QStringLiteral("DgAttr"));
    DgAttr->allowInsert = false;
    DgAttr->allowDelete = false;
    // Builds a button column for one end of the range. The field name is captured by value, so
    // each cell's button and its F5 key write into their own column of the clicked row.
    auto range = [this](const char* field, const char* title) {
        ui::GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.kind = ui::GridColumn::Button;
        const QString column = c.field;
        c.onButton = [this, column](int row) { pickCode(row, column); };
        c.keys.insert(Qt::Key_F5, [this, column](int row) { pickCode(row, column); });
        return c;
    };
    ui::GridColumn group;
    group.field = QStringLiteral("Description");
    group.title = QStringLiteral("คุณสมบัติ");
    group.width = 150;
    group.readOnly = true;
    DgAttr->setColumns({group, range("BeginCode", "ตั้งแต่"), range("EndCode", "ถึง")});
    DgAttr->setFooterVisible(false);
    DgAttr->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(DgAttr);
    setMinimumWidth(330);
    setMaximumHeight(150);
}

TFaSelectAttr::~TFaSelectAttr()
{
    // QAttr is a unique_ptr member and is destroyed only after this body, so the grid and its
    // source go first, while the data set they use still exists.
    delete DgAttr;
    delete DAttr;
}

void TFaSelectAttr::LoadGroups()
{
    QAttr->close();
    QAttr->open();
}

void TFaSelectAttr::setRange(const QString& groupCode, const QString& begin, const QString& end)
{
    if (!QAttr->isOpen())
        LoadGroups();
    for (int r = 0; r < QAttr->recordCount(); ++r)
        if (QAttr->field(r, QStringLiteral("Code")).asString().compare(groupCode, Qt::CaseInsensitive) == 0) {
            QAttr->setField(r, QStringLiteral("BeginCode"), begin.isEmpty() ? QVariant() : QVariant(begin));
            QAttr->setField(r, QStringLiteral("EndCode"), end.isEmpty() ? QVariant() : QVariant(end));
        }
}

void TFaSelectAttr::pickCode(int row, const QString& column)
{
    const AttrTables& t = tables(m_kind);
    // The group's Id goes to the code search as its Group setting. When that search is cancelled,
    // the cell keeps its value.
    const auto choice = runSearch(QString::fromLatin1(t.search), window(),
                                  {{QStringLiteral("Group"), QAttr->field(row, QStringLiteral("Id")).variant()}});
    if (choice)
        QAttr->setField(row, column, choice->code);
}

void TFaSelectAttr::addConditions(SearchQuery& query, const QString& ownerId) const
{
    if (!QAttr->isOpen())
        return;
    const AttrTables& t = tables(m_kind);
    for (int r = 0; r < QAttr->recordCount(); ++r) {
        const QString begin = QAttr->field(r, QStringLiteral("BeginCode")).asString().trimmed();
        const QString end = QAttr->field(r, QStringLiteral("EndCode")).asString().trimmed();
        // Both ends are trimmed, so a cell of blanks counts as empty and a group with two such
        // cells is skipped.
        if (begin.isEmpty() && end.isEmpty())
            continue;
        // Example for the vendor kind with only a begin code: EXISTS (SELECT 1 FROM
        // VendorAttribute a INNER JOIN VenAttrCode c ON c.Id = a.VenAttrCode WHERE a.Vendor =
        // <ownerId> AND a.GroupCode = <param> AND c.Code >= <param>). ownerId goes in as the text
        // given, while the group id and the codes are bound parameters.
        QString c = QStringLiteral(
                        "EXISTS (SELECT 1 FROM %1 a INNER JOIN %2 c ON c.Id = a.%2 WHERE a.%3 = %4 AND a.%5 = %6")
                        .arg(QLatin1String(t.attributes), QLatin1String(t.codes), QLatin1String(t.owner), ownerId,
                             QLatin1String(t.group), query.param(QAttr->field(r, QStringLiteral("Id")).variant()));
        if (!begin.isEmpty())
            c += QStringLiteral(" AND c.Code >= ") + query.param(begin);
        if (!end.isEmpty())
            c += QStringLiteral(" AND c.Code <= ") + query.param(end);
        // Each filled group adds its own where condition, closed here with the parenthesis that
        // the EXISTS opened.
        query.where(c + u')');
    }
}

} // namespace meridox::search
