#pragma once
// A small header-and-lines document over tables of its own, for window tests:
// typed numbers (no numbering series), a deleted flag and a version.
#include "framework/document/DocumentKind.h"
#include "platform/db/Database.h"

namespace meridox::test {

inline void createNoteTables(db::Database& db)
{
    const QString id = db.dialect().columnType(db::ColumnKind::Id, 0);
    db.execute(QStringLiteral("CREATE TABLE TstHd (Id %1, DelFlag CHAR(1), DocNo VARCHAR(20) NOT NULL, DocDate DATE, "
                              "Remark VARCHAR(100), RowVersion INTEGER DEFAULT 0)")
                   .arg(id));
    db.execute(QStringLiteral("CREATE TABLE TstDt (Id %1, HdId INTEGER NOT NULL, RecNo INTEGER, Code VARCHAR(20), "
                              "Qty DOUBLE PRECISION NOT NULL)")
                   .arg(id));
}

inline document::DocumentKind noteKind()
{
    document::DocumentKind k;
    k.columns.headerTable = QStringLiteral("TstHd");
    k.columns.lineTable = QStringLiteral("TstDt");
    k.columns.number = QStringLiteral("DocNo");
    k.columns.date = QStringLiteral("DocDate");
    k.columns.lineLink = QStringLiteral("HdId");
    k.columns.lineNumber = QStringLiteral("RecNo");
    return k;
}

} // namespace meridox::test
