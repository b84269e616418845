/*
 * Lets a window publish the data sets it holds so a dump can find them. exposeDataSet hangs one
 * ExposedDataSet child per data set under an owner and reuses it on later calls. exposedDataSets
 * gathers sets from those children and from DataSource objects that belong to the same window.
 */
#include "platform/ui/ExposedDataSets.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataControls.h"

#include <QWidget>

namespace meridox::ui {

ExposedDataSet::ExposedDataSet(db::DataSet& dataSet, QObject* owner) : QObject(owner), m_dataSet(&dataSet)
{
    setObjectName(dataSet.name());
}

ExposedDataSet* exposeDataSet(QObject* owner, db::DataSet& dataSet)
{
    // Only direct children are searched, so the same set exposed under a different owner gets its
    // own object.
    for (ExposedDataSet* e : owner->findChildren<ExposedDataSet*>(Qt::FindDirectChildrenOnly))
        if (&e->dataSet() == &dataSet) {
            // The window may have named the data set since.
            e->setObjectName(dataSet.name());
            return e;
        }
    return new ExposedDataSet(dataSet, owner);
}

namespace {
// The window an object belongs to: that of its nearest widget.
const QWidget* windowOf(const QObject* o)
{
    while (o && !o->isWidgetType())
        o = o->parent();
    return o ? static_cast<const QWidget*>(o)->window() : nullptr;
}
} // namespace

QList<db::DataSet*> exposedDataSets(const QWidget* window)
{
    QList<db::DataSet*> sets;
    auto add = [&](const QObject* holder, db::DataSet& ds) {
        // findChildren also reaches holders inside nested windows, and the windowOf test leaves
        // those to their own window. The contains check keeps each set once, in the order it was
        // first found.
        if (windowOf(holder) == window && !sets.contains(&ds))
            sets << &ds;
    };
    for (ExposedDataSet* e : window->findChildren<ExposedDataSet*>())
        add(e, e->dataSet());
    for (DataSource* s : window->findChildren<DataSource*>())
        add(s, s->dataSet());
    return sets;
}

} // namespace meridox::ui
