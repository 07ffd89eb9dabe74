/*
 * Turns UTF-16 text into bytes for a Latin-1 page in one pass. Units up to 0xFF are copied as
 * bytes, a complete surrogate pair becomes one code point, and every other unit becomes a decimal
 * character reference.
 */
#include "core/eightbittext.h"

namespace scrivlet {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendReference(std::string& out, char32_t codePoint)
{
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(codePoint));
    out += ';';
}

} // namespace

std::string toEightBitHtml(std::u16string_view text)
{
    std::string out;
    // Each unit gives at least one byte, so the text's length is the least room the result needs.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit <= 0xFF) {
            out.push_back(static_cast<char>(static_cast<unsigned char>(unit)));
        } else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const char32_t high = unit - 0xD800U;
            const char32_t low = text[++i] - 0xDC00U;
            // D83D DE00 gives high 0x3D and low 0x200, and 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendReference(out, 0x10000U + (high << 10) + low);
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendReference(out, ReplacementCharacter);
        } else {
            appendReference(out, unit);
        }
    }
    return out;
}

} // namespace scrivlet
