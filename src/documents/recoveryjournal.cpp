#include "documents/recoveryjournal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>
#include <utility>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomicfile.h"
#include "documents/diskwatch.h"
#include "documents/fileeditor.h"
#include "platform/documentio.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

constexpr const char* kLockName = "lock";
constexpr const char* kCopySuffix = ".rec";

// Writes the header and the text to the copy `name` in `folder` through a private temporary file
// renamed over it when complete.
bool writeCopy(const fileio::FileDescriptor& folder, const std::string& name, std::string_view header,
               const DocumentRuns& text)
{
    fileio::TemporaryFile temp(folder, name, 0600);
    const std::string_view pieces[] = {header, text[0], text[1]};
    return temp.isOpen() && fileio::writeAll(temp.file(), pieces) && fileio::sync(temp.file()) && temp.replaceTarget();
}

std::string copyName(int id)
{
    return "doc-" + std::to_string(id) + kCopySuffix;
}

} // namespace

// The copy of one tracked document, attached to the document: it ends with it.
class JournalEntry : public QObject {
public:
    JournalEntry(RecoveryJournal& journal, FileEditor& editor, const DiskWatch& watch)
        : journal_(journal), editor_(editor), watch_(watch), id_(journal.nextId_++)
    {
        journal_.entries_.push_back(this);
        timer_.setSingleShot(true);
        timer_.setInterval(RecoveryJournal::PauseMs);
        connect(&timer_, &QTimer::timeout, this, [this] { write(); });
        connect(&editor, &QsciScintilla::textChanged, this, [this] {
            if (editor_.isModified())
                timer_.start(); // restarted by every change: written once the typing pauses
        });
        // Thrown away by the user: the copy goes at once, before the window does, so that a crash
        // right after the answer does not offer the text again.
        connect(&editor, &FileEditor::changesDiscarded, this, [this] {
            drop();
            journal_.waitForDisk();
        });
        connect(&editor, &QsciScintilla::modificationChanged, this, [this](bool modified) {
            if (modified)
                timer_.start();
            else
                drop();
        });
    }
    ~JournalEntry() override
    {
        // Closed without saving: the copy goes, unless the program is ending without closing properly.
        if (!journal_.keep_)
            drop();
        std::erase(journal_.entries_, this);
    }

    // How the document's bytes are taken for its copy.
    enum class Take {
        // After a pause in typing. A large document is copied only once the worker has made the room
        // for it: most of a big copy's cost is the system handing out fresh memory page by page, which
        // the worker pays, so the window holds only for the move of the bytes.
        AfterPause,
        // Copied into memory at once, for a caller that waits while events run.
        Now,
        // Written from where the bytes lie in the editor, as a save does, without copying them first:
        // only for a caller that waits for the disk before anything can change the document again.
        InPlace,
    };

    // Snapshots the document and queues its copy. A pause's copy is skipped, and tried again after the
    // next pause, while the previous copy is still being made or written, or when memory is short.
    void write(Take take = Take::AfterPause)
    {
        timer_.stop();
        if (!editor_.isModified())
            return;
        if (take != Take::AfterPause) {
            ++roomRequest_; // a copy taken now supersedes one waiting for its room
            awaitingRoom_ = false;
        } else if (*pending_ > 0 || awaitingRoom_) {
            timer_.start();
            return;
        }
        if (take == Take::InPlace) {
            queueCopy(nullptr, documentRuns(editor_));
            return;
        }
        const std::size_t length = std::size_t(editor_.SendScintilla(Sci::SCI_GETLENGTH));
        if (take == Take::AfterPause && length > PromptCopyLimit) {
            requestRoom(roomForCopy(length));
            return;
        }
        auto text = std::make_shared<std::string>();
        if (!copyInto(*text))
            return;
        queueCopy(std::move(text), {});
    }

    // The worker's answer to requestRoom: `text` is the room made, or null when memory was short.
    void roomMade(unsigned request, const std::shared_ptr<std::string>& text)
    {
        if (request != roomRequest_)
            return;
        awaitingRoom_ = false;
        if (!text) {
            timer_.start(); // memory is short: tried again after the next pause
            return;
        }
        if (!editor_.isModified() || !copyInto(*text))
            return;
        queueCopy(text, {});
    }

    bool isDirty() const { return timer_.isActive(); }
    int id() const { return id_; }
    QString fileName() const { return editor_.FileName(); }
    bool isModified() const { return editor_.isModified(); }
    Document& document() { return editor_.document(); }

private:
    RecoveryJournal& journal() { return journal_; }

