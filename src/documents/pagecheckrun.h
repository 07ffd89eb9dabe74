#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "core/pagecheck.h"

namespace scrivlet {

class TScrivletEdit;

// One check of one editor's text as it stands, on a worker thread. The text is copied when the run
// starts (a large one as soon as the worker has made room for it), so the user edits on while it
// runs; the result arrives on the thread that started it.
// Cancelling stops the worker reading at once and no result is delivered; destroying the run waits
// for the worker to wind down, so a caller that must not wait abandons the run instead.
class PageCheckRun : public QObject {
    Q_OBJECT
public:
    // Takes `editor`'s text now and starts checking it.
    explicit PageCheckRun(TScrivletEdit& editor, QObject* parent = nullptr);
    ~PageCheckRun() override;

    void cancel();
    // Cancels the run and lets it go once its worker has wound down, without waiting for it.
    void abandon();
    bool isRunning() const { return running_; }
    // How far the worker has read, 0 to 100.
    int percentDone() const;
    TScrivletEdit* editor() const { return editor_; }
    qint64 size() const { return size_; }

signals:
    // The check ended and was not cancelled.
    void finished(const scrivlet::PageCheckResult& result);

private:
    struct Handover;
    // Copies the editor's text into the hand-over; on the UI thread.
    void fill();
    void deliver(const PageCheckResult& result);
    // On the worker: waits for the copy when it is not made yet, checks it, posts the result.
    void work(Handover& handover, PageCheckControl& control, bool copyNow, std::size_t room, bool utf8);
    void workerFinished();

    QPointer<TScrivletEdit> editor_;
    std::shared_ptr<PageCheckControl> control_;
    std::shared_ptr<Handover> handover_;
    bool abandoned_ = false;
    qint64 size_ = 0;
    bool running_ = true;
};

} // namespace scrivlet
