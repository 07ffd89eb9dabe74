/*
 * Runs page checks on the active document and lists their problems in a dock panel.
 * checkActiveDocument abandons any running PageCheckRun, tests memory, starts a new run and polls
 * its progress every 100 ms. showResult then fills the rows and marks the problem lines when the
 * run's finished signal arrives. checked_ is a QPointer that Qt nulls when the listed editor is
 * destroyed; problems_ and marks_ run in parallel by row, and current_ is the activated row or -1.
 * activateProblem and goToProblem move the caret by the marks, and a single-shot timer, restarted
 * by the active editor's textChanged, reruns the check when CheckWhileTyping is on.
 */
#include "app/problemspanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/memorybudget.h"
#include "core/pagecheck.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/pagecheckrun.h"
#include "documents/problemmarks.h"
#include "documents/scrivletedit.h"

namespace scrivlet {

namespace {

// Status suffix telling how the page was checked; the trailing empty return covers a value outside
// the three enumerators.
QString dialectText(PageDialect dialect)
{
    switch (dialect) {
    case PageDialect::Html5:
        return QStringLiteral("checked as HTML5");
    case PageDialect::DeclaredOlder:
        return QStringLiteral("checked as the HTML version its doctype declares");
    case PageDialect::NoDoctype:
        return QStringLiteral("no doctype: checked as an older page, not as HTML5");
    }
    return {};
}

// Appends the count of follower reports: followers 1 gives the singular text, 3 gives " (3 later
// reports follow from it)", and 0 or less adds nothing.
QString rowMessage(const PageProblem& problem)
{
    QString text = QString::fromStdString(problem.message);
    if (problem.followers == 1)
        text += QStringLiteral(" (1 later report follows from it)");
    else if (problem.followers > 1)
        text += QStringLiteral(" (%1 later reports follow from it)").arg(problem.followers);
    return text;
}

} // namespace

// Scans every MDI child for the one whose editor is the checked one; nullptr when no child holds
// it, e.g. after it was closed.
TMDIScrivletChild* ProblemsPanel::checkedWindow() const
{
    for (TMDIScrivletChild* child : documents_.children())
        if (child->client == checked_)
            return child;
    return nullptr;
}

// An empty title when the window is gone lets the status messages still format.
QString ProblemsPanel::checkedTitle() const
{
    const TMDIScrivletChild* child = checkedWindow();
    return child ? child->windowTitle() : QString();
}

ProblemsPanel::ProblemsPanel(TMDIScrivletClient& documents, QStatusBar& statusBar, const SettingsRecord& settings,
                             QWidget* parent)
    : QDockWidget(QStringLiteral("Problems"), parent), documents_(documents), statusBar_(statusBar),
      settings_(settings)
{
    setObjectName(QStringLiteral("ProblemsPanel"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    status_ = new QLabel(QStringLiteral("Tools > Check Page lists the problems of the active page here."), body);
    status_->setWordWrap(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), body);
    // Cancel shows only while a run is in progress: checkActiveDocument shows it, and every path
    // that ends or drops a run hides it.
    cancel_->setVisible(false);
    top->addWidget(status_, 1);
    top->addWidget(cancel_);
    layout->addLayout(top);
    rows_ = new QTreeWidget(body);
    rows_->setRootIsDecorated(false);
    rows_->setUniformRowHeights(true);
    rows_->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Severity"),
                            QStringLiteral("Problem")});
    rows_->header()->setStretchLastSection(true);
    layout->addWidget(rows_, 1);
    setWidget(body);

