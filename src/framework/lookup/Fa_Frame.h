#pragma once
// TFaFrame, the base of the lookup fields a document window embeds: a
// caption, an input bound to one column of the window's header, a search
// button and a label for what was looked up. Entering the frame enables the
// button and leaving it disables it; F5 in the input (or the button) opens
// the frame's search. A typed value that was not left yet is validated and
// written when an action such as Save asks the frame first.
#include "platform/ui/DataControls.h"

#include <QFrame>
#include <QPointer>
#include <QVariantHash>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace meridox::lookup {

class TFaFrame : public QFrame, public ui::PendingEdit {
    Q_OBJECT
public:
    // `frameClass` such as "TFaGetVendor"; the object name is the window's
    // component name (FaGetVendor1), set by the window.
    TFaFrame(const QString& frameClass, const QString& caption, const QString& captionEn, QWidget* parent = nullptr);
    ~TFaFrame() override;

    const QString& frameClass() const { return m_frameClass; }
    // Plain fields a window sets before use (NotBlockedOnly, ValidOnDate, RemarkGroup, RateField, ...).
    void setSetting(const QString& name, const QVariant& value) { m_settings.insert(name.toUpper(), value); }
    QVariant setting(const QString& name) const { return m_settings.value(name.toUpper()); }

    QLabel* LbCaption;
    QWidget* input() const { return m_input; }
    QPushButton* button() const { return m_button; }
    QLabel* description() const { return m_description; }

    // The frame's search (the button, F5 in the input).
    virtual void BtSearchClick() {}
    // Writes what the input holds; false when the frame refused it.
    bool commit() override;

protected:
    // Back to the input once a search or a message closed: the window first.
    void focusInput();
    void setInput(QWidget* input, int width);
    QPushButton* addButton(const QString& name);
    QLabel* addDescription(const QString& name);
    bool eventFilter(QObject* watched, QEvent* e) override;

    QHBoxLayout* m_layout;
    QVariantHash m_settings;

private:
    void focusMoved(QWidget* old, QWidget* now);

    QString m_frameClass;
    QPointer<QWidget> m_input;
    QPushButton* m_button = nullptr;
    QLabel* m_description = nullptr;
    QMetaObject::Connection m_focusWatch;
};

} // namespace meridox::lookup
