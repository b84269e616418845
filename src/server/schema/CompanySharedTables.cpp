// Tables that other modules of the suite own and write, declared with only the
// columns this module's own queries and printed forms read (deposits, payments,
// ledger vouchers, accrued expenses, returned cheques, work orders), so that a
// fresh company database answers them. Their other columns belong to their modules.
#include "server/schema/SchemaParts.h"

namespace meridox::schema::detail {

namespace {

Column flagN(std::string name) { return withDefault(flag(std::move(name)), "'N'"); }
Column zero(std::string name) { return withDefault(number(std::move(name)), "0"); }

} // namespace

void addSharedTables(std::vector<Table>& tables)
{
    // Vendor deposits and their application to receipts.
    tables.push_back({"PrePaid",
                      {id(), flagN("DelFlag"), text("PrNo", 20, true), date("PrDate"), integer("Vendor"),
                       text("Reference", 255), text("Remark", 255), zero("Total"), zero("TaxTotal"), number("TaxRate"),
                       zero("PaidAmount"), flagN("Clear")},
                      {key({"PrNo"}), key({"Vendor"})}});
    tables.push_back({"MrPrePaid",
                      {id(), integer("RecNo"), integer("PrePaid", true), integer("MrHd", true), zero("PaidAmount")},
                      {key({"MrHd"}), key({"PrePaid"})}});

    // Orders whose receiving has started outside this module.
    tables.push_back({"PoReceivedTemp", {id(), integer("PoHd", true)}, {key({"PoHd"})}});

    // Ledger vouchers made from documents; the ledger voucher form prints number,
    // date, journal and remark of the voucher and the accounts of its lines.
    tables.push_back({"glhd",
                      {id("id"), integer("glfromdocid"), text("glfromdocno", 20), text("glno", 20), date("gldate"),
                       text("glbook", 10), text("remark", 255)},
                      {key({"glfromdocid", "glfromdocno"})}});
    tables.push_back({"gldt",
                      {id("id"), integer("glhd", true), integer("glrecno"), text("accountcode", 30),
                       text("accountname", 255), zero("debit"), zero("credit"), text("remark", 255)},
                      {key({"glhd"})}});

    // Payments to vendors: which document each payment line settles.
    tables.push_back({"PdHd", {id(), text("PdNo", 20, true), date("PdDate")}, {key({"PdNo"})}});
    tables.push_back({"PdDt", {id(), integer("PdHd", true), integer("PdDocId"), text("PdDocType", 1)},
                      {key({"PdHd"}), key({"PdDocType", "PdDocId"})}});

    // The further sources of a vendor bill.
    tables.push_back({"AcluHd",
                      {id(), flagN("DelFlag"), text("AcluNo", 20, true), date("AcluDate"), integer("Vendor"),
                       text("Reference", 255), zero("Total"), zero("PaidAmount"), flagN("Clear"), flagN("Billed")},
                      {key({"AcluNo"}), key({"Vendor"})}});
    // Cheques paid to vendors: void, cut (cashed) and returned ones, and the payment that wrote them.
    tables.push_back(
        {"PaidChq",
         {id(), text("ChqNo", 30, true), date("ChqDueDate"), integer("Vendor"), zero("Amount"), integer("Bank"),
          text("BankBranch", 100), flagN("ChqVoid"), flagN("ChqCut"), flagN("ChqReturn"), integer("PdHd")},
         {key({"ChqNo"}), key({"Vendor"})}});
    tables.push_back({"PdChqReturnDt",
                      {id(), integer("PaidChq", true), zero("Total"), zero("PaidAmount"), flagN("Clear")},
                      {key({"PaidChq"})}});
    tables.push_back({"Expense",
                      {id(), text("Code", 30, true), text("Description", 255), flagN("Blocked")},
                      {uniqueKey({"Code"})}});
    tables.push_back({"WithHoldingTax",
                      {id(), text("Code", 30, true), text("Description", 255), text("RcPd", 1)},
                      {key({"Code"})}});

    // Production orders that order and requisition lines refer to: what is
    // made (a finished good from its bill of materials), how much, where and
    // for whom; their lines name the processes a job goes through.
    tables.push_back(
        {"WorkOrderHd",
         {id(), flagN("DelFlag"), text("WorkOrderNo", 20, true), date("WorkOrderDate"), text("BomNo", 30),
          integer("Product"), integer("ProductUnits"), zero("Quantity"), zero("FinishQuantity"), integer("Warehouse"),
          integer("Customer"), date("DueDate"), flagN("Approved"), flagN("Clear"), text("Remark", 255)},
         {key({"WorkOrderNo"}), key({"Product"})}});
    tables.push_back({"WorkOrderDt",
                      {id(), integer("WorkOrderHd", true), integer("Product"), integer("ProcessId"), zero("Quantity")},
                      {key({"WorkOrderHd"})}});

    // Service orders to customers, with their delivery addresses; approved
    // by a user, and followed by a job status.
    tables.push_back({"SoHd",
                      {id(), flagN("DelFlag"), text("SoType", 1), text("SoNo", 20, true), date("SoDate"),
                       integer("Customer"), flagN("Approved"), text("ApproveUser", 30), date("ApproveDate"),
                       text("JobStatus", 30), zero("Total"), text("Remark", 255), flagN("Clear")},
                      {key({"SoNo"}), key({"Customer"})}});
    tables.push_back({"SoShip",
                      {id(), integer("SoHd", true), text("ShipAddr1", 255), text("ShipAddr2", 255),
                       text("ShipAddr3", 255), integer("Province"), text("ZipCode", 10), text("PhoneNo", 50)},
                      {key({"SoHd"})}});

    // Standard line descriptions offered for a line's text.
    tables.push_back({"ProdMemo", {id(), text("Code", 30, true), text("Description", 255)}, {key({"Code"})}});

    // What later receipts took over of a receipt line (receipts that do not cut stock, then one that does).
    tables.push_back({"MrDtB",
                      {id(), integer("MrHd", true), integer("MrDt", true), integer("TakenBy"), zero("Quantity")},
                      {key({"MrDt"}), key({"MrHd"})}});
}

} // namespace meridox::schema::detail
