#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace scrivlet {

// The user's options, as the application object holds them: one member per row of options.def, with
// the row's default.
struct SettingsRecord {
#define OPTION(member, type, key, def, ...) type member = def;
#include "core/options.def"
#undef OPTION
    std::string settingsPath; // absolute path of the settings file, fixed at start-up
};

// Where an option lives in the record, by its type.
using OptionMember = std::variant<bool SettingsRecord::*, int SettingsRecord::*, std::string SettingsRecord::*>;
// An option's default, of the member's type (a text as a view).
using OptionDefault = std::variant<bool, int, std::string_view>;

// One option of section "Options"; the fields are explained at the top of options.def.
struct OptionRow {
    std::string_view key;
    OptionMember member;
    OptionDefault def;
    std::size_t maxLength = 0; // 0: no limit
    bool readFirst = false;
};

namespace detail {
template <class T, class V>
constexpr OptionDefault optionDefault(V value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return OptionDefault(std::in_place_type<std::string_view>, value);
    else
        return OptionDefault(std::in_place_type<T>, value);
}
} // namespace detail

// Every option, in the order of options.def: the order in which they are written back.
inline constexpr OptionRow OptionRows[] = {
#define OPTION(member_, type, key_, def_, ...)                                                          \
    OptionRow{.key = key_, .member = &SettingsRecord::member_, .def = detail::optionDefault<type>(def_), \
              __VA_ARGS__},
#include "core/options.def"
#undef OPTION
};

// The settings file of a start directory: an existing file there whose name equals "scrivlet.ini"
// in any letter case (the exact name first, else the first such name in byte order), else
// "<startDir>/scrivlet.ini". Always an absolute path.
std::string settingsFilePath(const std::string& startDir);

// "MRUSize" of section "Options", default 4; read before the application object exists.
int readMRUSize(const std::string& settingsFile);

// Reads every option but the ones read first from section "Options", reading the file once: a missing
// key gives the row's default; a bool is true exactly when the integer read is not 0; a text keeps
// its first maxLength bytes. Sets `settingsPath` to `settingsFile` and MRUSize to `mruSize`.
void loadSettings(SettingsRecord& record, const std::string& settingsFile, int mruSize);

// Writes every option in the rows' order (LCaseTag, BlankFile, SysBrowser, MRUSize, HColor,
// BrowserPath) to `record.settingsPath` as one replacement of the file, on disk when this returns: a
// bool as 1 or 0, an int in decimal, a text as it is. The result is not meant to be reported to the
// user.
bool writeSettings(const SettingsRecord& record);

// An option as a control of the Options dialog holds it: a check box's state, or an edit's text.
using OptionInput = std::variant<bool, std::string>;

// What the control of `row` shows for `record`: the check state, the number in decimal, the text.
OptionInput optionInput(const SettingsRecord& record, const OptionRow& row);

// Takes what the control of `row` holds into `record`: a check state as it is; for a number, the
// number the text begins with after optional blanks and an optional sign (0 when there are no digits,
// held at the ends of int); a text cut to the row's maxLength bytes, never inside a UTF-8 sequence.
// An input of the other kind changes nothing.
void takeOptionInput(SettingsRecord& record, const OptionRow& row, const OptionInput& input);

} // namespace scrivlet