    // Has the worker make `room` bytes of memory, then copies the document into it on this thread and
    // queues its copy, unless a later copy or the end of the changes made it pointless meanwhile.
    void requestRoom(std::size_t room)
    {
        awaitingRoom_ = true;
        const unsigned request = ++roomRequest_;
        // The answer goes through the journal, which outlives its worker; the entry may not.
        RecoveryJournal* journal = &journal_;
        const int id = id_;
        journal_.pool_->start([journal, id, request, room] {
            auto text = std::make_shared<std::string>();
            try {
                text->resize(room);
            } catch (const std::bad_alloc&) {
                text.reset();
            }
            QMetaObject::invokeMethod(
                journal,
                [journal, id, request, text] {
                    for (JournalEntry* entry : journal->entries_)
                        if (entry->id() == id)
                            entry->roomMade(request, text);
                },
                Qt::QueuedConnection);
        });
    }

    // The document's bytes into `text`, reusing its memory when there is enough. False, with the
    // copy tried again after the next pause, when memory is short.
    bool copyInto(std::string& text)
    {
        try {
            copyRuns(documentRuns(editor_), text); // the two runs around the gap, without moving it
        } catch (const std::bad_alloc&) {
            timer_.start();
            return false;
        }
        return true;
    }

    // Queues the copy of the document as it is now: `text` holds its bytes, or, when null, `inPlace`
    // are the editor's own runs.
    void queueCopy(std::shared_ptr<const std::string> text, DocumentRuns inPlace)
    {
        RecoveryInfo info;
        info.fileName = QFile::encodeName(editor_.FileName()).toStdString();
        info.codePage = editor_.isUtf8() ? int(Sci::SC_CP_UTF8) : 0;
        info.eolMode = int(editor_.SendScintilla(Sci::SCI_GETEOLMODE));
        info.caret = editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
        info.stamp = watch_.known();
        // A document in a charset saves back in it once recovered; one kept as bytes is told by its
        // code page.
        if (const DocumentCharset charset = editor_.charset(); !charset.asBytes) {
            info.charset = charset.charset;
            info.byteOrderMark = charset.byteOrderMark;
            info.charsetChosen = charset.rule == CharsetRule::User;
        }
        const DocumentRuns runs = text ? DocumentRuns{std::string_view(*text), std::string_view()} : inPlace;
        auto header = std::make_shared<const std::string>(
            encodeRecoveryHeader(info, std::uint64_t(runs[0].size() + runs[1].size())));
        if (!hasCopy_) {
            hasCopy_ = true;
            ++journal().copies_;
        }
        ++*pending_;
        auto pending = pending_;
        journal().queueWrite(id_, std::move(header), std::move(text), runs);
        journal().pool_->start([pending] { --*pending; });
    }

    void drop()
    {
        timer_.stop();
        if (!hasCopy_)
            return;
        hasCopy_ = false;
        journal().queueRemove(id_);
    }

    RecoveryJournal& journal_;
    FileEditor& editor_;
    const DiskWatch& watch_;
    const int id_;
    QTimer timer_;
    bool hasCopy_ = false;
    bool awaitingRoom_ = false;
    unsigned roomRequest_ = 0; // the latest request for room; an older one's room is let go unused
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};

RecoveryJournal::RecoveryJournal(QString rootFolder, QObject* parent) : QObject(parent), root_(std::move(rootFolder))
{
    pool_ = new QThreadPool(this);
    pool_->setMaxThreadCount(1); // one worker: writes and removals happen in the order queued
    pool_->setExpiryTimeout(-1);
}

RecoveryJournal::~RecoveryJournal()
{
    // Documents that outlive the journal stop being copied; their last removals are queued while
    // everything they use is still here.
    while (!entries_.empty())
        entries_.back()->document().detach<JournalEntry>();
    pool_->waitForDone();
}

QString RecoveryJournal::defaultRootFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/scrivlet/recovery");
}

void RecoveryJournal::track(FileEditor& editor, const DiskWatch& watch)
{
    if (!editor.document().attachment<JournalEntry>())
        editor.document().attach(std::make_unique<JournalEntry>(*this, editor, watch));
}

void RecoveryJournal::writeNow(FileEditor& editor, const std::function<void()>& whileWaiting)
{
    // Written from the editor's buffer unless events run meanwhile, which might change the document.
    if (JournalEntry* entry = editor.document().attachment<JournalEntry>())
        entry->write(whileWaiting ? JournalEntry::Take::Now : JournalEntry::Take::InPlace);
    waitForDisk(whileWaiting);
}

void RecoveryJournal::flushAndKeep()
{
    keep_ = true;
    waitForDisk(); // a document whose write was pending is written again below only if dirty
    // Nothing runs until the copies are on disk, so they are written from the editors' buffers as a
    // save writes: no copy of each document in memory first.
    for (JournalEntry* entry : entries_)
        if (entry->isModified())
            entry->write(JournalEntry::Take::InPlace);
    waitForDisk();
}

