#include "core/recentfiles.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "core/iniprofile.h"

namespace scrivlet {

namespace {

constexpr std::string_view Section = "MRU";
constexpr std::string_view CountKey = "Count";
constexpr std::string_view NoEntry = "Default"; // the text a missing entry reads as for the menu

std::string entryKey(int index)
{
    return "MRU" + std::to_string(index);
}

IniDocument snapshot(const std::string& file)
{
    IniDocument document;
    IniDocument::read(file, document);
    return document;
}

} // namespace

TRecentFiles::TRecentFiles(std::string iniFile, int numSavedFiles)
    : iniFile_(std::move(iniFile))
    , capacity_(std::clamp(numSavedFiles, 0, MaxCapacity))
{
    TProfile mru(std::string(Section), iniFile_);
    mru.WriteInt(CountKey, capacity_);
    mru.Flush();
}

int TRecentFiles::count(const IniDocument& document) const
{
    // The menu reserves command ids for MaxCapacity entries only, so a "Count" edited while the
    // program runs is held to that range as well.
    return std::clamp(document.getInt(Section, CountKey, capacity_), 0, MaxCapacity);
}

// Paths are kept whole: a path cut to a fixed buffer would name a different file.
std::vector<TRecentFiles::Entry> TRecentFiles::entries() const
{
    const IniDocument document = snapshot(iniFile_);
    std::vector<Entry> list;
    const int n = count(document);
    for (int i = 0; i < n; ++i) {
        const std::string_view path = document.value(Section, entryKey(i)).value_or("");
        if (!path.empty() && path != NoEntry)
            list.push_back({i, std::string(path)});
    }
    return list;
}

std::string TRecentFiles::GetMenuText(int commandId) const
{
    const IniDocument document = snapshot(iniFile_);
    const int index = commandId - FirstCommandId;
    if (index < 0 || index >= count(document))
        return {};
    const std::string_view path = document.value(Section, entryKey(index)).value_or("");
    return path == NoEntry ? std::string() : std::string(path);
}

void TRecentFiles::SaveMenuChoice(const std::string& path)
{
    // A path that cannot be stored would leave the list moved down with nothing on top.
    if (path.empty() || !ini::isStorableValue(path))
        return;
    // Locked from the read to the write, so that a key another program writes meanwhile is kept.
    const fileio::FileLock lock(iniFile_, fileio::FileLock::Kind::Exclusive);
    IniDocument document;
    // A file that is there but cannot be read must not be replaced by one holding only the list.
    if (IniDocument::read(lock, document) == fileio::ReadResult::Failed)
        return;
    const int n = count(document);
    std::vector<std::optional<std::string>> stored;
    for (int i = 0; i < n; ++i) {
        const std::optional<std::string_view> entry = document.value(Section, entryKey(i));
        stored.push_back(entry ? std::optional<std::string>(*entry) : std::nullopt);
    }

    // Both steps go to the file together, as one replacement.
    std::vector<std::pair<std::string, std::string>> writes;

    // Step 1: take out the entries equal to the path; the ones after them move up (a missing entry
    // as an empty value) and the freed places at the end are emptied.
    const auto isPath = [&](const std::optional<std::string>& e) { return e && *e == path; };
    const auto first = std::find_if(stored.begin(), stored.end(), isPath);
    if (first != stored.end()) {
        std::vector<std::optional<std::string>> kept;
        std::copy_if(stored.begin(), stored.end(), std::back_inserter(kept),
                     [&](const std::optional<std::string>& e) { return !isPath(e); });
        for (int i = static_cast<int>(first - stored.begin()); i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            writes.emplace_back(entryKey(i), k < kept.size() ? kept[k].value_or("") : std::string());
            stored[k] = writes.back().second;
        }
    }

    // Step 2: every entry moves down by one, the last one to the place just past the list; an entry
    // that is missing or reads "Default" is not copied. Then the path goes on top.
    for (int i = n - 1; i >= 0; --i) {
        const std::optional<std::string>& entry = stored[static_cast<std::size_t>(i)];
        if (entry && *entry != NoEntry)
            writes.emplace_back(entryKey(i + 1), *entry);
    }
    writes.emplace_back(entryKey(0), path);

    // An entry that cannot be stored again (a lone CR in it, put there by hand) must not hold the
    // list still: it is dropped, its place left empty, and the others move on.
    for (const auto& [key, value] : writes) {
        if (!document.set(Section, key, value))
            document.set(Section, key, "");
    }
    fileio::writeFileSafely(iniFile_, document.bytes());
}

} // namespace scrivlet
