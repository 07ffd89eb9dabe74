#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "core/recoveryrecord.h"

class QThreadPool;

namespace scrivlet {

class FileEditor;

// Keeps a copy of every modified document under $XDG_STATE_HOME/scrivlet/recovery/ (by default
// ~/.local/state/scrivlet/recovery/), so that a run that ends without closing its documents (a
// crash, a signal, the end of the session) loses nothing typed more than a few seconds before.
//
// A copy is written PauseMs after the typing in its document pauses, never on every keystroke: the
// document is copied into memory at once (one copy of its bytes) and written to disk atomically on
// a worker thread, so typing never waits for the disk. It is removed when the document is saved,
// reloaded or closed without saving. Each run keeps its copies in a folder of its own, locked (flock)
// while the run lives, so that a later run tells copies of a dead run from those of a live one. The
// folder exists only while the run has copies.
class RecoveryJournal : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 3000;

    static RecoveryJournal& instance();
    ~RecoveryJournal() override;

    // $XDG_STATE_HOME/scrivlet/recovery, or ~/.local/state/scrivlet/recovery.
    static QString rootFolder();

    // Keeps copies of `editor`'s document while it is modified, from now on.
    static void track(FileEditor& editor);

    // Writes the copy of `editor`'s document now when it is modified, and waits until it is on disk.
    void writeNow(FileEditor& editor);
    // Writes every modified document's copy now and waits; from then on the copies outlive the
    // documents (the program is about to end without closing them properly).
    void flushAndKeep();
    // Waits until every queued write and removal is done.
    void waitForDisk();
    // Whether a write or removal is under way on the worker thread.
    bool isBusy() const;

    // The copies of a run that has ended, held locked while they are looked at.
    class PreviousRun {
    public:
        PreviousRun(QString folder, int lockFd);
        PreviousRun(PreviousRun&& other) noexcept;
        PreviousRun& operator=(PreviousRun&&) = delete;
        ~PreviousRun();

        QString folder;
        QList<std::shared_ptr<const std::string>> files; // the raw copies, each decoding
        QList<RecoveryCopy> copies;                       // pointing into `files`
        // Deletes the run's copies and its folder.
        void discard();

    private:
        int lockFd_ = -1;
    };
    // The runs that ended leaving copies; folders of dead runs that hold none are removed on the way.
    // Cheap when there are none: one look at a folder.
    static std::vector<PreviousRun> previousRuns();

private:
    friend class JournalEntry;
    RecoveryJournal();

    // Worker-side operations (run on the pool, in order).
    void queueWrite(int id, std::shared_ptr<const std::string> header, std::shared_ptr<const QByteArray> text);
    void queueRemove(int id);
    bool ensureRunFolder();
    QString copyPath(int id) const;

    QThreadPool* pool_ = nullptr;
    QString runFolder_;
    int lockFd_ = -1;
    int copies_ = 0; // copies written or queued and not removed (UI thread)
    int nextId_ = 1;
    bool keep_ = false;
};

} // namespace scrivlet
