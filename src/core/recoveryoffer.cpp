#include "core/recoveryoffer.h"

#include <algorithm>

namespace scrivlet {

namespace {

// What New puts into a document: the skeleton before the editor's initial blank, tags in either case.
constexpr std::string_view kNewDocument = "<html>\r\n\r\n</html> ";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A '<' opens a tag when a name, an end tag, a declaration or a processing instruction follows it;
// "a < b" is text.
bool opensTag(std::string_view text, std::size_t at)
{
    if (at + 1 >= text.size())
        return false;
    const char next = text[at + 1];
    return isAsciiLetter(next) || next == '/' || next == '!' || next == '?';
}

// The text with its runs of blanks made single spaces, trimmed; tags left out when `skipTags`.
std::string collapsed(std::string_view text, bool skipTags)
{
    std::string out;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (skipTags && text[i] == '<' && opensTag(text, i)) {
            // An end tag closes a word's markup ("<b>egg</b>s"); any other tag parts the words
            // either side of it ("one<br>two").
            if (text[i + 1] != '/')
                pendingSpace = true;
            const std::size_t end = text.find('>', i);
            i = end == std::string_view::npos ? text.size() : end;
            continue;
        }
        if (isBlank(text[i])) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !out.empty())
            out += ' ';
        pendingSpace = false;
        out += text[i];
    }
    return out;
}

bool isUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

bool holdsUserWork(const RecoveryInfo& info, std::string_view text)
{
    if (!info.fileName.empty())
        return true;
    if (std::all_of(text.begin(), text.end(), isBlank))
        return false;
    return !equalsIgnoringAsciiCase(text, kNewDocument);
}

FirstWords firstWords(std::string_view text, std::size_t maxBytes)
{
    FirstWords result;
    result.words = collapsed(text, true);
    if (result.words.empty())
        result.words = collapsed(text, false);
    if (result.words.size() <= maxBytes)
        return result;
    result.cut = true;
    // After the last whole word that fits: the space that follows it lies at maxBytes or before.
    const std::size_t space = result.words.rfind(' ', maxBytes);
    std::size_t end = maxBytes;
    if (space != std::string::npos && space > 0) {
        end = space;
    } else {
        while (end > 0 && isUtf8Continuation(result.words[end]))
            --end;
    }
    result.words.resize(end);
    return result;
}

} // namespace scrivlet
