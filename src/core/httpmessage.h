#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The HTTP/1.1 rules of the live preview's server, kept apart from any socket: where a request's head
// ends, what it says and whether it may be answered at all, and the pieces of an answer (status line,
// byte ranges, entity tags, dates, cookies). The server reads no more than kMaxHeadBytes of a head and
// never a body: a request that announces one is refused before a byte of it is read.
namespace scrivlet::http {

// The request line and every header together, the blank line included.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Header lines in one head.
inline constexpr std::size_t kMaxHeaderLines = 100;

// The length of the head at the start of `buffered` (up to and including the blank line that ends it,
// CRLF or a bare LF), or 0 while no blank line has come.
std::size_t headLength(std::string_view buffered);

struct RequestHead {
    // 0 when the head may be answered; else the status of the refusal, after which the connection
    // closes: 400 (malformed, a chunked or otherwise encoded body, duplicate Host or Content-Length),
    // 413 (a body announced), 431 (too many header lines), 505 (an HTTP version other than 1.0 and 1.1).
    int refusal = 0;
    std::string method;                                       // as sent (methods are case-sensitive)
    std::string path;                                         // the target up to "?", still percent-encoded
    std::string query;                                        // after "?", without it
    bool keepAlive = false;                                   // HTTP/1.1 without "Connection: close"
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case, values trimmed

    // The value of the first header named `lowerName`, or nullptr.
    const std::string* header(std::string_view lowerName) const;
};

// Reads a complete head (as headLength delimits it). Only the origin form of a target ("/path?query")
// is accepted; a fragment, a control byte or a space in it is malformed.
RequestHead parseRequestHead(std::string_view head);

// "HTTP/1.1 200 OK\r\n" followed by the given header lines and the blank line.
std::string responseHead(int status, const std::vector<std::pair<std::string, std::string>>& headers);

// The part of a file of `size` bytes that a Range header asks for.
struct ByteRange {
    enum class Kind {
        Whole,         // no range, one this server ignores (several ranges, bad syntax), or a stale If-Range
        Part,          // bytes `first` to `last`, both included: 206
        Unsatisfiable, // 416
    };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};
// `range` and `ifRange` are the headers' values, or nullptr when absent; `entityTag` the file's.
ByteRange byteRange(const std::string* range, const std::string* ifRange, std::string_view entityTag,
                    std::uint64_t size);

// A strong entity tag (quoted) for a file's version: its identity, size and modification time.
std::string entityTag(std::uint64_t device, std::uint64_t inode, std::uint64_t size, std::int64_t seconds,
                      long nanoseconds);

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") and back; parseHttpDate reads only this form.
std::string formatHttpDate(std::time_t time);
bool parseHttpDate(std::string_view text, std::time_t& time);

// Whether a GET of a file with `entityTag` and modification time `modified` may be answered with 304:
// If-None-Match decides when it is present (any listed tag equal to the file's, compared weakly, or
// "*"); otherwise If-Modified-Since, when the file is not newer than that date.
bool notModified(const std::string* ifNoneMatch, const std::string* ifModifiedSince, std::string_view entityTag,
                 std::time_t modified);

// The value of the cookie `name` in a Cookie header's value, or false when it has none.
bool cookieValue(std::string_view cookieHeader, std::string_view name, std::string_view& value);

// Compares two secrets in a time that does not depend on where they first differ; an empty `expected`
// matches nothing.
bool sameSecret(std::string_view expected, std::string_view given);

} // namespace scrivlet::http
