#pragma once
// The lookup edit of the lookup fields: the user types a code; the edit finds
// the row by that code in its table, under its filter (an SQL condition the
// field may rewrite at any time), writes the row's id (or its code) into the
// bound column and shows the row's description in a label. A code it does
// not find empties the edit and the label and sets the column to NULL. The
// column written by code (a document opened) shows its code and description.
//
// Like the data-aware edits it validates when it is left, and when an action
// such as Save asks it first (commit()); entered() and exited() carry the
// column's value from when it was entered.
#include "platform/ui/DataControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVariantHash>

namespace meridox::ui {

class LookupEdit : public QLineEdit, public PendingEdit {
    Q_OBJECT
public:
    LookupEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);

    // What the edit looks codes up in. Names come from the program, never from typed text.
    void setTable(const QString& table, const QString& idColumn, const QString& codeColumn,
                  const QString& descriptionColumn);
    void setDescriptionColumn(const QString& column);
    // The condition rows must meet (on the table's own columns), with its parameters.
    void setFilter(const QString& condition, const QVariantHash& params = {});
    const QString& filter() const { return m_filter; }
    // The column takes the row's code instead of its id.
    void setWritesCode(bool on) { m_writesCode = on; }
    void setAllowEmpty(bool on) { m_allowEmpty = on; }
    bool allowEmpty() const { return m_allowEmpty; }
    void setUpperCase(bool on) { m_upper = on; }
    void setDescriptionLabel(QLabel* label) { m_label = label; }
    // Binds the edit to another column (and data source).
    void bind(DataSource* source, const QString& field);
    const QString& field() const { return m_field; }
    DataSource* source() const { return m_source; }

    // Looks up what is typed and writes it, as if the edit were left. True
    // when the code was found or the edit is empty.
    bool validate();
    // The row found last: its id, code and description (empty when none).
    const QVariant& foundId() const { return m_foundId; }
    const QString& description() const { return m_description; }

    bool commit() override;
    // A code chosen in a search: put in as if typed, validated and left
    // through the edit's exit at once (entered first when it was not), so the
    // field's and the window's exit rules see it as a typed one.
    bool choose(const QString& code);

signals:
    void entered(const QVariant& stored);
    // After the typed code was looked up and written; the value when entered.
    void exited(const QVariant& old);
    // A typed code was not found (the edit has been emptied).
    void notFound(const QString& typed);
    // A typed code was looked up: found, or not (and the edit emptied).
    void looked(bool found);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void enter();
    QVariant stored() const;
    void show(const QString& code, const QString& description);
    void write(const QVariant& value);

    QPointer<DataSource> m_source;
    QString m_field;
    QString m_table, m_idColumn, m_codeColumn, m_descriptionColumn;
    QString m_filter;
    QVariantHash m_params;
    bool m_writesCode = false;
    bool m_allowEmpty = true;
    bool m_upper = false;
    QPointer<QLabel> m_label;
    QVariant m_foundId;
    QString m_description;
    QString m_shown; // the code shown for the stored value
    bool m_inSession = false;
    bool m_writing = false;
    QVariant m_old;
    QList<QMetaObject::Connection> m_sourceConnections;
};

} // namespace meridox::ui
