#pragma once

#include <string>
#include <vector>

namespace scrivlet {

class IniDocument;

// The recently used files, kept in section "MRU" of the settings file.
class TRecentFiles {
public:
    static constexpr int MaxCapacity = 10;
    static constexpr int FirstCommandId = 31990; // entry i carries command 31990 + i

    // Capacity is min(10, numSavedFiles), a negative number counting as 0; writes it as "Count"
    // and flushes at once.
    TRecentFiles(std::string iniFile, int numSavedFiles);
    virtual ~TRecentFiles() = default;

    int capacity() const { return capacity_; }

    // The list as the menu shows it: entries MRU0 .. MRU(Count-1), skipping missing, empty and
    // "Default" ones, most recent first, each with its index. Reads the file once.
    struct Entry {
        int index;
        std::string path;
    };
    std::vector<Entry> entries() const;

    // The stored path of the entry with command id `commandId`, whole; empty when the list has no such
    // entry.
    std::string GetMenuText(int commandId) const;

    // Puts `path` at the top: removes the entries equal to it (paths compare exactly), then moves every
    // entry down by one and writes `path` as MRU0; the file is read once and written once, as a whole,
    // under an exclusive lock. An entry already in the file that cannot be stored (a lone CR in it) is
    // dropped, leaving its new place empty. An empty path, or one holding a line break or NUL, cannot
    // be stored and leaves the list as it was.
    void SaveMenuChoice(const std::string& path);

private:
    int count(const IniDocument& document) const;
    std::string iniFile_;
    int capacity_;
};

} // namespace scrivlet
