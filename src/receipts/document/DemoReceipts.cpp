/*
 * Seeds the demo company's goods receipts by driving GoodsReceipt itself. seedDemoReceipts swaps
 * in a recording dialog box and a fresh demo session, then calls receive for two orders. Each
 * receive loads an order, sets line quantities and saves. A local Restore object puts the caller's
 * session, dialogs and data module back on every exit, thrown errors included.
 */
#include "receipts/document/DemoReceipts.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/Errors.h"
#include "receipts/document/GoodsReceipt.h"

namespace meridox::receipts {

#define S QStringLiteral

namespace {

// Receives `order`: the part of what each line owes given by `parts` (all
// of it when empty; lines beyond the list nothing).
void receive(const QString& order, const QList<double>& parts, ui::RecordingDialogs& told)
{
    // An empty mode, so the receipt works with whatever defaults ReceiptMode gives: the credit
    // tables unless PurchaseKind says "C".
    GoodsReceipt r(TDM::instance().database(), {});
    r.startNew();
    r.open(QString());
    // chooseOrder tells the user through the dialogs on failure, so the recorded texts go into the
    // error.
    if (!r.chooseOrder(order))
        throw DatabaseError(S("The demo receipt for %1 could not take its order: %2").arg(order, told.all().join(u' ')));
    for (int row = 0; row < r.lines().recordCount(); ++row) {
        const double owed = r.lines().field(row, S("OldQuantity")).asFloat();
        // An empty `parts` keeps what is owed. Otherwise owed 10 with part 0.5 gives 5. Rows past
        // the list take 0.0, and checkComplete then drops them at save as order lines with nothing
        // received.
        r.setQuantity(row, parts.isEmpty() ? owed : owed * parts.value(row, 0.0));
    }
    // An order "PO2500000002" gives the tax number "IV-0002".
    r.header().setField(S("MrTAXNO"), S("IV-") + order.right(4));
    r.header().setField(S("Remark"), S("รับสินค้าตามใบสั่งซื้อ"));
    const document::Result done = r.save();
    if (!done.done())
        throw DatabaseError(S("The demo receipt for %1 was not saved: %2 %3 %4")
                                .arg(order, done.error, done.refusal.message, told.all().join(u' ')));
}

} // namespace

void seedDemoReceipts(const db::ServerName& server, QDate today)
{
    auto recorder = std::make_unique<ui::RecordingDialogs>();
    ui::RecordingDialogs& told = *recorder;
    // The caller's session, boxes and data module come back however this ends.
    struct Restore {
        std::unique_ptr<ui::Dialogs> dialogs;
        Session session = Session::current();
        ~Restore()
        {
            TDM::reset();
            Session::current() = session;
            ui::Dialogs::install(std::move(dialogs));
            db::Database::close(S("demo-receipts-config"));
        }
    } restore{ui::Dialogs::install(std::move(recorder))};
    Session& s = Session::current();
    s = Session();
    s.MenuNo = s.MenuId = 3;
    s.UserId = 1;
    s.CompanyDbName = S("DEMO");
    s.configDatabase = [server]() -> db::Database& {
        return db::Database::open(S("demo-receipts-config"), server, S("VANTEL_CONFIG"));
    };
    s.AddRight = s.ModifyRight = s.DeleteRight = true;
    TDM::reset();
    TDM::instance().setServer(server);
    // Two-digit year, zero-padded: 2025 gives "25", 2005 gives "05".
    const QString yy = QString::number(today.year() % 100).rightJustified(2, u'0');
    // n = 2 in 2025 gives "PO2500000002".
    const auto orderNo = [&](int n) { return S("PO%1%2").arg(yy).arg(n, 8, 10, QLatin1Char('0')); };
    receive(orderNo(2), {0.5, 0.5}, told);
    receive(orderNo(3), {}, told);
}

} // namespace meridox::receipts
