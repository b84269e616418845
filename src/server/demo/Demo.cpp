/*
 * Seeds the demo installation: a configuration database with menus, user groups, users, rights and
 * branches, and company databases with master data, document series, forms, periods and sample
 * purchase documents. Most rows go through insertRow one statement at a time, and identity ids
 * come back through lastId or insertMisc, so later rows can refer to earlier ones within the same
 * transaction. createDemoServer builds the configuration and DEMO databases together and drops
 * both if any step throws. seedDemoOrders and seedDemoRequisitions expect seedDemoCompany to have
 * run first, because they look up its vendor, tax, warehouse and product rows by code.
 * createLargeCompany adds a bulk company whose rows go in through BatchInsert.
 */
#include "server/demo/Demo.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/os/Errors.h"
#include "server/Installer.h"

#include <cmath>
#include <QHash>
#include <QStringList>

#include <cmath>
#include <tuple>

namespace meridox::server {

using db::Database;
using db::Query;
using Row = std::vector<std::pair<QString, QVariant>>;

namespace {
// Every literal in this file, Thai text included, goes through this UTF-8 conversion, so the
// source's bytes become the stored text unchanged.
QString S(const char* s) { return QString::fromUtf8(s); }
// The configuration database's name; createDemoServer and createLargeCompany both create and open
// it under this name.
const QString ConfigDb = QStringLiteral("VANTEL_CONFIG");
} // namespace

// Each entry pairs a menu id with its caption. The same list feeds the Menu rows and every group's
// UserRight rows, so an entry added here gets a menu row and rights for all three groups at once.
// The static local is built on first use and then shared by every later call.
const std::vector<std::pair<int, QString>>& menuCaptions()
{
    static const std::vector<std::pair<int, QString>> m{
        {2, S("ใบสั่งซื้อสินค้า")}, {12, S("ใบสั่งซื้อบริการ")}, {22, S("ใบสั่งซื้อค่าใช้จ่าย")}, {32, S("ใบสั่งซื้อ (ทุกประเภท)")},
        {34, S("บันทึกสั่งซื้อสินค้าแบบที่ 2")}, {102, S("ใบสั่งซื้อสินค้า (ตารางเมตร)")}, {132, S("ใบสั่งซื้อ (ตารางเมตร)")},
        {232, S("ใบสั่งซื้อตามโครงการ")}, {324, S("รับเข้าสาขา (Check In)")},
        {3, S("รับสินค้าเงินเชื่อ")}, {13, S("รับบริการเงินเชื่อ")}, {23, S("รับค่าใช้จ่ายเงินเชื่อ")}, {33, S("รับสินค้าเงินเชื่อ (ทุกประเภท)")},
        {103, S("รับสินค้าเงินเชื่อ (ตารางเมตร)")}, {104, S("รับสินค้าเงินเชื่อ (น้ำหนัก)")}, {133, S("รับเงินเชื่อ (ตารางเมตร)")},
        {203, S("รับสินค้าเงินเชื่อ แบบ B")}, {233, S("รับเงินเชื่อตามโครงการ")}, {403, S("รับสินค้าเงินเชื่อ (สาขา)")},
        {5, S("ซื้อเงินสด")}, {15, S("ซื้อบริการเงินสด")}, {25, S("ซื้อค่าใช้จ่ายเงินสด")}, {35, S("ซื้อเงินสด (ทุกประเภท)")},
        {105, S("ซื้อเงินสด (ตารางเมตร)")}, {135, S("ซื้อเงินสดทุกประเภท (ตารางเมตร)")}, {235, S("ซื้อเงินสดตามโครงการ")},
        {7, S("บันทึกส่งคืนสินค้า")}, {27, S("ส่งคืนค่าใช้จ่าย")}, {37, S("ส่งคืนสินค้า (ทุกประเภท)")}, {777, S("ส่งคืน RIZOV")},
        {8, S("บันทึกลดหนี้จากเจ้าหนี้")}, {18, S("ลดหนี้ค่าบริการ")}, {28, S("ลดหนี้ค่าใช้จ่าย")}, {38, S("ลดหนี้ (ทุกประเภท)")},
        {1008, S("ลดหนี้ตามใบส่งคืน")}, {1018, S("ลดหนี้บริการตามใบส่งคืน")}, {1028, S("ลดหนี้ค่าใช้จ่ายตามใบส่งคืน")},
        {1038, S("ลดหนี้ตามใบส่งคืน (ทุกประเภท)")},
        {9, S("เพิ่มหนี้เจ้าหนี้")}, {19, S("เพิ่มหนี้ค่าบริการ")}, {29, S("เพิ่มหนี้ค่าใช้จ่าย")}, {39, S("เพิ่มหนี้ (ทุกประเภท)")},
        {1009, S("เพิ่มหนี้ตามใบส่งคืน")}, {1019, S("เพิ่มหนี้บริการตามใบส่งคืน")}, {1029, S("เพิ่มหนี้ค่าใช้จ่ายตามใบส่งคืน")},
        {1039, S("เพิ่มหนี้ (ทุกประเภท) ตามใบส่งคืน")},
        {90, S("บิลค้างจ่ายสินค้า")}, {91, S("บิลค้างจ่ายบริการ")}, {92, S("บิลค้างจ่ายค่าใช้จ่าย")}, {93, S("บิลค้างจ่าย")},
        {95, S("ลดหนี้ยกมา")}, {96, S("เพิ่มหนี้ยกมา")}, {94, S("ล้างค้างรับใบสั่งซื้อ")}, {97, S("ล้างค้างรับใบสั่งซื้อบริการ")},
        {101, S("กำหนดการส่งสินค้าตามใบสั่งซื้อ")}, {323, S("อนุมัติใบสั่งซื้อ")}, {325, S("อนุมัติใบขอซื้อ")},
        {2000, S("รับวางบิลจากเจ้าหนี้")}, {8001, S("ใบขอซื้อ")}, {8002, S("ล้างใบขอซื้อ")}, {8005, S("ยกเลิกอนุมัติใบสั่งซื้อ")},
    };
    return m;
}

// Builds one parameterised INSERT from the pairs in `values`. Each column name doubles as its
// parameter name, so the column names must be valid parameter names. For example {Id, Code} gives
// "INSERT INTO T (Id,Code) VALUES (:Id,:Code)".
void insertRow(Database& db, const QString& table, const Row& values)
{
    QStringList cols, params;
    for (const auto& [c, v] : values) {
        cols << c;
        params << u':' + c;
    }
    // The table and column names are spliced into the SQL text and only the values are bound. Any
    // table or column name passed here has to be a fixed name from this file.
    Query q(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), params.join(u',')));
    for (const auto& [c, v] : values)
        q.bind(c, v);
    q.exec();
}

// Fills an installed configuration database in one transaction: the software settings, the menu
// captions, three groups with their rights, four users and three branches. Groups and users get
// explicit ids, so the identities are reset after the commit.
void seedConfigDatabase(Database& cfg)
{
    // If any insert throws, the transaction ends without commit, and a partly seeded configuration
    // is not left behind by this function.
    db::Transaction tx(cfg);
    // Chat notices are pushed to an address where nothing answers: approval requests wait in
    // the outbox until the installation names its own service (see the README).
    insertRow(cfg, S("softwareconfig"),
              {{S("Id"), 1},
               {S("ChatTransport"), S("push")},
               {S("ChatNotifyUrl"), S("http://127.0.0.1:9/v2/bot/message/push")}});
    // Each menu id becomes its own Command text and MenuOption, so menu 1008 gets Command "1008"
    // and MenuOption 1008. The captions come from menuCaptions.
    for (const auto& [id, caption] : menuCaptions())
        insertRow(cfg, S("Menu"), {{S("Id"), id}, {S("Command"), QString::number(id)}, {S("MenuOption"), id},
                                   {S("Description"), caption}, {S("Version"), 3}});

    // Groups are UserName rows of their own; users point at them with GroupId.
    struct Group {
        int id;
        const char* code;
        const char* name;
        const char* approvePo;
        const char* approvePorq;
        const char* seeCost;
        const char* add;
        const char* modify;
        const char* del;
    };
    // The flags are "Y" or "N". The three strings after the name are read as the order approval,
    // requisition approval and see-cost rights, and the last three as the add, modify and delete
    // rights given on every menu.
    const Group groups[] = {
        {100, "G-ADMIN", "กลุ่มผู้ดูแลระบบ", "Y", "Y", "Y", "Y", "Y", "Y"},
        {101, "G-CLERK", "กลุ่มพนักงานจัดซื้อ", "N", "N", "N", "Y", "Y", "N"},
        {102, "G-APPROVE", "กลุ่มผู้อนุมัติ", "Y", "Y", "Y", "N", "Y", "N"},
    };
    // A group is a UserName row whose GroupId is its own id, for example 100 points at 100. It
    // copies its approval flag into all three PO approval levels, so G-CLERK approves at no level
    // and the other two groups at every level.
    for (const Group& g : groups) {
        insertRow(cfg, S("UserName"), {{S("Id"), g.id}, {S("Code"), S(g.code)}, {S("FullName"), S(g.name)},
                                       {S("LanguageNo"), 1}, {S("GroupId"), g.id}, {S("Approve_PO"), S(g.approvePo)},
                                       {S("Approved_PORQ"), S(g.approvePorq)}, {S("CanSeeCost"), S(g.seeCost)},
                                       {S("UserSeeImport"), S("Y")}, {S("UserSeeCost"), S(g.seeCost)},
                                       {S("Approve_PoLevel1"), S(g.approvePo)}, {S("Approve_PoLevel2"), S(g.approvePo)},
                                       {S("Approve_PoLevel3"), S(g.approvePo)}});
        // Every group gets one UserRight row per menu caption, with access always "Y" and the add,
        // modify and delete flags taken from the group. The row count is three groups times the
        // length of menuCaptions.
        for (const auto& [menu, caption] : menuCaptions())
            insertRow(cfg, S("UserRight"), {{S("UserName"), g.id}, {S("Menu"), menu}, {S("AccessRight"), S("Y")},
                                            {S("AddRight"), S(g.add)},
                                            {S("ModifyRight"), S(g.modify)}, {S("DeleteRight"), S(g.del)}});
    }
    // Users are UserName rows too. Their GroupId names one of the group rows above, which must
    // already be inserted at ids 100 to 102.
    struct User {
        int id;
        const char* code;
        const char* name;
        int language;
        int group;
        int poLevel; // the highest order amount level the user may approve (0: none)
    };
    const User users[] = {
        {1, "ADMIN", "ผู้ดูแลระบบ", 1, 100, 3},
        {2, "SOMCHAI", "สมชาย ใจดี (จัดซื้อ)", 1, 101, 0},
        {3, "MANEE", "มานี รักงาน (ผู้อนุมัติ)", 1, 102, 2},
        {4, "JOHN", "John Smith", 2, 100, 1},
    };
    // Turns a user's highest level into three flags. poLevel 2 gives Level1 "Y", Level2 "Y" and
    // Level3 "N", and poLevel 0 gives "N" at every level.
    const auto level = [](const User& u, int n) { return S(u.poLevel >= n ? "Y" : "N"); };
    // Users keep ids 1 to 4, below the group ids, so resetIdentities after the commit has to move
    // the UserName identity past 102.
    for (const User& u : users)
        insertRow(cfg, S("UserName"), {{S("Id"), u.id}, {S("Code"), S(u.code)}, {S("FullName"), S(u.name)},
                                       {S("LanguageNo"), u.language}, {S("GroupId"), u.group},
                                       {S("Approve_PoLevel1"), level(u, 1)}, {S("Approve_PoLevel2"), level(u, 2)},
                                       {S("Approve_PoLevel3"), level(u, 3)}});
    // The branches of the chain: the demo company's own, a franchise branch,
    // and the distribution centre, each with its company database.
    const std::tuple<const char*, const char*, const char*, const char*> branches[] = {
        {"HQ", "สำนักงานใหญ่", "N", "DEMO"},
        {"FR01", "สาขาแฟรนไชส์ บางนา", "Y", "FRANCHISE01"},
        {"DC001", "ศูนย์กระจายสินค้า", "N", "NORLA"},
    };
    // BranchNo counts up from 1 in the order of the table, so HQ is 1, FR01 is 2 and DC001 is 3.
    // ServerName stores the company database the branch uses.
    int branchNo = 0;
    for (const auto& [code, name, franchise, database] : branches)
        insertRow(cfg, S("Branch"),
                  {{S("BranchNo"), ++branchNo},
                   {S("BranchCode"), S(code)},
                   {S("BranchName"), S(name)},
                   {S("StopDataBase"), S("N")},
                   {S("Franchise"), S(franchise)},
                   {S("ServerName"), S(database)}});
    // The identity reset runs after the commit, outside the transaction, once every explicit id is
    // stored.
    tx.commit();
    resetIdentities(cfg, schema::configSchema());
}

