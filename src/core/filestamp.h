#pragma once

#include <cstdint>
#include <string>

namespace scrivlet {

// What identifies one version of a file on disk: its modification time, size and inode. Two stamps
// that differ mean the file was written, replaced or deleted in between.
struct FileStamp {
    bool exists = false;
    std::int64_t mtimeNs = 0; // nanoseconds since the epoch
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` (following symbolic links); `exists` is false when there is none.
FileStamp stampOf(const std::string& path);

} // namespace scrivlet
