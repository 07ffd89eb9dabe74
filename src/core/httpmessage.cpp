/*
 * Parses and checks an HTTP/1.1 request head and builds the pieces of an answer, working only on
 * byte views with no socket. headLength finds where a head ends among buffered bytes.
 * parseRequestHead then splits that head into lines and checks the request line and each header.
 * It returns either a filled RequestHead or one whose refusal holds the status to send. On the
 * answer side, responseHead writes the status line and headers, and byteRange reads Range against
 * If-Range and the tag entityTag builds. notModified uses that tag and the dates formatHttpDate
 * and parseHttpDate convert. The local helpers for case folding, trimming and token and number
 * checks serve both sides.
 */
#include "core/httpmessage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace scrivlet::http {

namespace {

// ASCII-only case folding: bytes outside A to Z, including those at 0x80 and above, pass through
// unchanged, so results never depend on the C locale.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Strings of different sizes are unequal before any byte is compared.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// RFC 9110's tchar: what a method or a header name is made of.
bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    // The punctuation that tchar adds to digits and letters; a space, a colon and separators such
    // as "(" or "/" are absent, which is what makes a header name with a space before its colon
    // fail.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text)
{
    // An empty string is never a token, so an empty method or a header line starting with ":" is
    // refused.
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Strips only spaces and horizontal tabs, the optional whitespace of HTTP.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number that fits; false for anything else (signs, spaces, overflow).
bool parseNumber(std::string_view text, std::uint64_t& value)
{
    // Requiring digits first rejects an empty string and any sign or blank; from_chars then fails
    // with result_out_of_range above 2^64 - 1 (twenty nines, say), so an oversized number is
    // refused rather than clamped.
    if (!allDigits(text))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Whether the comma-separated list `value` holds `token` (compared without case).
bool listHas(std::string_view value, std::string_view token)
{
    while (!value.empty()) {
        // Each pass takes the element up to the next comma, or the rest when none is left, trims
        // it and compares; "keep-alive, Close" holds "close".
        const std::size_t comma = std::min(value.find(','), value.size());
        if (equalsNoCase(trim(value.substr(0, comma)), token))
            return true;
        // Drops the element and its comma; min stops the last element, which has no comma, from
        // stepping past the end.
        value.remove_prefix(std::min(comma + 1, value.size()));
    }
    return false;
}

// Every field but refusal keeps its default, so keepAlive is false and the connection is closed
// after the refusal is answered.
RequestHead refused(int status)
{
    RequestHead head;
    head.refusal = status;
    return head;
}

// Indexed by tm_wday and tm_mon, which count from Sunday and January at zero.
constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// Looks at the bytes after each LF: a second LF is a bare-LF blank line, CR LF a CRLF one. For
// "GET / HTTP/1.1\r\n\r\n" the first LF is at 15, followed by CR at 16 and LF at 17, so the length
// is 18. Checking starts after a LF, so a buffer that begins with the blank line gives 0.
std::size_t headLength(std::string_view buffered)
{
    for (std::size_t at = buffered.find('\n'); at != std::string_view::npos; at = buffered.find('\n', at + 1)) {
        if (at + 1 < buffered.size() && buffered[at + 1] == '\n')
            return at + 2;
        if (at + 2 < buffered.size() && buffered[at + 1] == '\r' && buffered[at + 2] == '\n')
            return at + 3;
    }
    return 0;
}

// Linear search in arrival order, so among repeated headers the first wins; the name is compared
// exactly, so it must already be lower case.
const std::string* RequestHead::header(std::string_view lowerName) const
{
    for (const auto& [name, value] : headers)
        if (name == lowerName)
            return &value;
    return nullptr;
}

RequestHead parseRequestHead(std::string_view head)
{
    // Checked before any splitting, so an oversized head costs no further work and is answered
    // 431.
    if (head.size() > kMaxHeadBytes)
        return refused(431);
    std::vector<std::string_view> lines;
    // Splits at each LF, dropping one CR before it; the first empty line ends the loop and must be
    // the last bytes of the head.
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        // Bytes after the last LF mean the head was not delimited as headLength does.
        if (end == std::string_view::npos)
            return refused(400);
        std::string_view line = head.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        head.remove_prefix(end + 1);
        if (line.empty())
            break;
        lines.push_back(line);
    }
    // No request line, or bytes left after the blank line, is malformed; lines.size() - 1 counts
    // header lines, the request line excluded.
    if (lines.empty() || !head.empty())
        return refused(400);
    if (lines.size() - 1 > kMaxHeaderLines)
        return refused(431);

    // The request line: method, target and version, one space apart.
    const std::string_view requestLine = lines.front();
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    // Equal positions mean a single space, so one of the three parts is missing. Extra spaces fall
    // inside the target, where the byte check refuses them: "GET /a b HTTP/1.1" gives target "/a
    // b".
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace)
        return refused(400);
    const std::string_view method = requestLine.substr(0, firstSpace);
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = requestLine.substr(lastSpace + 1);
    // The target must start with "/" and hold only visible ASCII, 0x21 to 0x7e with "#" excluded,
    // so no fragment reaches path or query.
    if (!isToken(method) || target.empty() || target.front() != '/'
        || !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f && c != '#'; }))
        return refused(400);
    RequestHead result;
    // HTTP/1.1 starts persistent and HTTP/1.0 closing; a Connection header can later turn
    // keepAlive off but never on.
    if (version == "HTTP/1.1") {
        result.keepAlive = true;
    } else if (version != "HTTP/1.0") {
        // A well-shaped version such as "HTTP/2.0" gets 505; "HTTP/1.10" (nine bytes) or
        // "http/1.1" is malformed and gets 400.
        const bool wellFormed =
            version.size() == 8 && version.substr(0, 5) == "HTTP/" && allDigits(version.substr(5, 1))
            && version[6] == '.' && allDigits(version.substr(7, 1));
        return refused(wellFormed ? 505 : 400);
    }
    result.method = std::string(method);
    // When there is no "?", substr with npos takes the whole target and query stays empty.
    const std::size_t question = target.find('?');
    result.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos)
        result.query = std::string(target.substr(question + 1));

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        // No space before the colon, no line folded onto the one before (RFC 9112, 5.1 and 5.2).
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return refused(400);
        // Only spaces and tabs are trimmed; a remaining control byte other than tab, or DEL,
        // refuses the request, while bytes at 0x80 and above pass.
        const std::string_view value = trim(line.substr(colon + 1));
        if (!std::all_of(value.begin(), value.end(),
                         [](char c) { return c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f); }))
            return refused(400);
        // Names are stored lower-cased for header(); duplicates are all kept, in order.
        std::string name(line.substr(0, colon));
        std::transform(name.begin(), name.end(), name.begin(), lower);
        result.headers.emplace_back(std::move(name), std::string(value));
    }

    // The body: none is ever read, so a request that announces one cannot be framed and is refused.
    std::size_t hosts = 0;
    // Host and Content-Length lines are counted so duplicates can be refused after the loop;
    // refusals inside the loop follow header order.
    std::size_t lengths = 0;
    for (const auto& [name, value] : result.headers) {
        if (name == "host") {
            ++hosts;
        } else if (name == "transfer-encoding") {
            // Any Transfer-Encoding refuses at once, whatever its value.
            return refused(400);
        } else if (name == "content-length") {
            // A Content-Length of 0 counts as no body; a non-number is 400, and any positive
            // length is 413.
            ++lengths;
            std::uint64_t length = 0;
            if (!parseNumber(value, length))
                return refused(400);
            if (length > 0)
                return refused(413);
        } else if (name == "connection" && listHas(value, "close")) {
            result.keepAlive = false;
        }
    }
    // A head with no Host line passes; only more than one is refused.
    if (hosts > 1 || lengths > 1)
        return refused(400);
    return result;
}

