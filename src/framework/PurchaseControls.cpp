/*
 * Makes the number edits and the footer the purchase windows share. buildPurchaseFooter lays out
 * three group boxes left to right with stretch 3:2:3: the three bill discounts, the line buttons
 * with the delivery cost, and the totals. Every edit is bound to the document window's header
 * source, and the pointers come back in a PurchaseFooter for the window to keep. The hooks decide
 * which discount edits are read-only, which edits report a changed amount and what the buttons do.
 * The hand-adjusted VAT box alone calls the document's calculator directly.
 */
#include "framework/PurchaseControls.h"

#include "framework/DocumentWindow.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace meridox {

#define S QStringLiteral

// The object name equals the field, so a window finds the edit by its column name.
ui::DbEdit* numberEdit(ui::DataSource* source, const QString& field, QWidget* parent, const QString& picture)
{
    auto* e = new ui::DbEdit(source, field, parent);
    e->setObjectName(field);
    e->setKind(ui::FieldKind::Number);
    e->setDisplayFormat(picture);
    e->setAlignment(Qt::AlignRight);
    return e;
}

PurchaseFooter buildPurchaseFooter(QWidget* parent, DocumentWindow* document, const PurchaseFooterHooks& hooks)
{
    PurchaseFooter f;
    ui::DataSource* header = document->header();
    // An amount left with a value other than the one it was entered with.
    const auto watch = [&](ui::DbEdit* e) {
        // The hook is copied into the lambda, so the hooks struct need not outlive the footer,
        // while watch itself is used only during this build.
        QObject::connect(e, &ui::DbEdit::exited, e, [e, header, hook = hooks.amountLeft](const QVariant& old) {
            if (hook && old != header->dataSet().field(e->field()).variant())
                hook(e->field());
        });
    };
    // Read-only edits also take no focus, so Tab passes over them.
    const auto readOnly = [](ui::DbEdit* e) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    };
    f.PnFooter = new QWidget(parent);
    f.PnFooter->setObjectName(S("PnFooter"));
    auto* fl = new QHBoxLayout(f.PnFooter);
    fl->setContentsMargins(0, 0, 0, 0);

    f.GbDiscount = new QGroupBox(f.PnFooter);
    f.GbDiscount->setObjectName(S("GbDiscount"));
    auto* dg = new QGridLayout(f.GbDiscount);
    dg->setVerticalSpacing(2);
    f.LbDiscName = new QLabel(f.GbDiscount);
    f.LbDiscRate = new QLabel(f.GbDiscount);
    f.LbDiscAmt = new QLabel(f.GbDiscount);
    dg->addWidget(f.LbDiscName, 0, 0);
    dg->addWidget(f.LbDiscRate, 0, 1);
    dg->addWidget(f.LbDiscAmt, 0, 2);
    // Row 0 holds the titles; discount i goes on grid row i+1, bound to fields with suffix i+1, so
    // i=0 binds DiscName1, DiscRate1 and DiscAmt1.
    for (int i = 0; i < 3; ++i) {
        f.DiscName[i] = new ui::DbEdit(header, S("DiscName%1").arg(i + 1), f.GbDiscount);
        f.DiscName[i]->setObjectName(S("DiscName%1").arg(i + 1));
        f.DiscRate[i] = numberEdit(header, S("DiscRate%1").arg(i + 1), f.GbDiscount);
        f.DiscRate[i]->setFixedWidth(60);
        f.DiscAmt[i] = numberEdit(header, S("DiscAmt%1").arg(i + 1), f.GbDiscount);
        f.DiscAmt[i]->setFixedWidth(90);
        // Editable discounts are watched; otherwise all three edits of the row are read-only and
        // never report.
        for (ui::DbEdit* e : {f.DiscName[i], f.DiscRate[i], f.DiscAmt[i]})
            hooks.discountsEditable ? watch(e) : readOnly(e);
        dg->addWidget(f.DiscName[i], i + 1, 0);
        dg->addWidget(f.DiscRate[i], i + 1, 1);
        dg->addWidget(f.DiscAmt[i], i + 1, 2);
    }
    fl->addWidget(f.GbDiscount, 3);

    f.GbDetail = new QGroupBox(f.PnFooter);
    f.GbDetail->setObjectName(S("GbDetail"));
    auto* dl = new QVBoxLayout(f.GbDetail);
    f.BtDeleteLine = new QPushButton(f.GbDetail);
    f.BtDeleteLine->setObjectName(S("BtDeleteLine"));
    f.BtDeleteLine->setFocusPolicy(Qt::NoFocus);
    // Without a hook the button is still made but does nothing.
    if (hooks.deleteLine)
        QObject::connect(f.BtDeleteLine, &QPushButton::clicked, f.BtDeleteLine, hooks.deleteLine);
    f.BtDisc = new QPushButton(f.GbDetail);
    f.BtDisc->setObjectName(S("BtDisc"));
    f.BtDisc->setFocusPolicy(Qt::NoFocus);
    // Press shows and release hides, so the discount stays shown only while the button is held.
    if (hooks.showDiscount) {
        QObject::connect(f.BtDisc, &QPushButton::pressed, f.BtDisc, [h = hooks.showDiscount] { h(true); });
        QObject::connect(f.BtDisc, &QPushButton::released, f.BtDisc, [h = hooks.showDiscount] { h(false); });
    }
    f.LbSumDisc = new QLabel(f.GbDetail);
    f.LbSumDisc->setObjectName(S("LbSumDisc"));
    f.LbAmountProduct = new QLabel(f.GbDetail);
    f.LbAmountProduct->setObjectName(S("LbAmountProduct"));
    f.LbDeliveryCost = new QLabel(f.GbDetail);
    f.DeliveryCost = numberEdit(header, S("DeliveryCost"), f.GbDetail);
    f.DeliveryCost->setFixedWidth(100);
    // The delivery cost is editable and watched whatever discountsEditable says.
    watch(f.DeliveryCost);
    auto* dcBox = new QHBoxLayout;
    dcBox->addWidget(f.LbDeliveryCost);
    dcBox->addWidget(f.DeliveryCost);
    dl->addWidget(f.BtDeleteLine);
    dl->addWidget(f.BtDisc);
    dl->addLayout(dcBox);
    dl->addWidget(f.LbSumDisc);
    dl->addWidget(f.LbAmountProduct);
    fl->addWidget(f.GbDetail, 2);

    f.GbTotal = new QGroupBox(f.PnFooter);
    f.GbTotal->setObjectName(S("GbTotal"));
    auto* tg = new QGridLayout(f.GbTotal);
    tg->setVerticalSpacing(2);
    f.LbTaxAmt = new QLabel(f.GbTotal);
    f.LbNoTaxAmt = new QLabel(f.GbTotal);
    f.LbTaxTotal = new QLabel(f.GbTotal);
    f.LbTotal = new QLabel(f.GbTotal);
    f.TaxAmt = numberEdit(header, S("TaxAmt"), f.GbTotal);
    f.NoTaxAmt = numberEdit(header, S("NoTaxAmt"), f.GbTotal);
    f.TaxTotal = numberEdit(header, S("TaxTotal"), f.GbTotal);
    f.Total = numberEdit(header, S("Total"), f.GbTotal);
    // Among the totals only TaxTotal stays editable and watched; TaxAmt, NoTaxAmt and Total are
    // read-only.
    for (ui::DbEdit* e : {f.TaxAmt, f.NoTaxAmt, f.Total})
        readOnly(e);
    watch(f.TaxTotal);
    f.TaxAdjusted = new QCheckBox(f.GbTotal);
    f.TaxAdjusted->setObjectName(S("TaxAdjusted"));
    f.TaxAdjusted->setFocusPolicy(Qt::NoFocus);
    // A click runs TaxAdjustedClick on the document's model through document->calculate, not
    // through a hook.
    QObject::connect(f.TaxAdjusted, &QCheckBox::clicked, f.TaxAdjusted, [document] {
        document->calculate([document](arithmetic::DocumentModel& m) { document->calculator()->TaxAdjustedClick(m); });
    });
    // row counts grid rows, so a shown deposit pushes the totals down one: with showDeposit
    // TaxTotal lands on row 3 and Total on 4, without it on 2 and 3.
    int row = 0;
    if (hooks.showDeposit) {
        f.LbPrepaid = new QLabel(f.GbTotal);
        f.LbPrepaid->setObjectName(S("LbPrepaid"));
        f.PrepaidAmount = numberEdit(header, S("PrepaidAmount"), f.GbTotal);
        readOnly(f.PrepaidAmount);
        tg->addWidget(f.LbPrepaid, row, 0);
        tg->addWidget(f.PrepaidAmount, row++, 1);
    }
    tg->addWidget(f.LbTaxAmt, row, 0);
    tg->addWidget(f.TaxAmt, row++, 1);
    tg->addWidget(f.LbNoTaxAmt, row, 0);
    tg->addWidget(f.NoTaxAmt, row++, 1);
    tg->addWidget(f.LbTaxTotal, row, 0);
    tg->addWidget(f.TaxTotal, row, 1);
    // The adjusted-VAT box sits beside TaxTotal in column 2, and the row advances only after it.
    tg->addWidget(f.TaxAdjusted, row++, 2);
    tg->addWidget(f.LbTotal, row, 0);
    tg->addWidget(f.Total, row, 1);
    // Total alone is bold.
    QFont big = f.Total->font();
    big.setBold(true);
    f.Total->setFont(big);
    fl->addWidget(f.GbTotal, 3);
    return f;
}

} // namespace meridox
