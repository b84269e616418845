/*
 * Builds a JSON picture of the visible windows for scripts. dumpWindows picks the windows, and
 * dumpWidget walks each widget tree recursively, adding through describe what the user reads on
 * each widget. On a window it also adds its data sets, actions, modality and whether it is active.
 * dumpDataSet writes a data set's state, field names and every row with its row state, converting
 * cell values through jsonValue. Nested windows are left out of their parent's tree and appear in
 * the list on their own when visible.
 */
#include "platform/ui/WindowDump.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ExposedDataSets.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <cmath>

namespace meridox::ui {

namespace {

QJsonValue jsonValue(const QVariant& v)
{
    // Null and invalid variants both become JSON null.
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toInt();
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no NaN or infinity, so those become null.
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
    }
    case QMetaType::QDate:
        // Dates are written as ISO text, for example 2025-06-02. Date-times keep their
        // milliseconds.
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QByteArray:
        // Byte arrays are written as Base64 so binary data fits in a JSON string.
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return v.toString();
    }
}

QString rowState(db::RowState s)
{
    switch (s) {
    case db::RowState::Unchanged:
        return QStringLiteral("unchanged");
    case db::RowState::Inserted:
        return QStringLiteral("inserted");
    case db::RowState::Modified:
        return QStringLiteral("modified");
    case db::RowState::Deleted:
        return QStringLiteral("deleted");
    }
    return {};
}

// What the user reads on the widget: its text, or the value it shows.
void describe(QWidget* w, QJsonObject& o)
{
    if (w->isWindow())
        o[QStringLiteral("title")] = w->windowTitle();
    if (auto* e = qobject_cast<DbEdit*>(w))
        o[QStringLiteral("field")] = e->field();
    // Only the first type that matches in this chain supplies the text, so the order decides which
    // reading a widget gets.
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        o[QStringLiteral("text")] = e->text();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        o[QStringLiteral("text")] = b->text();
        if (b->isCheckable())
            o[QStringLiteral("checked")] = b->isChecked();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        o[QStringLiteral("text")] = c->currentText();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        o[QStringLiteral("text")] = l->text();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        o[QStringLiteral("text")] = g->title();
        if (g->isCheckable())
            o[QStringLiteral("checked")] = g->isChecked();
    } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
        o[QStringLiteral("text")] = t->tabText(t->currentIndex());
        // With no tab, currentIndex is -1, so current is 0 and the text is empty. Otherwise
        // current is 1-based, like the grid row below.
        o[QStringLiteral("current")] = t->currentIndex() + 1;
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        o[QStringLiteral("text")] = p->toPlainText();
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        o[QStringLiteral("text")] = t->toPlainText();
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
        o[QStringLiteral("text")] = s->text();
    } else if (auto* p = qobject_cast<QProgressBar*>(w)) {
        o[QStringLiteral("value")] = p->value();
    } else if (auto* s = qobject_cast<QStatusBar*>(w)) {
        if (!s->currentMessage().isEmpty())
            o[QStringLiteral("text")] = s->currentMessage();
    } else if (auto* g = qobject_cast<DbGrid*>(w)) {
        QJsonArray columns;
        for (const GridColumn& c : g->columns())
            columns << QJsonObject{{QStringLiteral("field"), c.field}, {QStringLiteral("title"), c.title}};
        o[QStringLiteral("columns")] = columns;
        const QModelIndex i = g->currentIndex();
        if (i.isValid())
            o[QStringLiteral("current")] = QJsonObject{{QStringLiteral("row"), i.row() + 1},
                                                       {QStringLiteral("column"), g->columns().value(i.column()).field}};
    }
}

// The scroll bars of lists and grids tell nothing about the window.
bool isNoise(QWidget* w)
{
    // The named widgets are Qt's internal scroll-area containers that hold the scroll bars.
    return qobject_cast<QScrollBar*>(w) || w->objectName() == QLatin1String("qt_scrollarea_hcontainer")
        || w->objectName() == QLatin1String("qt_scrollarea_vcontainer");
}

