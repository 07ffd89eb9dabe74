#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/atomicfile.h"

namespace scrivlet {

// The bytes of one INI file, parsed once: any number of reads are answered from that one parse, and
// writes change the bytes in memory, so that one action reads the file once and replaces it once.
// Semantics as for the functions below.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string bytes);

    // Reads the file under a shared lock (see fileio::FileLock), so that a write in progress is never
    // seen half done; a missing file gives an empty document and Missing.
    static fileio::ReadResult read(const std::string& file, IniDocument& out);
    // Reads the file the lock holds.
    static fileio::ReadResult read(const fileio::FileLock& lock, IniDocument& out);

    // The key's value (quotes taken off, cut at a NUL), or nothing when the section or key is missing;
    // it points into the document and stays valid until the next set.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;
    int getInt(std::string_view section, std::string_view key, int def) const;
    std::string getString(std::string_view section, std::string_view key, std::size_t bufferSize,
                          std::string_view def) const;

    // Replaces the key's value in place, or adds the key at the end of its section, or the section at
    // the end. Returns false and changes nothing when the section, key or value cannot be stored.
    bool set(std::string_view section, std::string_view key, std::string_view value);

    const std::string& bytes() const { return text_; }

private:
    struct KeyIndex {
        std::size_t valueStart = 0; // the stored value text: [valueStart, valueEnd)
        std::size_t valueEnd = 0;
    };
    struct SectionIndex {
        std::unordered_map<std::string, KeyIndex> keys; // by lower-case name; the first of duplicates
        std::size_t insertAt = 0; // just after the section's last line that is not blank
        bool insertNeedsLineEnd = false;
    };

    void parse();
    const SectionIndex* findSection(std::string_view section) const;

    std::string text_;
    std::unordered_map<std::string, SectionIndex> sections_; // by lower-case name; the first of duplicates
    std::string_view lineEnd_ = "\n"; // the line end added lines get: the one most lines end with
};

// Private-profile (INI) access to one file, with the classic semantics:
// section and key names match regardless of ASCII case; the first of duplicate keys counts;
// every line a write does not touch stays byte for byte, and the file keeps its own line ends.
// A write goes through fileio::writeFileSafely, which keeps the file's owner, permissions, ACL,
// attributes and hard links, and leaves the old file intact when it fails.
// Every action that changes the file holds an exclusive lock on it (fileio::FileLock) from its read
// to its write, so that two programs writing the same file at once never lose each other's keys.
// Lines starting with ";" are comments. Blanks around names and values are not part of them; a value
// wrapped in double quotes reads without them, and a write quotes a value only where it would not
// read back exactly otherwise (blanks at either end, or quotes at both). A value ends at a NUL byte.
namespace ini {

// The number `text` begins with, as atol reads it: leading white space, an optional sign, then digits up
// to the first other character; no digits at all give 0. Values beyond the range of int are held at
// its ends.
int parseInt(std::string_view text);

// Integer read: `def` when the file, section or key is missing; a value that is not a number reads as 0.
int getInt(const std::string& file, std::string_view section, std::string_view key, int def);

// String read, cut to `bufferSize - 1` bytes; `def` (cut alike) when the file, section or key is missing.
std::string getString(const std::string& file, std::string_view section, std::string_view key,
                      std::size_t bufferSize, std::string_view def);

// Replaces the key's value in place, or adds the key at the end of its section, or the section at the
// end of the file, or creates the file. Returns false when the file could not be written.
bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value);
bool writeInt(const std::string& file, std::string_view section, std::string_view key, int value);

// Applies the writes in order as one write of the file: afterwards either all of them are in
// the file or none is. Returns false when any of them cannot be stored or the file cannot be written.
bool writeStrings(const std::string& file, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& keyValues);

// Whether a value can be stored so that it reads back exactly: it holds no NUL and no line break.
// Other values are refused by the writes (a line break would forge keys of its own).
bool isStorableValue(std::string_view value);

// A buffer size for getString that keeps the whole value.
inline constexpr std::size_t WholeValue = static_cast<std::size_t>(-1);

} // namespace ini

// One section of one INI file, addressed by the file's name as given. The file is read once, when
// the first read needs it; writes change that copy and reach the disk together, as one write of the
// file, at Flush or when the profile goes away.
// The first write after a read (or after a Flush) locks the file exclusively and reads it afresh
// under the lock, which is held until the writes are flushed: so the keys another program wrote
// meanwhile are kept. Hold a profile with unflushed writes only for the span of one action: while
// it holds the lock, other readers and writers of the file (in this program as well) wait.
class TProfile {
public:
    // A relative name of an existing file is resolved to its absolute name here, once.
    TProfile(std::string section, std::string fileName);
    ~TProfile();
    TProfile(const TProfile&) = delete;
    TProfile& operator=(const TProfile&) = delete;

    int GetInt(std::string_view key, int def = 0) const;
    std::string GetString(std::string_view key, std::size_t bufferSize, std::string_view def = {}) const;
    // False when the key or value cannot be stored, or the file is there but cannot be read (it must
    // not be replaced by one holding only the keys written here).
    bool WriteInt(std::string_view key, int value);
    bool WriteString(std::string_view key, std::string_view value);
    // Returns when every write made so far is on disk: true when there was nothing to write or the
    // writes went out as one replacement, and no write was refused.
    bool Flush();

    const std::string& fileName() const { return file_; }

private:
    IniDocument& document() const;

    std::string section_;
    std::string file_;
    mutable std::optional<IniDocument> document_;
    mutable bool readable_ = true;
    std::optional<fileio::FileLock> lock_; // held from the first write to the flush
    bool pending_ = false;
    bool refused_ = false;
};

} // namespace scrivlet
