/*
 * Fills a FileStamp from stat or fstat, joining each timestamp's seconds and nanoseconds into a
 * single count of nanoseconds.
 */
#include "core/filestamp.h"

#include <sys/stat.h>

namespace scrivlet {

namespace {

FileStamp stampOfStatus(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp stampOf(const std::string& path)
{
    struct stat st {};
    // A failed stat gives the default stamp, so two stamps of missing or unreadable files compare
    // equal.
    return ::stat(path.c_str(), &st) == 0 ? stampOfStatus(st) : FileStamp{};
}

FileStamp stampOfOpenFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? stampOfStatus(st) : FileStamp{};
}

} // namespace scrivlet
