#include "documents/recoveryjournal.h"

#include <atomic>
#include <new>
#include <string_view>
#include <utility>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include <fcntl.h>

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
               std::string_view text)
{
    fileio::TemporaryFile temp(folder, name, 0600);
    const std::string_view pieces[] = {header, text};
    return temp.isOpen() && fileio::writeAll(temp.file(), pieces) && fileio::sync(temp.file())
        && temp.replaceTarget();
}

// The document's bytes, copied from where they lie in the editor without moving its gap.
std::string snapshot(const Sci& editor)
{
    const DocumentRuns runs = documentRuns(editor);
    std::string bytes;
    bytes.reserve(runs[0].size() + runs[1].size());
    bytes.append(runs[0]).append(runs[1]);
    return bytes;
}

std::string copyName(int id)
{
    return "doc-" + std::to_string(id) + kCopySuffix;
}

} // namespace

// The copy of one tracked document, owned by the journal for as long as its editor lives.
class JournalEntry : public QObject {
public:
    JournalEntry(RecoveryJournal& journal, FileEditor& editor, const DiskWatch& watch)
        : journal_(journal), editor_(editor), watch_(watch), id_(journal.nextId_++)
    {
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
        info.stamp = watch_.known();
        std::shared_ptr<const std::string> text;
        try {
            text = std::make_shared<const std::string>(snapshot(editor_));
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
    const DiskWatch& watch_;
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
    entries_.clear(); // their last removals are queued while everything they use is still here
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
    std::unique_ptr<JournalEntry>& entry = entries_[&editor];
    if (entry)
        return;
    entry = std::make_unique<JournalEntry>(*this, editor, watch);
    connect(&editor, &QObject::destroyed, this, [this](QObject* gone) { entries_.erase(gone); });
}

void RecoveryJournal::writeNow(FileEditor& editor)
{
    if (const auto entry = entries_.find(&editor); entry != entries_.end())
        entry->second->write();
    waitForDisk();
}

void RecoveryJournal::flushAndKeep()
{
    keep_ = true;
    waitForDisk(); // a document whose write was pending is written again below only if dirty
    for (const auto& [editor, entry] : entries_)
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

bool RecoveryJournal::ensureRunFolder()
{
    if (lock_.isOpen())
        return true;
    if (!QDir().mkpath(root_))
        return false;
    // A name of its own, even for two journals of one process started in the same millisecond.
    const QString name = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    QString path = root_ + QLatin1Char('/') + name;
    for (int n = 1; !QDir().mkdir(path); ++n) {
        if (n > 100)
            return false;
        path = root_ + QLatin1Char('/') + name + QStringLiteral("-%1").arg(n);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    fileio::FileDescriptor folder = fileio::openFolder(QFile::encodeName(path).toStdString());
    fileio::FileDescriptor lock = fileio::openFileIn(folder, kLockName, O_RDWR | O_CREAT, 0600);
    if (!lock.isOpen() || !fileio::tryLock(lock, fileio::LockKind::Exclusive))
        return false;
    runFolderPath_ = path;
    runFolder_ = std::move(folder);
    lock_ = std::move(lock);
    return true;
}

void RecoveryJournal::queueWrite(int id, std::shared_ptr<const std::string> header,
                                 std::shared_ptr<const std::string> text)
{
    pool_->start([this, id, header, text] {
        if (ensureRunFolder())
            writeCopy(runFolder_, copyName(id), *header, *text);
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
        QDir().rmdir(runFolderPath_);
        lock_.close();
        runFolder_.close();
        runFolderPath_.clear();
    });
}

RecoveryJournal::PreviousRun::PreviousRun(QString folder_, fileio::FileDescriptor lock)
    : folder(std::move(folder_)), lock_(std::move(lock))
{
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
        const QByteArray lockPath = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockName));
        fileio::FileDescriptor lock = fileio::openFile(lockPath.toStdString(), O_RDWR);
        if (!lock.isOpen()) {
            // A folder without a lock is a run that died while making it, or one being removed.
            continue;
        }
        if (!fileio::tryLock(lock, fileio::LockKind::Exclusive)) // a live run
            continue;
        PreviousRun run(folder, std::move(lock));
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*") + QLatin1String(kCopySuffix)}, QDir::Files,
                                                 QDir::Name)) {
            try {
                std::string bytes;
                if (fileio::readWholeFile(QFile::encodeName(dir.filePath(file)).toStdString(), bytes)
                    != fileio::ReadResult::Ok)
                    continue;
                auto raw = std::make_shared<const std::string>(std::move(bytes));
                if (auto copy = decodeRecoveryCopy(*raw)) {
                    run.files << raw;
                    run.copies << *copy;
                    run.written << QFileInfo(dir.filePath(file)).lastModified();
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
