#pragma once
// TFaGetDocNo ("เลขที่"): the document number: a plain edit on the header's
// number column (DocNo, an ui::DbEdit the window hands to its
// DocumentWindow) and a search button whose click the window supplies; F5
// runs it. After the number was left and a stored document opened, the frame
// tells the user a cancelled, posted or imported document; a cancelled or
// imported document that is not posted is not kept: the window starts a new,
// empty document with the number field enabled.
#include "framework/lookup/Fa_Frame.h"

#include <functional>

namespace meridox {
class DocumentWindow;
} // namespace meridox

namespace meridox::lookup {

class TFaGetDocNo : public TFaFrame {
    Q_OBJECT
public:
    TFaGetDocNo(ui::DataSource* header, const QString& numberColumn, QWidget* parent = nullptr);

    ui::DbEdit* DocNo;
    // The window's search (FaGetDocNo1BtSearchClick).
    std::function<void()> onSearch;
    void BtSearchClick() override;

    // Binds the frame to the window's document: the number exit and the checks after it.
    void bindDocument(DocumentWindow* document);
    // The checks of the opened header row; true when the document stays open.
    bool DocNoExitChecks();
    // The same checks for a window whose number field is a plain edit: the
    // messages, and a new document when the opened one is not kept.
    static bool checkOpened(DocumentWindow& document);

private:
    DocumentWindow* m_document = nullptr;
};

} // namespace meridox::lookup
