#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/fileio.h"

namespace scrivlet::fileio {

enum class ReadResult {
    Ok,      // `out` holds the file's bytes
    Missing, // no file of that name (nor a folder on the way to it)
    Failed,  // something is there but cannot be read as a regular file
};

// Reads a whole regular file. Never blocks on a pipe or device: anything that is not a regular file
// is Failed.
ReadResult readWholeFile(const std::string& path, std::string& out);

// The one routine that saves a file: documents and the settings file are both written through here.
//
// A symbolic link is followed, so the link stays and its target is written. The file keeps what it
// was: its owner, group, permissions, ACL, extended attributes and hard links.
//
// Replacing: the text is written to a temporary file in the same folder, given the old file's owner,
// group, extended attributes (the ACL among them) and permissions, synced, and renamed over the file.
// A failure leaves the old file untouched and no temporary file behind. A new file gets the usual
// permissions (0666 less the umask).
//
// Writing in place instead, into the file itself: where the file has more than one hard link (a
// rename would cut the other names off), where no temporary file can be made in its folder (a folder
// the user cannot write), and where the old file's owner, group, extended attributes or permissions
// cannot be given to a new file (not permitted). The room for the whole new text is reserved in the
// file (preallocated) before its first byte is overwritten, so a full disk, a quota or a file-size
// limit fails with the file exactly as it was. Only an I/O error in the middle of the overwrite
// itself (or a crash) can leave the file partly rewritten: then the old length is kept, with the
// new text over its start. The file is synced before the result is given. On a copy-on-write
// filesystem the reservation cannot promise room for the overwrite; there a full disk can fail it
// part way in the same manner.
//
// Returns true when the whole text is in the file on disk.
bool writeFileSafely(const std::string& path, std::string_view content);
// The same with the content given as pieces written one after the other, so that a text held in
// several runs (an editor's buffer around its gap) is written without being copied into one.
bool writeFileSafely(const std::string& path, std::span<const std::string_view> pieces);

// An advisory lock (flock) on a file, held from construction to destruction, so that programs that
// read, change and write the same file take turns and never lose each other's changes.
//
// The lock is on the file itself, not on a lock file beside it: that leaves nothing behind in the
// user's folder and works in a folder the user cannot write. Because a save may replace the file by
// renaming a new one over it, a lock on the old file would no longer guard the name; so after
// locking, the name is checked to still lead to the locked file, and when it does not (another
// program replaced it meanwhile), the new file is opened and locked instead.
//
// An exclusive lock on a missing file creates the file empty so that there is something to lock;
// when nothing was written to it by the time the lock goes, it is removed again.
// A holder that does not let go within a few seconds is not waited for any longer: the work goes
// ahead unlocked rather than hanging the program.
class FileLock {
public:
    using Kind = LockKind;

    FileLock(const std::string& path, Kind kind);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The locked file's whole content, read through the locked descriptor.
    ReadResult read(std::string& out) const;
    // Whether the lock is held (false: missing file under a shared lock, unreadable file, or a holder
    // that did not let go in time).
    bool held() const { return held_; }

private:
    std::string path_;
    FileDescriptor fd_;
    ReadResult state_ = ReadResult::Missing;
    bool held_ = false;
    bool created_ = false;
};

} // namespace scrivlet::fileio
