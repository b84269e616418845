/*
 * A modal form designer: a text editor for the form definition beside a live preview of one
 * document. Each text change restarts a 500 ms single-shot timer, so Refresh rebuilds the preview
 * once typing pauses. Refresh parses the editor text, wires the report, sets DocNo and UserCode,
 * and shows the prepared pages. Save writes the text through QSaveFile, and done() offers to save
 * modified text before closing.
 */
#include "printing/Fr_FormDesigner.h"

#include "data/Session.h"
#include "data/errors/ErrorHandler.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/Errors.h"
#include "platform/os/Files.h"
#include "platform/report/ReportPreview.h"
#include "printing/DocumentReport.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// What a new form starts from: a page, one query and the bands a document needs.
const char* const kNewForm = R"(# A new form. The format is described in docs/REPORT-FORMAT.md.
page size=A4 orientation=portrait margins=10,10,10,10
font family=Laksaman size=14

band title height=20
  text x=0 y=0 w=190 h=10 size=20 bold align=center "[Company.NameThai]"
  text x=0 y=10 w=190 h=8 align=center "เลขที่ [DocNo]"
end
)";

} // namespace

TFrFormDesigner::TFrFormDesigner(const QString& path, QWidget* parent) : QDialog(parent), m_path(path)
{
    setObjectName(S("TFrFormDesigner"));
    const Session& s = Session::current();
    setWindowTitle(s.tr(S("ออกแบบฟอร์ม"), S("Form Designer")) + S(" - ") + QFileInfo(path).fileName());
    setModal(true);
    setSizeGripEnabled(true);

    EdDefinition = new QPlainTextEdit(this);
    EdDefinition->setObjectName(S("EdDefinition"));
    QFont mono(S("Tlwg Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    EdDefinition->setFont(mono);
    EdDefinition->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops fall every four spaces' width of the editor font.
    EdDefinition->setTabStopDistance(4 * QFontMetricsF(mono).horizontalAdvance(u' '));

    EdDocNo = new QLineEdit(this);
    EdDocNo->setObjectName(S("EdDocNo"));
    EdDocNo->setMaximumWidth(200);
    BRefresh = new QPushButton(s.tr(S("แสดง"), S("Show")), this);
    BRefresh->setObjectName(S("BRefresh"));
    BSave = new QPushButton(s.tr(S("บันทึก"), S("Save")), this);
    BSave->setObjectName(S("BSave"));
    BClose = new QPushButton(s.tr(S("ปิด"), S("Close")), this);
    BClose->setObjectName(S("BClose"));
    for (QPushButton* b : {BRefresh, BSave, BClose})
        b->setAutoDefault(false);
    LbStatus = new QLabel(this);
    LbStatus->setObjectName(S("LbStatus"));
    LbStatus->setWordWrap(true);
    LbStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The preview offers printing, and its own close button is hidden because the dialog has
    // BClose.
    View = new report::ReportView({true, s.LanguageThai}, this);
    View->BtClose->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(s.tr(S("เลขที่เอกสาร"), S("Document No.")), this));
    top->addWidget(EdDocNo);
    top->addWidget(BRefresh);
    top->addStretch(1);
    top->addWidget(BSave);
    top->addWidget(BClose);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(EdDefinition, 1);
    leftLayout->addWidget(LbStatus);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(View);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    RefreshTimer = new QTimer(this);
    RefreshTimer->setSingleShot(true);
    RefreshTimer->setInterval(500);
    connect(RefreshTimer, &QTimer::timeout, this, &TFrFormDesigner::Refresh);
    // Each change restarts the timer, so steady typing postpones the refresh until 500 ms after
    // the last keystroke.
    connect(EdDefinition, &QPlainTextEdit::textChanged, RefreshTimer, qOverload<>(&QTimer::start));
    connect(EdDocNo, &QLineEdit::returnPressed, this, &TFrFormDesigner::Refresh);
    connect(BRefresh, &QPushButton::clicked, this, &TFrFormDesigner::Refresh);
    connect(BSave, &QPushButton::clicked, this, &TFrFormDesigner::Save);
    connect(BClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &TFrFormDesigner::Save);

    QFile f(path);
    // When the file cannot be opened as a regular file, the editor starts from kNewForm.
    if (os::openRegularFile(f))
        EdDefinition->setPlainText(QString::fromUtf8(f.readAll()));
    else
        EdDefinition->setPlainText(S(kNewForm));
    // Counts as modified only when the file does not exist, so a new form prompts for saving on
    // close.
    EdDefinition->document()->setModified(!f.exists());
    resize(1400, 900);
}

void TFrFormDesigner::setDocNo(const QString& docNo)
{
    EdDocNo->setText(docNo);
    // A new document number refreshes at once, without waiting for the timer.
    Refresh();
}

bool TFrFormDesigner::isModified() const
{
    return EdDefinition->document()->isModified();
}

QString TFrFormDesigner::statusText() const
{
    return LbStatus->text();
}

void TFrFormDesigner::showStatus(const QString& text, bool error)
{
    LbStatus->setText(text);
    LbStatus->setStyleSheet(error ? S("color: rgb(192, 0, 0);") : QString());
}

bool TFrFormDesigner::Refresh()
{
    // Stops a pending timed refresh, so an explicit refresh is not followed by a second one.
    RefreshTimer->stop();
    const Session& s = Session::current();
    try {
        report::Report r;
        // Includes resolve against the form's own folder, within the roots FormIncludeRoots allows
        // for this path.
        r.setDefinition(report::parseDefinition(EdDefinition->toPlainText(), QFileInfo(m_path).absolutePath(), m_path,
                                                FormIncludeRoots(m_path)));
        WireDocumentReport(r);
        // With no database set, the connection that WireDocumentReport gave the report stays in
        // use.
        if (m_database)
            r.setDatabase(m_database);
        r.setVariable(S("DocNo"), EdDocNo->text().trimmed());
        r.setVariable(S("UserCode"), s.UserCode.trimmed());
        View->setReport(r.prepare());
        showStatus(s.tr(S("%1 หน้า"), S("%1 page(s)")).arg(View->report().pageCount()), false);
        return true;
    } catch (const Error& e) {
        // The text is half typed more often than not: say why (in Thai first
        // where the error is known, such as a query that tried to change
        // data), keep the last pages.
        const QString why = explainError(e.message());
        // Shows the explanation above the raw message, or the raw message alone when explainError
        // has nothing to add. The view keeps the previous pages.
        showStatus(why.isEmpty() ? e.message() : why + u'\n' + e.message(), true);
        return false;
    }
}

bool TFrFormDesigner::Save()
{
    QSaveFile f(m_path);
    const QByteArray bytes = EdDefinition->toPlainText().toUtf8();
    // QSaveFile replaces the file only on commit. A failed open, a short write or a failed commit
    // leaves the old file and keeps the modified flag.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        showStatus(S("บันทึกฟอร์มไม่ได้: %1").arg(f.errorString()), true);
        return false;
    }
    EdDefinition->document()->setModified(false);
    showStatus(Session::current().tr(S("บันทึกฟอร์มแล้ว"), S("The form is saved")), false);
    return true;
}

void TFrFormDesigner::done(int result)
{
    // Closes at once when the text is unmodified or the user declines to save. Only a failed save
    // keeps the window open.
    if (isModified() && ui::Dialogs::instance().question(S("บันทึกการแก้ไขฟอร์ม ?"), Qt::blue) && !Save())
        return; // not written: the window stays with the text
    QDialog::done(result);
}

} // namespace meridox
