/*
 * Deletes a cancelled document header for good, together with the rows of its child tables, inside
 * one transaction. children() maps an upper-cased header table name to (table, column) pairs whose
 * column holds the header's id. purgeCancelledDocument re-reads the header with the dialect's
 * row-locking clause to confirm it is still flagged cancelled. It then deletes the children the
 * catalogue knows, then the header, and writes the delete audit row before committing.
 */
#include "data/Purge.h"

#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "server/Installer.h"

#include <QHash>
#include <QPair>
#include <QStringList>

namespace meridox {

namespace {

using Children = QList<QPair<QString, QString>>; // table, column holding the header id

// The rows that hang on each header, in the order they go.
const QHash<QString, Children>& children()
{
    // Keys are upper case because the look-up upper-cases the given name. A header with no entry
    // gets an empty list, and only the header row is deleted.
    static const QHash<QString, Children> c{
        {QStringLiteral("POHD"),
         {{"PoDt", "PoHd"}, {"PoShip", "PoHd"}, {"ShipTable", "pohd"}, {"PoReceivedTemp", "PoHd"}}},
        {QStringLiteral("PORQHD"), {{"PoRQDt", "PoRQHd"}}},
        {QStringLiteral("MRHD"), {{"MrDtB", "MrHd"}, {"MrDt", "MrHd"}, {"MrPrePaid", "MrHd"}}},
        {QStringLiteral("PCHD"), {{"PcDt", "PcHd"}}},
        {QStringLiteral("PRHD"), {{"PrDt", "PrHd"}}},
        {QStringLiteral("VCNHD"), {{"VcnDt", "VCnHd"}}},
        {QStringLiteral("VDNHD"), {{"VDnDt", "VDnHd"}}},
        {QStringLiteral("VBILLHD"), {{"VBillDt", "VBillHd"}}},
        {QStringLiteral("ACLUHD"), {{"AcluDt", "AcluHd"}}},
        {QStringLiteral("SOHD"), {{"SoShip", "SoHd"}, {"SoDt", "SoHd"}}},
        {QStringLiteral("IVHD"), {{"IvShip", "IvHd"}, {"IvDt", "IvHd"}}},
    };
    return c;
}

} // namespace

bool purgeCancelledDocument(db::Database& db, const QString& headerTable, qint64 id, const QString& number)
{
    // Table names come from the window's declaration, never from typed text;
    // a child table this database lacks (another module's) is passed over.
    const Children rows = children().value(headerTable.toUpper());
    const server::Catalogue catalogue(db);
    db::Transaction tx(db);
    // The dialect's locking clause is appended so the cancelled check and the deletes that follow
    // work on the same row state within this transaction.
    db::Query still(db,
                    QStringLiteral("SELECT Id FROM %1 WHERE Id = :Id AND DelFlag = 'Y'").arg(headerTable)
                        + db.dialect().forUpdate());
    // A header that is gone or no longer flagged "Y" returns false before anything is deleted, and
    // the transaction is never committed.
    if (still.bind(QStringLiteral("Id"), id).open().isEmpty())
        return false;
    // Child rows go before the header, since their column holds the header's id.
    for (const auto& [table, column] : rows)
        if (catalogue.has("T", table))
            db::Query(db, QStringLiteral("DELETE FROM %1 WHERE %2 = :Id").arg(table, column))
                .bind(QStringLiteral("Id"), id)
                .exec();
    db::Query(db, QStringLiteral("DELETE FROM %1 WHERE Id = :Id").arg(headerTable))
        .bind(QStringLiteral("Id"), id)
        .exec();
    // The audit row uses action LogDelete with the header id and the trimmed number, and is
    // written before the commit.
    TDM::instance().AddUserLog(TDM::LogDelete, id, number.trimmed());
    tx.commit();
    return true;
}

} // namespace meridox
