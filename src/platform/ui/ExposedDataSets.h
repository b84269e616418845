#pragma once
// A window shows which data sets it holds, by component name, so a scripted
// dump can list them with their rows. A data set is not an object of the
// window toolkit; exposing it hangs a small child object on the window that
// points at it.
#include <QList>
#include <QObject>

class QWidget;

namespace meridox::db {
class DataSet;
}

namespace meridox::ui {

class ExposedDataSet : public QObject {
    Q_OBJECT
public:
    ExposedDataSet(db::DataSet& dataSet, QObject* owner);
    db::DataSet& dataSet() const { return *m_dataSet; }

private:
    db::DataSet* m_dataSet;
};

// Exposes `dataSet` under `owner` (once: a second call finds the first). The
// data set must live as long as the owner shows it; the window that holds it
// owns both.
ExposedDataSet* exposeDataSet(QObject* owner, db::DataSet& dataSet);

// The data sets a window holds: those exposed on it or on its widgets, then
// those only a data source shows, each once. Windows of their own inside it
// (an auxiliary window) keep theirs.
QList<db::DataSet*> exposedDataSets(const QWidget* window);

} // namespace meridox::ui