// Adds one company to the configuration database: its Company row under the given id, a
// DatabaseList entry naming its database for runYear, and its CompanyConfig. The English name is
// the code followed by " Co., Ltd.", so "DEMO" becomes "DEMO Co., Ltd.".
void registerCompany(Database& cfg, int companyId, const QString& code, const QString& databaseName,
                     const QString& thaiName, int runYear)
{
    db::Transaction tx(cfg);
    insertRow(cfg, S("Company"),
              {{S("Id"), companyId}, {S("Code"), code}, {S("NameThai"), thaiName}, {S("NameEng"), code + S(" Co., Ltd.")},
               {S("ShortName"), code}, {S("Address1"), S("99/9 ถนนพหลโยธิน")}, {S("Address2"), S("แขวงจตุจักร")},
               {S("Address3"), S("เขตจตุจักร")}, {S("Address4"), QString()}, {S("Province"), S("กรุงเทพมหานคร")},
               {S("Zip"), S("10900")}, {S("Telephone"), S("02-555-0100")}, {S("Fax"), S("02-555-0101")},
               {S("EMail"), S("purchase@example.co.th")}, {S("TaxNo"), S("0105560000001")}, {S("RunYear"), runYear},
               {S("TaxBranchHead"), S("Y")}, {S("TaxBranchCode"), S("00000")}, {S("TaxBranchName"), S("สำนักงานใหญ่")}});
    // This row ties the company id to its database name and year. Calling this twice with the same
    // company id adds a second Company row with that id.
    insertRow(cfg, S("DatabaseList"), {{S("Company"), companyId}, {S("DatabaseName"), databaseName},
                                       {S("Description"), thaiName}, {S("YearNo"), runYear}});
    insertRow(cfg, S("CompanyConfig"), {{S("Company"), companyId}, {S("Public_Price_IE"), S("E")}});
    tx.commit();
    // The Company row was inserted with an explicit id, so the identities are moved past it again.
    resetIdentities(cfg, schema::configSchema());
}

