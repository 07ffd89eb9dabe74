#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace scrivlet {

// What the editor's HTML colouring says a byte of the page is, one letter per byte. The rules that
// read the page take these letters instead of parsing the page themselves: only the colouring knows
// where a script or a comment begins, and it has already read everything before the caret.
namespace zone {
inline constexpr char Text = 't';    // page text and character references
inline constexpr char Tag = 'T';     // a tag: "<", names, "=", unquoted values, ">"
inline constexpr char Value = 'V';   // a quoted attribute value, its quotes included
inline constexpr char Comment = 'C'; // "<!-- ... -->"
inline constexpr char Script = 'S';  // a script element's content, server-side code
inline constexpr char Other = 'O';   // doctype and other declarations, CDATA, processing instructions
inline constexpr char Unknown = '?'; // not coloured yet: never a tag, so no rule adds or offers anything
} // namespace zone

// A stretch of the page and the zone of each of its bytes; `zones` is as long as `text`.
struct ZonedText {
    std::string_view text;
    std::string_view zones;

    std::size_t size() const { return text.size(); }
    // True when the byte at `at` is a "<" that the colouring took for the start of a tag.
    bool tagOpenAt(std::size_t at) const { return text[at] == '<' && zones[at] == zone::Tag; }
};

// A start or end tag: "<name ...>" or "</name ...>". Offsets are those of the stretch it was read from.
struct HtmlTag {
    std::size_t start = 0;    // its "<"
    std::size_t end = 0;      // after its ">"; where reading stopped when it has none
    std::string_view name;    // as written
    bool closing = false;     // an end tag
    bool selfClosing = false; // "/>" ends it (or, unfinished, a "/" stands last)
    bool complete = false;    // its ">" was read
    bool inValue = false;     // unfinished inside a quoted attribute value
};

// Reads the tag at `at` (a "<" followed by a letter, or by "/" and a letter) up to its ">", as a
// browser reads it: a ">" inside a quoted value does not end it. Stops at `limit` (at most the
// stretch's end) when no ">" comes first. None when no tag name follows the "<".
std::optional<HtmlTag> readTag(std::string_view text, std::size_t at, std::size_t limit);

} // namespace scrivlet
