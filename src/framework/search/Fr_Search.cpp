/*
 * Runs a modal search dialog shaped entirely by a SearchSpec: header fields come from its fields,
 * grid columns from its columns, and SQL parts, hooks and paging from the rest. run reads each
 * field into a SearchQuery and lets the spec's conditions hook add more through a SearchContext.
 * It then binds the query into QSearch and opens it. fetchMore reruns with a larger row limit when
 * the grid is scrolled to the bottom. BtOkClick stores the chosen row's result and id and accepts;
 * done clears them on any other close.
 */
#include "framework/search/Fr_Search.h"

#include "data/OtherDatabases.h"
#include "data/Purge.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/SubWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace meridox::search {

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Columns that hold running text are not sorted by a title click.
bool textBlock(const QString& field)
{
    // Upper-casing makes the test case-free, and the prefix covers MemoLine and MemoLine2 alike.
    const QString f = field.toUpper();
    return f == QLatin1String("REMARK") || f == QLatin1String("MEMO") || f.startsWith(QLatin1String("MEMOLINE"));
}

} // namespace

QString cancelledDocumentText()
{
    return Session::current().tr(S("เอกสารถูกยกเลิกแล้ว"), S("Document Was Deleted"));
}

QString cancelReasonText()
{
    return S("สาเหตุยกเลิก : ");
}

// ---------------------------------------------------------------------------

QVariant SearchContext::setting(const QString& name) const
{
    return window.setting(name);
}