namespace {

// Inserts one Misc row in `group` and returns its new identity. autoMonth defaults to "N", and
// only the monthly subtype below passes "Y". The returned id is what other rows store to refer to
// this code.
int insertMisc(Database& db, const QString& group, const QString& code, const QString& description, int order,
               const QString& autoMonth = S("N"))
{
    insertRow(db, S("Misc"), {{S("GroupCode"), group}, {S("Code"), code}, {S("Description"), description},
                              {S("Blocked"), S("N")}, {S("OrderNo"), order}, {S("AutoRunDocMonth"), autoMonth}});
    // The id is read with the dialect's own last-identity query, whose result column is New_Id. It
    // has to run on the same connection, straight after the insert, before any other insert.
    return static_cast<int>(Query(db, db.dialect().lastIdentitySql()).open().field(S("New_Id")).asInteger());
}

// Returns the identity of the row inserted last on this connection. Each caller uses it straight
// after the insertRow whose id it needs, before any other insert.
int lastId(Database& db)
{
    return static_cast<int>(Query(db, db.dialect().lastIdentitySql()).open().field(S("New_Id")).asInteger());
}

// The series of every document code of this module for one year.
void seedSeries(Database& db, int year)
{
    // Two-digit year suffix for document prefixes, taken from the last two digits of the year, so
    // a year ending in 07 gives "07" and prefix "PO" becomes "PO07".
    const QString yy = QString::number(year % 100).rightJustified(2, u'0');
    struct Series {
        const char* code;
        const char* prefix;
        const char* description;
    };
    // Each entry is a series code, a prefix and a description. The part of the code before the
    // first dash becomes the DocType, so "VCN-P" gets "VCN" and "MR-01" gets "MR".
    const Series series[] = {
        {"PO-01", "PO", "ใบสั่งซื้อ"},        {"PORQ-01", "RQ", "ใบขอซื้อ"},       {"MR-P", "MR", "รับสินค้าเงินเชื่อ"},
        {"MR-S", "MS", "รับบริการเงินเชื่อ"}, {"MR-M", "MM", "รับค่าใช้จ่ายเงินเชื่อ"}, {"MR-A", "MA", "รับเงินเชื่อ"},
        {"MR-B", "MB", "รับเงินเชื่อ B"},      {"PC-P", "PC", "ซื้อเงินสด"},         {"PC-S", "PS", "ซื้อบริการเงินสด"},
        {"PC-M", "PM", "ซื้อค่าใช้จ่ายเงินสด"}, {"PC-A", "PA", "ซื้อเงินสดทุกประเภท"}, {"PR-01", "PR", "ส่งคืนสินค้า"},
        {"VCN-P", "CN", "ลดหนี้สินค้า"},       {"VCN-S", "CS", "ลดหนี้บริการ"},       {"VCN-M", "CM", "ลดหนี้ค่าใช้จ่าย"},
        {"VCN-A", "CA", "ลดหนี้ทุกประเภท"},    {"VDN-P", "DN", "เพิ่มหนี้สินค้า"},     {"VDN-M", "DM", "เพิ่มหนี้ค่าใช้จ่าย"},
        {"VDN-A", "DA", "เพิ่มหนี้ทุกประเภท"},  {"VBILL-01", "VB", "รับวางบิล"},        {"MR-01", "MR", "รับสินค้า"},
        {"PC-01", "PC", "ซื้อเงินสด"},
    };
    // Every series starts at LastNo 0 with twelve-character numbers, is numbered automatically and
    // belongs to `year`.
    for (const Series& s : series)
        insertRow(db, S("DocumentNo"), {{S("Code"), S(s.code)}, {S("Description"), S(s.description)},
                                        {S("Prefix"), S(s.prefix) + yy}, {S("LastNo"), 0}, {S("DocumentLength"), 12},
                                        {S("AutoRun"), S("Y")}, {S("DocYear"), year}, {S("DocType"), S(s.code).section(u'-', 0, 0)}});
}

// The printable forms of every print code of this module, as the demo installs
// them in the working directory's forms folder (installForms).
void seedForms(Database& db)
{
    struct Form {
        const char* code;
        const char* description;
        const char* file;
    };
    const Form forms[] = {
        {"PORQ-A", "ใบขอซื้อ", "PORQ-A.frf"},
        {"PO-P", "ใบสั่งซื้อสินค้า", "PO-P.frf"},
        {"PO-P", "ใบสั่งซื้อสินค้า (สำเนา)", "PO-P-COPY.fr3"},
        {"PO-S", "ใบสั่งจ้าง", "PO-S.frf"},
        {"PO-M", "ใบสั่งซื้อค่าใช้จ่าย", "PO-M.frf"},
        {"PO-A", "ใบสั่งซื้อ", "PO-A.frf"},
    };
    // Each entry pairs a form code with its description and file name joined by '|', which the
    // insert loop splits apart again. The descriptions and file names must therefore contain no
    // '|'.
    QList<QPair<QString, QString>> all;
    for (const Form& f : forms)
        all.append({S(f.code), S(f.description) + u'|' + S(f.file)});
    // Receipts and cash purchases, with and without prices.
    const struct {
        const char* prefix;
        const char* kinds;
        const char* description;
    } receipts[] = {{"MR", "PSMAB", "ใบรับสินค้า"}, {"PC", "PSMA", "ใบซื้อเงินสด"}};
    // Each letter of `kinds` makes one code, "MR-P" and so on, with a priced form and a "-NOPRICE"
    // form. MR gives five codes and PC gives four, two forms each.
    for (const auto& r : receipts)
        for (const char* k = r.kinds; *k; ++k) {
            const QString code = S(r.prefix) + u'-' + QChar::fromLatin1(*k);
            all.append({code, S(r.description) + u'|' + code + S(".frf")});
            all.append({code + S("-NOPRICE"), S(r.description) + S(" (ไม่แสดงราคา)|") + code + S("-NOPRICE.frf")});
        }
    // FormOrderNo numbers the forms within one code from 1. PO-P has two forms, so its copy form
    // gets 2, and every other code gets 1.
    QHash<QString, int> order;
    for (const auto& [code, rest] : all)
        insertRow(db, S("SystemForm"),
                  {{S("FormCode"), code},
                   {S("FormOrderNo"), ++order[code]},
                   {S("FormDesc"), rest.section(u'|', 0, 0)},
                   {S("FrfName"), S("forms/") + rest.section(u'|', 1, 1)},
                   {S("SpName"), QString()},
                   {S("DocCode"), code},
                   {S("DocParaName"), QString()},
                   {S("ShowPrintPreview"), S("Y")}});
}

// Writes a single accountperiod row for `year` with twelve monthly start and stop dates, all
// locked or all open.
void seedPeriods(Database& db, int year, bool locked)
{
    Row r{{S("accountyear"), year}};
    // Each month runs from its first day to the day before the next month begins, so February's
    // stop date is the 28th or the 29th according to the year, and December's is the 31st.
    for (int m = 1; m <= 12; ++m) {
        const QDate start(year, m, 1);
        r.push_back({S("Start%1").arg(m), start});
        r.push_back({S("Stop%1").arg(m), start.addMonths(1).addDays(-1)});
        r.push_back({S("Lock%1").arg(m), locked ? S("Y") : S("N")});
    }
    // All 37 values, the year and 12 × 3 per month, go in as one row.
    insertRow(db, S("accountperiod"), r);
}

// Vendor attribute groups and codes, and which vendors have them.
void seedVendorAttributes(Database& db, const QHash<QString, int>& vendors)
{
    // Two attribute groups whose ids are kept, because each code and each vendor link names its
    // group by id.
    insertRow(db, S("VenAttrGroup"), {{S("Code"), S("TYPE")}, {S("Description"), S("ประเภทผู้ขาย")}});
    const int type = lastId(db);
    insertRow(db, S("VenAttrGroup"), {{S("Code"), S("ZONE")}, {S("Description"), S("เขตพื้นที่")}});
    const int zone = lastId(db);
    QHash<QString, int> codes;
    // Each entry is a group id, a code and a description. The codes map keeps each code's new id,
    // which the vendor links look up.
    const std::tuple<int, const char*, const char*> list[] = {{type, "T1", "ผู้ผลิต"},     {type, "T2", "ผู้แทนจำหน่าย"},
                                                              {type, "T3", "ร้านค้าปลีก"}, {zone, "Z1", "กรุงเทพและปริมณฑล"},
                                                              {zone, "Z2", "ภาคเหนือ"},  {zone, "Z3", "ต่างประเทศ"}};
    for (const auto& [group, code, name] : list) {
        insertRow(db, S("VenAttrCode"),
                  {{S("Code"), S(code)}, {S("Description"), S(name)}, {S("VenAttrGroup"), group}});
        codes.insert(S(code), lastId(db));
    }
    const std::tuple<const char*, const char*, const char*> has[] = {
        {"V001", "T1", "Z1"}, {"V002", "T2", "Z1"}, {"V003", "T2", "Z1"}, {"V004", "T2", "Z3"},
        {"V005", "T1", "Z2"}, {"V006", "T3", "Z1"}, {"V007", "T2", "Z1"}, {"Z001", "T3", "Z2"}};
    // Every listed vendor gets two rows, one in TYPE and one in ZONE. The vendor codes must be
    // keys of `vendors`, because a missing key would store 0.
    for (const auto& [vendor, t, z] : has) {
        insertRow(
            db, S("VendorAttribute"),
            {{S("Vendor"), vendors.value(S(vendor))}, {S("GroupCode"), type}, {S("VenAttrCode"), codes.value(S(t))}});
        insertRow(
            db, S("VendorAttribute"),
            {{S("Vendor"), vendors.value(S(vendor))}, {S("GroupCode"), zone}, {S("VenAttrCode"), codes.value(S(z))}});
    }
}

// Which vendors sell which products, with the vendor's own code, name and
// price for the product's purchase units.
void seedProductLinks(Database& db, const QHash<QString, int>& products, const QHash<QString, int>& vendors)
{
    // Each vendor with the product codes it supplies. A product can appear under more than one
    // vendor, as P0004 does under V001 and V006, and each pairing gets its own rows.
    const std::pair<const char*, QStringList> links[] = {
        {"V001", {"P0001", "P0002", "P0003", "P0004", "P0005", "P0006", "P0007", "P0017", "P0018"}},
        {"V002", {"P0008", "P0009", "P0010", "P0011"}},
        {"V003", {"S0001", "S0002", "S0003", "S0004"}},
        {"V004", {"P0010", "P0011", "P0017"}},
        {"V005", {"P0019", "P0020", "P0021", "P0022"}},
        {"V006", {"P0012", "P0013", "P0014", "P0015", "P0016", "P0004"}},
        {"V007", {"P0012", "P0013", "P0014"}},
        {"DC01", {"P0001", "P0004", "P0012", "P0019", "P0020"}},
        {"Z001", {"P0015", "P0016", "P0018"}},
    };
    for (const auto& [vendor, list] : links) {
        const int v = vendors.value(S(vendor));
        // n counts the products within one vendor, from 1. It sets that product's price factor and
        // discount, so the same product can cost differently at each vendor.
        int n = 0;
        for (const QString& code : list) {
            const int p = products.value(code);
            insertRow(db, S("ProductVendorOther"), {{S("Product"), p}, {S("Vendor"), v}});
            // Reads the product's purchase units, the stock unit and any larger unit, together
            // with its Thai name. One PartSource row is written per unit.
            Query units(db,
                        S("SELECT u.Id, u.UnitName, u.Fraction, u.PurcPrice, p.ThaiName FROM ProductUnits u "
                          "JOIN Product p ON p.Id = u.Product WHERE u.Product = :P AND u.PurcFlag = 'Y'"));
            units.bind(S("P"), p).open();
            ++n;
            for (int r = 0; r < units.recordCount(); ++r) {
                // Each vendor a little dearer or cheaper than the list price.
                const double price = units.field(r, S("PurcPrice")).asFloat() * (0.95 + 0.02 * (n % 4));
                insertRow(db, S("PartSource"),
                          {{S("Product"), p},
                           {S("ProductUnits"), units.field(r, S("Id")).variant()},
                           {S("Vendor"), v},
                           {S("PurchaseCode"), S("%1-%2").arg(S(vendor), code)},
                           {S("PurchaseName"),
                            units.field(r, S("ThaiName")).asString() + u' ' + units.field(r, S("UnitName")).asString()},
                           {S("DiscountStr"), n % 3 == 0 ? S("5%") : QString()},
                           {S("Price"), price},
                           {S("PriceBaht"), price},
                           {S("lastprice"), price}});
            }
        }
    }
}

// Lots of the lot-controlled product and serial numbers of the serial-controlled one.
void seedLotsAndSerials(Database& db, const QHash<QString, int>& products, int warehouse, QDate today)
{
    // Four lots of the lot-controlled product P0015. They expire a year ahead, six months ahead,
    // two months ago, or not at all; the last has an invalid QDate and HasExpired "N".
    const std::tuple<const char*, const char*, const char*, QDate> lots[] = {
        {"LOT-A01", "ล็อตผลิตต้นปี", "Y", today.addYears(1)},
        {"LOT-A02", "ล็อตผลิตกลางปี", "Y", today.addMonths(6)},
        {"LOT-OLD", "ล็อตหมดอายุแล้ว", "Y", today.addMonths(-2)},
        {"LOT-NX", "ล็อตไม่มีวันหมดอายุ", "N", QDate()},
    };
    // The invalid date of the last lot is stored as NULL rather than as a date.
    for (const auto& [code, name, expires, date] : lots) {
        insertRow(db, S("LotNo"),
                  {{S("Code"), S(code)},
                   {S("Description"), S(name)},
                   {S("HasExpired"), S(expires)},
                   {S("ExpiredDate"), date.isValid() ? QVariant(date) : QVariant()}});
        // The lot's id comes from the LotNo insert just before. Each lot holds 24 in the given
        // warehouse for the current year.
        insertRow(db, S("LotOnHand"),
                  {{S("Product"), products.value(S("P0015"))},
                   {S("LotNo"), lastId(db)},
                   {S("Warehouse"), warehouse},
                   {S("BalanceYear"), today.year()},
                   {S("Quantity"), 24}});
    }
    // Five serials of the serial-controlled product P0010, numbered SN-PLUG-0001 to 0005 by the
    // four-digit zero-padded argument. The first three are on hand.
    for (int i = 1; i <= 5; ++i)
        insertRow(db, S("SerialNo"),
                  {{S("Product"), products.value(S("P0010"))},
                   {S("Serial"), S("SN-PLUG-%1").arg(i, 4, 10, QLatin1Char('0'))},
                   {S("OnHand"), i <= 3 ? S("Y") : S("N")}});
}

// A few rows of the other modules' tables the searches read: customers and
// salesmen, employees, projects, budgets, petty cash, note reasons, work
// orders, service orders, accrued expenses, deposits and cheques.
void seedOtherModules(Database& db, const QHash<QString, int>& products, const QHash<QString, int>& vendors,
                      int province, int warehouse, QDate today)
{
    // The lowest DEPARTMENT id, the first department seedDemoCompany inserted. It needs those Misc
    // rows to exist, or the salesmen and the budget get no usable department.
    const int department =
        Query(db, S("SELECT MIN(Id) AS Id FROM Misc WHERE GroupCode = 'DEPARTMENT'")).open().field(S("Id")).asInt();
    insertRow(db, S("CustomerGroup"), {{S("Code"), S("RT")}, {S("Description"), S("ลูกค้าขายปลีก")}});
    const int retail = lastId(db);
    // The wholesale group is created but its id is not kept, so every customer below belongs to
    // the retail group.
    insertRow(db, S("CustomerGroup"), {{S("Code"), S("WS")}, {S("Description"), S("ลูกค้าขายส่ง")}});
    const std::tuple<const char*, const char*, const char*, const char*> salesmen[] = {
        {"S01", "สมศักดิ์", "ขายเก่ง", "Y"}, {"S02", "สุดา", "ยิ้มแย้ม", "Y"}, {"S03", "ประยุทธ", "ลาออก", "N"}};
    // Keeps the first salesman's id, which every customer is assigned to. The check works because
    // identities start above 0.
    int firstSalesman = 0;
    for (const auto& [code, name, surname, status] : salesmen) {
        insertRow(db, S("Salesman"),
                  {{S("Code"), S(code)},
                   {S("Name"), S(name)},
                   {S("Surname"), S(surname)},
                   {S("Department"), department},
                   {S("Status"), S(status)},
                   {S("StartDate"), QDate(today.year() - 2, 1, 1)}});
        if (!firstSalesman)
            firstSalesman = lastId(db);
    }
    const std::tuple<const char*, const char*, const char*, const char*> customers[] = {
        {"C0001", "บริษัท สยามรีเทล จำกัด", "Siam Retail Co., Ltd.", "N"},
        {"C0002", "ร้านมิตรภาพการค้า", "Mittraphap Trading", "N"},
        {"C0003", "โรงแรม ริมน้ำ จำกัด", "Riverside Hotel Co., Ltd.", "N"},
        {"C0004", "บริษัท ระงับชั่วคราว จำกัด", "Suspended Co., Ltd.", "Y"},
    };
    // Customer ids in insertion order. Later rows pick customers by position with value(), which
    // returns 0 for a position past the end.
    QList<int> customerIds;
    for (const auto& [code, name, english, blocked] : customers) {
        insertRow(db, S("Customer"),
                  {{S("Code"), S(code)},
                   {S("CustomerGroup"), retail},
                   {S("Name"), S(name)},
                   {S("NameEng"), S(english)},
                   {S("Address1"), S("55 ถนนพระราม 4")},
                   {S("Province"), province},
                   {S("ZIPCode"), S("10500")},
                   {S("PhoneNo"), S("02-234-5678")},
                   {S("Salesman"), firstSalesman},
                   {S("Blocked"), S(blocked)},
                   {S("BarCodeId"), 0},
                   {S("DueDays"), 30}});
        customerIds << lastId(db);
    }
    insertRow(db, S("CusAttrGroup"), {{S("Code"), S("SIZE")}, {S("Description"), S("ขนาดกิจการ")}});
    const int size = lastId(db);
    insertRow(db, S("CusAttrCode"), {{S("Code"), S("L")}, {S("Description"), S("ขนาดใหญ่")}, {S("CusAttrGroup"), size}});
    // Only the first customer gets the SIZE attribute. lastId here is the CusAttrCode just
    // inserted.
    insertRow(db, S("CustomerAttribute"),
              {{S("Customer"), customerIds.value(0)}, {S("CusAttrGroup"), size}, {S("CusAttrCode"), lastId(db)}});
    insertRow(db, S("ProdAttrGroup"),
              {{S("Code"), S("BRAND")}, {S("Description"), S("ยี่ห้อ")}, {S("ProductType"), S("P")}});
    const int brand = lastId(db);
    insertRow(db, S("ProdAttrCode"),
              {{S("Code"), S("B01")}, {S("Description"), S("ตราช้าง")}, {S("ProdAttrGroup"), brand}});
    const int elephant = lastId(db);
    // The brand attribute goes to the first three products, all of kind P, which matches the
    // group's ProductType "P".
    for (const char* p : {"P0001", "P0002", "P0003"})
        insertRow(db, S("ProductAttribute"),
                  {{S("Product"), products.value(S(p))}, {S("ProdAttrGroup"), brand}, {S("ProdAttrCode"), elephant}});

    const std::tuple<const char*, const char*, const char*> employees[] = {
        {"E001", "สมชาย ใจดี", "SOMCHAI"}, {"E002", "มานี รักงาน", "MANEE"}, {"E003", "วีระ พ้นสภาพ", ""}};
    // e counts employees so that only the first two are active. ++e < 3 holds for 1 and 2 and
    // fails for the third.
    int e = 0;
    for (const auto& [code, name, user] : employees)
        insertRow(db, S("Employee"),
                  {{S("Code"), S(code)},
                   {S("Name"), S(name)},
                   {S("UserCode"), S(user)},
                   {S("Status"), ++e < 3 ? S("Y") : S("N")},
                   {S("EmpPosition"), S("เจ้าหน้าที่จัดซื้อ")}});
    insertRow(db, S("Project"),
              {{S("Code"), S("PRJ01")},
               {S("Description"), S("ปรับปรุงสำนักงานใหญ่")},
               {S("Blocked"), S("N")},
               {S("Closed"), S("N")},
               {S("InputDate"), today.addMonths(-3)},
               {S("Customer"), customerIds.value(0)}});
    // The open project's id, kept for its work items. The closed project gets no items.
    const int project = lastId(db);
    insertRow(db, S("Project"),
              {{S("Code"), S("PRJ02")},
               {S("Description"), S("โครงการปิดแล้ว")},
               {S("Blocked"), S("N")},
               {S("Closed"), S("Y")},
               {S("InputDate"), today.addYears(-1)},
               {S("Customer"), customerIds.value(1)}});
    insertRow(db, S("projectitemhd"),
              {{S("code"), S("W01")}, {S("description"), S("งานระบบไฟฟ้า")}, {S("project"), project}});
    insertRow(db, S("projectitemhd"),
              {{S("code"), S("W02")}, {S("description"), S("งานตกแต่งภายใน")}, {S("project"), project}});
    insertRow(db, S("Budget"),
              {{S("BudgetNo"), S("B%1-01").arg(today.year())},
               {S("BudgetYear"), today.year()},
               {S("BudgetDesc"), S("งบจัดซื้อวัสดุสำนักงาน")},
               {S("Department"), department}});
    insertRow(db, S("PrettyCash"), {{S("Code"), S("PC01")}, {S("Description"), S("เงินสดย่อยสำนักงาน")}});
    insertRow(db, S("VCnDnCode"), {{S("Code"), S("R01")}, {S("Description"), S("สินค้าชำรุด")}});
    insertRow(db, S("VCnDnCode"), {{S("Code"), S("R02")}, {S("Description"), S("ราคาผิด")}});
    insertRow(db, S("ProdMemo"), {{S("Code"), S("M01")}, {S("Description"), S("ส่งสินค้าพร้อมใบรับประกัน")}});
    insertRow(db, S("ProdMemo"), {{S("Code"), S("M02")}, {S("Description"), S("บรรจุกล่องละ 12 ชิ้น")}});

    // The PROCESS group has a single row, inserted in seedDemoCompany, so the first row read is
    // that one.
    const int process = Query(db, S("SELECT Id FROM Misc WHERE GroupCode = 'PROCESS'")).open().field(S("Id")).asInt();
    const QString yy = QString::number(today.year() % 100).rightJustified(2, u'0');
    insertRow(db, S("WorkOrderHd"),
              {{S("DelFlag"), S("N")},
               {S("WorkOrderNo"), S("WO%1-0001").arg(yy)},
               {S("WorkOrderDate"), today.addDays(-10)},
               {S("BomNo"), S("BOM-01")},
               {S("Product"), products.value(S("P0010"))},
               {S("Quantity"), 50},
               {S("FinishQuantity"), 20},
               {S("Warehouse"), warehouse},
               {S("Customer"), customerIds.value(0)},
               {S("DueDate"), today.addDays(20)},
               {S("Approved"), S("Y")},
               {S("Clear"), S("N")}});
    // The detail line points at the work order header through lastId, so nothing may be inserted
    // between the two rows.
    insertRow(db, S("WorkOrderDt"),
              {{S("WorkOrderHd"), lastId(db)},
               {S("Product"), products.value(S("P0009"))},
               {S("ProcessId"), process},
               {S("Quantity"), 100}});
    insertRow(db, S("SoHd"),
              {{S("DelFlag"), S("N")},
               {S("SoType"), S("S")},
               {S("SoNo"), S("SO%1-0001").arg(yy)},
               {S("SoDate"), today.addDays(-5)},
               {S("Customer"), customerIds.value(2)},
               {S("Approved"), S("Y")},
               {S("ApproveUser"), S("MANEE")},
               {S("ApproveDate"), today.addDays(-4)},
               {S("JobStatus"), S("กำลังดำเนินการ")},
               {S("Total"), 15000}});
    insertRow(db, S("SoHd"),
              {{S("DelFlag"), S("N")},
               {S("SoType"), S("S")},
               {S("SoNo"), S("SO%1-0002").arg(yy)},
               {S("SoDate"), today.addDays(-1)},
               {S("Customer"), customerIds.value(1)},
               {S("Approved"), S("N")},
               {S("JobStatus"), S("รออนุมัติ")},
               {S("Total"), 3200}});
    insertRow(db, S("AcluHd"),
              {{S("DelFlag"), S("N")},
               {S("AcluNo"), S("AC%1-0001").arg(yy)},
               {S("AcluDate"), today.addDays(-20)},
               {S("Vendor"), vendors.value(S("V003"))},
               {S("Total"), 12000},
               {S("PaidAmount"), 0},
               {S("Clear"), S("N")}});
    insertRow(db, S("PrePaid"),
              {{S("DelFlag"), S("N")},
               {S("PrNo"), S("DP%1-0001").arg(yy)},
               {S("PrDate"), today.addDays(-15)},
               {S("Vendor"), vendors.value(S("V001"))},
               {S("Total"), 10700},
               {S("TaxTotal"), 700},
               {S("TaxRate"), 7},
               {S("PaidAmount"), 0},
               {S("Clear"), S("N")}});
    // The bank is a Misc row that seedDemoCompany does not create. It is added here so the cheque
    // can name it.
    const int bank = insertMisc(db, S("BANK"), S("KBANK"), S("ธนาคารกสิกรไทย"), 1);
    // A payment header whose id the cheque below stores as its PdHd.
    insertRow(db, S("PdHd"), {{S("PdNo"), S("PD%1-0001").arg(yy)}, {S("PdDate"), today.addDays(-7)}});
    const int payment = lastId(db);
    insertRow(db, S("PaidChq"),
              {{S("ChqNo"), S("10012345")},
               {S("ChqDueDate"), today.addDays(3)},
               {S("Vendor"), vendors.value(S("V002"))},
               {S("Amount"), 25680},
               {S("Bank"), bank},
               {S("ChqVoid"), S("N")},
               {S("ChqCut"), S("N")},
               {S("ChqReturn"), S("N")},
               {S("PdHd"), payment}});
}

} // namespace

