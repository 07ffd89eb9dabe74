#pragma once

#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

// The file operations every write of the program is built on: a descriptor that closes itself, files
// opened and removed relative to an opened folder, a private temporary file put in place of another
// name by a rename, and the writes, syncs and locks in between. The document save
// (fileio::writeFileSafely) and the recovery journal's copies are both made of these.
namespace scrivlet::fileio {

// An open file descriptor, closed when the object goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded: a late write error can show up only here.
    bool close();

private:
    int fd_ = -1;
};

// Opens `path` (O_CLOEXEC is added; an interrupted open is tried again). Not open on failure, with
// errno telling why.
FileDescriptor openFile(const std::string& path, int flags, mode_t mode = 0);
// Opens `name`, a name inside `folder`, relative to that open folder, so that a folder renamed or
// replaced meanwhile cannot redirect it. Otherwise as openFile.
FileDescriptor openFileIn(const FileDescriptor& folder, const std::string& name, int flags, mode_t mode = 0);
// Opens a folder to work relative to. A folder that may be entered but not listed is opened all the
// same (as a path only): files can be made and renamed in it, only syncFolder does nothing there.
FileDescriptor openFolder(const std::string& path);
// Removes the file `name` in `folder` (never a folder; a symbolic link is removed, not followed).
bool removeFileIn(const FileDescriptor& folder, const std::string& name);

// Writes every byte, going on after short and interrupted writes; false on the first error.
bool writeAll(const FileDescriptor& file, std::string_view bytes);
// The same for a text given as pieces written one after the other, so that a text held in several
// runs (an editor's buffer around its gap) is written without being copied into one.
bool writeAll(const FileDescriptor& file, std::span<const std::string_view> pieces);

// Puts the file's data and attributes on disk; true when done.
bool sync(const FileDescriptor& file);
// Puts the folder's entries on disk, so that a name just made or renamed survives a crash of the
// machine. Best effort: a folder opened as a path only, or a filesystem that cannot, is left as is.
void syncFolder(const FileDescriptor& folder);

// Takes an advisory lock (flock) on the open file, without waiting: false when another open file
// description holds a lock that conflicts, or the lock cannot be taken. Held until the descriptor
// closes.
enum class LockKind { Shared, Exclusive };
bool tryLock(const FileDescriptor& file, LockKind kind);

// A new file in a folder, under a name no file had, to be filled and then put in place of another
// name in the same folder by one rename, so that the other name always leads to a whole file: the old
// one or the new one. It is made exclusively (never an existing file, never through a link) with
// `mode` less the umask, from its first byte. When it does not replace its target, it is removed
// again: on failure of replace, on discard, or when the object goes.
//
// Its name is hidden and tells whose it is: ".<target>.tmp<process id>.<count>".
class TemporaryFile {
public:
    // Makes the file in `folder`, which must outlive the object. Check isOpen() (errno tells why not).
    TemporaryFile(const FileDescriptor& folder, const std::string& target, mode_t mode);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return file_.isOpen(); }
    const FileDescriptor& file() const { return file_; }
    const std::string& name() const { return name_; }

    // Closes the file and renames it over the target. Sync it first for the new text to be on disk
    // when the name leads to it. False (the target untouched, the temporary file gone) when the close
    // or the rename fails.
    bool replaceTarget();
    // Closes and removes the file, leaving the target untouched.
    void discard();

private:
    const FileDescriptor& folder_;
    std::string target_;
    std::string name_;
    FileDescriptor file_;
    bool present_ = false; // the temporary name exists in the folder
};

} // namespace scrivlet::fileio