bool SearchContext::flag(const QString& name) const
{
    // A Bool setting is taken as it is. Any other value is true only when it trims to Y in either
    // case, so " y " is true, while "Yes", empty or an unset setting is false.
    const QVariant v = window.setting(name);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

QString SearchContext::text(const QString& field) const
{
    return window.fieldText(field);
}

QVariant SearchContext::value(const QString& field) const
{
    return window.fieldValue(field);
}

// ---------------------------------------------------------------------------

TFrSearch::TFrSearch(const SearchSpec& spec, QWidget* parent) : QDialog(parent), m_spec(spec)
{
    setObjectName(spec.windowClass);
    setWindowTitle(spec.caption);
    // A dialog without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    // The main database is the default, and a spec's database hook may pick another. When the hook
    // returns none, the window is marked unavailable: FormShow reports the message and closes the
    // window, and BtSearchClick does nothing.
    m_db = &TDM::instance().database();
    if (m_spec.database) {
        if (db::Database* other = m_spec.database(*this))
            m_db = other;
        else
            m_unavailable = missingDatabaseText(m_spec.unavailable);
    }
    QSearch = std::make_unique<db::DataSet>(*m_db);
    QSearch->setName(QStringLiteral("QSearch"));
    DSearch = new ui::DataSource(*QSearch, this);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(6);
    PnHeader = new QFrame(this);
    PnHeader->setObjectName(QStringLiteral("PnHeader"));
    static_cast<QFrame*>(PnHeader)->setFrameShape(QFrame::StyledPanel);
    m_headerLayout = new QHBoxLayout(PnHeader);
    m_headerLayout->setContentsMargins(8, 8, 8, 8);
    m_headerLayout->setSpacing(12);
    m_fieldLayout = new QGridLayout();
    m_fieldLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_fieldLayout->setHorizontalSpacing(8);
    m_fieldLayout->setVerticalSpacing(6);
    m_headerLayout->addLayout(m_fieldLayout);
    m_headerLayout->addStretch(1);

    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(4);
    // Neither auto-default nor default, so Enter never presses a button by itself. It reaches
    // keyPressEvent instead, which chooses between searching and choosing.
    auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(S(caption), PnHeader);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
        return b;
    };
    BtSearch = button("BtSearch", "ค้นหา");
    BtSearch->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    BtOk = button("BtOk", "เลือก");
    BtCancel = button("BtCancel", "ไม่เลือก");
    buttons->addStretch(1);
    m_headerLayout->addLayout(buttons);
    main->addWidget(PnHeader);
    connect(BtSearch, &QPushButton::clicked, this, &TFrSearch::BtSearchClick);
    connect(BtOk, &QPushButton::clicked, this, &TFrSearch::BtOkClick);
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);

    DgSearch = new ui::DbGrid(DSearch, this);
    DgSearch->setObjectName(QStringLiteral("DgSearch"));
    DgSearch->allowInsert = false;
    DgSearch->allowDelete = false;
    DgSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
    DgSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DgSearch->setToolTip(S("สีแดง : เอกสารยกเลิก\nสีน้ำเงิน : เอกสารรับ/จ่ายแล้ว"));
    QList<ui::GridColumn> columns;
    for (const SearchColumn& c : m_spec.columns) {
        ui::GridColumn g = c.grid;
        // Every result column is read-only and asks rowColour for each row's text colour.
        g.readOnly = true;
        g.fontColor = [this](int row) { return rowColour(row); };
        columns << g;
    }
    DgSearch->setColumns(columns);
    DgSearch->setFooterVisible(false);
    DgSearch->horizontalHeader()->setSectionsClickable(true);
    // The widest column (the name) takes what the window has to spare.
    int widest = -1;
    for (int c = 0; c < columns.size(); ++c)
        if (widest < 0 || columns[c].width > columns[widest].width)
            widest = c;
    if (widest >= 0)
        DgSearch->horizontalHeader()->setSectionResizeMode(widest, QHeaderView::Stretch);
    main->addWidget(DgSearch, 1);
    connect(DgSearch->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < DgSearch->columns().size())
            TitleClick(DgSearch->columns()[section].field);
    });
    connect(DgSearch, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // When the spec has a check column, a double click ticks or unticks the row instead of
        // choosing it.
        if (!m_spec.checkColumn.isEmpty()) {
            toggleTick(index.row());
            return;
        }
        BtOkClick();
    });
    // Returning true tells the grid the key is handled. Enter chooses the current row, and with a
    // check column, Space toggles its tick.
    DgSearch->onKeyDown = [this](QKeyEvent* e) {
        if (isEnter(e)) {
            BtOkClick();
            return true;
        }
        if (e->key() == Qt::Key_Space && !m_spec.checkColumn.isEmpty()) {
            toggleTick(DgSearch->currentIndex().row());
            return true;
        }
        return false;
    };
    DgSearch->viewport()->installEventFilter(this);
    connect(DgSearch->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= DgSearch->verticalScrollBar()->maximum())
            fetchMore();
    });

    buildFields();
    if (m_spec.viewOnly) {
        BtSearch->hide();
        BtOk->hide();
        BtCancel->setText(S("ปิด"));
    }
    if (m_spec.typingPauseMs > 0) {
        // A short pause in typing searches, and the user goes on typing.
        m_typing = new QTimer(this);
        m_typing->setSingleShot(true);
        m_typing->setInterval(m_spec.typingPauseMs);
        connect(m_typing, &QTimer::timeout, this, [this] {
            // A timed search starts again from one page and passes toList false, so the focus
            // stays in the edit being typed into.
            m_limit = m_spec.pageRows;
            run(false, false);
        });
        // textEdited fires only on user edits, not on setText, so presets applied in FormShow
        // start no search. Each keystroke restarts the single-shot timer, so only the last one
        // fires.
        for (const SearchField& f : m_spec.fields)
            if (auto* e = qobject_cast<QLineEdit*>(field(f.name)); e && f.kind == SearchField::Text)
                connect(e, &QLineEdit::textEdited, m_typing, qOverload<>(&QTimer::start));
    }
    resize(m_spec.width, m_spec.height);
}

TFrSearch::~TFrSearch()
{
    // The grid and its source let go of the data set before it goes.
    delete DgSearch;
    delete DSearch;
}

void TFrSearch::setCaption(const QString& caption)
{
    m_spec.caption = caption;
    setWindowTitle(caption);
}