// The window's actions: those added to it (its shortcuts, a menu's entries)
// and those it owns, wherever they are shown, so a script sees whether Save
// can be done without knowing which button shows it. Actions of a window of
// their own parented here (an open menu, a dialog) are listed with that window.
QJsonArray dumpActions(QWidget* window)
{
    // Starts with the actions added to the window, then adds each owned action whose nearest
    // widget ancestor lies in this window, skipping duplicates. The walk up the parents also
    // covers actions parented to a non-widget object.
    QList<QAction*> actions = window->actions();
    for (QAction* a : window->findChildren<QAction*>()) {
        QObject* owner = a->parent();
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        if (owner && static_cast<QWidget*>(owner)->window() == window && !actions.contains(a))
            actions << a;
    }
    QJsonArray list;
    for (QAction* a : actions) {
        // Separators are left out, so only actions a user can trigger are listed.
        if (a->isSeparator())
            continue;
        QJsonObject o{
            {QStringLiteral("name"), a->objectName()},
            {QStringLiteral("text"), a->text()},
            {QStringLiteral("enabled"), a->isEnabled()},
            {QStringLiteral("visible"), a->isVisible()},
            {QStringLiteral("shortcut"), QKeySequence::listToString(a->shortcuts(), QKeySequence::PortableText)}};
        if (a->isCheckable())
            o[QStringLiteral("checked")] = a->isChecked();
        list << o;
    }
    return list;
}

} // namespace

QJsonObject dumpDataSet(db::DataSet& ds)
{
    QJsonObject o;
    o[QStringLiteral("name")] = ds.name();
    // A data set with unsaved changes reports "changed"; a closed one reports "closed" whatever
    // its changes.
    o[QStringLiteral("state")] = !ds.isOpen()                ? QStringLiteral("closed")
                                 : ds.hasPendingChanges() ? QStringLiteral("changed")
                                                          : QStringLiteral("open");
    // The current row is 1-based, and 0 means the set is empty.
    o[QStringLiteral("current")] = ds.isEmpty() ? 0 : ds.recNo() + 1;
    QJsonArray fields;
    for (const QString& f : ds.fieldNames())
        fields << f;
    o[QStringLiteral("fields")] = fields;
    QJsonArray rows;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QJsonObject values;
        // Values are read by row index, so every row is dumped without moving the data set's
        // current row.
        for (int c = 0; c < ds.fieldNames().size(); ++c)
            values[ds.fieldNames()[c]] = jsonValue(ds.value(r, c));
        rows << QJsonObject{{QStringLiteral("state"), rowState(ds.state(r))}, {QStringLiteral("fields"), values}};
    }
    o[QStringLiteral("rows")] = rows;
    return o;
}

QJsonObject dumpWidget(QWidget* w)
{
    QJsonObject o;
    o[QStringLiteral("name")] = w->objectName();
    o[QStringLiteral("class")] = QString::fromLatin1(w->metaObject()->className());
    o[QStringLiteral("visible")] = w->isVisible();
    o[QStringLiteral("enabled")] = w->isEnabled();
    // The focus key is written only on the focused widget, never as false.
    if (w == QApplication::focusWidget())
        o[QStringLiteral("focus")] = true;
    describe(w, o);
    QJsonArray children;
    for (QObject* c : w->children()) {
        auto* cw = qobject_cast<QWidget*>(c);
        // Windows of their own (an auxiliary window parented here) are listed apart.
        if (cw && !cw->isWindow() && !isNoise(cw))
            children << dumpWidget(cw);
    }
    if (!children.isEmpty())
        o[QStringLiteral("children")] = children;
    // Data sets, actions, modal and active appear only on windows, not on the widgets inside them.
    if (w->isWindow()) {
        QJsonArray sets;
        for (db::DataSet* ds : exposedDataSets(w))
            sets << dumpDataSet(*ds);
        o[QStringLiteral("dataSets")] = sets;
        o[QStringLiteral("actions")] = dumpActions(w);
        o[QStringLiteral("modal")] = w->isModal();
        o[QStringLiteral("active")] = w == QApplication::activeWindow();
    }
    return o;
}

QJsonObject dumpWindows(QWidget* first)
{
    QList<QWidget*> windows;
    // The window of first leads the list. Every other visible top-level widget follows, skipping
    // first's window and tooltips.
    if (first && first->isVisible())
        windows << first->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !windows.contains(w) && w->windowType() != Qt::ToolTip)
            windows << w;
    QJsonArray list;
    for (QWidget* w : windows)
        list << dumpWidget(w);
    QJsonObject o;
    o[QStringLiteral("windows")] = list;
    // The focus widget is named by its object name alone, so an unnamed focus widget gives an
    // empty string.
    if (QWidget* f = QApplication::focusWidget())
        o[QStringLiteral("focus")] = f->objectName();
    return o;
}

} // namespace meridox::ui
