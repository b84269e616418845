#include "platform/db/Transaction.h"

#include "platform/os/Errors.h"

namespace meridox::db {

Transaction::Transaction(Database& db) : m_db(db)
{
    m_outer = db.m_transactionDepth == 0;
    if (m_outer) {
        db.begin();
        db.m_transactionFailed = false;
    }
    ++db.m_transactionDepth;
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // A rollback on a lost connection has nothing left to undo.
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_outer) {
        --m_db.m_transactionDepth;
        return;
    }
    // The server dropped the transaction with the connection: nothing to
    // commit, and a COMMIT on a new connection would report a save that never
    // happened. The depth stays until COMMIT is answered, so no statement of
    // this scope can open the connection again.
    if (m_db.isLost()) {
        m_db.m_transactionDepth = 0;
        m_db.m_transactionFailed = false;
        m_db.markLost();
        throw ConnectionLostError(networkMessage(
            QStringLiteral("the connection to %1 was lost before the commit; nothing was saved").arg(m_db.describe())));
    }
    if (m_db.m_transactionFailed) {
        m_db.m_transactionDepth = 0;
        m_db.m_transactionFailed = false;
        m_db.execute(QStringLiteral("ROLLBACK"));
        throw DatabaseError(QStringLiteral("The transaction was rolled back by an inner failure"));
    }
    try {
        m_db.execute(QStringLiteral("COMMIT"));
    } catch (const ConnectionLostError&) {
        // Lost while the COMMIT was on its way: the loss is reported as it came.
        m_db.m_transactionDepth = 0;
        m_db.m_transactionFailed = false;
        throw;
    } catch (...) {
        m_db.m_transactionDepth = 0;
        m_db.m_transactionFailed = false;
        // A refused COMMIT may leave the transaction open; end it so the next save starts afresh.
        try {
            if (!m_db.isLost())
                m_db.execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    m_db.m_transactionDepth = 0;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    --m_db.m_transactionDepth;
    if (!m_outer) {
        m_db.m_transactionFailed = true;
        return;
    }
    m_db.m_transactionFailed = false;
    // A lost connection took its transaction with it.
    if (!m_db.isLost())
        m_db.execute(QStringLiteral("ROLLBACK"));
}

ReadOnlyTransaction::ReadOnlyTransaction(Database& db) : m_db(db)
{
    if (db.m_transactionDepth > 0)
        throw DatabaseError(
            QStringLiteral("Reading only cannot start inside a transaction that writes (%1)").arg(db.describe()));
    const Dialect& d = db.dialect();
    auto begin = [&] {
        for (const QString& s : d.beginReadOnly())
            db.execute(s);
        d.guardReadOnly(db.sql(), true);
    };
    try {
        try {
            begin();
        } catch (const ConnectionLostError&) {
            // Nothing had started yet, so starting on a new connection is safe.
            begin();
        }
    } catch (...) {
        end();
        throw;
    }
    db.m_transactionFailed = false;
    ++db.m_transactionDepth;
}

ReadOnlyTransaction::~ReadOnlyTransaction()
{
    --m_db.m_transactionDepth;
    m_db.m_transactionFailed = false;
    end();
}

void ReadOnlyTransaction::end() noexcept
{
    // A lost connection took its transaction with it; the next one is opened afresh.
    if (m_db.isLost())
        return;
    bool failed = false;
    try {
        m_db.dialect().guardReadOnly(m_db.sql(), false);
    } catch (...) {
        failed = true;
    }
    for (const QString& s : m_db.dialect().endReadOnly()) {
        try {
            m_db.execute(s);
        } catch (...) {
            failed = true;
        }
        if (m_db.isLost())
            return;
    }
    // A connection that could not be given back able to write is opened
    // afresh at its next statement, rather than refusing every later save.
    if (failed)
        m_db.markLost();
}

} // namespace meridox::db
