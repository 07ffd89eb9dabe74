#include "documents/pagecheckrun.h"

#include <QThreadPool>
#include <condition_variable>
#include <mutex>
#include <string>

#include "documents/scrivletedit.h"
#include "platform/documentio.h"

namespace scrivlet {

namespace {

// The workers of every check. They stay, so each keeps its memory arena warm from one check to the
// next instead of taking fresh pages from the system each time; two, so that a new check need not
// wait for a superseded one to wind down.
QThreadPool& checkWorkers()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(2);
        pool.setExpiryTimeout(-1);
        pool.setStackSize(uint(CheckStackBytes)); // the library recurses as deep as the page nests
        return true;
    }();
    (void)once;
    return pool;
}

} // namespace

// The copy of the text and the hand-over between the UI thread, which fills it, and the worker.
struct PageCheckRun::Handover {
    std::string text;
    std::mutex mutex;
    std::condition_variable filledOrCancelled;
    bool filled = false;
    std::condition_variable workerDone;
    bool done = false;
};

PageCheckRun::PageCheckRun(TScrivletEdit& editor, QObject* parent)
    : QObject(parent), editor_(&editor), control_(std::make_shared<PageCheckControl>()),
      handover_(std::make_shared<Handover>())
{
    const bool utf8 = editor.SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE) == QsciScintillaBase::SC_CP_UTF8;
    const std::size_t length = std::size_t(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    size_ = qint64(length);
    // A small page is copied now. For a large one the worker makes the room and only then asks for
    // the text, which is copied in one quick move (see PromptCopyLimit).
    const bool copyNow = length <= PromptCopyLimit;
    if (copyNow)
        fill();
    const std::size_t room = roomForCopy(length);

    checkWorkers().start([this, control = control_, handover = handover_, copyNow, room, utf8] {
        work(*handover, *control, copyNow, room, utf8);
        // The last touch of the run: it waits for this before it goes, and the call below is dropped
        // if it goes before the call is taken.
        QMetaObject::invokeMethod(this, &PageCheckRun::workerFinished, Qt::QueuedConnection);
        {
            std::lock_guard lock(handover->mutex);
            handover->done = true;
        }
        handover->workerDone.notify_all();
    });
}

void PageCheckRun::work(Handover& handover, PageCheckControl& control, bool copyNow, std::size_t room, bool utf8)
{
    if (control.cancelled)
        return;
    if (!copyNow) {
        handover.text.resize(room);
        QMetaObject::invokeMethod(this, &PageCheckRun::fill, Qt::QueuedConnection);
        std::unique_lock lock(handover.mutex);
        handover.filledOrCancelled.wait(lock, [&] { return handover.filled || control.cancelled.load(); });
        if (!handover.filled)
            return;
    }
    PageCheckResult result = checkPage(handover.text, &control, utf8);
    std::string().swap(handover.text);
    if (result.cancelled)
        return;
    QMetaObject::invokeMethod(this, [this, result = std::move(result)] { deliver(result); }, Qt::QueuedConnection);
}

PageCheckRun::~PageCheckRun()
{
    cancel();
    std::unique_lock lock(handover_->mutex);
    handover_->workerDone.wait(lock, [&] { return handover_->done; });
}

void PageCheckRun::fill()
{
    {
        std::lock_guard lock(handover_->mutex);
        if (running_ && editor_) {
            // The two runs around the editor's gap, as they are now: the user may have typed since.
            copyRuns(documentRuns(*editor_), handover_->text);
            size_ = qint64(handover_->text.size());
            handover_->filled = true;
        }
    }
    handover_->filledOrCancelled.notify_all();
}

void PageCheckRun::cancel()
{
    {
        std::lock_guard lock(handover_->mutex);
        control_->cancelled = true;
        running_ = false;
    }
    handover_->filledOrCancelled.notify_all();
}

void PageCheckRun::abandon()
{
    cancel();
    abandoned_ = true;
    std::lock_guard lock(handover_->mutex);
    if (handover_->done)
        deleteLater();
}

void PageCheckRun::workerFinished()
{
    if (abandoned_)
        deleteLater();
}

int PageCheckRun::percentDone() const
{
    if (size_ == 0)
        return 100;
    return int(qint64(control_->bytesRead.load()) * 100 / size_);
}

void PageCheckRun::deliver(const PageCheckResult& result)
{
    if (!running_)
        return;
    running_ = false;
    emit finished(result);
}

} // namespace scrivlet