void TFrSearch::buildFields()
{
    // Fields go two to a row: a label in grid column col*2 and its widget in col*2+1. A check box
    // spans both columns without a label, so the third field lands in row 1 at columns 0 and 1.
    const bool thai = Session::current().LanguageThai;
    int row = 0, col = 0;
    for (const SearchField& f : m_spec.fields) {
        QWidget* w = makeField(f);
        // Keyed by the upper-cased name. A later field with the same name replaces the earlier
        // one.
        m_fields.insert(f.name.toUpper(), w);
        if (f.kind == SearchField::Check) {
            m_fieldLayout->addWidget(w, row, col * 2, 1, 2);
        } else {
            // The English caption is used only when the session is not Thai and an English caption
            // is given.
            auto* label = new QLabel(thai || f.captionEn.isEmpty() ? f.caption : f.captionEn, PnHeader);
            label->setObjectName(QStringLiteral("Lb") + f.name);
            label->setBuddy(w);
            m_labels << label;
            m_fieldLayout->addWidget(label, row, col * 2);
            m_fieldLayout->addWidget(w, row, col * 2 + 1);
        }
        if (++col == 2) {
            col = 0;
            ++row;
        }
        // qobject_cast leaves Code null when the field named Code, in any case, is not a line
        // edit.
        if (f.name.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
            Code = qobject_cast<QLineEdit*>(w);
    }
}

QWidget* TFrSearch::makeField(const SearchField& f)
{
    QWidget* w = nullptr;
    switch (f.kind) {
    case SearchField::Text: {
        auto* e = new QLineEdit(PnHeader);
        // The text is upper-cased as it is typed, with the cursor kept in place. setText does not
        // emit textEdited, so the correction does not loop.
        if (f.upperCase)
            connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                if (t != t.toUpper()) {
                    const int pos = e->cursorPosition();
                    e->setText(t.toUpper());
                    e->setCursorPosition(pos);
                }
            });
        w = e;
        break;
    }
    case SearchField::Combo: {
        auto* c = new QComboBox(PnHeader);
        // Fixed choices come first, followed by the rows of choicesSql, read from its Text and
        // Value columns.
        for (const auto& [text, value] : f.choices)
            c->addItem(text, value);
        if (!f.choicesSql.isEmpty()) {
            db::Query q(*m_db, f.choicesSql);
            q.open();
            for (int r = 0; r < q.recordCount(); ++r)
                c->addItem(q.field(r, QStringLiteral("Text")).asString(),
                           q.field(r, QStringLiteral("Value")).variant());
        }
        w = c;
        break;
    }
    case SearchField::Check: w = new QCheckBox(f.caption, PnHeader); break;
    case SearchField::Date: {
        auto* e = new QLineEdit(PnHeader);
        ui::setDateMask(e);
        w = e;
        break;
    }
    }
    w->setObjectName(f.name);
    w->setFixedWidth(f.width);
    w->installEventFilter(this);
    return w;
}

void TFrSearch::setHeaderExtra(QWidget* extra)
{
    // Inserted at index 1, after the field grid and before the stretch. keyPressEvent leaves keys
    // to this widget while it holds the focus.
    m_extra = extra;
    extra->setParent(PnHeader);
    m_headerLayout->insertWidget(1, extra, 3);
}

QString TFrSearch::fieldText(const QString& name) const
{
    // These texts key the Combo and Check conditions in run. A combo gives its item data rather
    // than the shown text, a check box gives Y or N, and an unknown name gives empty text.
    QWidget* w = field(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().trimmed();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentData().toString();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    return {};
}

QVariant TFrSearch::fieldValue(const QString& name) const
{
    QWidget* w = field(name);
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentData();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->inputMask().isEmpty())
            return e->text().trimmed();
        // The same dates as the edits take (a Buddhist-era year too); none when not a date.
        const std::optional<QVariant> d = ui::parseFieldText(e->text(), ui::FieldKind::Date);
        return d ? *d : QVariant();
    }
    return {};
}

void TFrSearch::setFieldText(const QString& name, const QString& text)
{
    // A combo is matched on item data, and text with no match leaves the selection as it was. A
    // check box is ticked by Y in any case, or by exactly true.
    QWidget* w = field(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int i = c->findData(text);
        if (i >= 0)
            c->setCurrentIndex(i);
    } else if (auto* b = qobject_cast<QCheckBox*>(w))
        b->setChecked(text.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
                      || text == QLatin1String("true"));
}

// ---------------------------------------------------------------------------

