#include "core/atomicfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace scrivlet::fileio {

namespace {

std::string parentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write must replace: the target of a symbolic link, else the name itself.
bool resolveTarget(const std::string& path, std::string& target)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return true;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return false; // a dangling link: nothing sensible to replace
    target = resolved;
    std::free(resolved);
    return true;
}

// The names of the extended attributes of a file (by path) or of an open file (by descriptor).
// ENOTSUP (no extended attributes on this filesystem) gives an empty list.
template <typename List>
bool attributeNames(List list, std::vector<std::string>& names)
{
    names.clear();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        std::string buffer(static_cast<std::size_t>(size), '\0');
        const ssize_t got = list(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0)
            return false;
        buffer.resize(static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < buffer.size();) {
            const std::size_t end = buffer.find('\0', at);
            names.push_back(buffer.substr(at, end - at));
            at = end == std::string::npos ? buffer.size() : end + 1;
        }
        return true;
    }
    return false;
}

bool attributeValue(const std::string& file, const std::string& name, std::string& value)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::getxattr(file.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// Gives the new file `fd` what the old file `original` (whose status is `old`) was: owner and group,
// extended attributes (the ACL is one, "system.posix_acl_access"; attributes the new file got by
// itself, an inherited default ACL say, are taken off again) and permissions. False when any of it is
// not permitted or not supported, or the result does not match.
bool keepWhatTheFileWas(int fd, const std::string& original, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    // First: a change of owner clears set-id bits and capabilities, which are given back below.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;

    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    if (!attributeNames([&](char* b, std::size_t n) { return ::listxattr(original.c_str(), b, n); }, oldNames)
        || !attributeNames([&](char* b, std::size_t n) { return ::flistxattr(fd, b, n); }, newNames))
        return false;
    for (const std::string& name : newNames) {
        if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end()
            && ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    }
    std::string value;
    for (const std::string& name : oldNames) {
        if (!attributeValue(original, name, value)
            || ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }

    // Last: setting an ACL rewrites the group bits, and the set-id bits go with the change of owner.
    if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0)
        return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
}

// Writes the pieces over the file itself, keeping its inode and with it its names, owner, ACL and
// attributes. See the header for what a failure leaves.
bool writeInPlace(const std::string& target, std::span<const std::string_view> pieces)
{
    FileDescriptor fd = openFile(target, O_WRONLY | O_NONBLOCK);
    struct stat st {};
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const off_t oldSize = st.st_size;
    off_t newSize = 0;
    for (const std::string_view piece : pieces)
        newSize += static_cast<off_t>(piece.size());

    // Reserve room for the whole text before the first byte is overwritten (this also fills holes
    // of a sparse file); an extension it made is taken back on failure.
    const auto giveUp = [&] {
        struct stat now {};
        if (::fstat(fd.get(), &now) == 0 && now.st_size != oldSize)
            (void)::ftruncate(fd.get(), oldSize);
        return false;
    };
    if (newSize > 0) {
        int reserved;
        do
            reserved = ::posix_fallocate(fd.get(), 0, newSize);
        while (reserved == EINTR);
        if (reserved != 0)
            return giveUp();
    }

    // A descriptor opened just now writes from the file's first byte.
    if (!writeAll(fd, pieces))
        return giveUp();
    if (::ftruncate(fd.get(), newSize) != 0 || !sync(fd))
        return false;
    return fd.close();
}

// Waits for the lock until `deadline`, looking again at least every millisecond.
bool lockWithin(const FileDescriptor& fd, LockKind kind, std::chrono::steady_clock::time_point deadline)
{
    for (auto pause = std::chrono::microseconds(200);;) {
        if (tryLock(fd, kind))
            return true;
        if (errno != EWOULDBLOCK)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
}

constexpr auto LockPatience = std::chrono::seconds(5);

// Reads the whole file open at `fd` (described by `st`) from its first byte, whatever the
// descriptor's own offset; `out` is empty unless the read succeeds.
ReadResult readFromStart(const FileDescriptor& fd, const struct stat& st, std::string& out)
{
    out.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd.get(), chunk, sizeof chunk, at);
        if (n == 0)
            return ReadResult::Ok;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return ReadResult::Failed;
        }
        out.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

} // namespace

