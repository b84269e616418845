/*
 * Implements TDM, the company data module, kept as a single lazily created instance that reset()
 * can destroy. database() opens the "DMdata" connection on first use, and connect then loads
 * settings, periods and the main currency, and runs the afterConnect hook. The settings, period,
 * currency and tax data sets are each built on first access. closeConnection drops all four, and
 * ReloadConfig drops settings and periods, so the next access reads them again. useCompanyDatabase
 * can point the connection at a database other than the command line's. Both posting helpers go
 * through postHeader, which numbers, audits, applies and reads the header back, keeping any
 * refusal message for takeRefusal.
 */
#include "data/U_DM.h"

#include "data/CompanyDatabase.h"

#include "data/ModuleQueries.h"

#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/Transaction.h"
#include "platform/os/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "server/Installer.h"
#include "server/procedures/Procedures.h"

#include <utility>

namespace meridox {

using db::DataSet;
using db::Query;

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
const QString Connection = QStringLiteral("DMdata");
// The header query's parameter that takes the document number; the name is
// compared without regard to case and with or without its ':'.
bool isNumberParam(const QString& name, QString numberParam)
{
    // For example, a numberParam of ":IvNo" matches a parameter named "ivno".
    if (numberParam.startsWith(u':'))
        numberParam.remove(0, 1);
    return name.compare(numberParam, Qt::CaseInsensitive) == 0;
}

std::unique_ptr<TDM>& single()
{
    static std::unique_ptr<TDM> t;
    return t;
}

// Another company database than the command line's (useCompanyDatabase).
QString& switchedDatabase()
{
    static QString name;
    return name;
}
} // namespace

