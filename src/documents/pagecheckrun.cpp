#include "documents/pagecheckrun.h"

#include <QThread>
#include <string>

#include "documents/scrivletedit.h"
#include "platform/documentio.h"

namespace scrivlet {

PageCheckRun::PageCheckRun(TScrivletEdit& editor, QObject* parent)
    : QObject(parent), editor_(&editor), control_(std::make_shared<PageCheckControl>())
{
    // One copy of the two runs around the editor's gap: the worker must not read the live buffer.
    const DocumentRuns runs = documentRuns(editor);
    std::string text;
    text.reserve(runs[0].size() + runs[1].size());
    text.append(runs[0]).append(runs[1]);
    size_ = qint64(text.size());
    const bool utf8 = editor.SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE) == QsciScintillaBase::SC_CP_UTF8;

    thread_ = QThread::create([this, control = control_, text = std::move(text), utf8]() mutable {
        PageCheckResult result = checkPage(text, control.get(), utf8);
        std::string().swap(text);
        if (result.cancelled)
            return;
        // The run waits for its thread before it goes, so it is alive to take the result.
        QMetaObject::invokeMethod(this, [this, result = std::move(result)] { deliver(result); },
                                  Qt::QueuedConnection);
    });
    thread_->start();
}

PageCheckRun::~PageCheckRun()
{
    cancel();
    thread_->wait();
    delete thread_;
}

void PageCheckRun::cancel()
{
    control_->cancelled = true;
    running_ = false;
}

void PageCheckRun::abandon()
{
    cancel();
    if (thread_->isFinished())
        deleteLater();
    else
        connect(thread_, &QThread::finished, this, &QObject::deleteLater);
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
