#pragma once
// One database transaction as a scope: commit() makes it durable; leaving the
// scope without commit() rolls it back. A scope opened inside another joins
// the outer transaction, so procedures and helpers can open one freely; only
// the outermost scope commits, and a rollback anywhere dooms the whole.
#include "platform/db/Database.h"

namespace meridox::db {

class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isOuter() const { return m_outer; }

private:
    Database& m_db;
    bool m_outer = false;
    bool m_done = false;
};

// A transaction in which the engine itself refuses every change, for
// statements that must only read whatever their text says (the queries of a
// printed form, which a user may write). A change raises WriteRefusedError.
// It is never committed: leaving the scope rolls it back and gives the
// connection back able to write. It cannot be opened inside another transaction.
class ReadOnlyTransaction {
public:
    explicit ReadOnlyTransaction(Database& db);
    ~ReadOnlyTransaction();
    ReadOnlyTransaction(const ReadOnlyTransaction&) = delete;
    ReadOnlyTransaction& operator=(const ReadOnlyTransaction&) = delete;

private:
    void end() noexcept;
    Database& m_db;
};

} // namespace meridox::db