void RecoveryJournal::waitForDisk(const std::function<void()>& whileWaiting)
{
    if (!whileWaiting) {
        pool_->waitForDone();
        return;
    }
    constexpr int kTickMs = 20;
    while (!pool_->waitForDone(kTickMs))
        whileWaiting();
}

bool RecoveryJournal::isBusy() const
{
    return pool_->activeThreadCount() > 0;
}

fileio::FolderTrust RecoveryJournal::openRoot(bool make, fileio::FileDescriptor& root) const
{
    const std::filesystem::path path(QFile::encodeName(QDir::cleanPath(QDir(root_).absolutePath())).toStdString());
    const std::filesystem::path own = path.parent_path();
    const std::filesystem::path above = own.parent_path();
    if (make) {
        std::filesystem::path made;
        for (const auto& part : above) {
            made /= part;
            if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
                break; // the open below tells
        }
    }
    const fileio::FileDescriptor top = fileio::openFolder(above.string());
    if (!top.isOpen())
        return errno == ENOENT ? fileio::FolderTrust::Missing : fileio::FolderTrust::Failed;
    fileio::FileDescriptor ownFolder;
    const fileio::FolderTrust trust = fileio::openPrivateFolder(top, own.filename().string(), make, ownFolder);
    if (trust != fileio::FolderTrust::Private)
        return trust;
    return fileio::openPrivateFolder(ownFolder, path.filename().string(), make, root);
}

namespace {

RecoveryJournal::Problem problemOf(fileio::FolderTrust trust, int error)
{
    switch (trust) {
    case fileio::FolderTrust::Private:
        return RecoveryJournal::Problem::None;
    case fileio::FolderTrust::NotPrivate:
        return RecoveryJournal::Problem::FolderNotPrivate;
    case fileio::FolderTrust::NotAFolder:
        return RecoveryJournal::Problem::NotAFolder;
    case fileio::FolderTrust::Missing:
    case fileio::FolderTrust::Failed:
        break;
    }
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return RecoveryJournal::Problem::CannotWrite;
    case ENOSPC:
    case EDQUOT:
        return RecoveryJournal::Problem::DiskFull;
    case ENOTDIR:
    case EEXIST:
        return RecoveryJournal::Problem::NotAFolder;
    default:
        return RecoveryJournal::Problem::Other;
    }
}

} // namespace

