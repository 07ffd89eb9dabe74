#pragma once

#include <string>
#include <string_view>

namespace scrivlet {

// Text for a document of 8-bit (Latin-1) characters. Each character up to U+00FF becomes its one byte;
// every other character becomes an HTML numeric character reference "&#N;" with its code point in
// decimal (a surrogate pair is one character: U+1F600 gives "&#128512;"), which a browser shows as that
// character. Decimal keeps the reference unchanged by the tag case. A surrogate without its partner
// names no character and becomes "&#65533;", the replacement character.
std::string toEightBitHtml(std::u16string_view text);

} // namespace scrivlet
