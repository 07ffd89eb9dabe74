#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include "platform/documentio.h"

class QWidget;

namespace scrivlet {

// The progress of a task the user waits for (loading a big file, recovering a document, writing its
// copy): nothing shows while it is quick; once it has run for about half a second and is not about to
// end, a modal progress dialog over `parent` shows how far it has come, and from then on the window
// is kept painted while the task runs. With `cancellable` the dialog has a Cancel button, which the
// task learns of from the next update; without, it only shows progress.
class TaskProgress {
public:
    TaskProgress(QWidget* parent, const QString& label, bool cancellable);
    ~TaskProgress();
    TaskProgress(const TaskProgress&) = delete;
    TaskProgress& operator=(const TaskProgress&) = delete;

    // Moves the bar to `done` of `total`; false once the user has chosen Cancel.
    bool update(qint64 done, qint64 total);
    // Keeps the shown dialog and the windows under it painted while the task waits for something
    // else (a write on another thread), without moving the bar.
    void keepPainted();
    // The load callback that updates this.
    LoadProgress loadCallback();
    // Whether the dialog has shown itself.
    bool isShown() const;

    // How long a task runs before its progress shows; about half a second unless changed (tests).
    static int showAfterMs();
    static void setShowAfterMs(int ms);

private:
    QPointer<QProgressDialog> dialog_;
    bool cancellable_;
    QElapsedTimer started_;
    QElapsedTimer sincePaint_;
};

} // namespace scrivlet
