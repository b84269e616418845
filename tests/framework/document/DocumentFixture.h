/*
 * Provides a gtest fixture, run once per database engine, over two document kinds. SetUp starts a
 * demo server, signs in, grants add, modify and delete rights, and swaps in dialogs that note
 * which texts appear while a transaction is open. TearDown puts the earlier dialogs back before
 * stopping the server. The helpers run raw SQL on the company connection and read single values,
 * counts, master ids and audit rows, so tests can check what saves and deletes wrote.
 */
#pragma once
// A demo company and two small document kinds over the real order and
// receipt tables, declared the way the document classes declare theirs.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/document/Document.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <memory>

namespace meridox::test {

// Keeps every text shown and whether a transaction was open at that moment.
class WatchingDialogs : public ui::RecordingDialogs {
public:
    // Filled only by watch, so texts shown with no open transaction never land here.
    QStringList shownInTransaction;

protected:
    void showInformation(const QString& text) override
    {
        // The transaction state is sampled before forwarding, at the moment the dialog is
        // requested.
        watch(text);
        RecordingDialogs::showInformation(text);
    }
    bool askQuestion(const QString& text, const QColor& c) override
    {
        watch(text);
        return RecordingDialogs::askQuestion(text, c);
    }
    bool askInput(const QString& caption, const QString& prompt, QString& value) override
    {
        // For input dialogs the prompt is recorded, not the caption.
        watch(prompt);
        return RecordingDialogs::askInput(caption, prompt, value);
    }

private:
    void watch(const QString& text)
    {
        // The connection check comes first, so database() is only asked for when connected; with
        // no connection nothing is recorded.
        if (TDM::instance().isConnected() && TDM::instance().database().inTransaction())
            shownInTransaction << text;
    }
};

inline document::DocumentKind orderKind()
{
    document::DocumentKind k;
    k.columns.headerTable = QStringLiteral("PoHd");
    k.columns.lineTable = QStringLiteral("PoDt");
    k.columns.number = QStringLiteral("PoNo");
    k.columns.kind = QStringLiteral("PoType");
    k.columns.date = QStringLiteral("PoDate");
    k.columns.lineLink = QStringLiteral("PoHd");
    k.columns.lineNumber = QStringLiteral("PoRecNo");
    k.columns.lineDate = QStringLiteral("PoDate");
    k.columns.stateColumns << QStringLiteral("Clear") << QStringLiteral("Approved");
    k.kindValue = QStringLiteral("P");
    // Trimmed SubType " A " gives "PO-A"; a blank SubType gives an empty string.
    k.seriesCode = [](const document::Document& d) {
        const QString sub = d.headerValue(QStringLiteral("SubType")).asString().trimmed();
        return sub.isEmpty() ? QString() : QStringLiteral("PO-") + sub;
    };
    k.padTypedNumber = false;
    // New order headers start with both Clear and Posted set to "N".
    k.newHeaderValues = {{QStringLiteral("Clear"), QStringLiteral("N")}, {QStringLiteral("Posted"), QStringLiteral("N")}};
    k.dateOnlyColumns = {QStringLiteral("PoDate"), QStringLiteral("ShipDate")};
    document::StateRule received;
    // Matches only saved orders whose Clear is anything but "N", such as "Y"; a new document has
    // existing false and never matches.
    received.applies = [](const document::DocumentState& s) { return s.existing && s.value(QStringLiteral("Clear")) != u"N"; };
    received.message = QStringLiteral("รายการสั่งซื้ออ้างรับสินค้าแล้ว ไม่สามารถแก้ไขได้");
    k.stateRules.push_back(received);
    k.deleteReasonColumn = QStringLiteral("RemarkDel");
    k.deleteRemovesLines = true;
    return k;
}

inline document::DocumentKind receiptKind()
{
    document::DocumentKind k;
    k.columns.headerTable = QStringLiteral("MrHd");
    k.columns.lineTable = QStringLiteral("MrDt");
    k.columns.number = QStringLiteral("MrNo");
    k.columns.kind = QStringLiteral("MrType");
    k.columns.date = QStringLiteral("MrDate");
    k.columns.lineLink = QStringLiteral("MrHd");
    k.columns.lineNumber = QStringLiteral("MrRecNo");
    k.columns.lineDate = QStringLiteral("MrDate");
    k.columns.stateColumns << QStringLiteral("Clear");
    k.kindValue = QStringLiteral("P");
    k.seriesCode = [](const document::Document& d) {
        const QString sub = d.headerValue(QStringLiteral("SubType")).asString().trimmed();
        return sub.isEmpty() ? QString() : QStringLiteral("MR-") + sub;
    };
    // The cost share of each line: its total times net over gross.
    k.stampLine = [](document::WriteContext& ctx, int row) {
        db::DataSet& hd = ctx.doc.header();
        db::DataSet& dt = ctx.doc.lines();
        // Example: Total 107 and TaxTotal 7 give net 100; TaxAmt 100 and NoTaxAmt 25 give gross
        // 125, so a line totalling 50 gets Cost 40.
        const double net = hd.field(QStringLiteral("Total")).asFloat() - hd.field(QStringLiteral("TaxTotal")).asFloat();
        const double gross = hd.field(QStringLiteral("TaxAmt")).asFloat() + hd.field(QStringLiteral("NoTaxAmt")).asFloat();
        // A zero gross writes Cost 0 instead of dividing by zero.
        dt.setField(row, QStringLiteral("Cost"), gross != 0 ? dt.field(row, QStringLiteral("Total")).asFloat() * net / gross : 0.0);
    };
    return k;
}

class DocumentTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        m_demo = std::make_unique<DemoServer>(GetParam());
        m_demo->signIn(2, 1);
        Session& s = Session::current();
        // Set after signIn, on the session that sign-in made current.
        s.AddRight = s.ModifyRight = s.DeleteRight = true;
        auto watching = std::make_unique<WatchingDialogs>();
        // The raw pointer is taken before ownership moves into install, and it stays valid while
        // these dialogs are installed.
        m_dialogs = watching.get();
        // install hands back the dialogs it replaced, which are kept so TearDown can restore them.
        m_previous = ui::Dialogs::install(std::move(watching));
    }
    void TearDown() override
    {
        // Dialogs are restored before the server is reset; if install returned nothing, the
        // watching dialogs stay installed.
        if (m_previous)
            ui::Dialogs::install(std::move(m_previous));
        m_demo.reset();
    }

    static QString S(const char* s) { return QString::fromUtf8(s); }
    db::Database& company() { return m_demo->company(); }
    // The company connection of the data module: documents save through it.
    db::Database& dm() { return TDM::instance().database(); }
    void sql(const QString& s) { db::Query(company(), s).exec(); }
    db::Value scalar(const QString& s)
    {
        db::Query q(company(), s);
        q.open();
        // Reads only the first column of the first row; an empty result gives a default Value.
        return q.isEmpty() ? db::Value() : db::Value(q.rowValues(0).value(0));
    }
    int count(const QString& table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).asInt(); }
    // The id of a master row by its code, and of a product's unit by its fraction.
    qint64 idOf(const QString& table, const QString& code)
    {
        // The code is pasted into the SQL inside quotes, so it must match the Code column exactly.
        return scalar(S("SELECT Id FROM %1 WHERE Code = '%2'").arg(table, code)).asInteger();
    }
    qint64 unitOf(const char* product, int fraction)
    {
        // ORDER BY u.Id means the lowest id wins when several units of a product share a fraction.
        return scalar(S("SELECT u.Id FROM ProductUnits u JOIN Product p ON p.Id = u.Product "
                        "WHERE p.Code = '%1' AND u.Fraction = %2 ORDER BY u.Id")
                          .arg(S(product))
                          .arg(fraction))
            .asInteger();
    }
    // Audit rows as "action|document id|remark", oldest first.
    QStringList audit()
    {
        db::Query q(company(), QStringLiteral("SELECT FunctionListId, DocumentId, Remark FROM UserLog ORDER BY Id"));
        q.open();
        QStringList rows;
        // Rows follow the query's ORDER BY Id, so list position matches audit order.
        for (int r = 0; r < q.recordCount(); ++r)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(q.field(r, QStringLiteral("FunctionListId")).asInt())
                        .arg(q.field(r, QStringLiteral("DocumentId")).asInteger())
                        .arg(q.field(r, QStringLiteral("Remark")).asString());
        return rows;
    }
    WatchingDialogs& dialogs() { return *m_dialogs; }

    std::unique_ptr<DemoServer> m_demo;
    // Not owning; the installed dialogs own this object from SetUp until TearDown replaces them.
    WatchingDialogs* m_dialogs = nullptr;
    std::unique_ptr<ui::Dialogs> m_previous;
};

} // namespace meridox::test
