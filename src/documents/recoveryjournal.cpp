#include "documents/recoveryjournal.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>
#include <string_view>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "documents/diskwatch.h"
#include "documents/fileeditor.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

constexpr const char* kLockName = "lock";
constexpr const char* kCopySuffix = ".rec";

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Writes the header and the text to `path` through a temporary file renamed over it when complete.
bool writeCopy(const QString& path, const std::string& header, const QByteArray& text)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, header.data(), header.size()) && writeAll(fd, text.constData(), std::size_t(text.size()));
    ok = ::fdatasync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.constData(), target.constData()) == 0)
        return true;
    ::unlink(temp.constData());
    return false;
}

// The document's bytes, copied from the two runs around the editor's gap without moving it.
QByteArray snapshot(const Sci& editor)
{
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    const long gap = editor.SendScintilla(Sci::SCI_GETGAPPOSITION);
    QByteArray bytes(length, Qt::Uninitialized);
    const std::pair<long, long> runs[] = {{0, gap}, {gap, length}};
    for (const auto& [from, to] : runs) {
        if (to <= from)
            continue;
        const auto* run = reinterpret_cast<const char*>(
            editor.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        if (run)
            std::memcpy(bytes.data() + from, run, std::size_t(to - from));
    }
    return bytes;
}

} // namespace

// The copy of one document: a child of its editor.
class JournalEntry : public QObject {
public:
    JournalEntry(RecoveryJournal& journal, FileEditor& editor)
        : QObject(&editor), journal_(journal), editor_(editor), id_(journal.nextId_++)
    {
        setObjectName(QStringLiteral("JournalEntry"));
        journal_.entries_ << this;
        timer_.setSingleShot(true);
        timer_.setInterval(RecoveryJournal::PauseMs);
        connect(&timer_, &QTimer::timeout, this, [this] { write(); });
        connect(&editor, &QsciScintilla::textChanged, this, [this] {
            if (editor_.isModified())
                timer_.start(); // restarted by every change: written once the typing pauses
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
        journal_.entries_.removeOne(this);
        if (!journal_.keep_)
            drop();
    }

    // Snapshots the document and queues its copy. Skipped, and tried again after the next pause,
    // while the previous copy is still being written or when memory is short.
    void write()
    {
        timer_.stop();
        if (!editor_.isModified())
            return;
        if (*pending_ > 0) {
            timer_.start();
            return;
        }
        RecoveryInfo info;
        info.fileName = QFile::encodeName(editor_.FileName()).toStdString();
        info.codePage = int(editor_.SendScintilla(Sci::SCI_GETCODEPAGE));
        info.eolMode = int(editor_.SendScintilla(Sci::SCI_GETEOLMODE));
        info.caret = editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
        info.stamp = DiskWatch::of(editor_).known();
        std::shared_ptr<const QByteArray> text;
        try {
            text = std::make_shared<const QByteArray>(snapshot(editor_));
        } catch (const std::bad_alloc&) {
            timer_.start();
            return;
        }
        auto header = std::make_shared<const std::string>(encodeRecoveryHeader(info, std::uint64_t(text->size())));
        if (!hasCopy_) {
            hasCopy_ = true;
            ++journal().copies_;
        }
        ++*pending_;
        auto pending = pending_;
        journal().queueWrite(id_, std::move(header), std::move(text));
        journal().pool_->start([pending] { --*pending; });
    }

    bool isDirty() const { return timer_.isActive(); }
    bool isModified() const { return editor_.isModified(); }

private:
    RecoveryJournal& journal() { return journal_; }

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
    const int id_;
    QTimer timer_;
    bool hasCopy_ = false;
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
    pool_->waitForDone();
}

QString RecoveryJournal::defaultRootFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/scrivlet/recovery");
}

void RecoveryJournal::track(FileEditor& editor)
{
    if (!editor.findChild<JournalEntry*>(QStringLiteral("JournalEntry"), Qt::FindDirectChildrenOnly))
        new JournalEntry(*this, editor);
}

void RecoveryJournal::writeNow(FileEditor& editor)
{
    if (auto* entry = editor.findChild<JournalEntry*>(QStringLiteral("JournalEntry"), Qt::FindDirectChildrenOnly))
        entry->write();
    waitForDisk();
}

void RecoveryJournal::flushAndKeep()
{
    keep_ = true;
    waitForDisk(); // a document whose write was pending is written again below only if dirty
    for (JournalEntry* entry : std::as_const(entries_))
        if (entry->isModified())
            entry->write();
    waitForDisk();
}

void RecoveryJournal::waitForDisk()
{
    pool_->waitForDone();
}

bool RecoveryJournal::isBusy() const
{
    return pool_->activeThreadCount() > 0;
}

QString RecoveryJournal::copyPath(int id) const
{
    return runFolder_ + QStringLiteral("/doc-%1").arg(id) + QLatin1String(kCopySuffix);
}

bool RecoveryJournal::ensureRunFolder()
{
    if (lockFd_ >= 0)
        return true;
    if (!QDir().mkpath(root_))
        return false;
    // A name of its own, even for two journals of one process started in the same millisecond.
    const QString name = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    QString folder = root_ + QLatin1Char('/') + name;
    for (int n = 1; !QDir().mkdir(folder); ++n) {
        if (n > 100)
            return false;
        folder = root_ + QLatin1Char('/') + name + QStringLiteral("-%1").arg(n);
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray lock = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockName));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    runFolder_ = folder;
    lockFd_ = fd;
    return true;
}

