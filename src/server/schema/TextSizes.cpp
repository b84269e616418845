// Declared text sizes, answered from the one schema declaration: the same
// numbers the installer turns into the engines' size limits.
#include "server/schema/Schema.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace meridox::schema {

namespace {

// Builds the map key as lowercased "table.column", so ("PoHd", "Remark2") becomes "pohd.remark2".
// Each char goes through unsigned char because std::tolower is undefined for negative values.
std::string lowerKey(std::string_view table, std::string_view column)
{
    std::string k;
    k.reserve(table.size() + column.size() + 1);
    for (char c : table)
        k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    k += '.';
    for (char c : column)
        k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

using Sizes = std::unordered_map<std::string, int>;

// The first declaration of a column wins; later scripts only repeat it (or resize it).
void addTable(Sizes& sizes, const Table& t)
{
    // emplace leaves an existing key alone, so a name already recorded keeps its first size.
    for (const Column& c : t.columns)
        sizes.emplace(lowerKey(t.name, c.name), declaredSize(c));
}

void addDatabase(Sizes& sizes, const DatabaseSchema& base, const std::vector<UpgradeScript>& scripts)
{
    for (const Table& t : base.tables)
        addTable(sizes, t);
    for (const UpgradeScript& script : scripts)
        for (const UpgradeStep& step : script.steps) {
            // ResizeText assigns through operator[] to replace the earlier size. The sqlUpdate
            // step gives Vendor.PaymentChannel 30 whatever it held before. Other step kinds add no
            // size.
            if (step.kind == UpgradeStep::Kind::CreateTable)
                addTable(sizes, step.newTable);
            else if (step.kind == UpgradeStep::Kind::AddColumn)
                sizes.emplace(lowerKey(step.table, step.column.name), declaredSize(step.column));
            else if (step.kind == UpgradeStep::Kind::ResizeText)
                sizes[lowerKey(step.table, step.column.name)] = declaredSize(step.column);
        }
}

} // namespace

int declaredSize(const Column& column)
{
    switch (column.type) {
    // A Text declared without a size counts as 255.
    case Type::Text: return column.size > 0 ? column.size : 255;
    case Type::Flag: return 1;
    default: return 0;
    }
}

int textSize(std::string_view table, std::string_view column)
{
    // Built once, on the first call. The company database goes first, so where both databases
    // declare the same table and column, the company's size stays.
    static const Sizes sizes = [] {
        Sizes s;
        addDatabase(s, companySchema(), companyUpgrades());
        addDatabase(s, configSchema(), configUpgrades());
        return s;
    }();
    const auto it = sizes.find(lowerKey(table, column));
    // Undeclared columns answer 0, the same as columns without a limit.
    return it == sizes.end() ? 0 : it->second;
}

} // namespace meridox::schema
