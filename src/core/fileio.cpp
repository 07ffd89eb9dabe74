/*
 * Wraps the POSIX calls that saves are built from: self-closing descriptors, opens relative to an
 * open folder, write and lock loops that retry after EINTR, and a TemporaryFile that borrows a
 * folder descriptor, creates a fresh name beside its target, then either renames itself over the
 * target or unlinks itself.
 */
#include "core/fileio.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace scrivlet::fileio {

// The moved-from object is left at -1, so its destructor closes nothing.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        // Without the self-move guard, this close would shut the very descriptor about to be taken
        // over.
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    close();
}

bool FileDescriptor::close()
{
    // The field is cleared before the close, so a second call, or the destructor after a failed
    // close, sees -1 and reports success without closing again.
    const int fd = std::exchange(fd_, -1);
    // Linux frees the descriptor even when close is interrupted: it must not be closed again.
    return fd < 0 || ::close(fd) == 0;
}

namespace {

FileDescriptor openRelative(int folder, const std::string& name, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::openat(folder, name.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

// Shared by every TemporaryFile in the process; the atomic increment gives concurrent attempts
// different numbers.
std::atomic<unsigned> temporaryCount{0};

} // namespace

FileDescriptor openFile(const std::string& path, int flags, mode_t mode)
{
    return openRelative(AT_FDCWD, path, flags, mode);
}

FileDescriptor openFileIn(const FileDescriptor& folder, const std::string& name, int flags, mode_t mode)
{
    return openRelative(folder.get(), name, flags, mode);
}

FileDescriptor openFolder(const std::string& path)
{
    FileDescriptor folder = openFile(path, O_RDONLY | O_DIRECTORY);
    // Opening a folder that may be entered but not read fails with EACCES; an O_PATH descriptor
    // still serves as the base for openat and renameat.
    if (!folder.isOpen() && errno == EACCES)
        folder = openFile(path, O_PATH | O_DIRECTORY);
    return folder;
}

bool removeFileIn(const FileDescriptor& folder, const std::string& name)
{
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

bool writeAll(const FileDescriptor& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC; // no progress and no error: the file takes no more
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool writeAll(const FileDescriptor& file, std::span<const std::string_view> pieces)
{
    for (const std::string_view piece : pieces)
        if (!writeAll(file, piece))
            return false;
    return true;
}

bool sync(const FileDescriptor& file)
{
    return ::fsync(file.get()) == 0;
}

void syncFolder(const FileDescriptor& folder)
{
    (void)::fsync(folder.get());
}

bool tryLock(const FileDescriptor& file, LockKind kind)
{
    // LOCK_NB makes a conflicting lock fail at once instead of waiting; only EINTR is retried.
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int result;
    do
        result = ::flock(file.get(), operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

TemporaryFile::TemporaryFile(const FileDescriptor& folder, const std::string& target, mode_t mode)
    : folder_(folder), target_(target)
{
    const std::string stem = "." + target + ".tmp" + std::to_string(::getpid()) + ".";
    // Up to 100 names are tried. The loop stops at the first file made or at any error other than
    // EEXIST, leaving errno for the caller.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name_ = stem + std::to_string(temporaryCount.fetch_add(1));
        // O_EXCL: a name that exists already, a planted link among them, is never opened.
        file_ = openFileIn(folder_, name_, O_WRONLY | O_CREAT | O_EXCL, mode);
        if (file_.isOpen() || errno != EEXIST)
            break;
    }
    present_ = file_.isOpen();
}

TemporaryFile::~TemporaryFile()
{
    discard();
}

bool TemporaryFile::replaceTarget()
{
    if (!present_)
        return false;
    // Closing first means that a write error reported only by close stops the rename, so the
    // target does not come to name a partial file.
    const bool closed = file_.close();
    if (!closed || ::renameat(folder_.get(), name_.c_str(), folder_.get(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    // The temporary name now belongs to the target, so the destructor's discard must not unlink
    // it.
    present_ = false;
    return true;
}

void TemporaryFile::discard()
{
    file_.close();
    if (present_) {
        const int error = errno; // the caller may still want to know why it failed
        removeFileIn(folder_, name_);
        errno = error;
        present_ = false;
    }
}

} // namespace scrivlet::fileio