// Seeds an installed company database in one transaction: currencies and rates, Misc codes, tax,
// warehouses, vendors, products with units and stock, then the linked tables, series, forms,
// periods, Config and the account map. The steps share ids through locals, so their order matters:
// vendors and products must exist before the links, lots and other modules that name them.
void seedDemoCompany(Database& db, QDate today)
{
    const int year = today.year();
    // Everything up to the commit at the end is one transaction, so a failure leaves none of these
    // rows behind.
    db::Transaction tx(db);

    // THB and USD ids are kept for the rates, the vendors' currencies and Config.MainCurrencyId.
    const int thb = insertMisc(db, S("CURRENCY"), S("THB"), S("บาท"), 1);
    const int usd = insertMisc(db, S("CURRENCY"), S("USD"), S("ดอลลาร์สหรัฐ"), 2);
    // USD has two rates: one early in the year and one dated yesterday. A lookup by date can then
    // find both an older and a current rate.
    insertRow(db, S("CurrencyEx"), {{S("Currency"), usd}, {S("ExchangeDate"), QDate(year, 1, 2)}, {S("PurcScrap"), 0},
                                    {S("PurcPart"), 0}, {S("PurcRate"), 35.25}, {S("SaleScrap"), 0}, {S("SalePart"), 0},
                                    {S("SaleRate"), 34.75}});
    insertRow(db, S("CurrencyEx"), {{S("Currency"), usd}, {S("ExchangeDate"), today.addDays(-1)}, {S("PurcScrap"), 0},
                                    {S("PurcPart"), 0}, {S("PurcRate"), 36.10}, {S("SaleScrap"), 0}, {S("SalePart"), 0},
                                    {S("SaleRate"), 35.60}});
    insertRow(db, S("CurrencyEx"), {{S("Currency"), thb}, {S("ExchangeDate"), QDate(year, 1, 1)}, {S("PurcRate"), 1},
                                    {S("SaleRate"), 1}});
    insertMisc(db, S("SUBTYPE"), S("01"), S("ทั่วไป"), 1);
    insertMisc(db, S("SUBTYPE"), S("02"), S("รายเดือน"), 2, S("Y"));
    const char* departments[] = {"จัดซื้อ", "คลังสินค้า", "บัญชี", "ฝ่ายขาย", "ซ่อมบำรุง"};
    for (int i = 0; i < 5; ++i)
        insertMisc(db, S("DEPARTMENT"), QString::number(i + 1).rightJustified(2, u'0'), S(departments[i]), i + 1);
    const char* cities[] = {"กรุงเทพมหานคร", "นนทบุรี", "ชลบุรี", "เชียงใหม่", "ขอนแก่น", "สงขลา"};
    // Bangkok is the first city inserted, so the first id returned is kept for the vendors' and
    // customers' provinces.
    int bangkok = 0;
    for (int i = 0; i < 6; ++i) {
        const int id = insertMisc(db, S("CITY"), QString::number(10 + i), S(cities[i]), i + 1);
        if (!bangkok)
            bangkok = id;
    }
    insertMisc(db, S("TRANSPORT"), S("TRUCK"), S("รถบรรทุกบริษัท"), 1);
    insertMisc(db, S("TRANSPORT"), S("KERRY"), S("ขนส่งเอกชน"), 2);
    insertMisc(db, S("PRICETYPE"), S("1"), S("ราคาขายปลีก"), 1);
    insertMisc(db, S("PRICETYPE"), S("2"), S("ราคาขายส่ง"), 2);
    insertMisc(db, S("COSTNO"), S("C01"), S("ศูนย์ต้นทุนสำนักงาน"), 1);
    insertMisc(db, S("PROCESS"), S("P01"), S("ประกอบ"), 1);
    insertMisc(db, S("PTYPE"), S("OFF"), S("เครื่องเขียน"), 1);
    insertMisc(db, S("PTYPE"), S("ELE"), S("อุปกรณ์ไฟฟ้า"), 2);
    insertMisc(db, S("PGROUP"), S("G1"), S("สินค้าหมุนเร็ว"), 1);
    insertMisc(db, S("APP_PO"), S("01"), S("อนุมัติตามวงเงิน"), 1);
    insertMisc(db, S("REM_PURC"), S("R01"), S("กรุณาส่งสินค้าตามกำหนด"), 1);
    insertMisc(db, S("REM_SALE"), S("S01"), S("ขอบคุณที่ใช้บริการ"), 1);
    insertMisc(db, S("DUMMY"), S("DUMMY"), S("กลุ่มคลังสมมุติ"), 1);

    // The 7% tax id is kept for every vendor and product. V0 is inserted but its id is not kept.
    insertRow(db, S("Tax"), {{S("Code"), S("V7")}, {S("Rate"), 7.0}});
    const int tax7 = lastId(db);
    insertRow(db, S("Tax"), {{S("Code"), S("V0")}, {S("Rate"), 0.0}});

    struct Wh {
        const char* code;
        const char* name;
        const char* location;
    };
    // WA999999 and WG999999 receive what the branch buys itself and what comes from the centre.
    const Wh warehouses[] = {{"WH01", "คลังสินค้าหลัก", "N"},     {"WH02", "คลังสาขาบางนา", "N"},
                             {"WH03", "คลังสินค้าเสีย", "N"},     {"L01", "ชั้นวาง A1", "Y"},
                             {"WA999999", "คลังรับซื้อตรง", "N"}, {"WG999999", "คลังรับจากศูนย์กระจาย", "N"}};
    // The first warehouse, WH01, becomes the main warehouse. Goods default to it and their stock,
    // lots and work order sit in it.
    int mainWh = 0;
    for (const Wh& w : warehouses) {
        insertRow(db, S("Warehouse"), {{S("Code"), S(w.code)}, {S("Name"), S(w.name)}, {S("IsLocation"), S(w.location)},
                                       {S("Blocked"), S("N")}, {S("flagin"), S("Y")}, {S("flagout"), S("Y")}});
        if (!mainWh)
            mainWh = lastId(db);
    }

    // Vendors of each replenishment type: the branch buys its own lines
    // ('Direct Item') and receives the rest from the distribution centre; a
    // franchise vendor, an import vendor, a blocked one, one whose Blocked
    // flag was never set, and the "Z" vendors some users are kept to.
    struct Vendor {
        const char* code;
        const char* name;
        int currency;  // 0 THB, 1 USD
        double credit;
        const char* replenishment;
        const char* franchise;
        const char* blocked; // nullptr: never set
        const char* contact;
    };
    // Currency 1 gives a vendor USD for both currencies and VendorImport "Y", and 0 gives THB and
    // "N". A nullptr blocked flag is stored as NULL, and an empty contact gets no contact row.
    const Vendor vendors[] = {
        {"V001", "บริษัท ไทยเครื่องเขียน จำกัด", 0, 500000, "Direct Item", "N", "N", "คุณสมศรี ใจงาม"},
        {"V002", "ห้างหุ้นส่วนจำกัด สยามไฟฟ้า", 0, 200000, "Direct Item", "N", "N", "คุณวิชัย แสงทอง"},
        {"V003", "บริษัท กรุงเทพบริการ จำกัด", 0, 100000, "Direct Item", "N", "N", "คุณอรุณี ศรีสุข"},
        {"V004", "Global Parts Trading Ltd.", 1, 50000, "Direct Item", "N", "N", "Mr. David Lee"},
        {"V005", "บริษัท เชียงใหม่ค้าไม้ จำกัด (มหาชน)", 0, 0, "Distribution Center", "N", "N", "คุณประเสริฐ ไม้งาม"},
        {"V006", "ร้านสมหวังการค้า", 0, 30000, "Direct Item", "N", nullptr, "คุณสมหวัง"},
        {"V007", "บริษัท แฟรนไชส์ซัพพลาย จำกัด", 0, 80000, "Direct Item", "Y", "N", "คุณมานพ"},
        {"V008", "บริษัท ปิดกิจการ จำกัด", 0, 0, "Direct Item", "N", "Y", ""},
        {"DC01", "ศูนย์กระจายสินค้า (DC)", 0, 0, "Distribution Center", "N", "N", "ฝ่ายจัดส่ง DC"},
        {"Z001", "บริษัท แซดเทรดดิ้ง จำกัด", 0, 60000, "Direct Item", "N", "N", "คุณแซด"},
    };
    QHash<QString, int> vendorIds;
    // Every vendor shares the same tax number, address, order days and payment terms. Only the
    // fields of the table above differ.
    for (const Vendor& v : vendors) {
        insertRow(db, S("Vendor"),
                  {{S("Code"), S(v.code)},
                   {S("Name"), S(v.name)},
                   {S("Blocked"), v.blocked ? QVariant(S(v.blocked)) : QVariant()},
                   {S("TaxNumber"), S("0105550001234")},
                   {S("TaxCode"), tax7},
                   {S("DueDays"), 30},
                   {S("CreditLimit"), v.credit},
                   {S("OpenAccount"), QDate(year - 3, 1, 15)},
                   {S("DirectVendor"), S("N")},
                   {S("VendorImport"), v.currency ? S("Y") : S("N")},
                   {S("ReplenishmentType"), S(v.replenishment)},
                   {S("UseFranchise"), S(v.franchise)},
                   {S("VendorCurrentStatus"), S("A")},
                   {S("POCurrencyId"), v.currency ? usd : thb},
                   {S("VendorCurrency"), v.currency ? usd : thb},
                   {S("Price_IE"), S("E")},
                   {S("PaymentChannel"), S("BANK TRANSFER")},
                   {S("Address1"), S("123 ถนนสุขุมวิท")},
                   {S("Address2"), S("แขวงคลองเตย เขตคลองเตย")},
                   {S("Province"), bangkok},
                   {S("ZipCode"), S("10110")},
                   {S("PhoneNo"), S("02-123-4567")},
                   {S("FaxNo"), S("02-123-4568")},
                   {S("ShipAddr1"), S("99 ถนนบางนา-ตราด")},
                   {S("ShipProvince"), bangkok},
                   {S("ShipPhone"), S("02-765-4321")},
                   {S("LeadTimeDelivery"), 7},
                   {S("SCRCode"), S("S1")},
                   {S("OrderDayMon"), S("Y")},
                   {S("OrderDayThu"), S("Y")}});
        // The code-to-id map is filled as each vendor is inserted, so the contact row can look up
        // the vendor just added.
        vendorIds.insert(S(v.code), lastId(db));
        // An empty contact string, as for V008, writes no vendorcontact row.
        if (*v.contact)
            insertRow(db, S("vendorcontact"),
                      {{S("vendor"), vendorIds.value(S(v.code))},
                       {S("Name"), S(v.contact)},
                       {S("PhoneNo"), S("081-234-5678")}});
    }
    // Runs inside this transaction and needs the vendor ids collected above.
    seedVendorAttributes(db, vendorIds);

    // Products: (code, Thai name, kind, stock unit, purchase unit, fraction, price)
    struct Product {
        const char* code;
        const char* name;
        const char* kind;
        const char* small;
        const char* big;
        int fraction;
        double price;
    };
    const Product products[] = {
        {"P0001", "ปากกาลูกลื่น สีน้ำเงิน", "P", "ด้าม", "กล่อง", 12, 5.50},
        {"P0002", "ปากกาลูกลื่น สีแดง", "P", "ด้าม", "กล่อง", 12, 5.50},
        {"P0003", "ดินสอ 2B", "P", "แท่ง", "โหล", 12, 4.00},
        {"P0004", "กระดาษ A4 80 แกรม", "P", "รีม", "กล่อง", 5, 115.00},
        {"P0005", "แฟ้มเอกสาร สันกว้าง", "P", "เล่ม", "แพ็ค", 10, 45.00},
        {"P0006", "ลวดเย็บกระดาษ เบอร์ 10", "P", "กล่อง", "แพ็ค", 24, 8.00},
        {"P0007", "เทปใส 1 นิ้ว", "P", "ม้วน", "แถว", 8, 12.00},
        {"P0008", "หลอดไฟ LED 18 วัตต์", "P", "หลอด", "ลัง", 25, 89.00},
        {"P0009", "สายไฟ VAF 2x1.5", "P", "เมตร", "ม้วน", 100, 9.75},
        {"P0010", "ปลั๊กพ่วง 4 ช่อง", "P", "อัน", "กล่อง", 10, 259.00},
        {"P0011", "เบรกเกอร์ 32 แอมป์", "P", "ตัว", "กล่อง", 12, 185.00},
        {"P0012", "น้ำดื่ม 600 มล.", "P", "ขวด", "แพ็ค", 12, 6.00},
        {"P0013", "กาแฟสำเร็จรูป 3in1", "P", "ซอง", "ลัง", 240, 3.25},
        {"P0014", "กระดาษทิชชู่", "P", "ม้วน", "แพ็ค", 6, 11.00},
        {"P0015", "น้ำยาล้างจาน 500 มล.", "P", "ขวด", "ลัง", 12, 29.00},
        {"P0016", "ถุงมือผ้า", "P", "คู่", "โหล", 12, 15.00},
        {"P0017", "หมึกพิมพ์เลเซอร์ สีดำ", "P", "ตลับ", "กล่อง", 1, 1890.00},
        {"P0018", "สมุดบัญชี 100 แผ่น", "P", "เล่ม", "แพ็ค", 10, 35.00},
        {"P0019", "ตะปู 2 นิ้ว", "P", "กิโลกรัม", "ลัง", 20, 55.00},
        {"P0020", "สีน้ำอะครีลิค สีขาว", "P", "แกลลอน", "ลัง", 4, 450.00},
        {"P0021", "ไม้อัด 4 มม.", "P", "แผ่น", "มัด", 20, 210.00},
        {"P0022", "กระเบื้องปูพื้น 60x60", "P", "แผ่น", "กล่อง", 4, 95.00},
        {"S0001", "ค่าบริการซ่อมเครื่องปรับอากาศ", "S", "ครั้ง", "ครั้ง", 1, 1500.00},
        {"S0002", "ค่าบริการทำความสะอาดสำนักงาน", "S", "เดือน", "เดือน", 1, 12000.00},
        {"S0003", "ค่าขนส่งสินค้า", "S", "เที่ยว", "เที่ยว", 1, 800.00},
        {"S0004", "ค่าบริการตรวจเช็คลิฟต์", "S", "ครั้ง", "ครั้ง", 1, 3500.00},
        {"M0001", "ค่าน้ำประปา", "M", "เดือน", "เดือน", 1, 0.00},
        {"M0002", "ค่าไฟฟ้า", "M", "เดือน", "เดือน", 1, 0.00},
        {"M0003", "ค่าเครื่องดื่มรับรองลูกค้า", "M", "ครั้ง", "ครั้ง", 1, 0.00},
        {"M0004", "ค่าน้ำมันรถยนต์", "M", "ลิตร", "ลิตร", 1, 35.50},
    };
    // n numbers the products from 1 in table order. It sets each product's barcode and its opening
    // stock.
    int n = 0;
    QHash<QString, int> productIds;
    // The one PGROUP row, assigned to every product.
    const int pgroup = Query(db, S("SELECT Id FROM Misc WHERE GroupCode = 'PGROUP'")).open().field(S("Id")).asInt();
    // Most fields are the same for every product. The special cases are picked by code: P0010 is
    // serial-controlled, P0015 lot-controlled, P0022 inactive for buying, P0012 ordered in full
    // cases and P0021 priced by area. Services and expenses (kinds S and M) get no default
    // warehouse.
    for (const Product& p : products) {
        ++n;
        insertRow(db, S("Product"),
                  {{S("Code"), S(p.code)},
                   {S("ThaiName"), S(p.name)},
                   {S("EngName"), S(p.code)},
                   {S("ProductType"), S(p.kind)},
                   {S("PriceIE"), S("E")},
                   {S("UseSerial"), p.code == QLatin1String("P0010") ? S("Y") : S("N")},
                   {S("LotControl"), p.code == QLatin1String("P0015") ? S("Y") : S("N")},
                   {S("TaxCode"), tax7},
                   {S("DefaultWh"), S(p.kind) == QLatin1String("P") ? QVariant(mainWh) : QVariant()},
                   {S("Blocked"), S("N")},
                   {S("MasterCode"), S("N")},
                   {S("Negative"), S("N")},
                   {S("Cartons"), p.fraction},
                   {S("CostMoving"), p.price},
                   {S("BuyingCode"), p.code == QLatin1String("P0022") ? S("Inactive") : S("Active")},
                   {S("ProductGroup"), pgroup},
                   {S("Remark"), S(p.kind) == QLatin1String("P") ? S("สินค้าหลัก") : QString()},
                   // Water is ordered in whole cases of 12; plywood is priced by its area.
                   {S("MinOrderPack"), p.code == QLatin1String("P0012") ? QVariant(1) : QVariant()},
                   {S("MinOrderPcsCase"), p.code == QLatin1String("P0012") ? QVariant(12) : QVariant()},
                   {S("PriceByVolumn"), p.code == QLatin1String("P0021") ? S("Y") : S("N")},
                   {S("Size_W"), p.code == QLatin1String("P0021") ? QVariant(122.0) : QVariant()},
                   {S("Size_L"), p.code == QLatin1String("P0021") ? QVariant(244.0) : QVariant()}});
        // Kept by code for the links, lots, orders and attributes that refer to products.
        const int productId = lastId(db);
        productIds.insert(S(p.code), productId);
        // Thirteen-digit barcodes: "885" plus n padded to ten digits, followed by the unit suffix.
        // The fourth product's stock unit gets "8850000000004" + "1" and its larger unit ends in
        // "2".
        const QString bar = QStringLiteral("885%1").arg(n, 10, 10, QLatin1Char('0'));
        insertRow(db, S("ProductUnits"),
                  {{S("Product"), productId},
                   {S("UnitName"), S(p.small)},
                   {S("UnitDesc"), S(p.small)},
                   {S("Fraction"), 1},
                   {S("BarCode"), bar + u'1'},
                   {S("PurcFlag"), S("Y")},
                   {S("SaleFlag"), S("Y")},
                   {S("StockUnitFlag"), S("Y")},
                   {S("SmallUnitFlag"), S("Y")},
                   {S("PurcPrice"), p.price},
                   {S("PurcPriceBaht"), p.price}});
        // A larger purchase unit is added only when the fraction exceeds 1, priced at the stock
        // unit's price times the fraction. P0004 at 115.00 with 5 per box gets a box at 575.00,
        // while P0017, with fraction 1, has a single unit.
        if (p.fraction > 1)
            insertRow(db, S("ProductUnits"),
                      {{S("Product"), productId},
                       {S("UnitName"), S(p.big)},
                       {S("UnitDesc"), S(p.big)},
                       {S("Fraction"), p.fraction},
                       {S("BarCode"), bar + u'2'},
                       {S("PurcFlag"), S("Y")},
                       {S("SaleFlag"), S("N")},
                       {S("StockUnitFlag"), S("N")},
                       {S("SmallUnitFlag"), S("N")},
                       {S("PurcPrice"), p.price * p.fraction},
                       {S("PurcPriceBaht"), p.price * p.fraction}});
        // Only goods (kind P) get opening stock in the main warehouse, 10 × n units. P0004, the
        // fourth product, starts with 40.
        if (S(p.kind) == QLatin1String("P"))
            insertRow(db, S("ProductOnHand"), {{S("product"), productId}, {S("warehouse"), mainWh}, {S("balanceyear"), year},
                                               {S("quantity"), 10.0 * n}});
    }
    // The helpers below use the id maps built above and write inside this same transaction.
    seedProductLinks(db, productIds, vendorIds);
    seedLotsAndSerials(db, productIds, mainWh, today);
    seedOtherModules(db, productIds, vendorIds, bangkok, mainWh, today);

    seedSeries(db, year);
    seedForms(db);
    // Last year's periods are locked and this year's are open, so dates in the previous year fall
    // in locked months.
    seedPeriods(db, year - 1, true);
    seedPeriods(db, year, false);

    // The single Config row, id 1. The PO amount levels of 10,000 and 100,000 decide which
    // approver level an order needs, and orders up to 5,000 are approved automatically.
    insertRow(db, S("Config"),
              {{S("id"), 1}, {S("BranchCode"), S("HQ")}, {S("RunYear"), year}, {S("MainCurrencyId"), thb},
               {S("AutoRunDocMonth"), S("N")}, {S("AutoGenGL"), S("N")}, {S("LockInputProject"), S("N")},
               {S("MrRefPO"), S("N")}, {S("EditPricePO"), S("Y")}, {S("PurchasePriceDecimal"), 2},
               {S("Purc_IE"), S("E")}, {S("Default_IE"), S("E")}, {S("PO_Approved"), S("Y")},
               {S("PO_LimitAutoApproved"), 5000}, {S("PoAmountLevel1"), 10000}, {S("PoAmountLevel2"), 100000}, {S("PORQ_Approved"), S("Y")}, {S("SearchProductNo"), 1},
               {S("SearchProductMethod"), 1}, {S("DisplayFraction"), S("Y")}, {S("UnitLeft"), S("[")},
               {S("UnitRight"), S("]")}, {S("OnhandDecimal"), 0}, {S("purcunlockcredit"), S("N")},
               {S("SearchWHShowStock"), S("Y")}, {S("Islocation"), S("N")}});
    // The chat group asked to approve orders, and the channel that pushes to it.
    Query(db,
          S("UPDATE Config SET LineChannelToken = 'demo-channel-access-token', "
            "LineTokenPoApproveLevel1 = 'C0000000000000000000000000demo01'"))
        .exec();
    // The accounts purchase vouchers post to, from the chart of a Thai trading company.
    const char* const accounts[][3] = {
        {"INVENTORY", "1150-00", "สินค้าคงเหลือ"},      {"EXPENSE", "5300-00", "ค่าใช้จ่ายในการดำเนินงาน"},
        {"INPUTVAT", "1154-00", "ภาษีซื้อ"},             {"PAYABLE", "2110-00", "เจ้าหนี้การค้า"},
        {"CASH", "1111-00", "เงินสด"},                   {"DELIVERY", "2190-01", "ค่าขนส่งค้างจ่าย"},
        {"LAOTAX", "2190-02", "ภาษีอื่นค้างจ่าย"},        {"EXCISE", "2190-03", "ภาษีสรรพสามิตค้างจ่าย"},
    };
    // Each role pairs with the account code and name that purchase postings use for it.
    for (const auto& a : accounts)
        insertRow(db, S("PurchaseAccountMap"), {{S("Role"), S(a[0])}, {S("AccountCode"), S(a[1])}, {S("AccountName"), S(a[2])}});
    tx.commit();
}