void RecoveryJournal::queueWrite(int id, std::shared_ptr<const std::string> header,
                                 std::shared_ptr<const QByteArray> text)
{
    pool_->start([this, id, header, text] {
        if (ensureRunFolder())
            writeCopy(copyPath(id), *header, *text);
    });
}

void RecoveryJournal::queueRemove(int id)
{
    const bool last = --copies_ == 0;
    pool_->start([this, id, last] {
        if (lockFd_ < 0)
            return;
        QFile::remove(copyPath(id));
        if (!last)
            return;
        // The run has no copies left: its folder goes, and a later copy makes a new one.
        QFile::remove(runFolder_ + QLatin1Char('/') + QLatin1String(kLockName));
        QDir().rmdir(runFolder_);
        ::close(lockFd_);
        lockFd_ = -1;
        runFolder_.clear();
    });
}

RecoveryJournal::PreviousRun::PreviousRun(QString folder_, int lockFd) : folder(std::move(folder_)), lockFd_(lockFd) {}

RecoveryJournal::PreviousRun::PreviousRun(PreviousRun&& other) noexcept
    : folder(std::move(other.folder)), files(std::move(other.files)), copies(std::move(other.copies)),
      written(std::move(other.written)), lockFd_(std::exchange(other.lockFd_, -1))
{
}

RecoveryJournal::PreviousRun::~PreviousRun()
{
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

void RecoveryJournal::PreviousRun::discard()
{
    QDir(folder).removeRecursively();
    copies.clear();
    files.clear();
    written.clear();
}

std::vector<RecoveryJournal::PreviousRun> RecoveryJournal::previousRuns() const
{
    std::vector<PreviousRun> runs;
    const QDir root(root_);
    if (!root.exists())
        return runs;
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = root.filePath(name);
        const QByteArray lock = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockName));
        const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            // A folder without a lock is a run that died while making it, or one being removed.
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) { // a live run
            ::close(fd);
            continue;
        }
        PreviousRun run(folder, fd);
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*") + QLatin1String(kCopySuffix)}, QDir::Files,
                                                 QDir::Name)) {
            QFile in(dir.filePath(file));
            if (!in.open(QIODevice::ReadOnly))
                continue;
            try {
                const QByteArray bytes = in.readAll();
                auto raw = std::make_shared<const std::string>(bytes.constData(), std::size_t(bytes.size()));
                if (auto copy = decodeRecoveryCopy(*raw)) {
                    run.files << raw;
                    run.copies << *copy;
                    run.written << in.fileTime(QFileDevice::FileModificationTime);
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
