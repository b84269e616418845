#pragma once
// Carries a document's values between its header and line data sets and the
// DocumentModel the calculator works on. The model is a mirror kept up to
// date row by row (only lines whose bound fields changed are read again), and
// after a calculation only the values that changed are written back, in one
// batch, so the calculation on every edit costs the same for a long document
// as for a short one, apart from the arithmetic itself.
#include "framework/arithmetic/DocumentModel.h"
#include "platform/db/DataSet.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace meridox::document {

class DocumentBinding {
public:
    // `fieldNames` renames model members for this kind (member name -> column),
    // e.g. RecNo -> PoRecNo. Members without a column of that name are left alone.
    DocumentBinding(db::DataSet& header, db::DataSet& lines, QHash<QString, QString> fieldNames = {});
    ~DocumentBinding();
    DocumentBinding(const DocumentBinding&) = delete;
    DocumentBinding& operator=(const DocumentBinding&) = delete;

    // The model, brought up to date with the data sets.
    arithmetic::DocumentModel& model();
    // Writes what the model changed since model() back into the data sets,
    // in one batch per data set.
    void writeBack();
    // model(), then `f`, then writeBack(): the way windows run the calculator.
    void run(const std::function<void(arithmetic::DocumentModel&)>& f);
    // Forget the mirror (the data sets were reopened).
    void invalidate();

private:
    void resolve();
    void syncLine(int row);
    void writeLine(int row);

    db::DataSet& m_header;
    db::DataSet& m_lines;
    QHash<QString, QString> m_names;
    arithmetic::DocumentModel m_model;
    // Shadow of the model as last read, to find what a calculation changed.
    arithmetic::DocumentHeader m_headerShadow;
    std::vector<arithmetic::DocumentLine> m_linesShadow;
    std::vector<char> m_dirty;   // per line: read again before the next calculation
    bool m_allDirty = true;
    bool m_headerDirty = true;
    bool m_writing = false;
    std::vector<int> m_headerCols, m_lineCols;  // column of each binding, -1 when absent
    int m_headerLayout = -1, m_lineLayout = -1;  // field counts the columns were resolved for
    std::vector<std::function<void()>> m_disconnect;
};

} // namespace meridox::document