// Adds five requisitions in different states, with one order made from one of them, and one order
// of 12,600 that waits for approval. It needs seedDemoCompany's vendor V001, tax V7, THB and
// warehouse WA999999. Ids it cannot find come back as 0.
void seedDemoRequisitions(Database& db, QDate today)
{
    db::Transaction tx(db);
    // Returns the first column of the first row, or 0 when the query finds nothing.
    auto id = [&db](const QString& sql) {
        Query q(db, sql);
        q.open();
        return q.isEmpty() ? 0 : q.rowValues(0).value(0).toInt();
    };
    const int vendor = id(S("SELECT Id FROM Vendor WHERE Code = 'V001'"));
    const int tax = id(S("SELECT Id FROM Tax WHERE Code = 'V7'"));
    const int thb = id(S("SELECT Id FROM Misc WHERE GroupCode = 'CURRENCY' AND Code = 'THB'"));
    // WA999999 is the warehouse that receives what the branch buys itself. Every line here is
    // delivered there.
    const int wh = id(S("SELECT Id FROM Warehouse WHERE Code = 'WA999999'"));
    const QString yy = QString::number(today.year() % 100).rightJustified(2, u'0');
    // (number suffix, approved, cleared, cancelled, referred to by an order, remark)
    struct Rq {
        int no;
        const char* approved;
        const char* clear;
        const char* del;
        bool ordered;
        const char* remark;
    };
    const Rq rqs[] = {
        {1, "N", "N", "N", false, "รออนุมัติ: เครื่องเขียนประจำเดือน"},
        {2, "Y", "N", "N", false, "อนุมัติแล้ว: กระดาษสำหรับฝ่ายบัญชี"},
        {3, "Y", "N", "N", true, "ออกใบสั่งซื้อแล้ว"},
        {4, "Y", "Y", "N", false, "ล้างใบขอซื้อแล้ว"},
        {5, "N", "N", "Y", false, "ยกเลิก: ขอซื้อซ้ำ"},
    };
    // Pens by the box of 12 and reams of paper, at the vendor's list price, prices before VAT.
    const std::tuple<const char*, const char*, double, double> items[] = {
        {"P0001", "กล่อง", 2, 66.0}, {"P0004", "รีม", 10, 115.0}, {"P0007", "แถว", 3, 96.0}};
    // Each requisition carries the same three lines, so all five have the same amounts and differ
    // only in their number, date and state flags.
    for (const Rq& r : rqs) {
        // The number is "RQ", the two-digit year and 90000000 + no padded to eight digits.
        // Requisition 3 in a year ending in 07 becomes RQ0790000003.
        const QString number = S("RQ%1%2").arg(yy).arg(90000000 + r.no, 8, 10, QLatin1Char('0'));
        // Dates step two days apart, from eight days ago for requisition 1 to today for
        // requisition 5.
        const QDate date = today.addDays(-10 + 2 * r.no);
        double sum = 0;
        for (const auto& [code, unit, qty, price] : items)
            sum += qty * price;
        // VAT at 7% rounded to satang. The lines total 2 × 66 + 10 × 115 + 3 × 96 = 1,570, so VAT
        // is round(10,990) / 100 = 109.90 and the total is 1,679.90.
        const double vat = std::round(sum * 7) / 100;
        insertRow(db, S("PoRQHd"),
                  {{S("DelFlag"), S(r.del)},
                   {S("PoRQType"), S("A")},
                   {S("PoRQNo"), number},
                   {S("PoRQDate"), date},
                   {S("Vendor"), vendor},
                   {S("ShipDate"), date.addDays(7)},
                   {S("CreditDays"), 30},
                   {S("Reference"), S("ฝ่ายจัดซื้อ")},
                   {S("Remark"), S(r.remark)},
                   {S("TaxCode"), tax},
                   {S("TaxRate"), 7.0},
                   {S("Price_IE"), S("E")},
                   {S("TaxAmt"), sum},
                   {S("NoTaxAmt"), 0.0},
                   {S("TaxCal"), vat},
                   {S("TaxTotal"), vat},
                   {S("Total"), sum + vat},
                   {S("Clear"), S(r.clear)},
                   {S("Posted"), S("N")},
                   {S("Imported"), S("N")},
                   {S("Approved"), S(r.approved)},
                   {S("canusetax"), S("Y")},
                   {S("SubType"), S("01")},
                   {S("ToBranchCode"), S("HQ")},
                   {S("CurrencyId"), thb},
                   {S("Rate"), 1.0},
                   {S("RemarkDel"), *r.del == 'Y' ? QVariant(S("ขอซื้อซ้ำกับใบก่อนหน้า")) : QVariant()}});
        // The header id every line of this requisition refers to.
        const int hd = lastId(db);
        int line = 0;
        for (const auto& [code, unit, qty, price] : items) {
            // The unit is found by its name, so the same product can be taken in its box unit or
            // its stock unit. For the box of pens, fraction 12, two boxes leave a back order of 24
            // pieces.
            Query u(db,
                    S("SELECT u.Id, u.Fraction, u.Product FROM ProductUnits u JOIN Product p ON p.Id = u.Product "
                      "WHERE p.Code = :Code AND u.UnitName = :Unit"));
            u.bind(S("Code"), S(code)).bind(S("Unit"), S(unit)).open();
            insertRow(db, S("PoRQDt"),
                      {{S("PoRQHd"), hd},
                       {S("PoRQRecNo"), ++line},
                       {S("PoRQDate"), date},
                       {S("Product"), u.field(S("Product")).variant()},
                       {S("ProductUnits"), u.field(S("Id")).variant()},
                       {S("Fraction"), u.field(S("Fraction")).asFloat()},
                       {S("TaxCode"), tax},
                       {S("TaxRate"), 7.0},
                       {S("Quantity"), qty},
                       {S("Price"), price},
                       {S("DiscountAmt"), 0.0},
                       {S("ProductAmount"), qty * price},
                       {S("Total"), qty * price},
                       {S("ShipDate"), date.addDays(7)},
                       {S("Warehouse"), wh},
                       {S("Received"), 0.0},
                       {S("BackOrder"), qty * u.field(S("Fraction")).asFloat()},
                       {S("Clear"), S(r.clear)},
                       {S("ClearRemark"), *r.clear == 'Y' ? QVariant(S("Clear Data")) : QVariant()},
                       {S("Approved"), S(r.approved)}});
            // Only requisition 3 leads to an order, made from its first line alone. The order is
            // linked to the header through porqhd and to that line through PoRQDt.
            if (r.ordered && line == 1) {
                const int rqLine = lastId(db);
                // This order's number is fixed at 90000001, which is used once because only one
                // requisition is marked as ordered.
                const QString po = S("PO%1%2").arg(yy).arg(90000001, 8, 10, QLatin1Char('0'));
                insertRow(db, S("PoHd"),
                          {{S("DelFlag"), S("N")},
                           {S("PoType"), S("P")},
                           {S("PoNo"), po},
                           {S("PoDate"), date.addDays(1)},
                           {S("Vendor"), vendor},
                           {S("TaxCode"), tax},
                           {S("TaxRate"), 7.0},
                           {S("Price_IE"), S("E")},
                           {S("TaxAmt"), qty * price},
                           {S("TaxCal"), std::round(qty * price * 7) / 100},
                           {S("TaxTotal"), std::round(qty * price * 7) / 100},
                           {S("Total"), qty * price + std::round(qty * price * 7) / 100},
                           {S("Clear"), S("N")},
                           {S("Posted"), S("N")},
                           {S("Approved"), S("Y")},
                           {S("porqhd"), hd},
                           {S("SubType"), S("01")},
                           {S("ToBranchCode"), S("HQ")}});
                insertRow(db, S("PoDt"),
                          {{S("PoHd"), lastId(db)},
                           {S("PoRecNo"), 1},
                           {S("PoDate"), date.addDays(1)},
                           {S("Product"), u.field(S("Product")).variant()},
                           {S("ProductUnits"), u.field(S("Id")).variant()},
                           {S("Fraction"), u.field(S("Fraction")).asFloat()},
                           {S("TaxCode"), tax},
                           {S("TaxRate"), 7.0},
                           {S("Quantity"), qty},
                           {S("Price"), price},
                           {S("ProductAmount"), qty * price},
                           {S("Total"), qty * price},
                           {S("Warehouse"), wh},
                           {S("BackOrder"), qty * u.field(S("Fraction")).asFloat()},
                           {S("PoRQDt"), rqLine}});
            }
        }
    }
    // An order waiting for its approver: 12,600 before VAT, above the first
    // amount level, so a level-2 approver releases it and a level-1 one cannot.
    {
        // The line prices give 200 × 5.5 + 100 × 115 = 12,600. VAT is 882.00 and the total
        // 13,482.00.
        const QString po = S("PO%1%2").arg(yy).arg(90000002, 8, 10, QLatin1Char('0'));
        const std::vector<std::tuple<const char*, double, double>> waiting{{"P0001", 200, 5.5}, {"P0004", 100, 115}};
        double net = 0;
        for (const auto& [code, qty, price] : waiting)
            net += qty * price;
        // Rounded the same way as the requisitions: round(12,600 × 7) / 100 = 882.
        const double vat = std::round(net * 7) / 100;
        insertRow(db, S("PoHd"),
                  {{S("DelFlag"), S("N")}, {S("PoType"), S("P")},        {S("PoNo"), po},
                   {S("PoDate"), today},   {S("Vendor"), vendor},        {S("TaxCode"), tax},
                   {S("TaxRate"), 7.0},    {S("Price_IE"), S("E")},      {S("TaxAmt"), net},
                   {S("NoTaxAmt"), 0.0},   {S("TaxCal"), vat},           {S("TaxTotal"), vat},
                   {S("Total"), net + vat}, {S("Clear"), S("N")},        {S("Posted"), S("N")},
                   {S("Approved"), S("N")}, {S("CheckIn"), S("N")},      {S("CreditDays"), 30},
                   {S("SubType"), S("01")}, {S("ToBranchCode"), S("HQ")}, {S("Rate"), 1.0}, {S("CurrencyId"), thb},
                   {S("Reference"), S("สั่งซื้อเพิ่มสำหรับงานสิ้นปี")}});
        const QVariant hd = lastId(db);
        int rec = 0;
        for (const auto& [code, qty, price] : waiting) {
            // Each line is in the product's stock unit, the one flagged as the small unit, so its
            // fraction is 1 and its back order equals the quantity.
            Query u(db, S("SELECT u.Id, u.Product FROM ProductUnits u JOIN Product p ON p.Id = u.Product "
                          "WHERE p.Code = :C AND u.SmallUnitFlag = 'Y'"));
            u.bind(S("C"), S(code)).open();
            insertRow(db, S("PoDt"),
                      {{S("PoHd"), hd},          {S("PoRecNo"), ++rec}, {S("PoDate"), today},
                       {S("Product"), u.field(S("Product")).variant()},
                       {S("ProductUnits"), u.field(S("Id")).variant()},
                       {S("Fraction"), 1.0},     {S("TaxCode"), tax},   {S("TaxRate"), 7.0},
                       {S("Quantity"), qty},     {S("Price"), price},   {S("ProductAmount"), qty * price},
                       {S("Total"), qty * price}, {S("Warehouse"), wh}, {S("Received"), 0.0},
                       {S("BackOrder"), qty},    {S("Clear"), S("N")}});
        }
    }
    tx.commit();
}