void TFrSearch::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormShow runs only on the first show, so a window shown again keeps its fields and results.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFrSearch::FormShow()
{
    const Session& s = Session::current();
    if (!s.LanguageThai) {
        BtSearch->setText(QStringLiteral("Search"));
        BtOk->setText(QStringLiteral("Choose"));
        BtCancel->setText(m_spec.viewOnly ? QStringLiteral("Close") : QStringLiteral("Cancel"));
        for (QPushButton* b : {BtSearch, BtOk, BtCancel}) {
            QFont f = b->font();
            f.setPointSize(8);
            b->setFont(f);
        }
    }
    // Each first show starts with no results, the spec's default order and no title sort.
    QSearch->close();
    m_order = m_spec.order;
    m_sortField.clear();
    m_sortDesc = false;
    const bool showLast = TDM::instance().config(QStringLiteral("ShowLastSearch")).isYes();
    for (const SearchField& f : m_spec.fields) {
        // A remembered field gets this window class's last search text when ShowLastSearch is yes,
        // and is cleared otherwise. A preset setting, when valid, then overrides it.
        if (f.remembered)
            setFieldText(f.name, showLast ? s.LastSearchNames.value(m_spec.windowClass) : QString());
        if (!f.preset.isEmpty() && setting(f.preset).isValid())
            setFieldText(f.name, setting(f.preset).toString());
    }
    if (Code) {
        // Code is cleared unless the spec's first field has a preset, whichever field that is.
        if (m_spec.fields.isEmpty() || m_spec.fields.first().preset.isEmpty())
            Code->clear();
        Code->setFocus();
    } else if (!m_spec.fields.isEmpty()) {
        field(m_spec.fields.first().name)->setFocus();
    }
    if (!m_unavailable.isEmpty()) {
        const QString message = m_unavailable;
        // Deferred by a zero timer so the message and the reject come after showing has finished.
        // Returning here skips onShow and any automatic search.
        QTimer::singleShot(0, this, [this, message] {
            ui::Dialogs::instance().information(message);
            reject();
        });
        return;
    }
    if (m_spec.onShow)
        m_spec.onShow(*this);
    if (m_spec.searchWhenShown)
        BtSearchClick();
}

void TFrSearch::addConditions(SearchContext& ctx)
{
    if (m_spec.conditions)
        m_spec.conditions(ctx);
}

void TFrSearch::BtSearchClick()
{
    if (!m_unavailable.isEmpty())
        return;
    if (!m_spec.required.isEmpty()) {
        // At least one required field must have text; one filled field is enough.
        bool any = false;
        for (const QString& f : m_spec.required)
            any = any || !fieldText(f).isEmpty();
        if (!any) {
            ui::Dialogs::instance().information(m_spec.requiredText);
            return;
        }
    }
    // A pending typing search is stopped so that this search is not followed by a second one.
    if (m_typing)
        m_typing->stop();
    m_limit = m_spec.pageRows;
    run(false);
}

