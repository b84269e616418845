#pragma once
// Searches that list documents with their lines: the open purchase orders of
// a vendor (TFrSearchPoDt) and the receipts of a vendor (TFrSearchMrDt, and
// TFrSearchMrDt_DC over the distribution centre's database). The documents
// are QSearchHd, the lines of the current one QSearchDt; Enter in the
// documents goes to their lines, Enter or a double click on a line chooses
// it. Result() is the document's number, ResultId() its id, ChosenLineId()
// the line's, and both lists stay open for the caller to read.
#include "framework/search/Fr_Search.h"

namespace meridox::search {

class TFrSearchLines : public TFrSearch {
    Q_OBJECT
public:
    // `linesSql` selects the lines of the document bound as :Hd.
    TFrSearchLines(const SearchSpec& spec, QString linesSql, QList<ui::GridColumn> lineColumns,
                   QWidget* parent = nullptr);
    ~TFrSearchLines() override;

    // PoDt: settings Vendor (id), PoType. MrDt: settings Vendor (id), Kind.
    static TFrSearchLines* makePoDt(QWidget* parent);
    static TFrSearchLines* makeMrDt(QWidget* parent, bool distributionCentre);

    db::DataSet* QSearchHd;
    std::unique_ptr<db::DataSet> QSearchDt;
    ui::DataSource* DSearchDt;
    ui::DbGrid* DgSearchDt;

    // After the lines of a document are read (the centre's lines take this database's ids).
    std::function<void(db::DataSet& lines)> afterLines;

    void BtOkLineClick();
    // The id of the line chosen with the document (0 before a choice).
    qint64 ChosenLineId() const;

private:
    void loadLines();
    QString m_linesSql;
};

} // namespace meridox::search