    // Double-click and Return both activate a row.
    connect(rows_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activateProblem(rows_->indexOfTopLevelItem(item)); });
    connect(cancel_, &QPushButton::clicked, this, &ProblemsPanel::cancelCheck);
    // Progress is polled, not pushed: each tick calls showProgress, which reads the run's
    // percentDone.
    progressTimer_.setInterval(100);
    connect(&progressTimer_, &QTimer::timeout, this, &ProblemsPanel::showProgress);

    // Check while typing: the active editor's changes restart the pause; when it ends, the check runs
    // as the menu command's would, without bringing the panel forward.
    typingTimer_.setSingleShot(true);
    typingTimer_.setInterval(typingPause);
    // The setting is read again when the pause ends, so turning the option off during a pending
    // pause skips that check.
    connect(&typingTimer_, &QTimer::timeout, this, [this] {
        if (settings_.CheckWhileTyping)
            checkActiveDocument(false);
    });
    // Each activation moves the typing watch to the new active editor; a window that is not a
    // document, or none, stops it.
    connect(&documents_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        auto* child = qobject_cast<TMDIScrivletChild*>(window);
        watchTyping(child ? child->client : nullptr);
    });
}

void ProblemsPanel::watchTyping(TScrivletEdit* editor)
{
    // Dropping the old connection and any pending pause first means only the active editor
    // restarts the timer.
    disconnect(typing_);
    typingTimer_.stop();
    if (editor)
        typing_ = connect(editor, &QsciScintilla::textChanged, this, [this] {
            if (settings_.CheckWhileTyping)
                typingTimer_.start();
        });
}

ProblemsPanel::~ProblemsPanel()
{
    delete run_; // stops the worker before the panel goes
}