ReadResult readWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    const FileDescriptor fd = openFile(path, O_RDONLY | O_NONBLOCK);
    if (!fd.isOpen())
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadResult::Failed;
    return readFromStart(fd, st, out);
}

bool writeFileSafely(const std::string& path, std::string_view content)
{
    return writeFileSafely(path, std::span<const std::string_view>(&content, 1));
}

bool writeFileSafely(const std::string& path, std::span<const std::string_view> pieces)
{
    std::string target;
    if (!resolveTarget(path, target))
        return false;

    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode))
        return false;
    if (!hadOld && errno != ENOENT)
        return false;

    // A rename would cut the file's other names off: they would keep the old text.
    if (hadOld && old.st_nlink > 1)
        return writeInPlace(target, pieces);

    const FileDescriptor folder = openFolder(parentFolder(target));
    // 0666 lets the umask decide the permissions of a brand-new file.
    TemporaryFile temp(folder, baseName(target), 0666);
    if (!temp.isOpen()) {
        // No temporary file in this folder (one the user cannot write, say): an existing file can
        // still take the text itself.
        return hadOld && writeInPlace(target, pieces);
    }
    if (!writeAll(temp.file(), pieces))
        return false;
    // After the text: writing to a file may clear some of what is copied (set-id bits, capabilities).
    if (hadOld && !keepWhatTheFileWas(temp.file().get(), target, old)) {
        temp.discard();
        return writeInPlace(target, pieces);
    }
    if (!sync(temp.file()) || !temp.replaceTarget())
        return false;
    syncFolder(folder);
    return true;
}

FileLock::FileLock(const std::string& path, Kind kind) : path_(path)
{
    const auto deadline = std::chrono::steady_clock::now() + LockPatience;
    for (;;) {
        created_ = false;
        fd_ = openFile(path_, O_RDONLY | O_NONBLOCK);
        if (!fd_.isOpen() && errno == ENOENT && kind == Kind::Exclusive) {
            fd_ = openFile(path_, O_RDONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
            if (!fd_.isOpen() && errno == EEXIST) {
                struct stat link {};
                if (::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
                    state_ = ReadResult::Missing; // a link to nothing: there is no file to lock
                    return;
                }
                continue; // made by another program just now: lock that one
            }
            if (!fd_.isOpen()) {
                state_ = ReadResult::Missing; // none, and none can be made here: the write will fail
                return;
            }
            created_ = true;
        }
        if (!fd_.isOpen()) {
            state_ = (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
            return;
        }
        struct stat locked {};
        if (::fstat(fd_.get(), &locked) != 0 || !S_ISREG(locked.st_mode)) {
            fd_.close();
            state_ = ReadResult::Failed;
            return;
        }
        state_ = ReadResult::Ok;
        held_ = lockWithin(fd_, kind, deadline);
        if (!held_)
            return; // go ahead unlocked rather than hang
        struct stat named {};
        if (::stat(path_.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino)
            return;
        // Replaced (or removed) while we waited: the name now leads to another file.
        fd_.close();
        held_ = false;
    }
}

FileLock::~FileLock()
{
    if (!fd_.isOpen() || !created_ || !held_)
        return; // closing the descriptor lets go of the lock
    // The file made only to be locked, still empty and still under its name: nothing was saved.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd_.get(), &locked) == 0 && locked.st_size == 0 && ::stat(path_.c_str(), &named) == 0
        && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino)
        ::unlink(path_.c_str());
}

ReadResult FileLock::read(std::string& out) const
{
    out.clear();
    if (!fd_.isOpen())
        return state_;
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        return ReadResult::Failed;
    return readFromStart(fd_, st, out);
}

} // namespace scrivlet::fileio