void TFrSearch::run(bool keepRow, bool toList)
{
    // m_running stops a nested run from starting while another is refilling the data set.
    if (m_running)
        return;
    m_running = true;
    // With keepRow, as in fetchMore, the current record number is kept and later clamped to the
    // rows found.
    const int row = keepRow ? QSearch->recNo() : 0;
    SearchQuery q(*m_db);
    q.select = m_spec.select;
    q.from = m_spec.from;
    q.groupBy = m_spec.groupBy;
    q.orderBy = m_order;
    q.limit = m_spec.pageRows > 0 ? m_limit : 0;
    Session& s = Session::current();
    for (const SearchField& f : m_spec.fields) {
        const QString text = fieldText(f.name);
        switch (f.kind) {
        case SearchField::Text:
            // Remembered text is saved to the session under the window class on every run, empty
            // or not.
            if (f.remembered)
                s.LastSearchNames.insert(m_spec.windowClass, text);
            // A contains match on a field with an index table goes through that table. Any other
            // text match uses the field's columns.
            if (!f.indexTable.isEmpty() && f.match == db::Match::Contains)
                q.contains(f.columns.value(0), f.identity, f.indexTable, f.indexColumn, text);
            else
                q.match(f.columns, f.match, text);
            break;
        case SearchField::Combo:
        case SearchField::Check: {
            // A check box's conditions are keyed "Y" (ticked) and "N".
            QString condition = f.conditions.value(text);
            // A combo with a value but no condition of its own falls back to the * condition. For
            // example, a ticked box reads Y and takes conditions["Y"]. :Value becomes a bound
            // parameter holding fieldValue.
            if (condition.isEmpty() && f.kind == SearchField::Combo && !text.isEmpty())
                condition = f.conditions.value(QStringLiteral("*"));
            if (!condition.isEmpty()) {
                QString c = condition;
                q.where(c.replace(QStringLiteral(":Value"), q.param(fieldValue(f.name))));
            }
            break;
        }
        case SearchField::Date: {
            const QVariant d = fieldValue(f.name);
            // A date field adds its condition, stored under the empty key, only when its text
            // parses as a date.
            if (d.isValid() && !d.isNull()) {
                QString c = f.conditions.value(QString());
                q.where(c.replace(QStringLiteral(":Value"), q.param(d)));
            }
            break;
        }
        }
    }
    SearchContext ctx{*this, q};
    try {
        addConditions(ctx);
        QSearch->close();
        QSearch->setSql(q.sql());
        // Old parameters are cleared so that only this query's parameters are bound.
        QSearch->query().clearParams();
        q.bindTo(QSearch->query());
        m_lastSql = q.sql();
        QSearch->open();
        afterSearch();
    } catch (...) {
        // m_running is reset before rethrowing; otherwise no later search would run.
        m_running = false;
        throw;
    }
    m_running = false;
    if (QSearch->recordCount() > 0) {
        // Example: keepRow at record 57 with 50 rows found puts the cursor on row 49.
        const int r = std::min(row, QSearch->recordCount() - 1);
        QSearch->setRecNo(r);
        // The grid takes the focus only on a fresh search that asks for it.
        if (!keepRow && toList)
            DgSearch->setFocus();
        DgSearch->setCurrentIndex(DgSearch->model()->index(r, 0));
    }
}

void TFrSearch::fetchMore()
{
    // Fewer rows than the limit means the last page came back short and every row is loaded. With
    // pageRows 100, getting 100 rows raises the limit to 200 and reruns, while getting 137 rows
    // stops here.
    if (m_running || m_spec.pageRows <= 0 || !QSearch->isOpen() || QSearch->recordCount() < m_limit)
        return;
    m_limit += m_spec.pageRows;
    run(true);
}

QList<int> TFrSearch::tickedRows() const
{
    QList<int> rows;
    if (m_spec.checkColumn.isEmpty() || !QSearch->isOpen() || !QSearch->hasField(m_spec.checkColumn))
        return rows;
    for (int r = 0; r < QSearch->recordCount(); ++r)
        if (QSearch->field(r, m_spec.checkColumn).isYes())
            rows << r;
    return rows;
}

void TFrSearch::toggleTick(int row)
{
    if (row < 0 || row >= QSearch->recordCount() || !QSearch->hasField(m_spec.checkColumn))
        return;
    const bool on = QSearch->field(row, m_spec.checkColumn).isYes();
    QSearch->setField(row, m_spec.checkColumn, on ? QStringLiteral("N") : QStringLiteral("Y"));
}

void TFrSearch::BtOkClick()
{
    // Cleared first, so a choice refused below leaves no row chosen.
    m_chosenRow = -1;
    if (m_spec.viewOnly)
        return;
    if (!QSearch->isOpen() || QSearch->isEmpty()) {
        reject();
        return;
    }
    const int row = std::clamp(DgSearch->currentIndex().row(), 0, QSearch->recordCount() - 1);
    QSearch->setRecNo(row);
    if (QSearch->hasField(QStringLiteral("DelFlag")) && QSearch->field(row, QStringLiteral("DelFlag")).isYes()) {
        // A cancelled document cannot be chosen; the window stays open.
        ui::Dialogs::instance().information(cancelledDocumentText());
        if (QSearch->hasField(QStringLiteral("DelRemark"))) {
            const QString reason = QSearch->field(row, QStringLiteral("DelRemark")).asString().trimmed();
            if (!reason.isEmpty())
                ui::Dialogs::instance().information(cancelReasonText() + reason);
        }
        return;
    }
    // The spec's onChoose hook can refuse the row and keep the window open.
    if (m_spec.onChoose && !m_spec.onChoose(*this, row))
        return;
    // In check mode, a choice with nothing ticked ticks the current row, so tickedRows is not
    // empty afterwards.
    if (!m_spec.checkColumn.isEmpty() && tickedRows().isEmpty())
        toggleTick(row);
    m_chosenRow = row;
    // A caller may ask for another column than the window's own (remarks hand back their text).
    const QString result = setting(QStringLiteral("ResultColumn")).toString().isEmpty()
        ? m_spec.resultColumn
        : setting(QStringLiteral("ResultColumn")).toString();
    m_result = QSearch->hasField(result) ? QSearch->field(row, result).asString() : QString();
    m_resultId = !m_spec.idColumn.isEmpty() && QSearch->hasField(m_spec.idColumn)
        ? QSearch->field(row, m_spec.idColumn).asInteger()
        : 0;
    accept();
}

