#pragma once

#include <cstdint>
#include <string>

namespace scrivlet {

// What identifies one version of a file on disk: its modification and change times, size and inode.
// Two stamps that differ mean the file was written, replaced or deleted in between. The change time
// is there because a program can put the modification time back after writing; the change time it
// cannot set.
struct FileStamp {
    bool exists = false;
    std::int64_t mtimeNs = 0; // nanoseconds since the epoch
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t ctimeNs = 0; // nanoseconds since the epoch

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` (following symbolic links); `exists` is false when there is none.
FileStamp stampOf(const std::string& path);
// The stamp of the file open at `fd`: taken from the descriptor a document is read through, before
// the first byte is read, it names the version read even when the file changes while it is read.
FileStamp stampOfOpenFile(int fd);

} // namespace scrivlet
