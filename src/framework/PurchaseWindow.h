#pragma once
// The purchase document windows (the order, the goods receipt, the cash
// purchase) stand on one base: the header panel and the line grid under
// their component names, the grid's focus watch that runs the document's
// line-entry check, the line pop-ups (memo lines, a text in place of the
// unit name, the earlier prices), the purchase history (F7), the stock of the
// current line in the status bar, and print-then-new after a save. A window
// says which document it shows, where the focus goes when lines are refused,
// and what it does when the lines are entered and left.
#include "framework/Fr_Form.h"
#include "framework/PurchaseControls.h"
#include "framework/document/PurchaseDocument.h"
#include "platform/ui/DbGrid.h"

#include <QList>
#include <optional>
#include <utility>
#include <functional>

class QFontMetrics;
class QGridLayout;
class QLabel;
class QMenu;

namespace meridox {
// Price decimals of purchase documents: Config.PurchasePriceDecimal, 3 when empty.
QString purchasePricePicture();

// The line grid's columns as a purchase window lists them.
class PurchaseColumns {
public:
    // `readOnly`: the state of a column not given one. (The grid makes every
    // column at least as wide as its title.)
    explicit PurchaseColumns(bool readOnly) : m_readOnly(readOnly) {}
    ui::GridColumn& add(const QString& field, int width, const QString& title,
                        ui::GridColumn::Kind kind = ui::GridColumn::Text);
    ui::GridColumn& add(const QString& field, int width, const QString& title, ui::GridColumn::Kind kind,
                        bool readOnly);
    // The line type of a sundry-purchase document: goods, service or sundry.
    ui::GridColumn& addProductType(bool thai, bool readOnly);
    const QList<ui::GridColumn>& list() const { return m_list; }

private:
    QList<ui::GridColumn> m_list;
    bool m_readOnly;
};

class PurchaseWindow : public TFrForm, public PurchaseFooter {
    Q_OBJECT
public:
    ~PurchaseWindow() override;

    // Handlers.
    // The focus came into the lines: the document's line-entry check, then
    // the cursor on an editable cell (a first line started when there is none).
    void DgDtEnter();
    void PurcHistory(int row);
    // The memo lines of the current line, and a text printed in place of its unit name.
    void MenuItem1Click();
    void MenuItem2Click();

    // Components by their names.
    QWidget* PnHeader = nullptr;
    ui::DbGrid* DgDt = nullptr;
    QMenu *PopDetail = nullptr, *PopDetail2 = nullptr, *PopLastPrice = nullptr;

protected:
    explicit PurchaseWindow(QWidget* parent = nullptr);

    virtual document::PurchaseDocument& purchase() const = 0;
    // Where the focus goes when the line-entry check refuses the lines.
    virtual void focusRefused(const document::Refusal& refusal) = 0;
    // The lines were entered (the check passed) and left.
    virtual void linesEntered() {}
    virtual void linesLeft() {}

    // The header panel with its grid layout, in the central widget.
    QGridLayout* makeHeaderPanel();
    QLabel* label(const QString& name);
    // Watches the focus of DgDt once it is made (whenEntered): keys go to the
    // grid while it or one of its cell editors has the focus.
    void watchGrid();
    // Before the window's fields go: no focus change reaches it any more.
    void stopWatchingGrid();
    // The line pop-ups; the earlier-price menu holds the window's own choices.
    struct MenuChoice {
        QString caption, name;
        std::function<void()> run;
    };
    void buildLineMenus(const QList<MenuChoice>& lastPrices);
    int currentRow() const;
    // "คงเหลือปัจจุบัน ..." for the current line's product in the status bar.
    void showStock();
    // Print the saved document, then start a new one.
    void afterSaved();

    // Whether this company database is a branch of the chain; when it is not
    // the window is refused (refuseToOpen).
    bool companyIsABranch();
    // The chain's branches (configuration database) as code and name, by code.
    const QList<std::pair<QString, QString>>& branches();
    QString branchName(const QString& code);

    // Which lines carry stock to show: goods only, or all but services.
    bool m_stockOfGoodsOnly = true;

private:
    std::optional<QList<std::pair<QString, QString>>> m_branches;
    bool m_watching = false;
};

} // namespace meridox