void TFrSearch::done(int r)
{
    // Any close other than accept, such as Escape or cancel, clears the result, id and chosen row,
    // so callers read nothing stale.
    if (r != QDialog::Accepted) {
        m_result.clear();
        m_resultId = 0;
        m_chosenRow = -1;
    }
    QDialog::done(r);
}

void TFrSearch::TitleClick(const QString& field)
{
    const SearchColumn* column = nullptr;
    // Matched ignoring case. When two columns match, the last one is used.
    for (const SearchColumn& c : m_spec.columns)
        if (c.grid.field.compare(field, Qt::CaseInsensitive) == 0)
            column = &c;
    if (!column || !column->sortable)
        return;
    // A fixed sort uses the column's own order text and never reverses. A column without order
    // text is not sortable.
    if (m_spec.sort == SearchSpec::Sort::Fixed) {
        if (column->order.isEmpty())
            return;
        m_order = column->order;
        m_sortField = field;
    } else {
        if (textBlock(field))
            return;
        // A second click on the same field reverses the order; a new field starts ascending.
        if (m_sortField.compare(field, Qt::CaseInsensitive) == 0) {
            m_sortDesc = !m_sortDesc;
        } else {
            m_sortField = field;
            m_sortDesc = false;
        }
        // A field among the query's own columns is ordered by position, so the third column sorted
        // descending gives "3 Desc". Any other field is ordered by its name. A new order restarts
        // from one page.
        const int at = QSearch->isOpen() ? QSearch->fieldIndex(field) : -1;
        m_order = (at >= 0 && at < QSearch->queryFieldCount() ? QString::number(at + 1) : field)
            + (m_sortDesc ? QStringLiteral(" Desc") : QString());
    }
    m_limit = m_spec.pageRows;
    run(false);
}

