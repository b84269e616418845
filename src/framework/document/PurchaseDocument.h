#pragma once
// A purchase document whose lines and sums the shared arithmetic calculates:
// the calculator of its kind, and the calculation steps every purchase
// document runs through it (the whole document, one line's changed field, a
// typed line total, the rate of the document's currency).
#include "framework/arithmetic/DocumentCalculator.h"
#include "framework/document/Document.h"

#include <functional>
#include <memory>
#include <optional>

namespace meridox::document {

// Whether a line with a product lacks its quantity (none, 0 or below): such a
// line is incomplete at save in every purchase document, since its amount
// would be empty.
bool quantityMissing(const db::DataSet& lines, int row);

class PurchaseDocument : public Document {
public:
    using Document::Document;
    ~PurchaseDocument() override;

    // The document calculation on the whole document.
    void calculateAll();
    // The field-change rule of a line (quantity, price, discount ...).
    void lineFieldChanged(int row, const QString& field);
    // A typed line total turned back into the line as the kind's rule says.
    void setLineTotal(int row, double total);
    // The rate of the document's currency as it stands today (the main currency: 1).
    void fetchRate();
    // A header value the arithmetic answers was changed and left (VAT code,
    // Price_IE, hand-typed VAT, delivery cost, currency, bill discounts).
    void headerChanged(const QString& column);
    // A price chosen for a line (the last price, the purchase history): the line follows it.
    void setPrice(int row, double price);
    // The line's warehouse by its code; a code that names none empties it.
    void assignWarehouse(int row, const QString& code);
    // Puts the service ("S") or sundry item ("M") of `code` on a line: one
    // piece of its purchase unit, no lot. False, the line untouched, when
    // there is none of that code.
    bool putServiceOrSundry(int row, const QString& type, const QString& code);
    // Why lines cannot be entered yet (no vendor, no order, no VAT code ...), if so.
    virtual std::optional<Refusal> lineEntryRefusal() const { return std::nullopt; }

protected:
    // The kind's calculator; a document class sets it in its constructor.
    void setCalculator(std::unique_ptr<arithmetic::DocumentCalculator> calculator);
    const arithmetic::DocumentCalculator& calc() const { return *m_calc; }
    // Runs `f` on the document's model with `row` as the current line (-1: as it is).
    void run(int row, const std::function<void(arithmetic::DocumentModel&)>& f);

    // Where the kinds differ on a changed header value (set by a document class).
    struct HeaderChangeRule {
        bool onlyWithTotal = false;    // VAT code and Price_IE recalculate only a document with a Total
        bool deliveryCostExit = true;  // a typed delivery cost is checked and spread at once
    };
    HeaderChangeRule m_headerChange;
    // Whether a line may take a warehouse that is a storage location.
    bool m_locationWarehouses = true;

private:
    std::unique_ptr<arithmetic::DocumentCalculator> m_calc;
};

} // namespace meridox::document
