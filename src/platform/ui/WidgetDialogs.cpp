/*
 * Implements the Dialogs hooks with modal Qt boxes parented to the active window, each blocking
 * until the user answers. Values come in and go back through the reference parameters, which
 * change only when the user accepts.
 */
#include "platform/ui/WidgetDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace meridox::ui {

void WidgetDialogs::showInformation(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool WidgetDialogs::askQuestion(const QString& text, const QColor& colour)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Yes is the default button, so Enter answers yes. The colour paints the box background behind
    // white label text.
    box.setDefaultButton(QMessageBox::Yes);
    box.setStyleSheet(QStringLiteral("QMessageBox { background-color: %1; } QLabel { color: white; font-size: 11pt; }")
                          .arg(colour.name()));
    return box.exec() == QMessageBox::Yes;
}

void WidgetDialogs::showError(const QString& text)
{
    // When an error window is available the base class shows the error. The critical message box
    // is used only otherwise.
    if (hasErrorWindow()) {
        Dialogs::showError(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Windows Error Message"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool WidgetDialogs::askInput(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString v = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    // On cancel the caller's value is left as it was.
    if (ok)
        value = v;
    return ok;
}

bool WidgetDialogs::chooseFile(FileMode mode, const QString& caption, const QString& filter, QString& path)
{
    QWidget* parent = QApplication::activeWindow();
    const QString chosen = mode == FileMode::Open ? QFileDialog::getOpenFileName(parent, caption, path, filter)
                                                  : QFileDialog::getSaveFileName(parent, caption, path, filter);
    // A cancelled file box returns an empty name, and path then keeps its starting value.
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

} // namespace meridox::ui