QColor TFrSearch::rowColour(int row) const
{
    // Checked in order, and the first match wins: a cancelled row is red, a cleared one blue, and
    // an inactive one (Active N) red. An invalid colour leaves the grid's default.
    if (!QSearch->isOpen() || row < 0 || row >= QSearch->recordCount())
        return {};
    if (QSearch->hasField(QStringLiteral("DelFlag")) && QSearch->field(row, QStringLiteral("DelFlag")).isYes())
        return Qt::red;
    if (QSearch->hasField(QStringLiteral("Clear")) && QSearch->field(row, QStringLiteral("Clear")).isYes())
        return Qt::blue;
    if (QSearch->hasField(QStringLiteral("Active"))) {
        const db::Value active = QSearch->field(row, QStringLiteral("Active"));
        if (!active.isNull() && active.asString().trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
            return Qt::red;
    }
    return {};
}

bool TFrSearch::canPurge(int row) const
{
    // Purging needs a header table, the spec's ownRows, a cancelled row with a positive Id, and
    // the session's delete right. The document number passed on comes from the result column.
    if (m_spec.headerTable.isEmpty() || !m_spec.ownRows || !QSearch->isOpen() || row < 0
        || row >= QSearch->recordCount())
        return false;
    if (!QSearch->hasField(QStringLiteral("Id")) || !QSearch->hasField(QStringLiteral("DelFlag")))
        return false;
    return QSearch->field(row, QStringLiteral("Id")).asInteger() > 0
        && QSearch->field(row, QStringLiteral("DelFlag")).isYes() && Session::current().DeleteRight;
}

void TFrSearch::PurgeRow(int row)
{
    if (!canPurge(row))
        return;
    ui::Dialogs& d = ui::Dialogs::instance();
    if (!d.question(QStringLiteral("Confirm Delete #1/2 ?"), Qt::blue)
        || !d.question(QStringLiteral("Confirm Delete #2/2 ?"), Qt::blue))
        return;
    const qint64 id = QSearch->field(row, QStringLiteral("Id")).asInteger();
    const QString number = QSearch->field(row, m_spec.resultColumn).asString();
    purgeCancelledDocument(*m_db, m_spec.headerTable, id, number);
    m_limit = m_spec.pageRows;
    run(false);
}

// ---------------------------------------------------------------------------

void TFrSearch::keyPressEvent(QKeyEvent* e)
{
    QWidget* focus = QApplication::focusWidget();
    // While the attribute grid has the focus, the keys are its own.
    if (m_extra && focus && (focus == m_extra || m_extra->isAncestorOf(focus))) {
        // Every key but Escape is accepted here, so Enter in that widget starts no search. Escape
        // goes on to QDialog, which rejects.
        if (e->key() != Qt::Key_Escape)
            e->accept();
        else
            QDialog::keyPressEvent(e);
        return;
    }
    if (isEnter(e)) {
        e->accept(); // the key character goes no further
        // Enter chooses when the focus is in the grid and searches from anywhere else.
        if (focus && (focus == DgSearch || DgSearch->isAncestorOf(focus)))
            BtOkClick();
        else
            BtSearchClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFrSearch::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Down with no modifier in any header line edit moves to the grid and selects the first
        // row when none is current. The key is consumed.
        if (k->key() == Qt::Key_Down && k->modifiers() == Qt::NoModifier && qobject_cast<QLineEdit*>(watched)) {
            DgSearch->setFocus();
            if (QSearch->recordCount() > 0 && !DgSearch->currentIndex().isValid())
                DgSearch->setCurrentIndex(DgSearch->model()->index(0, 0));
            return true;
        }
    }
    if (watched == DgSearch->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        const Qt::KeyboardModifiers mods = m->modifiers() & ~Qt::KeypadModifier;
        // Only the right button pressed alone, with exactly Ctrl+Shift, purges. The keypad flag is
        // ignored, and the click is consumed even when it hits no row.
        if (m->button() == Qt::RightButton && m->buttons() == Qt::RightButton
            && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            const QModelIndex index = DgSearch->indexAt(m->position().toPoint());
            if (index.isValid()) {
                DgSearch->setCurrentIndex(index);
                PurgeRow(index.row());
            }
            return true;
        }
        // A left click in the check column toggles the tick and still passes on, so the grid also
        // moves its current row.
        if (m->button() == Qt::LeftButton && !m_spec.checkColumn.isEmpty()) {
            const QModelIndex index = DgSearch->indexAt(m->position().toPoint());
            if (index.isValid()
                && DgSearch->columns()[index.column()].field.compare(m_spec.checkColumn, Qt::CaseInsensitive) == 0)
                toggleTick(index.row());
        }
    }
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------

TFrSearch* createSearch(const QString& windowClass, QWidget* parent)
{
    // A registered subwindow of that class is used when it is a TFrSearch and deleted otherwise.
    // Then a registered spec is tried, and nullptr is returned when neither exists. The caller
    // owns the window.
    if (QWidget* w = ui::createSubWindow(windowClass, parent)) {
        if (auto* s = qobject_cast<TFrSearch*>(w))
            return s;
        delete w;
    }
    const SearchSpec* spec = findSearchSpec(windowClass);
    return spec ? new TFrSearch(*spec, parent) : nullptr;
}

std::optional<SearchChoice> runSearch(const QString& windowClass, QWidget* parent, const QVariantHash& settings)
{
    std::unique_ptr<TFrSearch> w(createSearch(windowClass, parent));
    if (!w)
        return std::nullopt;
    // Settings are applied before exec, so FormShow on the first show already sees the presets.
    // The unique_ptr deletes the window once exec returns.
    for (auto it = settings.begin(); it != settings.end(); ++it)
        w->setSetting(it.key(), it.value());
    if (w->exec() != QDialog::Accepted)
        return std::nullopt;
    return SearchChoice{w->Result(), w->ResultId()};
}

} // namespace meridox::search
