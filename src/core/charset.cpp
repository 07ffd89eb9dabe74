#include "core/charset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <uchardet.h>

#include "core/charsetrows.h"

namespace scrivlet {

using charsetrows::CharsetKind;
using charsetrows::rowOf;

namespace {

// ASCII whitespace as the web platform counts it: TAB, LF, FF, CR and SPACE.
bool isAsciiWhitespace(unsigned char c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }
bool isAsciiAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char asciiLower(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view lowerPrefix)
{
    if (text.size() - at < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
        if (asciiLower(static_cast<unsigned char>(text[at + i])) != lowerPrefix[i])
            return false;
    return true;
}

std::size_t findIgnoringCase(std::string_view text, std::size_t from, std::string_view lowerWord)
{
    for (std::size_t at = from; at + lowerWord.size() <= text.size(); ++at)
        if (startsWithIgnoringCase(text, at, lowerWord))
            return at;
    return std::string_view::npos;
}

// Every label with its charset, sorted for lookup.
const std::vector<std::pair<std::string_view, Charset>>& labelIndex()
{
    static const auto index = [] {
        std::vector<std::pair<std::string_view, Charset>> labels;
        for (std::size_t i = 0; i < std::size(charsetrows::rows); ++i) {
            const std::string_view list = charsetrows::rows[i].labels;
            std::size_t from = 0;
            while (from < list.size()) {
                std::size_t to = list.find(' ', from);
                if (to == std::string_view::npos)
                    to = list.size();
                labels.emplace_back(list.substr(from, to - from), static_cast<Charset>(i));
                from = to + 1;
            }
        }
        std::sort(labels.begin(), labels.end());
        return labels;
    }();
    return index;
}

} // namespace

std::string_view charsetName(Charset charset) { return rowOf(charset).name; }

std::optional<Charset> charsetForLabel(std::string_view label)
{
    while (!label.empty() && isAsciiWhitespace(static_cast<unsigned char>(label.front())))
        label.remove_prefix(1);
    while (!label.empty() && isAsciiWhitespace(static_cast<unsigned char>(label.back())))
        label.remove_suffix(1);
    std::string lowered(label.size(), '\0');
    std::transform(label.begin(), label.end(), lowered.begin(),
                   [](char c) { return asciiLower(static_cast<unsigned char>(c)); });
    const auto& index = labelIndex();
    const auto found = std::lower_bound(index.begin(), index.end(), std::string_view(lowered),
                                        [](const auto& entry, std::string_view key) { return entry.first < key; });
    if (found == index.end() || found->first != lowered)
        return std::nullopt;
    return found->second;
}

bool isConvertible(Charset charset) { return rowOf(charset).kind != CharsetKind::Unconvertible; }

std::span<const Charset> offeredCharsets()
{
    static const auto offered = [] {
        std::vector<Charset> list;
        for (std::size_t i = 0; i < std::size(charsetrows::rows); ++i)
            if (charsetrows::rows[i].offered)
                list.push_back(static_cast<Charset>(i));
        return list;
    }();
    return offered;
}

// ---- Byte-order mark ----------------------------------------------------------------------------

std::optional<Charset> charsetFromByteOrderMark(std::string_view head)
{
    for (const Charset charset : {Charset::Utf8, Charset::Utf16BE, Charset::Utf16LE})
        if (head.starts_with(byteOrderMark(charset)))
            return charset;
    return std::nullopt;
}

std::string_view byteOrderMark(Charset charset)
{
    switch (charset) {
    case Charset::Utf8:
        return "\xEF\xBB\xBF";
    case Charset::Utf16BE:
        return "\xFE\xFF";
    case Charset::Utf16LE:
        return "\xFF\xFE";
    default:
        return {};
    }
}

// ---- Declaration: the prescan of the HTML standard ------------------------------------------------

namespace {

// The bytes the prescan reads; a declaration that ends past them is not seen, as in browsers.
constexpr std::size_t prescanLength = 1024;

struct Attribute {
    std::string name;
    std::string value;
};

enum class AttributeStep { Found, None, OutOfBytes };

// The standard's "get an attribute": reads one attribute of a tag at `pos`, lowering ASCII letters of
// its name and value. Stops at the tag's ">" (None) or at the end of the bytes (OutOfBytes).
AttributeStep nextAttribute(std::string_view s, std::size_t& pos, Attribute& attribute)
{
    attribute = {};
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(s[at]); };
    while (pos < s.size() && (isAsciiWhitespace(byteAt(pos)) || s[pos] == '/'))
        ++pos;
    if (pos >= s.size())
        return AttributeStep::OutOfBytes;
    if (s[pos] == '>')
        return AttributeStep::None;

