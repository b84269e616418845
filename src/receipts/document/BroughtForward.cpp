/*
 * Defines the three brought-forward kinds and the BroughtForward document. kindOf maps a kind onto
 * the generic Document's columns, lookup SQL and new-row values, and the constructor adds the
 * rules for paid documents, the save checks and the header fixes done before writing. payment()
 * looks for a payment line that points at this document. The windows use it through openMessages,
 * and the paid rule and the write-time recheck also call it. checkDate and totalLeft are called
 * when the window's date and total fields are left.
 */
#include "receipts/document/BroughtForward.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"

#include <cmath>

namespace meridox::receipts {

using db::Query;
using document::Refusal;

#define S QStringLiteral

namespace text {
const QString NoBillNumber = S("ท่านยังไม่ได้ป้อนเลขที่บิล");

QString paidByPayment(const QString& paymentNo, const QDate& date)
{
    return S("เอกสารนี้จ่ายเงินแล้ว\rอ้างถึงจ่ายเงินเลขที่ ") + paymentNo.trimmed() + S("\rวันที่ ") +
           date.toString(S("dd/MM/yyyy"));
}
} // namespace text

BroughtForwardKind broughtForwardBill()
{
    // Credit and debit notes share the CD columns and differ only in their table and payment type,
    // and only the bill passes true.
    return {S("MrHd"), S("MrNo"), S("MrType"), S("MrDate"), S("M"), true};
}

BroughtForwardKind broughtForwardCreditNote()
{
    return {S("VCnHd"), S("CDNo"), S("CDType"), S("CDDate"), S("C"), false};
}

BroughtForwardKind broughtForwardDebitNote()
{
    return {S("VDnHd"), S("CDNo"), S("CDType"), S("CDDate"), S("D"), false};
}

document::DocumentKind BroughtForward::kindOf(const BroughtForwardKind& bf, const QString& docKind)
{
    document::DocumentKind k;
    auto& c = k.columns;
    c.headerTable = bf.table;
    c.number = bf.number;
    c.kind = bf.kind;
    c.date = bf.date;
    // A delete removes the row: an opening balance entered by mistake leaves no trace but the audit row.
    c.delFlag.clear();
    // Only brought-forward documents of the kind keep a number from being used again.
    c.numberScope = S("BeginBalance = 'Y'");
    c.stateColumns = {S("Posted")};
    k.kindValue = docKind;
    // The number as typed, blanks trimmed; a regular document of the same number is not this one.
    k.headerSql = S("SELECT h.* FROM %1 h WHERE TRIM(h.%2) = :GetNo AND h.%3 = :GetType AND h.BeginBalance = 'Y' "
                    "ORDER BY h.Id DESC")
                      .arg(bf.table, bf.number, bf.kind);
    // Not padded, so the typed number matches the TRIM in headerSql.
    k.padTypedNumber = false;
    k.newHeaderValues = {{S("DelFlag"), S("N")},  {S("Clear"), S("N")},    {S("PaidAmount"), 0.0},
                         {S("Posted"), S("N")},   {S("Imported"), S("N")}, {S("BeginBalance"), S("Y")},
                         {S("Printed"), S("Y")},  {S("TaxRate"), 0.0}};
    if (bf.bill) {
        // Only bills have an order and a payment term, and both start at 0.
        k.newHeaderValues.push_back({S("PoHd"), 0});
        k.newHeaderValues.push_back({S("DueDays"), 0});
    }
    k.dateOnlyColumns = {bf.date, S("DueDate")};
    return k;
}

BroughtForward::BroughtForward(db::Database& db, BroughtForwardKind bf, const QString& docKind)
    : document::Document(db, kindOf(bf, docKind)), m_bf(std::move(bf))
{
    document::DocumentKind& k = mutableKind();
    // Every new document gets the date, due date and price defaults.
    k.onNew = [this](document::Document&) { defaults(); };
    // Paid: neither saved nor deleted here any more (the payment side settles it).
    document::StateRule paid;
    paid.applies = [this](const document::DocumentState& s) { return s.existing && payment().has_value(); };
    k.stateRules.push_back(paid);
    k.saveChecks.push_back([this](document::Document&) -> std::optional<Refusal> {
        // A missing vendor reads as 0 or less and refuses the save, with the focus on the Vendor
        // field.
        if (headerValue(S("Vendor")).asInteger() <= 0)
            return Refusal{S("ยังไม่ได้ป้อนรหัสเจ้าหนี้"), S("Vendor")};
        if (headerValue(m_bf.number).asString().trimmed().isEmpty())
            return Refusal{text::NoBillNumber, m_bf.number};
        return std::nullopt;
    });
    // Checked again at write time: a payment entered after this document was opened turns the save
    // or delete into a stale-document refusal.
    const auto notPaidMeanwhile = [this](document::WriteContext& ctx) {
        if (!ctx.isNew && payment())
            ctx.refuse(document::kStaleDocumentMessage);
    };
    k.saveRecheck.push_back(notPaidMeanwhile);
    k.deleteEffects.push_back(notPaidMeanwhile);
    // A new document takes the vendor's VAT code; the amount is never negative.
    k.beforeHeaderWrite.push_back([this](document::WriteContext& ctx) {
        db::DataSet& hd = header();
        db::UpdateBatch batch(hd);
        if (ctx.isNew) {
            const QVariant tax = Query(database(), S("SELECT TaxCode FROM Vendor WHERE Id = :Id"))
                                     .bind(S("Id"), headerValue(S("Vendor")).asInteger())
                                     .open()
                                     .field(S("TaxCode"))
                                     .variant();
            hd.setField(S("TaxCode"), tax);
        }
        const double total = hd.field(S("Total")).asFloat();
        // A null Total is rewritten too, through the same abs, so the column is never left null.
        if (total < 0 || hd.field(S("Total")).isNull())
            hd.setField(S("Total"), std::abs(total));
    });
}

std::optional<std::pair<QString, QDate>> BroughtForward::payment() const
{
    // A new document has no id for a payment line to reference.
    if (isNew())
        return std::nullopt;
    // database() is not const, hence the cast.
    Query q(const_cast<BroughtForward*>(this)->database(),
            S("SELECT h.PdNo, h.PdDate FROM PdDt d INNER JOIN PdHd h ON h.Id = d.PdHd "
              "WHERE d.PdDocId = :Id AND d.PdDocType = :Type ORDER BY h.PdDate, h.Id"));
    q.bind(S("Id"), state().id).bind(S("Type"), m_bf.paymentType).open();
    if (q.isEmpty())
        return std::nullopt;
    return std::make_pair(q.field(S("PdNo")).asString(), q.field(S("PdDate")).asDate());
}

void BroughtForward::defaults()
{
    db::DataSet& hd = header();
    db::UpdateBatch batch(hd);
    // The workstation's date, as the clerk entering last year's bills sees it.
    if (hd.field(m_bf.date).isNull())
        hd.setField(m_bf.date, QDate::currentDate());
    if (m_bf.bill && hd.field(S("DueDate")).isNull())
        hd.setField(S("DueDate"), QDate::currentDate());
    // A blank Price_IE takes the configured Default_IE, and "E" if that is blank too.
    if (hd.field(S("Price_IE")).asString().trimmed().isEmpty()) {
        const QString ie = TDM::instance().config(S("Default_IE")).asString().trimmed();
        hd.setField(S("Price_IE"), ie.isEmpty() ? S("E") : ie);
    }
}

void BroughtForward::startNew()
{
    document::Document::startNew();
}

bool BroughtForward::load(const QString& typedNumber)
{
    // defaults runs after a load too, but only fills null or blank fields, so a found document
    // keeps its own values.
    const bool found = document::Document::load(typedNumber.trimmed());
    defaults();
    return found;
}

QStringList BroughtForward::openMessages() const
{
    QStringList messages;
    if (const auto p = payment())
        messages << text::paidByPayment(p->first, p->second);
    QStringList rules;
    // The payment message comes first, then the messages of the rules that apply.
    actions(&rules);
    return messages + rules;
}

void BroughtForward::totalLeft()
{
    const db::Value total = headerValue(S("Total"));
    // Unlike the check before writing, a null total is left alone here.
    if (!total.isNull() && total.asFloat() < 0)
        header().setField(S("Total"), std::abs(total.asFloat()));
}

bool BroughtForward::checkDate(const QString& column)
{
    const QDate d = headerValue(column).asDate();
    // An empty date passes; a set date must fall in the run year, otherwise the field is reset to
    // the server's date and false is returned.
    if (!d.isValid() || TDM::instance().CheckRunYear(d))
        return true;
    ui::Dialogs::instance().information(S("วันที่ ไม่ถูกต้อง !!"));
    header().setField(column, TDM::instance().ServerNow().date());
    return false;
}

} // namespace meridox::receipts