// Creates the configuration and DEMO databases on `server`, installs and seeds both, registers
// DEMO as company 1, and gathers statistics so their upgrade stamps still hold. When either
// database already exists, nothing is created or changed.
void createDemoServer(const db::ServerName& server, QDate today)
{
    // Checking both names first means a failure later can drop both databases without touching one
    // that existed before this call.
    for (const QString& name : {ConfigDb, S("DEMO")})
        if (Database::exists(server, name))
            throw DatabaseError(S("Database '%1' already exists on %2; it is left as it is").arg(name, server.describe()));
    try {
        Database::create(server, ConfigDb);
        Database::create(server, S("DEMO"));
        // Connections are opened under names, and the same names close them below, on success and
        // on failure.
        Database& cfg = Database::open(S("install-config"), server, ConfigDb);
        installConfigDatabase(cfg);
        seedConfigDatabase(cfg);
        registerCompany(cfg, 1, S("DEMO"), S("DEMO"), S("บริษัท เมอริด็อกซ์ เทรดดิ้ง จำกัด"), today.year());
        Database& company = Database::open(S("install-company"), server, S("DEMO"));
        installCompanyDatabase(company);
        seedDemoCompany(company, today);
        // The company's identities are reset after seeding, because the seed gives some rows
        // explicit ids.
        resetIdentities(company, schema::companySchema());
        // Statistics are gathered last, once every row is written, through analyse, which keeps
        // each database's upgrade stamp.
        analyse(cfg, schema::configUpgrades());
        analyse(company, schema::companyUpgrades());
    } catch (...) {
        // A half-made server would refuse the next attempt; take it away.
        Database::close(S("install-config"));
        Database::close(S("install-company"));
        // Drop errors are swallowed, so the exception that started the cleanup is the one
        // rethrown.
        for (const QString& name : {ConfigDb, S("DEMO")})
            try {
                Database::drop(server, name);
            } catch (...) {
            }
        // The caller sees the original failure after both databases are removed.
        throw;
    }
    Database::close(S("install-config"));
    Database::close(S("install-company"));
}