// A call for the database already connected, compared trimmed and without regard to case, does
// nothing. Otherwise the connection is closed and the name recorded before reconnecting. The
// afterConnect hook is detached meanwhile so the start-up step does not run again. It is put back
// whether the reconnect succeeds or throws, and the exception still reaches the caller.
void useCompanyDatabase(const QString& name)
{
    TDM& dm = TDM::instance();
    if (dm.isConnected() && companyDatabaseName().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    dm.closeConnection();
    switchedDatabase() = name.trimmed();
    const std::function<void()> steps = std::exchange(dm.afterConnect, nullptr);
    try {
        dm.database();
    } catch (...) {
        dm.afterConnect = steps;
        throw;
    }
    dm.afterConnect = steps;
}

QString companyDatabaseName()
{
    // An empty switched name falls back to the command line's company name.
    return switchedDatabase().isEmpty() ? Session::current().CompanyDbName.trimmed() : switchedDatabase();
}

TDM& TDM::instance()
{
    if (!single())
        single().reset(new TDM());
    return *single();
}

void TDM::reset()
{
    if (single())
        single()->closeConnection();
    single().reset();
    // Clearing the switched name lets a fresh instance connect to the command line's database
    // again.
    switchedDatabase().clear();
}

bool TDM::isConnected() const
{
    // An open connection that is lost counts as not connected. database(), by contrast, reopens
    // only a connection that is not open at all.
    return db::Database::isOpen(Connection) && !db::Database::get(Connection).isLost();
}

db::Database& TDM::database()
{
    // A lost connection is opened again by its next statement; the session values stay.
    if (!db::Database::isOpen(Connection))
        connect();
    return db::Database::get(Connection);
}

void TDM::closeConnection()
{
    // Module queries are released and the cached data sets dropped before the connection closes,
    // so none of those sets outlives it.
    ModuleQueries::releaseAll();
    m_config.reset();
    m_period.reset();
    m_currency.reset();
    m_tax.reset();
    db::Database::close(Connection);
}

// Before connecting: the name of the company database from the command line,
// trimmed with its case kept. After: settings, periods and currencies.
void TDM::connect()
{
    CompanyDbName = Session::current().CompanyDbName.trimmed();
    server::registerProcedures();
    // The connection opens on companyDatabaseName(), which may be a switched name, while
    // CompanyDbName above keeps the command line's.
    db::Database::open(Connection, m_server, companyDatabaseName());
    QConfig();
    QchkPeriod();
    loadMainCurrency();
    if (afterConnect)
        afterConnect();
    // The currency set is dropped and rebuilt after the hook runs. Its Today value comes from
    // ServerNow, which needs the open connection.
    m_currency.reset();
    QMiscCurrency();
}

void TDM::loadMainCurrency()
{
    MainCurrencyId = config(S("MainCurrencyId")).asInt();
    MainCurrencyName = config(S("MainCurrencyName")).asString();
}

std::unique_ptr<DataSet> TDM::makeSet(const QString& sql)
{
    return std::make_unique<DataSet>(database(), sql);
}

DataSet& TDM::QConfig()
{
    if (!m_config) {
        m_config = makeSet(S("SELECT c.*, m.Code AS MainCurrencyCode, m.Description AS MainCurrencyName "
                             "FROM Config c LEFT JOIN Misc m ON m.Id = c.MainCurrencyId WHERE c.id = 1"));
        m_config->open();
    }
    return *m_config;
}

db::Value TDM::config(const QString& column)
{
    DataSet& c = QConfig();
    // A missing Config row or an unknown column gives an empty Value. The query selects only id 1,
    // so the first row is the only one read.
    if (c.isEmpty() || !c.hasField(column))
        return {};
    return c.field(0, column);
}

DataSet& TDM::QchkPeriod()
{
    if (!m_period) {
        m_period = makeSet(S("SELECT * FROM accountperiod ORDER BY accountyear DESC"));
        m_period->open();
    }
    return *m_period;
}

// Each currency with its latest exchange values not after today (server clock).
DataSet& TDM::QMiscCurrency()
{
    if (!m_currency) {
        m_currency = makeSet(S("SELECT m.Id, m.Code, m.Description, m.OrderNo, e.PurcScrap, e.PurcPart, e.PurcRate, "
                               "e.SaleScrap, e.SalePart, e.SaleRate FROM Misc m LEFT JOIN CurrencyEx e ON e.Currency = m.Id "
                               "AND e.ExchangeDate = (SELECT MAX(x.ExchangeDate) FROM CurrencyEx x "
                               "WHERE x.Currency = m.Id AND x.ExchangeDate <= :Today) "
                               "WHERE m.GroupCode = 'CURRENCY' ORDER BY m.OrderNo, m.Code"));
        // Today is taken from the server's clock, so every client picks the same latest rate.
        m_currency->bind(S("Today"), ServerNow().date());
        m_currency->open();
    }
    return *m_currency;
}

DataSet& TDM::QTax()
{
    if (!m_tax) {
        m_tax = makeSet(S("SELECT Id, Code, Rate FROM Tax ORDER BY Code"));
        m_tax->open();
    }
    return *m_tax;
}

void TDM::ReloadConfig()
{
    m_config.reset();
    m_period.reset();
    QConfig();
    QchkPeriod();
}

double TDM::GetTaxRate(int taxId)
{
    Query q(database(), S("SELECT Rate FROM Tax WHERE Id = :Id"));
    q.bind(S("Id"), taxId).open();
    // An unknown tax id gives a rate of 0.0.
    return q.isEmpty() ? 0.0 : q.field(S("Rate")).asFloat();
}

bool TDM::AskConfirm(const QString& message)
{
    return ui::Dialogs::instance().question(message, ConfirmColor);
}

bool TDM::CheckVersionProgramEXE(const QString& programExe, int version)
{
    // Every upgrade script and the version row in one check that any number
    // of users may run at once; a database with nothing missing is only read.
    const server::StartCheck check =
        server::upgradeAtStart(database(), schema::companyUpgrades(), server::ProgramVersion{programExe, version});
    // When the upgrade changed the database, the settings are re-read, so the main currency comes
    // from the upgraded row.
    if (check.changed) {
        // The settings as the scripts left them.
        m_config.reset();
        loadMainCurrency();
    }
    // Only a program older than the stored version is refused. For example, with a stored version
    // of 12, program 11 returns false, while 12 and 13 return true.
    if (version < check.storedVersion) {
        ui::Dialogs::instance().information(S("โปรแกรม ") + programExe + S(" เป็นตัวเก่า กรุณา Update Program ด้วย"));
        return false;
    }
    return true;
}

QString TDM::AnotherUserSavingText()
{
    return S("มีผู้ใช้อื่นกำลังบันทึกข้อมูลนี้อยู่ กรุณาบันทึกใหม่อีกครั้ง");
}

QString TDM::PadDocumentNo(const QString& typed, int length)
{
    // For example, " 123 " with length 6 gives "   123", and "ABCDEFGH" with length 6 gives
    // "ABCDEF".
    const QString t = typed.trimmed();
    if (t.size() > length)
        return t.left(length);
    return t.rightJustified(length, u' ');
}

int TDM::GetDocumentLength(const QString& code)
{
    return GetDocumentLength(code, config(S("RunYear")).asInt());
}

int TDM::GetDocumentLength(const QString& code, int year)
{
    // A DocNoConvert entry for this code and year redirects to another series, and that series'
    // length and mode are used. AutoRunFlag is set as a side effect on every path.
    Query conv(database(), S("SELECT d.DocumentLength, d.AutoRun FROM DocNoConvert c JOIN DocumentNo d ON c.DocumentNo = d.Id "
                             "WHERE c.Code = :Code AND c.DocYear = :Year"));
    conv.bind(S("Code"), code).bind(S("Year"), year).open();
    if (!conv.isEmpty()) {
        // The redirected series numbers the document, so its mode is the one that counts.
        AutoRunFlag = conv.field(S("AutoRun")).isYes();
        return conv.field(S("DocumentLength")).asInt();
    }
    Query q(database(), S("SELECT DocumentLength, AutoRun FROM DocumentNo WHERE Code = :Code AND DocYear = :Year"));
    q.bind(S("Code"), code).bind(S("Year"), year).open();
    if (q.isEmpty()) {
        // An unknown series shows a message and returns 0 with AutoRunFlag off.
        ui::Dialogs::instance().information(S("ไม่พบรหัสเอกสาร ") + code + u'\n' + S("ปี ") + QString::number(year));
        AutoRunFlag = false;
        return 0;
    }
    AutoRunFlag = q.field(S("AutoRun")).isYes();
    return q.field(S("DocumentLength")).asInt();
}

QString TDM::NextDocumentNo(const QString& code, const QDate& date)
{
    db::StoredProc sp(database(), S("NewDocumentNo"));
    // The series year is the year of the given date. The new number comes back in the procedure's
    // @NewNo output.
    sp.setParam(S("@DocCode"), code).setParam(S("@DocYear"), date.year());
    sp.exec();
    return sp.param(S("@NewNo")).toString();
}

bool TDM::CheckRunYear(const QDate& date)
{
    // With RunYear Y, any date up to year Y+1 passes, earlier years included.
    return config(S("RunYear")).asInt() + 1 >= date.year();
}

bool TDM::CheckPeriodOpen(const QDate& date)
{
    // Rows come latest account year first. The first month whose Start/Stop range covers the date
    // decides: a locked month shows a message and gives false, an unlocked one gives true. A date
    // that no month covers passes.
    DataSet& p = QchkPeriod();
    for (int r = 0; r < p.recordCount(); ++r) {
        for (int n = 1; n <= 12; ++n) {
            const QDate start = p.field(r, S("Start%1").arg(n)).asDate();
            const QDate stop = p.field(r, S("Stop%1").arg(n)).asDate();
            if (!start.isValid() || !stop.isValid() || start > date || stop < date)
                continue;
            if (p.field(r, S("Lock%1").arg(n)).isYes()) {
                ui::Dialogs::instance().information(
                    S("รอบบัญชีนี้ถูกผ่านรายการบัญชีไปแล้ว ไม่สามารถเพิ่มเติม หรือ แก้ไขได้"));
                return false;
            }
            return true;
        }
    }
    return true;
}

void TDM::AddUserLog(int action, qint64 documentId, const QString& remark)
{
    const Session& s = Session::current();
    // The audit row carries the session's user and menu along with the action code, the document
    // id and the remark.
    db::StoredProc sp(database(), S("UserAddLog"));
    sp.setParam(S("@UserId"), s.UserId)
        .setParam(S("@MenuId"), s.MenuId)
        .setParam(S("@FunctionListId"), action)
        .setParam(S("@DocumentId"), documentId)
        .setParam(S("@Remark"), remark);
    sp.exec();
}

QDateTime TDM::ServerNow()
{
    db::StoredProc sp(database(), S("ServerTime"));
    sp.exec();
    return sp.param(S("@ServerTime")).toDateTime();
}

qint64 TDM::LastIdentity()
{
    // Reads the id of the latest insert on this connection, so it must follow that INSERT with no
    // other insert in between.
    Query q(database(), database().dialect().lastIdentitySql());
    return q.open().field(S("New_Id")).asInteger();
}

Query TDM::headerWithNumber(DataSet& header, const QString& number, const QString& numberParam)
{
    // Every parameter keeps the header query's own value except the number parameter, which takes
    // `number`. The result is returned already opened.
    Query q(database(), header.query().sql());
    for (const QString& name : q.paramNames())
        q.bind(name, isNumberParam(name, numberParam) ? QVariant(number) : header.query().param(name));
    q.open();
    return q;
}

// Numbers a new header (audit action 1) or keeps an existing one's number
// (action 2), applies it, and reads it back through its own query. A new
// header's id is the one its INSERT produced on this connection, never a later
// look-up by number that could find another document with the same number.
qint64 TDM::postHeader(DataSet& header, const QString& numberColumn, const QString& numberParam,
                       const std::function<std::optional<QString>()>& newNumber)
{
    // Clearing first means takeRefusal reports only this post's refusal.
    m_refusal.clear();
    const int row = header.recNo();
    const bool isNew = header.state() == db::RowState::Inserted;
    QString number;
    if (isNew) {
        const auto drawn = newNumber();
        // A refused number returns -1 before anything is written or audited.
        if (!drawn)
            return -1;
        number = *drawn;
        header.setField(numberColumn, number);
        // A new header is audited with id 0, since its id exists only after applyUpdates.
        AddUserLog(LogAdd, 0, number);
    } else {
        number = header.field(numberColumn).asString();
        AddUserLog(LogEdit, header.field(S("Id")).asInteger(), number);
    }
    header.applyUpdates();
    const Query again = headerWithNumber(header, number, numberParam);
    // A header that cannot be read back under its number records a refusal message and returns -1.
    if (again.isEmpty()) {
        m_refusal = S("Impossible Error IvNo !!!!");
        return -1;
    }
    // The id is taken in this order: the id the INSERT produced for this row, then the row's own
    // Id field, then the Id of the read-back row.
    if (isNew) {
        if (auto id = header.insertedId(row))
            return *id;
    } else if (!header.field(row, S("Id")).isNull()) {
        return header.field(row, S("Id")).asInteger();
    }
    return again.field(S("Id")).asInteger();
}

qint64 TDM::PostWithNewNumber(DataSet& header, const QDate& date, const QString& code, const QString& numberColumn,
                              const QString& numberParam)
{
    return postHeader(header, numberColumn, numberParam,
                      [&]() -> std::optional<QString> { return NextDocumentNo(code, date); });
}

qint64 TDM::PostWithNumber(DataSet& header, const QString& typedNumber, const QDate& date, const QString& code,
                           const QString& numberColumn, const QString& numberParam)
{
    Q_UNUSED(date);
    Q_UNUSED(code);
    return postHeader(header, numberColumn, numberParam, [&]() -> std::optional<QString> {
        // A typed number that a live document of this kind already carries is
        // refused before anything is written: the header's own query (number
        // and kind) must find no row that is not deleted.
        const Query same = headerWithNumber(header, typedNumber, numberParam);
        // Any row not flagged deleted refuses the number. If the query has no DelFlag column, any
        // row at all refuses it.
        for (int r = 0; r < same.recordCount(); ++r) {
            if (same.hasField(S("DelFlag")) && same.field(r, S("DelFlag")).isYes())
                continue;
            m_refusal = S("เลขที่เอกสาร ") + typedNumber.trimmed() + S(" มีอยู่แล้ว กรุณาป้อนเลขที่ใหม่");
            return std::nullopt;
        }
        return typedNumber;
    });
}

namespace {
TDM::SimpleSearchWindow& simpleSearchWindow()
{
    static TDM::SimpleSearchWindow w;
    return w;
}
} // namespace

void TDM::setSimpleSearchWindow(SimpleSearchWindow window)
{
    simpleSearchWindow() = std::move(window);
}

bool TDM::SimpleSearch(const SimpleSearchRequest& request, QString& code)
{
    // With no window registered, the search returns false and leaves `code` untouched.
    return simpleSearchWindow() && simpleSearchWindow()(request, code);
}

QString TDM::takeRefusal()
{
    return std::exchange(m_refusal, QString());
}

void TDM::DelGL(qint64 id, const QString& no)
{
    db::Database& db = database();
    const QString which = S("SELECT id FROM glhd WHERE glfromdocid = :id AND TRIM(glfromdocno) = :no");
    // GL lines go first, because the subquery finds them through the glhd rows that the next
    // statement removes. Both statements compare the trimmed stored number with the trimmed
    // argument.
    Query(db, S("DELETE FROM gldt WHERE glhd IN (") + which + u')').bind(S("id"), id).bind(S("no"), no.trimmed()).exec();
    Query(db, S("DELETE FROM glhd WHERE glfromdocid = :id AND TRIM(glfromdocno) = :no"))
        .bind(S("id"), id)
        .bind(S("no"), no.trimmed())
        .exec();
}

} // namespace meridox
