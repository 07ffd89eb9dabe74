#include "documents/taskprogress.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

namespace scrivlet {

namespace {

int showAfter = 500;

// The bar counts in thousandths: byte counts of big files do not fit its int range.
constexpr int kSteps = 1000;

// How often a waiting task lets the windows paint.
constexpr int kPaintEveryMs = 30;

} // namespace

int TaskProgress::showAfterMs() { return showAfter; }
void TaskProgress::setShowAfterMs(int ms) { showAfter = ms; }

TaskProgress::TaskProgress(QWidget* parent, const QString& label, bool cancellable) : cancellable_(cancellable)
{
    dialog_ = new QProgressDialog(label, cancellable ? QCoreApplication::translate("TaskProgress", "Cancel") : QString(),
                                  0, kSteps, parent ? parent->window() : nullptr);
    dialog_->setWindowTitle(QCoreApplication::applicationName());
    // Modal for the whole program: while the task runs, nothing else may change what it works on.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(showAfter);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setValue(0); // starts the clock
    started_.start();
    sincePaint_.start();
}

TaskProgress::~TaskProgress()
{
    delete dialog_.data();
}

bool TaskProgress::update(qint64 done, qint64 total)
{
    if (!dialog_)
        return !cancellable_;
    const int step = total > 0 ? int(std::min<qint64>(kSteps, done * kSteps / total)) : kSteps;
    // The dialog shows itself when the task is not about to end, and then runs the event loop at
    // each new value (it is modal), which paints it and the windows under it and takes Cancel.
    if (step > dialog_->value())
        dialog_->setValue(step);
    else
        keepPainted();
    return !cancellable_ || !(dialog_ && dialog_->wasCanceled());
}

void TaskProgress::keepPainted()
{
    if (!dialog_)
        return;
    // A wait that follows a quick start still shows, once the whole task has taken long enough.
    if (!dialog_->isVisible() && started_.elapsed() >= showAfter)
        dialog_->show();
    if (!dialog_->isVisible() || sincePaint_.elapsed() < kPaintEveryMs)
        return;
    sincePaint_.restart();
    QCoreApplication::processEvents();
}

LoadProgress TaskProgress::loadCallback()
{
    return [this](qint64 done, qint64 total) { return update(done, total); };
}

bool TaskProgress::isShown() const
{
    return dialog_ && dialog_->isVisible();
}

} // namespace scrivlet
