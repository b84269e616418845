#pragma once
// The message boxes, questions, input box and file box of the Dialogs service, drawn
// with the window toolkit. The application object installs them at start.
#include "platform/dialogs/Dialogs.h"

namespace meridox::ui {

class WidgetDialogs : public Dialogs {
protected:
    void showInformation(const QString& text) override;
    bool askQuestion(const QString& text, const QColor& colour) override;
    void showError(const QString& text) override;
    bool askInput(const QString& caption, const QString& prompt, QString& value) override;
    bool chooseFile(FileMode mode, const QString& caption, const QString& filter, QString& path) override;
};

} // namespace meridox::ui
