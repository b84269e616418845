#pragma once
// The lists that act on many requisitions at once: approval (the ticked
// requisitions and their lines become approved) and clearing (the ticked
// requisitions and their lines are closed, so they are no longer open to
// order). Widget-free: the windows show them, the tests run them.
#include "framework/document/TickList.h"

#include <QDate>
#include <QVariantHash>

namespace meridox::requisitions {

document::TickListSpec approvalList();
// Unapproved live requisitions, newest first; import vendors' only for a
// user who may see them.
QString approvalListSql(bool seeImport);

document::TickListSpec clearingList();
struct ClearingRange {
    QDate begin, end;        // both days included
    QString beginNo, endNo;  // blank: open at that end
    bool ticked = false;     // every row starts ticked
};
// Live requisitions not cleared, in the range, by date then number.
QString clearingListSql(const ClearingRange& range, QVariantHash& params);

} // namespace meridox::requisitions