    // The name, up to "=", whitespace, "/" or ">"; a leading "=" belongs to the name.
    for (;; ++pos) {
        if (pos >= s.size())
            return AttributeStep::OutOfBytes;
        const unsigned char c = byteAt(pos);
        if (c == '=' && !attribute.name.empty())
            break;
        if (isAsciiWhitespace(c)) {
            while (pos < s.size() && isAsciiWhitespace(byteAt(pos)))
                ++pos;
            if (pos >= s.size())
                return AttributeStep::OutOfBytes;
            if (s[pos] != '=')
                return AttributeStep::Found; // a name without a value
            break;
        }
        if (c == '/' || c == '>')
            return AttributeStep::Found;
        attribute.name += asciiLower(c);
    }
    ++pos; // past "="

    while (pos < s.size() && isAsciiWhitespace(byteAt(pos)))
        ++pos;
    if (pos >= s.size())
        return AttributeStep::OutOfBytes;
    const unsigned char first = byteAt(pos);
    if (first == '"' || first == '\'') {
        for (++pos; pos < s.size(); ++pos) {
            if (byteAt(pos) == first) {
                ++pos;
                return AttributeStep::Found;
            }
            attribute.value += asciiLower(byteAt(pos));
        }
        return AttributeStep::OutOfBytes;
    }
    if (first == '>')
        return AttributeStep::Found;
    for (; pos < s.size(); ++pos) {
        const unsigned char c = byteAt(pos);
        if (isAsciiWhitespace(c) || c == '>')
            return AttributeStep::Found;
        attribute.value += asciiLower(c);
    }
    return AttributeStep::OutOfBytes;
}

// The standard's "extracting a character encoding from a meta element": the charset named after
// "charset=" in a content attribute such as "text/html; charset=koi8-r".
std::optional<Charset> charsetFromContent(std::string_view value)
{
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(value[at]); };
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = findIgnoringCase(value, from, "charset");
        if (at == std::string_view::npos)
            return std::nullopt;
        std::size_t pos = at + 7;
        while (pos < value.size() && isAsciiWhitespace(byteAt(pos)))
            ++pos;
        if (pos >= value.size() || value[pos] != '=') {
            from = pos;
            continue;
        }
        ++pos;
        while (pos < value.size() && isAsciiWhitespace(byteAt(pos)))
            ++pos;
        if (pos >= value.size())
            return std::nullopt;
        if (value[pos] == '"' || value[pos] == '\'') {
            const std::size_t close = value.find(value[pos], pos + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            return charsetForLabel(value.substr(pos + 1, close - pos - 1));
        }
        std::size_t end = pos;
        while (end < value.size() && !isAsciiWhitespace(byteAt(end)) && value[end] != ';')
            ++end;
        return charsetForLabel(value.substr(pos, end - pos));
    }
}

// The outcome of reading the attributes of one <meta> element.
enum class MetaCharset { None, Unknown, Found };

struct MetaResult {
    bool outOfBytes = false;
    std::optional<Charset> charset; // set when the element declares a charset that counts
};

MetaResult readMeta(std::string_view s, std::size_t& pos)
{
    std::vector<std::string> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    MetaCharset state = MetaCharset::None;
    Charset charset = Charset::Utf8;
    Attribute attribute;
    for (;;) {
        const AttributeStep step = nextAttribute(s, pos, attribute);
        if (step == AttributeStep::OutOfBytes)
            return {true, std::nullopt};
        if (step == AttributeStep::None)
            break;
        if (std::find(seen.begin(), seen.end(), attribute.name) != seen.end())
            continue;
        seen.push_back(attribute.name);
        if (attribute.name == "http-equiv") {
            if (attribute.value == "content-type")
                gotPragma = true;
        } else if (attribute.name == "content") {
            if (const auto found = charsetFromContent(attribute.value); found && state == MetaCharset::None) {
                state = MetaCharset::Found;
                charset = *found;
                needPragma = true;
            }
        } else if (attribute.name == "charset") {
            const auto found = charsetForLabel(attribute.value);
            state = found ? MetaCharset::Found : MetaCharset::Unknown;
            if (found)
                charset = *found;
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma) || state != MetaCharset::Found)
        return {};
    if (charset == Charset::Utf16BE || charset == Charset::Utf16LE)
        charset = Charset::Utf8;
    else if (charset == Charset::XUserDefined)
        charset = Charset::Windows1252;
    return {false, charset};
}

} // namespace