// Adds the order chain to an existing DEMO company: five requisitions from V001, with orders that
// are open, partly done, done or cancelled, and one requisition with no order. A further order
// mixes lot, serial and plain goods. All of it goes into WA999999 with nothing received yet, and
// finally the PO and PORQ series move past the demo's numbers.
void seedDemoOrders(const db::ServerName& server, QDate today)
{
    Database& db = Database::open(S("install-orders"), server, S("DEMO"));
    {
        db::Transaction tx(db);
        // Looks a row's id up by its Code and returns it as a QVariant, so a missing row binds as
        // whatever the empty result gives instead of failing here.
        auto idOf = [&](const QString& table, const QString& code) {
            return Query(db, S("SELECT Id FROM %1 WHERE Code = :C").arg(table))
                .bind(S("C"), code)
                .open()
                .field(S("Id"))
                .variant();
        };
        const QVariant vendor = idOf(S("Vendor"), S("V001"));
        const QVariant tax = idOf(S("Tax"), S("V7"));
        // The main currency is read from Config instead of from Misc, so these orders use whatever
        // seedDemoCompany stored as THB.
        const QVariant thb =
            Query(db, S("SELECT MainCurrencyId FROM Config")).open().field(S("MainCurrencyId")).variant();
        const QVariant wh = idOf(S("Warehouse"), S("WA999999"));
        const QString yy = QString::number(today.year() % 100).rightJustified(2, u'0');
        // (product, quantity, price); the order takes every line in full.
        const std::vector<std::tuple<const char*, double, double>> lines{
            {"P0001", 24, 5.5}, {"P0004", 10, 115}, {"P0005", 6, 45}, {"P0007", 16, 12}};
        struct Order {
            const char* state; // open, part, done, cancelled
            int number;
        };
        int n = 0;
        // The state decides the documents. "open", "part" and "done" get an order with lines,
        // "cancelled" an order header marked deleted with no lines, and "new" only the
        // requisition.
        for (const Order& o :
             {Order{"open", 1}, Order{"part", 2}, Order{"done", 3}, Order{"cancelled", 4}, Order{"new", 5}}) {
            ++n;
            // The requisition takes the loop count and the order takes the state's number, both
            // padded to eight digits. The third state gives RQ…00000003 and PO…00000003.
            const QString rqNo = S("RQ%1%2").arg(yy).arg(n, 8, 10, QLatin1Char('0'));
            const QString poNo = S("PO%1%2").arg(yy).arg(o.number, 8, 10, QLatin1Char('0'));
            const QString state = QString::fromLatin1(o.state);
            // Orders fall on the nine to five days before today, and each requisition is dated two
            // days before its order.
            const QDate date = today.addDays(-10 + n);
            double net = 0;
            for (const auto& [code, qty, price] : lines)
                net += qty * price;
            const double vat = std::round(net * 7) / 100;
            // A requisition that became a live order is marked cleared, and that order is marked
            // checked in the day after its date.
            const bool ordered = state != u"new" && state != u"cancelled";
            insertRow(db, S("PoRQHd"),
                      {{S("DelFlag"), S("N")},
                       {S("PoRQType"), S("A")},
                       {S("PoRQNo"), rqNo},
                       {S("PoRQDate"), date.addDays(-2)},
                       {S("Vendor"), vendor},
                       {S("ShipDate"), date.addDays(7)},
                       {S("Reference"), S("ขอซื้อวัสดุสำนักงานประจำเดือน")},
                       {S("Remark"), S("ส่งที่คลังสำนักงานใหญ่")},
                       {S("TaxCode"), tax},
                       {S("TaxRate"), 7.0},
                       {S("Price_IE"), S("E")},
                       {S("TaxAmt"), net},
                       {S("NoTaxAmt"), 0.0},
                       {S("TaxCal"), vat},
                       {S("TaxTotal"), vat},
                       {S("Total"), net + vat},
                       {S("CurrencyId"), thb},
                       {S("Rate"), 1.0},
                       {S("Approved"), S("Y")},
                       {S("Clear"), ordered ? S("Y") : S("N")},
                       {S("ToBranchCode"), S("HQ")}});
            const QVariant rq = lastId(db);
            QVariant po;
            // po stays a null QVariant for the "new" state, but no order line is written for it,
            // because ordered is false there too.
            if (state != u"new") {
                // Received only by the demo's receipts, made afterwards through
                // the receipt's own save (seedDemoReceipts), so every posting holds.
                insertRow(db, S("PoHd"),
                          {{S("DelFlag"), state == u"cancelled" ? S("Y") : S("N")},
                           {S("PoType"), S("P")},
                           {S("PoNo"), poNo},
                           {S("PoDate"), date},
                           {S("Printed"), S("Y")},
                           {S("Vendor"), vendor},
                           {S("ShipDate"), date.addDays(7)},
                           {S("CreditDays"), 30},
                           {S("Reference"), S("ขอซื้อวัสดุสำนักงานประจำเดือน")},
                           {S("Remark"), S("ส่งที่คลังสำนักงานใหญ่")},
                           {S("TaxCode"), tax},
                           {S("TaxRate"), 7.0},
                           {S("Price_IE"), S("E")},
                           {S("TaxAmt"), net},
                           {S("NoTaxAmt"), 0.0},
                           {S("TaxCal"), vat},
                           {S("TaxTotal"), vat},
                           {S("Total"), net + vat},
                           {S("Clear"), S("N")},
                           {S("Posted"), S("N")},
                           {S("Imported"), S("N")},
                           {S("PaidType"), S("T")},
                           {S("Approved"), S("Y")},
                           {S("CanUseTax"), S("Y")},
                           {S("AttnName"), S("คุณสมศรี ใจงาม")},
                           {S("porqhd"), rq},
                           {S("SubType"), S("01")},
                           {S("CurrencyId"), thb},
                           {S("Rate"), 1.0},
                           {S("ToBranchCode"), S("HQ")},
                           {S("CheckIn"), ordered ? S("Y") : S("N")},
                           {S("CheckInDate"), ordered ? QVariant(date.addDays(1)) : QVariant()},
                           {S("RemarkDel"), state == u"cancelled" ? QVariant(S("สั่งซ้ำกับใบสั่งซื้อเดิม")) : QVariant()}});
                po = lastId(db);
            }
            // The four lines total 24 × 5.5 + 10 × 115 + 6 × 45 + 16 × 12 = 1,744, so each
            // document carries VAT 122.08 and a total of 1,866.08.
            int rec = 0;
            for (const auto& [code, qty, price] : lines) {
                ++rec;
                const QVariant product = idOf(S("Product"), S(code));
                // Each line uses the product's stock unit, so Fraction 1 and BackOrder equals the
                // quantity.
                const QVariant unit = Query(db,
                                            S("SELECT Id FROM ProductUnits WHERE Product = :P AND SmallUnitFlag = 'Y'"))
                                          .bind(S("P"), product)
                                          .open()
                                          .field(S("Id"))
                                          .variant();
                insertRow(db, S("PoRQDt"),
                          {{S("PoRQHd"), rq},
                           {S("PoRQRecNo"), rec},
                           {S("PoRQDate"), date.addDays(-2)},
                           {S("Product"), product},
                           {S("ProductUnits"), unit},
                           {S("Fraction"), 1.0},
                           {S("TaxCode"), tax},
                           {S("TaxRate"), 7.0},
                           {S("Quantity"), qty},
                           {S("Price"), price},
                           {S("ProductAmount"), qty * price},
                           {S("Total"), qty * price},
                           {S("ShipDate"), date.addDays(7)},
                           {S("Approved"), S("Y")},
                           {S("Clear"), ordered ? S("Y") : S("N")}});
                // Read before the skip, so every requisition line is written whether or not an
                // order line follows.
                const QVariant rqLine = lastId(db);
                // A cancelled order keeps its header; its lines are gone.
                if (!ordered)
                    continue;
                // The order line takes the requisition line's record number and points back at it
                // through PoRQDt.
                insertRow(db, S("PoDt"),
                          {{S("PoHd"), po},
                           {S("PoRecNo"), rec},
                           {S("PoDate"), date},
                           {S("Product"), product},
                           {S("ProductUnits"), unit},
                           {S("Fraction"), 1.0},
                           {S("TaxCode"), tax},
                           {S("TaxRate"), 7.0},
                           {S("Quantity"), qty},
                           {S("Price"), price},
                           {S("ProductAmount"), qty * price},
                           {S("Total"), qty * price},
                           {S("ShipDate"), date.addDays(7)},
                           {S("Warehouse"), wh},
                           {S("Received"), 0.0},
                           {S("BackOrder"), qty},
                           {S("Clear"), S("N")},
                           {S("PoRQDt"), rqLine}});
            }
        }
        // An order waiting at the receiving branch with a lot-controlled and a
        // serial-controlled product beside a plain one, nothing received yet.
        {
            // Order number 5 is free, because the "new" state makes no order. Its lines total 66 +
            // 696 + 1,350 = 2,112, VAT 147.84.
            const QDate date = today.addDays(-2);
            const QString poNo = S("PO%1%2").arg(yy).arg(5, 8, 10, QLatin1Char('0'));
            const std::vector<std::tuple<const char*, double, double>> mixed{
                {"P0001", 12, 5.5}, {"P0015", 24, 29}, {"P0010", 3, 450}};
            double net = 0;
            for (const auto& [code, qty, price] : mixed)
                net += qty * price;
            const double vat = std::round(net * 7) / 100;
            insertRow(db, S("PoHd"),
                      {{S("DelFlag"), S("N")},          {S("PoType"), S("P")},
                       {S("PoNo"), poNo},               {S("PoDate"), date},
                       {S("Printed"), S("Y")},          {S("Vendor"), vendor},
                       {S("ShipDate"), date.addDays(3)}, {S("CreditDays"), 30},
                       {S("Reference"), S("สั่งซื้อสินค้าคงคลังประจำสัปดาห์")},
                       {S("Remark"), S("รับที่คลังสำนักงานใหญ่")},
                       {S("TaxCode"), tax},             {S("TaxRate"), 7.0},
                       {S("Price_IE"), S("E")},          {S("TaxAmt"), net},
                       {S("NoTaxAmt"), 0.0},            {S("TaxCal"), vat},
                       {S("TaxTotal"), vat},            {S("Total"), net + vat},
                       {S("Clear"), S("N")},            {S("Posted"), S("N")},
                       {S("Imported"), S("N")},         {S("PaidType"), S("T")},
                       {S("Approved"), S("Y")},         {S("CanUseTax"), S("Y")},
                       {S("SubType"), S("01")},         {S("CurrencyId"), thb},
                       {S("Rate"), 1.0},                {S("ToBranchCode"), S("HQ")},
                       {S("CheckIn"), S("Y")},          {S("CheckInDate"), today}});
            const QVariant po = lastId(db);
            int rec = 0;
            for (const auto& [code, qty, price] : mixed) {
                const QVariant product = idOf(S("Product"), S(code));
                const QVariant unit =
                    Query(db, S("SELECT Id FROM ProductUnits WHERE Product = :P AND SmallUnitFlag = 'Y'"))
                        .bind(S("P"), product)
                        .open()
                        .field(S("Id"))
                        .variant();
                insertRow(db, S("PoDt"),
                          {{S("PoHd"), po},          {S("PoRecNo"), ++rec},     {S("PoDate"), date},
                           {S("Product"), product},  {S("ProductUnits"), unit}, {S("Fraction"), 1.0},
                           {S("TaxCode"), tax},      {S("TaxRate"), 7.0},       {S("Quantity"), qty},
                           {S("Price"), price},      {S("ProductAmount"), qty * price},
                           {S("Total"), qty * price}, {S("ShipDate"), date.addDays(3)},
                           {S("Warehouse"), wh},     {S("Received"), 0.0},      {S("BackOrder"), qty},
                           {S("Clear"), S("N")}});
            }
        }
        // The series continues after the demo's own orders and requisitions.
        Query(db, S("UPDATE DocumentNo SET LastNo = 5 WHERE Code = 'PO-01'")).exec();
        // With LastNo at 5, the next PO and PORQ numbers from the series come after the five
        // numbers used above.
        Query(db, S("UPDATE DocumentNo SET LastNo = 5 WHERE Code = 'PORQ-01'")).exec();
        tx.commit();
    }
    // Statistics are gathered after the commit, with the company upgrades, so the stamp stays
    // valid.
    analyse(db, schema::companyUpgrades());
    Database::close(S("install-orders"));
}

