/*
 * Finds the settings file and moves the user's options between that file, SettingsRecord and the
 * Options dialog, all driven by the OptionRows table. Each row's member pointer is visited with an
 * Overloaded set of lambdas, one per type, so a new bool, int or text row needs no code here. The
 * calls come in order: settingsFilePath, then readMRUSize before the record exists, then
 * loadSettings with that size. loadSettings stores the path that writeSettings later writes back
 * to.
 */
#include "core/settings.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "core/iniprofile.h"

namespace scrivlet {

namespace {

constexpr std::string_view FileName = "scrivlet.ini";
constexpr std::string_view OptionsSection = "Options";

// Only A–Z are folded; every other byte, non-ASCII ones included, must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A relative folder is resolved against the current directory and stays relative when that fails.
// An empty folder means "." and trailing slashes are trimmed, except for "/" itself: "/home/u//"
// gives "/home/u".
std::string absoluteFolder(const std::string& dir)
{
    std::string folder = dir.empty() ? std::string(".") : dir;
    if (folder.front() != '/') {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
        if (!ec)
            folder = absolute.string();
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// This merges the lambdas into one callable, so std::visit picks the lambda that matches the
// member pointer's type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17 builds the fuzzers).
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// The row is found by its member rather than its key; a table without that member throws
// logic_error.
const OptionRow& listSizeRow()
{
    for (const OptionRow& row : OptionRows) {
        if (row.member == OptionMember(&SettingsRecord::MRUSize))
            return row;
    }
    throw std::logic_error("the options have no list size");
}

std::size_t bufferSize(const OptionRow& row)
{
    // A row with maxLength 30 asks for 31 bytes, and one with 0 asks for the whole value.
    return row.maxLength == 0 ? ini::WholeValue : row.maxLength + 1;
}

// `text` cut to at most `maxBytes` bytes, never inside a UTF-8 sequence.
std::string cutText(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // This steps back over UTF-8 continuation bytes so the cut falls before a lead byte. For
    // example, "aé" (61 C3 A9) with maxBytes 2 sees A9 at index 2, moves back to 1, and gives "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string settingsFilePath(const std::string& startDir)
{
    const std::string folder = absoluteFolder(startDir);
    const std::string prefix = folder == "/" ? folder : folder + "/";

    // Among several names that differ only in letter case, the exact one wins, then the first in
    // byte order, so every start picks the same file.
    std::string chosen;
    std::error_code ec;
    // An error opening or advancing the directory ends the search, and the default name is then
    // used.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!equalsNoCase(name, FileName))
            continue;
        std::error_code statError;
        // A directory with a matching name is skipped, and a failed stat counts as not a regular
        // file.
        if (!std::filesystem::is_regular_file(it->path(), statError))
            continue;
        if (name == FileName) {
            chosen = name;
            break;
        }
        // Byte order puts upper case first, so "SCRIVLET.INI" wins over "Scrivlet.ini".
        if (chosen.empty() || name < chosen)
            chosen = name;
    }
    return prefix + (chosen.empty() ? std::string(FileName) : chosen);
}

int readMRUSize(const std::string& settingsFile)
{
    const OptionRow& row = listSizeRow();
    return ini::getInt(settingsFile, OptionsSection, row.key, std::get<int>(row.def));
}

void loadSettings(SettingsRecord& record, const std::string& settingsFile, int mruSize)
{
    record.settingsPath = settingsFile;
    const TProfile options(std::string(OptionsSection), record.settingsPath);
    for (const OptionRow& row : OptionRows) {
        // Rows marked readFirst are skipped here; MRUSize is set from `mruSize` after the loop,
        // which overrides any value the loop stored.
        if (row.readFirst)
            continue;
        const auto read = Overloaded{
            [&](bool SettingsRecord::*member) {
                // A true default is asked for as 1, and any stored integer other than 0 reads as
                // true.
                record.*member = options.GetInt(row.key, std::get<bool>(row.def) ? 1 : 0) != 0;
            },
            [&](int SettingsRecord::*member) { record.*member = options.GetInt(row.key, std::get<int>(row.def)); },
            [&](std::string SettingsRecord::*member) {
                record.*member = options.GetString(row.key, bufferSize(row), std::get<std::string_view>(row.def));
            },
        };
        std::visit(read, row.member);
    }
    record.MRUSize = mruSize;
}

namespace {

bool holdsDefault(const SettingsRecord& record, const OptionRow& row)
{
    return std::visit(Overloaded{
                          [&](bool SettingsRecord::*member) { return record.*member == std::get<bool>(row.def); },
                          [&](int SettingsRecord::*member) { return record.*member == std::get<int>(row.def); },
                          [&](std::string SettingsRecord::*member) {
                              return record.*member == std::get<std::string_view>(row.def);
                          },
                      },
                      row.member);
}

bool hasKey(const TProfile& profile, std::string_view key)
{
    // A missing key reads as whichever default is asked for; a stored one reads the same both times.
    return profile.GetString(key, ini::WholeValue, "a") == profile.GetString(key, ini::WholeValue, "b");
}

} // namespace

bool writeSettings(const SettingsRecord& record)
{
    TProfile options(std::string(OptionsSection), record.settingsPath);
    bool ok = true;
    for (const OptionRow& row : OptionRows) {
        if (row.writtenWhenUsed && holdsDefault(record, row) && !hasKey(options, row.key))
            continue;
        const auto write = Overloaded{
            [&](bool SettingsRecord::*member) { return options.WriteInt(row.key, record.*member ? 1 : 0); },
            [&](int SettingsRecord::*member) { return options.WriteInt(row.key, record.*member); },
            [&](std::string SettingsRecord::*member) { return options.WriteString(row.key, record.*member); },
        };
        // A failed write does not stop the others; `ok` ends false if any write or the flush
        // fails.
        ok &= std::visit(write, row.member);
    }
    ok &= options.Flush();
    return ok;
}

OptionInput optionInput(const SettingsRecord& record, const OptionRow& row)
{
    return std::visit(Overloaded{
                          [&](bool SettingsRecord::*member) { return OptionInput(record.*member); },
                          [&](int SettingsRecord::*member) { return OptionInput(std::to_string(record.*member)); },
                          [&](std::string SettingsRecord::*member) { return OptionInput(record.*member); },
                      },
                      row.member);
}

void takeOptionInput(SettingsRecord& record, const OptionRow& row, const OptionInput& input)
{
    // get_if gives null for the other alternative, which is how input of the wrong kind leaves the
    // member unchanged.
    const bool* checked = std::get_if<bool>(&input);
    const std::string* text = std::get_if<std::string>(&input);
    std::visit(Overloaded{
                   [&](bool SettingsRecord::*member) {
                       if (checked)
                           record.*member = *checked;
                   },
                   [&](int SettingsRecord::*member) {
                       if (text)
                           record.*member = ini::parseInt(*text);
                   },
                   [&](std::string SettingsRecord::*member) {
                       if (text)
                           record.*member = row.maxLength == 0 ? *text : cutText(*text, row.maxLength);
                   },
               },
               row.member);
}

} // namespace scrivlet