std::string responseHead(int status, const std::vector<std::pair<std::string, std::string>>& headers)
{
    // Searched linearly; a status absent here is still written as given, with the reason
    // "Unknown".
    static constexpr std::array<std::pair<int, std::string_view>, 17> reasons{{
        {200, "OK"},
        {204, "No Content"},
        {206, "Partial Content"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {413, "Content Too Large"},
        {416, "Range Not Satisfiable"},
        {421, "Misdirected Request"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {503, "Service Unavailable"},
        {505, "HTTP Version Not Supported"},
        {501, "Not Implemented"},
    }};
    std::string_view reason = "Unknown";
    for (const auto& [code, text] : reasons)
        if (code == status)
            reason = text;
    // Every line ends in CRLF, and the final empty one closes the head.
    std::string text = "HTTP/1.1 " + std::to_string(status) + ' ' + std::string(reason) + "\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    text += "\r\n";
    return text;
}

ByteRange byteRange(const std::string* range, const std::string* ifRange, std::string_view entityTag,
                    std::uint64_t size)
{
    // Any form not handled below falls back to Whole, so the full file is sent with 200 rather
    // than an error.
    ByteRange whole;
    if (!range || (ifRange && *ifRange != entityTag)) // a stale If-Range asks for the whole new file
        return whole;
    std::string_view spec = trim(*range);
    // The unit is matched without case and must be followed directly by "=".
    if (spec.size() < 6 || !equalsNoCase(spec.substr(0, 6), "bytes="))
        return whole;
    spec = trim(spec.substr(6));
    const std::size_t dash = spec.find('-');
    // Several ranges (any comma) get the whole file instead of a multipart answer.
    if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos)
        return whole;
    const std::string_view from = trim(spec.substr(0, dash));
    const std::string_view to = trim(spec.substr(dash + 1));
    ByteRange part;
    part.kind = ByteRange::Kind::Part;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (from.empty()) { // the last `to` bytes
        if (!parseNumber(to, last))
            return whole;
        // A zero-byte suffix, or any suffix of an empty file, is unsatisfiable. For a 1000-byte
        // file "bytes=-200" gives 800 to 999, and "bytes=-5000" is clamped to 0 to 999.
        if (last == 0 || size == 0)
            return {ByteRange::Kind::Unsatisfiable, 0, 0};
        part.first = size - std::min(last, size);
        part.last = size - 1;
        return part;
    }
    // An end before the start is bad syntax, so it yields Whole, not 416.
    if (!parseNumber(from, first) || (!to.empty() && (!parseNumber(to, last) || last < first)))
        return whole;
    // For a 1000-byte file "bytes=1000-" is 416 and "bytes=500-2000" becomes 500 to 999. Since
    // this check comes first, size is at least 1 below and size - 1 cannot wrap.
    if (first >= size)
        return {ByteRange::Kind::Unsatisfiable, 0, 0};
    part.first = first;
    part.last = to.empty() ? size - 1 : std::min(last, size - 1);
    return part;
}

// Each part is written in lower-case hex; device 16, inode 42, size 1024, seconds 256 and
// nanoseconds 5 give "\"10-2a-400-100.5\"".
std::string entityTag(std::uint64_t device, std::uint64_t inode, std::uint64_t size, std::int64_t seconds,
                      long nanoseconds)
{
    // Five values of at most 16 hex digits, two quotes, four separators and the terminator fit
    // well within 128 bytes.
    char text[128];
    const int length =
        std::snprintf(text, sizeof text, "\"%llx-%llx-%llx-%llx.%lx\"", static_cast<unsigned long long>(device),
                      static_cast<unsigned long long>(inode), static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(seconds), static_cast<unsigned long>(nanoseconds));
    return std::string(text, std::size_t(std::max(length, 0)));
}

// Converts in UTC; a time gmtime_r cannot convert yields an empty string.
std::string formatHttpDate(std::time_t time)
{
    std::tm parts{};
    if (!gmtime_r(&time, &parts))
        return {};
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday % 7], parts.tm_mday,
                      kMonths[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return std::string(text, std::size_t(std::max(length, 0)));
}

bool parseHttpDate(std::string_view text, std::time_t& time)
{
    // "Sun, 06 Nov 1994 08:49:37 GMT": 29 bytes at fixed places.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' '
        || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return false;
    // Each fixed-width field must be all digits, so a space-padded day such as " 6" is rejected.
    const auto number = [&](std::size_t at, std::size_t length, int& value) {
        std::uint64_t parsed = 0;
        if (!parseNumber(text.substr(at, length), parsed))
            return false;
        value = int(parsed);
        return true;
    };
    std::tm parts{};
    // Month names must match exactly, case included; the day name in the first three bytes is not
    // checked.
    const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(8, 3));
    if (month == kMonths.end() || !number(5, 2, parts.tm_mday) || !number(12, 4, parts.tm_year)
        || !number(17, 2, parts.tm_hour) || !number(20, 2, parts.tm_min) || !number(23, 2, parts.tm_sec))
        return false;
    // A second of 60 allows a leap second; the day is not checked against the month, and timegm
    // normalises, so "31 Feb" lands in March.
    if (parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 || parts.tm_sec > 60)
        return false;
    parts.tm_mon = int(month - kMonths.begin());
    // tm_year counts from 1900, so 1994 is stored as 94.
    parts.tm_year -= 1900;
    time = timegm(&parts);
    return true;
}

