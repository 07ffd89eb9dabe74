#include "core/fileio.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace scrivlet::fileio {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    close();
}

int FileDescriptor::release()
{
    return std::exchange(fd_, -1);
}

bool FileDescriptor::close()
{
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

std::atomic<unsigned> temporaryCount{0};

// The process id in a name TemporaryFile gives (".<target>.tmp<pid>.<count>"), or 0 for any other name.
pid_t temporaryFileOwner(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.')
        return 0;
    const std::size_t lastDot = name.rfind('.');
    const std::string_view count = name.substr(lastDot + 1);
    const std::size_t tmp = name.rfind(".tmp", lastDot);
    if (count.empty() || tmp == std::string_view::npos || tmp == 0)
        return 0;
    const std::string_view digits = name.substr(tmp + 4, lastDot - tmp - 4);
    unsigned long countValue = 0;
    pid_t pid = 0;
    const auto countEnd = std::from_chars(count.data(), count.data() + count.size(), countValue);
    const auto pidEnd = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (digits.empty() || countEnd.ptr != count.data() + count.size() || pidEnd.ptr != digits.data() + digits.size())
        return 0;
    return pid > 0 ? pid : 0;
}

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
    if (!folder.isOpen() && errno == EACCES)
        folder = openFile(path, O_PATH | O_DIRECTORY);
    return folder;
}

bool removeFileIn(const FileDescriptor& folder, const std::string& name)
{
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

bool listFolder(const FileDescriptor& folder, std::vector<std::string>& names)
{
    names.clear();
    // A descriptor of its own: readdir moves the position of the one it reads.
    FileDescriptor listed = openFileIn(folder, ".", O_RDONLY | O_DIRECTORY);
    if (!listed.isOpen())
        return false;
    DIR* const entries = ::fdopendir(listed.get());
    if (entries == nullptr)
        return false;
    (void)listed.release(); // closedir closes it
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(entries);
    return true;
}

FolderTrust openPrivateFolder(const FileDescriptor& parent, const std::string& name, bool make,
                              FileDescriptor& folder)
{
    folder = FileDescriptor();
    bool made = false;
    if (make) {
        made = ::mkdirat(parent.get(), name.c_str(), 0700) == 0;
        if (!made && errno != EEXIST)
            return FolderTrust::Failed;
    }
    FileDescriptor opened = openFileIn(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!opened.isOpen()) {
        if (errno == ENOENT)
            return FolderTrust::Missing;
        if (errno == ENOTDIR || errno == ELOOP)
            return FolderTrust::NotAFolder;
        return FolderTrust::Failed;
    }
    struct stat st {};
    if (::fstat(opened.get(), &st) != 0)
        return FolderTrust::Failed;
    // A umask that takes the owner's own bits away is undone for a folder made just now.
    if (made && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700 && ::fchmod(opened.get(), 0700) == 0)
        st.st_mode = (st.st_mode & ~07777) | 0700;
    if (st.st_uid != ::geteuid() || (st.st_mode & 0022) != 0)
        return FolderTrust::NotPrivate;
    folder = std::move(opened);
    return FolderTrust::Private;
}

void removeLeftoverTemporaryFiles(const FileDescriptor& folder)
{
    const int error = errno;
    std::vector<std::string> names;
    if (!listFolder(folder, names)) {
        errno = error;
        return;
    }
    const pid_t self = ::getpid();
    const uid_t user = ::geteuid();
    for (const std::string& name : names) {
        const pid_t owner = temporaryFileOwner(name);
        if (owner == 0 || owner == self)
            continue;
        struct stat st {};
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != user)
            continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue; // running (or someone else's process, which is running too)
        removeFileIn(folder, name);
    }
    errno = error;
}

mode_t newFileMode()
{
    // Read rather than set and put back: umask() would change it for every thread meanwhile.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            const std::string value = line.substr(line.find_first_not_of(" \t", 6));
            mode_t mask = 0;
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), mask, 8);
            if (failure == std::errc())
                return 0666 & ~mask;
        }
    }
    return 0644; // the usual umask of 022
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
    const bool closed = file_.close();
    if (!closed || ::renameat(folder_.get(), name_.c_str(), folder_.get(), target_.c_str()) != 0) {
        discard();
        return false;
    }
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
