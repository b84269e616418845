#pragma once
// Approving a stored order in its window (F9) and taking the approval back.
// The amount level is judged on the stored order (Total x Rate in the main
// currency): up to PoAmountLevel1 level 1, up to PoAmountLevel2 level 2,
// above it level 3; the user's own row says which levels the user may
// approve. On a central server no level is checked and no notice is sent.
// Each act is one transaction that re-checks what the user saw; the chat
// notice goes only after the commit and never changes it.
#include "framework/document/Document.h"

#include <QDate>

namespace meridox::orders {

class PurchaseOrder;

int approvalLevel(double amount, double level1, double level2);
// The refusal for a user without the level's right (lines end with a CR alone).
QString levelRefusal(int level, const QString& poNo, const QString& userCode, double level1, double level2);
// The chat notice of an approval.
QString approvedNotice(const QString& poNo, const QString& vendorCode, double total, bool distributionCentre);
// The chat text the print window sends to ask for an order's approval.
QString approvalRequest(const QString& poNo, const QString& vendorCode, double total, QDate asked,
                        const QString& userCode, const QString& url);

extern const QString kSaveBeforeApproval;
extern const QString kReceivedMeanwhile;

// Approves the order when it is waiting, takes the approval back when it is
// approved, as the stored order stands.
document::Result approveOrder(PurchaseOrder& order, bool centralServer);

} // namespace meridox::orders
