#pragma once
// Data-aware controls: each shows one field of the current row of a data set
// and writes what the user typed back into it as a pending change. A data
// source stands between the data set and its controls and grids, so they
// all follow the same current row and refresh together.
//
// Edits write when they are left, not on every key: the text is converted to
// the field's type then (a number edit with "abc" refuses to be left), and the
// enter and exit events carry the value the field held when the edit was
// entered, so a window's exit handler can ask "did the value change?". An
// action that reads the data sets while an edit still has the focus (Save on
// F10, say) first calls commitPendingEdit(window), which writes what the
// focused edit or grid cell holds, as if it had been left.
#include "platform/db/DataSet.h"
#include "platform/ui/FieldText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPair>
#include <QVariant>
#include <QVector>

namespace meridox::ui {

class DataSource : public QObject {
    Q_OBJECT
public:
    // Listens to the data set until the source goes; the data set must outlive it.
    // Named after the data set by the system's convention (QDt -> DDt) unless named otherwise.
    explicit DataSource(db::DataSet& dataSet, QObject* parent = nullptr);
    ~DataSource() override;
    db::DataSet& dataSet() { return *m_ds; }

    void setField(const QString& field, const QVariant& value);
    void append();
    void remove();
    void setRecNo(int row);
    // Moves the current row for a grid that already shows it.
    void follow(int row);
    // Tells every control and grid to read everything again.
    void refresh() { emit changed(); }

signals:
    void changed();                           // opened, closed, changes dropped or written: read everything
    void moved();                             // the current row changed
    void fieldChanged(const QString& field);  // a value of the current row changed (business event)
    void rowsChanged(int first, int last);    // values of these rows changed (edits and batches)
    void valueChanged(int row, int column, const QVariant& before);
    void rowsAboutToBeInserted(int first, int count);
    void rowsInserted(int first, int count);
    void rowsAboutToBeRemoved(int first, int count);
    void rowsRemoved(int first, int count);

private:
    db::DataSet* m_ds;
    std::vector<std::function<void()>> m_disconnect;
};

// A control that may hold typed text not yet written to its data set.
class PendingEdit {
public:
    virtual ~PendingEdit() = default;
    // Writes what is typed, as if the control were left and entered again
    // (its exit and enter events run when the value changed). False when the
    // text cannot be converted: the user has been told and the focus stays.
    virtual bool commit() = 0;
};

// Writes what the focused control of the window holds (an edit, a grid cell)
// before an action reads the data sets. False when the control refused its
// text: the action must not run.
bool commitPendingEdit(QWidget* window);

// An edit on a field of any kind: text, number, integer, date. The kind comes
// from the field's type in the query, or from setKind(). Writes on exit.
class DbEdit : public QLineEdit, public PendingEdit {
    Q_OBJECT
public:
    DbEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);
    QString field() const { return m_field; }
    DataSource* source() const { return m_source; }
    // Upper-case input, as the code fields take it.
    void setUpperCase(bool on) { m_upper = on; }
    // The kind set by the window, or the field's.
    void setKind(FieldKind kind);
    FieldKind kind() const;
    // Number pictures (formatNumber): shown when the edit has not the focus,
    // and while typing. Without them the plain number shows.
    void setDisplayFormat(const QString& picture);
    void setEditFormat(const QString& picture);
    const QString& displayFormat() const { return m_displayFormat; }
    const QString& editFormat() const { return m_editFormat; }

    bool commit() override;
    // A value chosen in a search: put in as if typed and left through the
    // edit's exit at once (entered first when it was not), so the window's
    // exit rules see it as they see a typed one. False when it cannot be stored.
    bool choose(const QString& text);
    // The field's value when the edit was entered (while it has the focus).
    const QVariant& enteredValue() const { return m_old; }

signals:
    // The edit got the focus; the field's value then.
    void entered(const QVariant& stored);
    // The edit was left, after the typed value was written; the value the
    // field held when the edit was entered. Once per exit.
    void exited(const QVariant& old);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void showText(bool editing);
    QVariant stored() const;
    bool write();
    void refuse(bool later);
    void enter();
    int column() const;

    DataSource* m_source;
    QString m_field;
    mutable int m_column = -1;  // the field's column, found once per opening
    std::optional<FieldKind> m_kind;
    QString m_displayFormat, m_editFormat;
    bool m_upper = false;
    bool m_writing = false;   // our own write: no reload
    bool m_inSession = false; // entered and not yet left
    bool m_typed = false;     // typed since entered or written
    QVariant m_old;
};

// A check box on a one-letter flag field: checked stores "Y", unchecked "N".
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    DbCheckBox(DataSource* source, const QString& field, const QString& caption, QWidget* parent = nullptr);

private:
    void load();
    DataSource* m_source;
    QString m_field;
    bool m_loading = false;
};

// A list of shown texts and the values stored for them.
using ValueMap = QVector<QPair<QString, QVariant>>;

// A drop-down list over a value map; a stored value not in the map shows no item.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    DbComboBox(DataSource* source, const QString& field, const ValueMap& values, QWidget* parent = nullptr);
    const QString& field() const { return m_field; }

private:
    void load();
    DataSource* m_source;
    QString m_field;
    ValueMap m_values;
    bool m_loading = false;
};

// The "dd/mm/yyyy" mask of every date editor (date edits, grid date cells).
// A key that is no digit, or "/" over a selection, is refused with
// "วันที่ ไม่ถูกต้อง !!" and the date stays: the mask alone would erase the
// selected date and then drop the key.
void setDateMask(QLineEdit* edit);

// A date edit: "dd/mm/yyyy" in a mask; an empty date stores NULL, an
// impossible one (31/02/2026) is refused like any text that is not a date.
class DbDateEdit : public DbEdit {
    Q_OBJECT
public:
    DbDateEdit(DataSource* source, const QString& field, QWidget* parent = nullptr);
};

} // namespace meridox::ui
