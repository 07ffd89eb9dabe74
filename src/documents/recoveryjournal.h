#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/fileio.h"
#include "core/recoveryrecord.h"
#include "platform/documentio.h"

class QThreadPool;

namespace scrivlet {

class DiskWatch;
class FileEditor;
class JournalEntry;

// Keeps a copy of every modified document it tracks in a folder of its own (the program's is
// $XDG_STATE_HOME/scrivlet/recovery/, by default ~/.local/state/scrivlet/recovery/), so that a run that
// ends without closing its documents (a crash, a signal, the end of the session) loses nothing typed
// more than a few seconds before.
//
// Every folder of the journal is private (0700, whatever the umask); a folder that another user
// owns or may write, or a link or file in a folder's place, is not used.
//
// A copy is written PauseMs after the typing in its document pauses, never on every keystroke: the
// document is copied into memory (one copy of its bytes; for a large one, into room the worker made
// first, so the window holds only for the move) and written to disk atomically on a worker thread, so
// typing never waits for the disk. It is removed when the document is saved, reloaded or closed without
// saving (at once when the user answers No to "Save changes?"). Each run keeps its copies in a folder of
// its own, locked (flock) while the run lives, so that a later run tells copies of a dead run from those
// of a live one. The folder exists only while the run has copies. The journal outlives every editor it
// tracks.
//
// Each copy is written to a private temporary file beside it, synced and renamed over it (see
// fileio::TemporaryFile): the copies live in the run's private folder, so there is no owner, ACL or
// hard link of a user's file to keep (which is what fileio::writeFileSafely is for), and the run's
// lock keeps other runs away. Copies are written and removed relative to the run's opened folder.
class RecoveryJournal : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 3000;

    // Keeps the runs' copies under `rootFolder` (made when the first copy is written).
    explicit RecoveryJournal(QString rootFolder, QObject* parent = nullptr);
    ~RecoveryJournal() override;

    // The program's folder: $XDG_STATE_HOME/scrivlet/recovery, or ~/.local/state/scrivlet/recovery
    // when XDG_STATE_HOME is unset or not absolute.
    static QString defaultRootFolder();
    const QString& rootFolder() const { return root_; }

    // Keeps copies of `editor`'s document while it is modified, from now on; each copy records the
    // version of the file that `watch` knows (the watch lives as long as the editor). What the journal
    // keeps for the document is attached to it and ends with it.
    void track(FileEditor& editor, const DiskWatch& watch);

    // Writes the copy of `editor`'s document now when it is modified, and waits until it is on disk,
    // calling `whileWaiting` every few milliseconds meanwhile when given (to keep windows painted).
    void writeNow(FileEditor& editor, const std::function<void()>& whileWaiting = {});
    // Writes every modified document's copy now and waits; from then on the copies outlive the
    // documents (the program is about to end without closing them properly).
    void flushAndKeep();
    // Waits until every queued write and removal is done, calling `whileWaiting` every few
    // milliseconds meanwhile when given.
    void waitForDisk(const std::function<void()>& whileWaiting = {});
    // Whether a write or removal is under way on the worker thread.
    bool isBusy() const;

    // The copies of a run that has ended, held locked while they are looked at.
    class PreviousRun {
    public:
        PreviousRun(QString folder, std::shared_ptr<const fileio::FileDescriptor> root, std::string name,
                    fileio::FileDescriptor opened, fileio::FileDescriptor lock);

        QString folder;
        QList<std::shared_ptr<const std::string>> files; // the raw copies, each decoding
        QList<RecoveryCopy> copies;                      // pointing into `files`
        QList<QDateTime> written;                        // when each copy was last written
        // Deletes the run's copies and its folder.
        void discard();

    private:
        friend class RecoveryJournal;
        std::shared_ptr<const fileio::FileDescriptor> root_;
        std::string name_;
        fileio::FileDescriptor opened_;
        fileio::FileDescriptor lock_;
    };
    // The runs under the root folder that ended leaving copies; folders of dead runs that hold none
    // are removed on the way. Cheap when there are none: one look at a folder. Only folders of this
    // user's that nobody else may change are looked into (see fileio::openPrivateFolder), never
    // through a symbolic link, and their files are read and removed relative to the opened folder,
    // so that links planted there are neither followed nor deleted through.
    std::vector<PreviousRun> previousRuns() const;

    // Why a copy could not be written.
    enum class Problem { None, FolderNotPrivate, NotAFolder, CannotWrite, DiskFull, Other };

signals:
    // A document's unsaved work is not protected against a crash, and why: sent once for each
    // document and cause, on the thread the journal lives in, for the program to show without
    // stopping the user (a status bar).
    void notProtected(const QString& message);

private:
    friend class JournalEntry;

    // Worker-side operations (run on the pool, in order).
    // Writes `header` and `text` as document `id`'s copy; `owner`, when set, holds the bytes `text` is in.
    void queueWrite(int id, std::shared_ptr<const std::string> header, std::shared_ptr<const std::string> owner,
                    DocumentRuns text);
    void queueRemove(int id);
    Problem ensureRunFolder();
    // Tells of a failed copy of document `id` (once for each document and cause).
    void reportProblem(int id, Problem problem, int error);
    // Opens the root folder (made when `make`): the root and the folder above it are the program's
    // own, made 0700 and used only while private; the folders further up (the user's state folder)
    // are made 0700 when missing.
    fileio::FolderTrust openRoot(bool make, fileio::FileDescriptor& root) const;

    const QString root_;
    QThreadPool* pool_ = nullptr;
    // The entries of the tracked documents, each attached to its document; an entry adds and removes
    // itself.
    std::vector<JournalEntry*> entries_;
    // The run's folder, made with the first copy; used on the worker thread only.
    fileio::FileDescriptor rootFolder_;
    std::string runName_;
    fileio::FileDescriptor runFolder_;
    fileio::FileDescriptor lock_; // locked while the folder exists: the run is alive
    int copies_ = 0;              // copies written or queued and not removed (UI thread)
    int nextId_ = 1;
    std::set<std::pair<int, Problem>> told_; // the problems told of, by document (UI thread)
    bool keep_ = false;
};

} // namespace scrivlet