std::optional<Charset> declaredCharset(std::string_view head)
{
    const std::string_view s = head.substr(0, prescanLength);
    for (std::size_t pos = 0; pos < s.size(); ++pos) {
        if (s.compare(pos, 4, "<!--") == 0) {
            // The comment ends at the first "-->", whose dashes may be those that opened it.
            const std::size_t end = s.find("-->", pos + 2);
            if (end == std::string_view::npos)
                return std::nullopt;
            pos = end + 2;
        } else if (startsWithIgnoringCase(s, pos, "<meta") && pos + 5 < s.size()
                   && (isAsciiWhitespace(static_cast<unsigned char>(s[pos + 5])) || s[pos + 5] == '/')) {
            pos += 5;
            const MetaResult meta = readMeta(s, pos);
            if (meta.outOfBytes)
                return std::nullopt;
            if (meta.charset && isConvertible(*meta.charset))
                return meta.charset;
        } else if (s[pos] == '<' && pos + 1 < s.size()
                   && (isAsciiAlpha(static_cast<unsigned char>(s[pos + 1]))
                       || (s[pos + 1] == '/' && pos + 2 < s.size()
                           && isAsciiAlpha(static_cast<unsigned char>(s[pos + 2]))))) {
            // Any other tag: its attributes are read past, so that a ">" or "<meta" in their values
            // does not count.
            while (pos < s.size() && !isAsciiWhitespace(static_cast<unsigned char>(s[pos])) && s[pos] != '>')
                ++pos;
            Attribute attribute;
            AttributeStep step;
            while ((step = nextAttribute(s, pos, attribute)) == AttributeStep::Found) {
            }
            if (step == AttributeStep::OutOfBytes)
                return std::nullopt;
        } else if (s[pos] == '<' && pos + 1 < s.size()
                   && (s[pos + 1] == '!' || s[pos + 1] == '/' || s[pos + 1] == '?')) {
            const std::size_t end = s.find('>', pos + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            pos = end;
        }
    }
    return std::nullopt;
}

// ---- UTF-8 ----------------------------------------------------------------------------------------

namespace {

// For each byte as the first of a UTF-8 sequence: how many bytes follow, and the range the next one
// must lie in (which rules out overlong forms, surrogates and code points above U+10FFFF). A byte
// that cannot start a sequence has need -1.
struct Utf8Lead {
    signed char need;
    unsigned char low, high;
};

constexpr std::array<Utf8Lead, 256> utf8Leads = [] {
    std::array<Utf8Lead, 256> leads{};
    for (int c = 0; c < 256; ++c) {
        Utf8Lead lead{-1, 0x80, 0xBF};
        if (c < 0x80)
            lead.need = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            lead.need = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            lead = {2, static_cast<unsigned char>(c == 0xE0 ? 0xA0 : 0x80),
                    static_cast<unsigned char>(c == 0xED ? 0x9F : 0xBF)};
        else if (c >= 0xF0 && c <= 0xF4)
            lead = {3, static_cast<unsigned char>(c == 0xF0 ? 0x90 : 0x80),
                    static_cast<unsigned char>(c == 0xF4 ? 0x8F : 0xBF)};
        leads[static_cast<std::size_t>(c)] = lead;
    }
    return leads;
}();

bool isAscii8(const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

} // namespace

void Utf8Validator::feed(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (valid_ && i < n) {
        if (need_ == 0) {
            while (i + 8 <= n && isAscii8(p + i))
                i += 8;
            if (i == n)
                break;
            const Utf8Lead& lead = utf8Leads[p[i++]];
            need_ = lead.need;
            low_ = lead.low;
            high_ = lead.high;
            valid_ = need_ >= 0;
        } else {
            const unsigned char c = p[i++];
            valid_ = c >= low_ && c <= high_;
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
        }
    }
}

// ---- Guess and choice -----------------------------------------------------------------------------

namespace {

// The guesser's answer, corrected where its statistics are known to mislead.
std::optional<Charset> settleGuess(Charset guess, std::string_view sample)
{
    std::size_t highBytes = 0;
    bool controlRange = false; // a byte in 0x80-0x9F, which the ISO-8859 charsets leave to control codes
    for (const char c : sample) {
        const auto byte = static_cast<unsigned char>(c);
        highBytes += byte >= 0x80;
        controlRange = controlRange || (byte >= 0x80 && byte <= 0x9F);
    }
    // The Latin charsets share most letters and differ in few: from a handful of accented letters
    // the guesser picks one at random (a French "café" comes out as ISO-8859-2). Too little to tell
    // them apart leaves the default.
    constexpr std::size_t fewHighBytes = 16;
    static constexpr Charset latinCharsets[] = {
        Charset::Iso8859_2,   Charset::Iso8859_3,   Charset::Iso8859_4,   Charset::Iso8859_10,
        Charset::Iso8859_13,  Charset::Iso8859_14,  Charset::Iso8859_15,  Charset::Iso8859_16,
        Charset::Windows1250, Charset::Windows1254, Charset::Windows1257, Charset::Windows1258,
    };
    if (highBytes < fewHighBytes
        && std::find(std::begin(latinCharsets), std::end(latinCharsets), guess) != std::end(latinCharsets))
        return std::nullopt;
    // The guesser takes Polish in ISO-8859-2 for windows-1250. Windows-1250 writes the common letters
    // š ž ś ź (and their capitals) in 0x80-0x9F; Central European text without a byte there is ISO-8859-2.
    if (guess == Charset::Windows1250 && !controlRange)
        return Charset::Iso8859_2;
    return guess;
}

} // namespace

std::optional<Charset> guessedCharset(std::string_view sample)
{
    sample = sample.substr(0, charsetSampleSize);
    const uchardet_t detector = uchardet_new();
    if (!detector)
        return std::nullopt;
    std::string name;
    if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
        uchardet_data_end(detector);
        if (const char* found = uchardet_get_charset(detector))
            name = found;
    }
    uchardet_delete(detector);

    // The detector's names are labels of the encoding standard, but for a few of its own.
    static constexpr std::pair<std::string_view, Charset> ownNames[] = {
        {"MAC-CYRILLIC", Charset::XMacCyrillic},
        {"UHC", Charset::EucKr},
    };
    std::optional<Charset> charset;
    for (const auto& [own, known] : ownNames)
        if (name == own)
            charset = known;
    if (!charset)
        charset = charsetForLabel(name);
    if (!charset || !isConvertible(*charset))
        return std::nullopt;
    return settleGuess(*charset, sample);
}

std::optional<CharsetChoice> charsetFromHead(std::string_view head)
{
    if (const auto charset = charsetFromByteOrderMark(head))
        return CharsetChoice{*charset, CharsetRule::ByteOrderMark};
    if (const auto charset = declaredCharset(head))
        return CharsetChoice{*charset, CharsetRule::Declared};
    return std::nullopt;
}

CharsetChoice chooseCharset(std::string_view head, bool wholeFileIsUtf8)
{
    if (const auto choice = charsetFromHead(head))
        return *choice;
    if (wholeFileIsUtf8) {
        // ISO-2022-JP is written in 7-bit bytes, so it is valid UTF-8 too; its escape sequences
        // (ESC, which no other page contains) tell it apart.
        if (head.find('\x1B') != std::string_view::npos && guessedCharset(head) == Charset::Iso2022Jp)
            return {Charset::Iso2022Jp, CharsetRule::Guessed};
        return {Charset::Utf8, CharsetRule::Utf8};
    }
    if (const auto charset = guessedCharset(head))
        return {*charset, CharsetRule::Guessed};
    return {Charset::Windows1252, CharsetRule::Default};
}

CharsetChoice chooseCharset(std::string_view wholeFile)
{
    if (const auto choice = charsetFromHead(wholeFile))
        return *choice;
    Utf8Validator utf8;
    utf8.feed(wholeFile);
    return chooseCharset(wholeFile.substr(0, charsetSampleSize), utf8.valid());
}

} // namespace scrivlet