bool ProblemsPanel::checkActiveDocument(bool bringForward)
{
    // False only when no document is active; every other path, including too little memory,
    // returns true.
    TMDIScrivletChild* child = documents_.activeChild();
    if (!child)
        return false;
    if (run_) // a new check supersedes the one running
        run_->abandon();
    run_ = nullptr;
    // The rows of the same document stay until the new ones replace them (no flicker while typing).
    if (checked_ != child->client) {
        forgetProblems();
        // A document closed while it is checked or listed takes its check and its rows with it.
        connect(child->client, &QObject::destroyed, this, [this] {
            if (run_ && run_->editor() == nullptr) {
                run_->abandon();
                run_ = nullptr;
                progressTimer_.stop();
                cancel_->setVisible(false);
            }
            if (checked_.isNull()) {
                problems_.clear();
                marks_.clear();
                current_ = -1;
                rows_->clear();
                setStatus(QStringLiteral("The checked document was closed."));
            }
        });
    }
    // Set even when the memory test below fails, so the close handler and Next/Previous refer to
    // this document.
    checked_ = child->client;
    if (bringForward) {
        show();
        raise();
    }
    // The library cannot report a failed allocation; a check that would not fit is not started.
    const auto length = std::uint64_t(child->client->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // bytesToCheckPage estimates the need from the text length; the message shows it in MB by
    // shifting right 20 bits, e.g. 52428800 bytes shows as 50.
    if (!fitsInMemory(bytesToCheckPage(length), readMemoryState())) {
        cancel_->setVisible(false);
        setStatus(QStringLiteral("There is not enough memory to check %1: it needs about %2 MB.")
                      .arg(checkedTitle())
                      .arg(bytesToCheckPage(length) >> 20));
        // True because a document was active, though no check started.
        return true;
    }
    // The run is parented to the panel; its finished signal delivers the result to showResult.
    run_ = new PageCheckRun(*child->client, this);
    connect(run_, &PageCheckRun::finished, this, &ProblemsPanel::showResult);
    cancel_->setVisible(true);
    // Shows the status at once rather than after the first 100 ms tick.
    showProgress();
    progressTimer_.start();
    return true;
}

void ProblemsPanel::cancelCheck()
{
    // Nothing to do when no run is in progress; the listed rows stay either way.
    if (!isChecking())
        return;
    run_->abandon();
    run_ = nullptr;
    progressTimer_.stop();
    cancel_->setVisible(false);
    setStatus(QStringLiteral("Check cancelled."));
}

bool ProblemsPanel::isChecking() const
{
    // True only while a run exists and reports that it is still running.
    return run_ && run_->isRunning();
}

void ProblemsPanel::showProgress()
{
    if (!isChecking())
        return;
    setStatus(QStringLiteral("Checking %1... %2%").arg(checkedTitle()).arg(run_->percentDone()));
}

void ProblemsPanel::setStatus(const QString& text)
{
    status_->setText(text);
    // While a check runs the status bar message has no timeout and stays until replaced; otherwise
    // it clears after 5 seconds.
    statusBar_.showMessage(text, isChecking() ? 0 : 5000);
}

void ProblemsPanel::forgetProblems()
{
    // The marks are removed from the editor only if it still exists.
    if (checked_)
        clearProblemMarks(*checked_);
    checked_ = nullptr;
    problems_.clear();
    marks_.clear();
    current_ = -1;
    rows_->clear();
}

void ProblemsPanel::showResult(const PageCheckResult& result)
{
    progressTimer_.stop();
    cancel_->setVisible(false);
    // deleteLater rather than delete, because this slot runs inside the run's own finished
    // emission.
    run_->deleteLater();
    run_ = nullptr;
    if (!checked_) { // the document closed while it was checked
        setStatus(QStringLiteral("The checked document was closed."));
        return;
    }
    clearProblemMarks(*checked_);
    rows_->clear();
    current_ = -1;
    problems_ = result.problems;
    // The lines are gathered in row order, so marks_[i] returned by markProblemLines belongs to
    // problems_[i].
    std::vector<int> lines;
    lines.reserve(problems_.size());
    QList<QTreeWidgetItem*> items;
    for (const PageProblem& problem : problems_) {
        lines.push_back(problem.line);
        auto* item = new QTreeWidgetItem(
            {QString::number(problem.line), QString::number(problem.column),
             problem.severity == ProblemSeverity::Error ? QStringLiteral("Error") : QStringLiteral("Warning"),
             rowMessage(problem)});
        // The tooltip shows the whole message when the column is too narrow for it.
        item->setToolTip(3, item->text(3));
        items << item;
    }
    rows_->addTopLevelItems(items);
    marks_ = markProblemLines(*checked_, lines);
    const QString title = checkedTitle();
    // The arg calls fill the lowest placeholder left: size, then noun, then title and dialect,
    // e.g. "3 problems in page.html (checked as HTML5). F8 goes to the next."
    if (problems_.empty())
        setStatus(QStringLiteral("No problems found in %1 (%2).").arg(title, dialectText(result.dialect)));
    else
        setStatus(QStringLiteral("%1 %2 in %3 (%4). F8 goes to the next.")
                      .arg(problems_.size())
                      .arg(problems_.size() == 1 ? QStringLiteral("problem") : QStringLiteral("problems"))
                      .arg(title, dialectText(result.dialect)));
    // Emitted only here, so cancelled, superseded or out-of-memory checks send no signal.
    emit checkFinished();
}

void ProblemsPanel::activateProblem(int row)
{
    // Ignores rows out of range and calls made after the checked document closed.
    if (!checked_ || row < 0 || row >= int(problems_.size()))
        return;
    current_ = row;
    rows_->setCurrentItem(rows_->topLevelItem(row));
    // The mark follows the line as the text is edited; the column stays as it was found.
    const int line = problemMarkLine(*checked_, marks_[std::size_t(row)]);
    // The checked document's window is activated first, so the caret move shows even when another
    // document was active.
    if (TMDIScrivletChild* child = checkedWindow())
        documents_.setActiveSubWindow(child);
    moveCaretToProblem(*checked_, line > 0 ? line : problems_[std::size_t(row)].line,
                       problems_[std::size_t(row)].column);
}

bool ProblemsPanel::goToProblem(int step)
{
    if (!checked_ || problems_.empty())
        return false;
    const int count = int(problems_.size());
    // With nothing current, forward starts at the first row and backward at the last. Otherwise it
    // wraps: count 5, current 4, step 1 gives (5%5+5)%5 = 0; current 0, step -1 gives (-1%5+5)%5 =
    // 4, the +count undoing the negative remainder.
    const int next = current_ < 0 ? (step > 0 ? 0 : count - 1) : ((current_ + step) % count + count) % count;
    activateProblem(next);
    return true;
}

QString ProblemsPanel::statusText() const
{
    return status_->text();
}

} // namespace scrivlet