namespace {

// Rows of one table written many to a statement: a server across the network
// answers each statement once instead of once per row.
class BatchInsert {
public:
    // `parent`: rows this table refers to, written before each batch of these.
    BatchInsert(Database& db, QString table, QStringList columns, BatchInsert* parent = nullptr)
        : m_db(db), m_table(std::move(table)), m_columns(std::move(columns)), m_parent(parent),
          m_rows(db.dialect().rowsPerInsert())
    {
        // One parameter name per cell, row-major: P0_0, P0_1, … then P1_0. A statement of k rows
        // uses the first k × columns names, so the same list serves both full and partial batches.
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_columns.size(); ++c)
                m_names << S("P%1_%2").arg(r).arg(c);
    }

    // `values` must have one value per column in column order, because the rows are kept flat.
    // When rows × columns values are pending, they are written at once.
    void add(const QVariantList& values)
    {
        m_pending << values;
        // The equality test assumes every call adds exactly one full row; with 100 rows of 9
        // columns, the 100th add writes 900 bound values.
        if (m_pending.size() == m_rows * m_columns.size()) {
            // The full-size statement is built once, on the first full batch, and reused for every
            // later one.
            if (!m_full)
                m_full = std::make_unique<Query>(m_db, statement(m_rows));
            write(*m_full);
        }
    }
    // Writes what is left; call before the commit.
    void flush()
    {
        // Nothing pending means nothing to write. This also makes a parent's flush before each
        // child batch cheap.
        if (m_pending.isEmpty())
            return;
        // The remainder gets a statement of its own size. 250 rows in batches of 100 leave 50 rows
        // for this statement.
        Query last(m_db, statement(static_cast<int>(m_pending.size() / m_columns.size())));
        write(last);
    }

private:
    // Builds the multi-row INSERT. Two rows of two columns give "INSERT INTO T (A,B) VALUES
    // (:P0_0,:P0_1),(:P1_0,:P1_1)".
    QString statement(int rows) const
    {
        QStringList tuples;
        for (int r = 0; r < rows; ++r)
            tuples << QStringLiteral("(:") + m_names.mid(r * m_columns.size(), m_columns.size()).join(QStringLiteral(",:"))
                          + u')';
        return S("INSERT INTO %1 (%2) VALUES %3").arg(m_table, m_columns.join(u','), tuples.join(u','));
    }
    // Writes every pending value through `q`, whose row count must match the pending rows, then
    // empties the buffer.
    void write(Query& q)
    {
        // The parent's pending rows go first, so every row this batch refers to is already in its
        // table.
        if (m_parent)
            m_parent->flush();
        for (int i = 0; i < m_pending.size(); ++i)
            q.bind(m_names[i], m_pending[i]);
        q.exec();
        m_pending.clear();
    }

    Database& m_db;
    QString m_table;
    QStringList m_columns;
    // Not owned; it must outlive this batch, as the product batch does for its units and stock in
    // createLargeCompany.
    BatchInsert* m_parent;
    // The dialect's row count per statement, fixed for this batch.
    int m_rows;
    QStringList m_names;  // parameter names, row by row
    // Pending values in one flat list, row after row, indexed in step with m_names.
    QVariantList m_pending;
    // Created on the first full batch and kept for reuse.
    std::unique_ptr<Query> m_full;
};

} // namespace

// Gathers statistics on every table the catalogue lists. Each statement runs through
// executeKeepingStamp with `scripts`, so a database stamped as upgraded stays stamped afterwards.
void analyse(Database& db, const std::vector<schema::UpgradeScript>& scripts)
{
    QStringList tables;
    Query catalogue(db, db.dialect().catalogueSql());
    // Only rows of kind 'T' are tables; columns and indexes are left out.
    for (catalogue.open(); !catalogue.eof(); catalogue.next())
        if (catalogue.field(S("Kind")).asString() == QLatin1String("T"))
            tables << catalogue.field(S("TableName")).asString();
    // The dialect decides which statements the engine needs for these tables.
    for (const QString& statement : db.dialect().analyseStatements(tables))
        executeKeepingStamp(db, scripts, statement);
}

// Makes a LARGE company with the demo data plus `warehouses` warehouses, `vendors` vendors and
// `products` products written in batches. It creates the configuration database first when it is
// missing and registers LARGE as company 2.
void createLargeCompany(const db::ServerName& server, int products, int vendors, int warehouses, QDate today)
{
    if (Database::exists(server, S("LARGE")))
        throw DatabaseError(S("Database 'LARGE' already exists on %1; it is left as it is").arg(server.describe()));
    // An existing configuration database is used as it is; only a new one is installed and seeded.
    const bool newConfig = !Database::exists(server, ConfigDb);
    if (newConfig)
        Database::create(server, ConfigDb);
    Database& cfg = Database::open(S("install-config"), server, ConfigDb);
    if (newConfig) {
        installConfigDatabase(cfg);
        seedConfigDatabase(cfg);
    }
    // Company 2 is registered even when the configuration database already existed, and its
    // statistics are gathered straight after.
    registerCompany(cfg, 2, S("LARGE"), S("LARGE"), S("บริษัท ลาร์จ ดิสทริบิวชั่น จำกัด"), today.year());
    analyse(cfg, schema::configUpgrades());
    Database::create(server, S("LARGE"));
    Database& db = Database::open(S("install-company"), server, S("LARGE"));
    installCompanyDatabase(db);
    // The bulk rows come after the ordinary demo data, which this call commits in its own
    // transaction.
    seedDemoCompany(db, today);

    // The bulk rows share one transaction; the flushes below must all run before its commit.
    db::Transaction tx(db);
    // Codes count from LW000 and names from 1, so warehouse 0 is "LW000" with name number 1.
    for (int w = 0; w < warehouses; ++w)
        insertRow(db, S("Warehouse"), {{S("Code"), S("LW%1").arg(w, 3, 10, QLatin1Char('0'))},
                                       {S("Name"), S("คลังสาขาที่ %1").arg(w + 1)}, {S("IsLocation"), S("N")}, {S("Blocked"), S("N")}});
    // Every tenth vendor, those with i % 10 == 9, is a distribution centre vendor; the rest buy
    // direct. Codes run LV000000, LV000001 and so on.
    BatchInsert v(db, S("Vendor"),
                  {S("Code"), S("Name"), S("Blocked"), S("CreditLimit"), S("VendorCurrentStatus"), S("Price_IE"),
                   S("ReplenishmentType"), S("UseFranchise"), S("TaxCode")});
    const int vendorTax = Query(db, S("SELECT Id FROM Tax WHERE Code = 'V7'")).open().field(S("Id")).asInt();
    for (int i = 0; i < vendors; ++i)
        v.add({S("LV%1").arg(i, 6, 10, QLatin1Char('0')), S("บริษัท ผู้ขายรายที่ %1 จำกัด").arg(i + 1), S("N"), 100000.0,
               S("A"), S("E"), i % 10 == 9 ? S("Distribution Center") : S("Direct Item"), S("N"), vendorTax});
    v.flush();
    // Products carry a VAT code and goods a default warehouse, as the lookups
    // expect. Their ids are given here, so units and stock can name them
    // without asking the server for each one.
    const int tax = Query(db, S("SELECT Id FROM Tax WHERE Code = 'V7'")).open().field(S("Id")).asInt();
    const int wh = Query(db, S("SELECT MIN(Id) AS W FROM Warehouse")).open().field(S("W")).asInt();
    // Product ids continue after the demo's products. Units and stock can name each product
    // without a read per row, and resetIdentities afterwards moves the identity past them.
    const int firstId = Query(db, S("SELECT COALESCE(MAX(Id), 0) + 1 AS N FROM Product")).open().field(S("N")).asInt();
    // The unit and stock batches name this one as their parent, so products reach the table before
    // any unit or stock row that refers to them.
    BatchInsert p(db, S("Product"),
                  {S("Id"), S("Code"), S("ThaiName"), S("ProductType"), S("PriceIE"), S("Blocked"), S("MasterCode"),
                   S("UseSerial"), S("LotControl"), S("TaxCode"), S("DefaultWh"), S("BuyingCode")});
    BatchInsert u(db, S("ProductUnits"),
                  {S("Product"), S("UnitName"), S("UnitDesc"), S("Fraction"), S("BarCode"), S("PurcFlag"), S("SaleFlag"),
                   S("StockUnitFlag"), S("SmallUnitFlag"), S("PurcPrice")},
                  &p);
    BatchInsert oh(db, S("ProductOnHand"), {S("product"), S("warehouse"), S("balanceyear"), S("quantity")}, &p);
    static const char* kinds[] = {"P", "P", "P", "S", "M"};
    // Kinds cycle P, P, P, S, M, so three products in five are goods. Only goods get the
    // lowest-numbered warehouse as default, and every 97th product from the first is blocked.
    for (int i = 0; i < products; ++i) {
        const int id = firstId + i;
        p.add({id, S("LP%1").arg(i, 7, 10, QLatin1Char('0')), S("สินค้าทดสอบรายการที่ %1").arg(i + 1), S(kinds[i % 5]),
               S("E"), i % 97 == 0 ? S("Y") : S("N"), S("N"), S("N"), S("N"), tax,
               i % 5 < 3 ? QVariant(wh) : QVariant(), S("Active")});
        const QString bar = S("99%1").arg(i, 10, 10, QLatin1Char('0'));
        // Prices run from 10 to 109 and repeat every hundred products. Product 150 costs 60, and
        // its box of 12 costs 720.
        const double price = 10.0 + i % 100;
        u.add({id, S("ชิ้น"), S("ชิ้น"), 1, bar + u'1', S("Y"), S("Y"), S("Y"), S("Y"), price});
        u.add({id, S("กล่อง"), S("กล่อง"), 12, bar + u'2', S("Y"), S("Y"), S("N"), S("N"), 12 * price});
        // Every product, services included, gets a stock row in that warehouse, with quantity i %
        // 500.
        oh.add({id, wh, today.year(), double(i % 500)});
    }
    // Flushed in dependency order. The children's flush would flush the product batch anyway, but
    // flushing products first keeps that order plain.
    p.flush();
    u.flush();
    oh.flush();
    tx.commit();
    // Needed because the products were given explicit ids.
    resetIdentities(db, schema::companySchema());
    analyse(db, schema::companyUpgrades());
    Database::close(S("install-config"));
    Database::close(S("install-company"));
}

} // namespace meridox::server
