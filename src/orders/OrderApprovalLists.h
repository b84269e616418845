#pragma once
// The lists that approve many orders at once and take approvals back.
// Widget-free: the windows show them, the tests run them.
#include "framework/document/TickList.h"

#include <QVariantHash>

namespace meridox::orders {

document::TickListSpec approvalList();
// Unapproved live orders, newest first; import vendors' only for a user who
// may see them.
QString approvalListSql(bool seeImport);

document::TickListSpec approvalClearingList();
// Approved orders nothing was received against yet, of vendors whose code
// contains the typed text (blank: every vendor).
QString approvalClearingListSql(const QString& vendorText, QVariantHash& params);

} // namespace meridox::orders