bool notModified(const std::string* ifNoneMatch, const std::string* ifModifiedSince, std::string_view entityTag,
                 std::time_t modified)
{
    // Weak comparison: a leading "W/" is dropped from both tags before comparing, so W/"x" matches
    // "x".
    const auto weak = [](std::string_view tag) { return tag.substr(0, 2) == "W/" ? tag.substr(2) : tag; };
    // When If-None-Match is present it alone decides, and If-Modified-Since is ignored.
    if (ifNoneMatch) {
        std::string_view list = *ifNoneMatch;
        while (!list.empty()) {
            const std::size_t comma = std::min(list.find(','), list.size());
            const std::string_view tag = trim(list.substr(0, comma));
            if (tag == "*" || (!tag.empty() && weak(tag) == weak(entityTag)))
                return true;
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
        return false;
    }
    std::time_t since = 0;
    // An absent or unreadable date means modified; a file whose time equals the date is not
    // modified, one a second later is.
    return ifModifiedSince && parseHttpDate(*ifModifiedSince, since) && modified <= since;
}

// Returns the first pair whose name matches exactly, case included, with one pair of surrounding
// quotes stripped: for "a=1; sid=\"x\"" and "sid" the value is x. The value is a view into
// cookieHeader.
bool cookieValue(std::string_view cookieHeader, std::string_view name, std::string_view& value)
{
    while (!cookieHeader.empty()) {
        const std::size_t semicolon = std::min(cookieHeader.find(';'), cookieHeader.size());
        const std::string_view pair = trim(cookieHeader.substr(0, semicolon));
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            value = pair.substr(equals + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return true;
        }
        cookieHeader.remove_prefix(std::min(semicolon + 1, cookieHeader.size()));
    }
    return false;
}

// Each byte of expected is XORed with given's byte, or with 0 past given's end, and ORed into
// difference, so the loop runs expected.size() times whatever given holds; a length mismatch seeds
// difference with 1 so it cannot end at 0.
bool sameSecret(std::string_view expected, std::string_view given)
{
    unsigned char difference = expected.size() == given.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ (i < given.size() ? given[i] : 0));
    return !expected.empty() && difference == 0;
}

} // namespace scrivlet::http
