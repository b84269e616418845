#pragma once
// The open windows as a JSON document: each window's tree of widgets (object
// name, class, visible, enabled, the text or current value), its actions
// (enabled, visible, checked, shortcut) and the data sets it holds (name,
// state, rows with their fields and row states). Written by
// the `dump` command of a window script; tests read it to see a window as the
// user does.
#include <QJsonObject>

class QWidget;

namespace meridox::db {
class DataSet;
}

namespace meridox::ui {

// Every visible window, `first` (the working window) at the head.
QJsonObject dumpWindows(QWidget* first = nullptr);
// One widget and everything under it; a window also lists its actions and
// data sets.
QJsonObject dumpWidget(QWidget* widget);
QJsonObject dumpDataSet(db::DataSet& dataSet);

} // namespace meridox::ui