RecoveryJournal::Problem RecoveryJournal::ensureRunFolder()
{
    if (lock_.isOpen())
        return Problem::None;
    fileio::FileDescriptor root;
    const fileio::FolderTrust trust = openRoot(true, root);
    if (trust != fileio::FolderTrust::Private)
        return problemOf(trust, errno);
    // A name of its own, even for two journals of one process started in the same millisecond.
    const std::string stem =
        std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(QDateTime::currentMSecsSinceEpoch());
    std::string name = stem;
    for (int n = 1; ::mkdirat(root.get(), name.c_str(), 0700) != 0; ++n) {
        if (errno != EEXIST || n > 100)
            return problemOf(fileio::FolderTrust::Failed, errno);
        name = stem + "-" + std::to_string(n);
    }
    (void)::fchmodat(root.get(), name.c_str(), 0700, 0); // what the umask took from the owner
    fileio::FileDescriptor folder;
    fileio::FileDescriptor lock;
    const fileio::FolderTrust run = fileio::openPrivateFolder(root, name, false, folder);
    if (run == fileio::FolderTrust::Private)
        lock = fileio::openFileIn(folder, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (!lock.isOpen() || !fileio::tryLock(lock, fileio::LockKind::Exclusive)) {
        const Problem problem =
            problemOf(run == fileio::FolderTrust::Private ? fileio::FolderTrust::Failed : run, errno);
        if (folder.isOpen())
            fileio::removeFileIn(folder, kLockName);
        ::unlinkat(root.get(), name.c_str(), AT_REMOVEDIR);
        return problem;
    }
    rootFolder_ = std::move(root);
    runName_ = name;
    runFolder_ = std::move(folder);
    lock_ = std::move(lock);
    return Problem::None;
}

void RecoveryJournal::reportProblem(int id, Problem problem, int error)
{
    if (!told_.insert({id, problem}).second)
        return;
    QString document = tr("a new document");
    for (JournalEntry* entry : entries_)
        if (entry->id() == id && !entry->fileName().isEmpty())
            document = entry->fileName();
    QString why;
    switch (problem) {
    case Problem::None:
        return;
    case Problem::FolderNotPrivate:
        why = tr("the recovery folder %1 belongs to another user or others may change it.");
        break;
    case Problem::NotAFolder:
        why = tr("something other than a folder stands where the recovery folder %1 should be.");
        break;
    case Problem::CannotWrite:
        why = tr("the recovery folder %1 cannot be written.");
        break;
    case Problem::DiskFull:
        why = tr("the disk of the recovery folder %1 is full.");
        break;
    case Problem::Other:
        why = tr("the recovery folder %1 cannot be used (%2).")
                  .arg(QStringLiteral("%1"), QString::fromLocal8Bit(std::strerror(error)));
        break;
    }
    emit notProtected(tr("Unsaved changes to %1 are not protected against a crash: %2")
                          .arg(document, why.arg(QDir::toNativeSeparators(root_))));
}

void RecoveryJournal::queueWrite(int id, std::shared_ptr<const std::string> header,
                                 std::shared_ptr<const std::string> owner, DocumentRuns text)
{
    pool_->start([this, id, header, owner, text] {
        Problem problem = ensureRunFolder();
        if (problem == Problem::None && !writeCopy(runFolder_, copyName(id), *header, text))
            problem = problemOf(fileio::FolderTrust::Failed, errno);
        if (problem != Problem::None)
            QMetaObject::invokeMethod(
                this, [this, id, problem, error = errno] { reportProblem(id, problem, error); }, Qt::QueuedConnection);
    });
}

void RecoveryJournal::queueRemove(int id)
{
    const bool last = --copies_ == 0;
    pool_->start([this, id, last] {
        if (!lock_.isOpen())
            return;
        fileio::removeFileIn(runFolder_, copyName(id));
        if (!last)
            return;
        // The run has no copies left: its folder goes, and a later copy makes a new one.
        fileio::removeFileIn(runFolder_, kLockName);
        ::unlinkat(rootFolder_.get(), runName_.c_str(), AT_REMOVEDIR);
        lock_.close();
        runFolder_.close();
        rootFolder_.close();
        runName_.clear();
    });
}

RecoveryJournal::PreviousRun::PreviousRun(QString folder_, std::shared_ptr<const fileio::FileDescriptor> root,
                                          std::string name, fileio::FileDescriptor opened, fileio::FileDescriptor lock)
    : folder(std::move(folder_)), root_(std::move(root)), name_(std::move(name)), opened_(std::move(opened)),
      lock_(std::move(lock))
{
}

void RecoveryJournal::PreviousRun::discard()
{
    // Relative to the opened folder: a link in it is removed, never followed; a folder in it stays.
    std::vector<std::string> names;
    if (opened_.isOpen() && fileio::listFolder(opened_, names))
        for (const std::string& name : names)
            fileio::removeFileIn(opened_, name);
    if (root_)
        ::unlinkat(root_->get(), name_.c_str(), AT_REMOVEDIR);
    lock_.close();
    opened_.close();
    copies.clear();
    files.clear();
    written.clear();
}

std::vector<RecoveryJournal::PreviousRun> RecoveryJournal::previousRuns() const
{
    std::vector<PreviousRun> runs;
    auto root = std::make_shared<fileio::FileDescriptor>();
    std::vector<std::string> names;
    if (openRoot(false, *root) != fileio::FolderTrust::Private || !fileio::listFolder(*root, names))
        return runs;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        fileio::FileDescriptor folder;
        if (fileio::openPrivateFolder(*root, name, false, folder) != fileio::FolderTrust::Private)
            continue; // a link, a file, or a folder someone else may have filled: left alone
        fileio::FileDescriptor lock = fileio::openFileIn(folder, kLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
        // A folder without a lock is a run that died while making it, or one being removed.
        if (!lock.isOpen() || !fileio::tryLock(lock, fileio::LockKind::Exclusive)) // or a live run
            continue;
        std::vector<std::string> files;
        fileio::listFolder(folder, files);
        std::sort(files.begin(), files.end());
        PreviousRun run(root_ + QLatin1Char('/') + QFile::decodeName(name.c_str()), root, name, std::move(folder),
                        std::move(lock));
        for (const std::string& file : files) {
            if (!file.ends_with(kCopySuffix))
                continue;
            try {
                const fileio::FileDescriptor in =
                    fileio::openFileIn(run.opened_, file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
                std::string bytes;
                struct stat st {};
                if (!in.isOpen() || ::fstat(in.get(), &st) != 0
                    || fileio::readWholeFile(in, bytes) != fileio::ReadResult::Ok)
                    continue;
                auto raw = std::make_shared<const std::string>(std::move(bytes));
                if (auto copy = decodeRecoveryCopy(*raw)) {
                    run.files << raw;
                    run.copies << *copy;
                    run.written << QDateTime::fromMSecsSinceEpoch(
                        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
                }
            } catch (const std::bad_alloc&) {
                continue;
            }
        }
        if (run.copies.isEmpty())
            run.discard();
        else
            runs.push_back(std::move(run));
    }
    return runs;
}

} // namespace scrivlet
