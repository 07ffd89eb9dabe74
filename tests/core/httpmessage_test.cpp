/*
 * A request's bytes go first to headLength, which says how much of the buffer is the head, then to
 * parseRequestHead, which splits the request line and headers and sets refusal to a status code,
 * leaving it 0 when the head is accepted. The parsed headers then feed byteRange for Range
 * requests, notModified with entityTag and the HTTP date functions for conditional requests, and
 * cookieValue with sameSecret for the cookie check; responseHead writes the answer's status line
 * and headers. Every test feeds literal inputs and shares no state.
 */
#include "core/httpmessage.h"

#include <gtest/gtest.h>

namespace scrivlet::http {
namespace {

TEST(HttpHead, EndsAtTheFirstBlankLine)
{
    struct Case {
        std::string_view buffered;
        std::size_t length;
    };
    // The length counts the blank line: 16 bytes of request line plus 9 of Host plus the final CR
    // LF give 27, and a pipelined second request after it is not counted. Bare LF line ends also
    // close a head (14 + 1 + 1 = 16), while 0 means no complete head has been buffered yet.
    for (const Case& c : std::initializer_list<Case>{
             {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 27},
             {"GET / HTTP/1.1\r\nHost: a\r\n\r\nGET /next", 27},
             {"GET / HTTP/1.0\n\n", 16},
             {"GET / HTTP/1.1\r\nHost: a\r\n", 0},
             {"GET / HTTP/1.1\r\n\r", 0},
             {"", 0}})
        EXPECT_EQ(headLength(c.buffered), c.length) << c.buffered;
}

TEST(HttpHead, ReadsTheRequestLineAndHeaders)
{
    // Path and query split at "?", percent escapes stay as sent, header names are looked up in
    // lower case, and values lose their surrounding blanks (two before the Host value and one
    // after it).
    const RequestHead head = parseRequestHead(
        "GET /a/b%20c.html?scrivlet-version HTTP/1.1\r\n"
        "Host:  127.0.0.1:8080 \r\n"
        "If-None-Match: \"x\"\r\n"
        "Cookie: a=1; b=2\r\n\r\n");
    EXPECT_EQ(head.refusal, 0);
    EXPECT_EQ(head.method, "GET");
    EXPECT_EQ(head.path, "/a/b%20c.html");
    EXPECT_EQ(head.query, "scrivlet-version");
    EXPECT_TRUE(head.keepAlive);
    ASSERT_NE(head.header("host"), nullptr);
    EXPECT_EQ(*head.header("host"), "127.0.0.1:8080");
    EXPECT_EQ(*head.header("if-none-match"), "\"x\"");
    EXPECT_EQ(head.header("range"), nullptr);

    // A "Close" token anywhere in Connection, in any case, ends the connection, and HTTP/1.0
    // without such a header is not kept either.
    EXPECT_FALSE(parseRequestHead("GET / HTTP/1.1\r\nConnection: keep-alive, Close\r\n\r\n").keepAlive);
    EXPECT_FALSE(parseRequestHead("GET / HTTP/1.0\r\n\r\n").keepAlive);
    // A HEAD without Host is not refused by this parser.
    EXPECT_EQ(parseRequestHead("HEAD / HTTP/1.1\r\nContent-Length: 0\r\n\r\n").refusal, 0);
    // Methods other than GET and HEAD are the server's to refuse (405), after the Host check.
    EXPECT_EQ(parseRequestHead("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n").method, "POST");
}

TEST(HttpHead, RefusesBodiesAndWhatCannotBeFramed)
{
    struct Case {
        std::string head;
        int refusal;
    };
    // Any declared body above zero is 413 whatever its size, but a length that cannot be read as
    // one number (too large to hold, negative, a list, repeated) is 400. Every Transfer-Encoding,
    // a repeated Host, a blank before the colon, a folded line, a line with no colon and a
    // malformed request line are 400 as well; a well-formed but unsupported version such as
    // HTTP/2.0 is 505, and a head past kMaxHeadBytes is 431.
    for (const Case& c : std::vector<Case>{
             {"POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 1099511627776\r\n\r\n", 413},
             {"GET /x HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\n", 413},
             {"GET /x HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
             {"GET /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
             {"GET /x HTTP/1.1\r\nContent-Length: 0, 0\r\n\r\n", 400},
             {"GET /x HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n", 400},
             {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
             {"GET /x HTTP/1.1\r\nTransfer-Encoding: identity\r\n\r\n", 400},
             {"GET /x HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
             {"GET /x HTTP/1.1\r\nHost : a\r\n\r\n", 400},
             {"GET /x HTTP/1.1\r\nX: a\r\n folded\r\n\r\n", 400},
             {"GET /x HTTP/1.1\r\nno colon\r\n\r\n", 400},
             {"GET /x HTTP/2.0\r\n\r\n", 505},
             {"GET /x HTTP/1.1 \r\n\r\n", 400},
             {"GET /x http/1.1\r\n\r\n", 400},
             {"GET  /x HTTP/1.1\r\n\r\n", 400},
             {"GET http://evil.example/x HTTP/1.1\r\n\r\n", 400},
             {"GET * HTTP/1.1\r\n\r\n", 400},
             {"GET /x#frag HTTP/1.1\r\n\r\n", 400},
             {"GET /a\x01 HTTP/1.1\r\n\r\n", 400},
             {"G(T /x HTTP/1.1\r\n\r\n", 400},
             {"GET /x\r\n\r\n", 400},
             {"\r\n", 400},
             {"", 400},
             {"GET /x HTTP/1.1\r\n" + std::string(kMaxHeadBytes, 'a') + ": b\r\n\r\n", 431}})
        EXPECT_EQ(parseRequestHead(c.head).refusal, c.refusal) << c.head.substr(0, 80);
    std::string many = "GET /x HTTP/1.1\r\n";
    // The loop runs from 0 up to and including kMaxHeaderLines, one line past the limit, so the
    // head gets 431 even though each line is tiny.
    for (std::size_t i = 0; i <= kMaxHeaderLines; ++i)
        many += "X: y\r\n";
    EXPECT_EQ(parseRequestHead(many + "\r\n").refusal, 431);
}

TEST(HttpHead, NulInsideAHeaderValueIsMalformed)
{
    // The explicit length 27 keeps the NUL and the bytes after it in the string; built from the
    // literal alone, it would stop at the NUL.
    const std::string head("GET /x HTTP/1.1\r\nX: a\0b\r\n\r\n", 27);
    EXPECT_EQ(parseRequestHead(head).refusal, 400);
}

TEST(HttpRange, OneRangeAtMost)
{
    struct Case {
        const char* range;
        ByteRange::Kind kind;
        std::uint64_t first, last;
    };
    using K = ByteRange::Kind;
    // The body is 1000 bytes, so the last byte is 999: an open end runs to 999, "-100" takes 900
    // to 999, a longer suffix or an end past the body is cut to the body. A start at or past 1000
    // or an empty suffix is Unsatisfiable, while anything that is not one well-formed bytes range,
    // a start too large to read included, falls back to Whole.
    for (const Case& c : std::initializer_list<Case>{
             {"bytes=0-99", K::Part, 0, 99},
             {"bytes=100-", K::Part, 100, 999},
             {"bytes=-100", K::Part, 900, 999},
             {"bytes=-5000", K::Part, 0, 999},
             {"bytes=990-5000", K::Part, 990, 999},
             {"BYTES=1-1", K::Part, 1, 1},
             {"bytes=1000-", K::Unsatisfiable, 0, 0},
             {"bytes=999999999999-", K::Unsatisfiable, 0, 0},
             {"bytes=-0", K::Unsatisfiable, 0, 0},
             {"bytes=5-4", K::Whole, 0, 0},
             {"bytes=0-1,5-6", K::Whole, 0, 0},
             {"bytes=x-1", K::Whole, 0, 0},
             {"lines=1-2", K::Whole, 0, 0},
             {"bytes=99999999999999999999999-", K::Whole, 0, 0}}) {
        const std::string range = c.range;
        const ByteRange got = byteRange(&range, nullptr, "\"t\"", 1000);
        EXPECT_EQ(got.kind, c.kind) << c.range;
        if (c.kind == K::Part) {
            EXPECT_EQ(got.first, c.first) << c.range;
            EXPECT_EQ(got.last, c.last) << c.range;
        }
    }
    EXPECT_EQ(byteRange(nullptr, nullptr, "\"t\"", 1000).kind, K::Whole);
    const std::string range = "bytes=0-0";
    const std::string same = "\"t\"";
    const std::string stale = "\"old\"";
    // The second pointer is a tag the range depends on: the current tag keeps the range, a
    // different one sends the whole body.
    EXPECT_EQ(byteRange(&range, &same, "\"t\"", 1000).kind, K::Part);
    EXPECT_EQ(byteRange(&range, &stale, "\"t\"", 1000).kind, K::Whole);
    // With an empty body even "bytes=0-0" cannot be met.
    EXPECT_EQ(byteRange(&range, nullptr, "\"t\"", 0).kind, K::Unsatisfiable);
}

TEST(HttpConditional, EntityTagDecidesElseTheDate)
{
    const std::string tag = entityTag(1, 2, 3, 1700000000, 5);
    EXPECT_EQ(tag.front(), '"');
    // The tag is quoted and changes when only the last argument changes.
    EXPECT_NE(tag, entityTag(1, 2, 3, 1700000000, 6));
    const std::time_t modified = 1700000000;
    const std::string date = formatHttpDate(modified);
    EXPECT_EQ(date, "Tue, 14 Nov 2023 22:13:20 GMT");
    std::time_t parsed = 0;
    // The date is written in the fixed GMT form shown and parses back to the same second; other
    // date forms and an unknown month name are refused.
    ASSERT_TRUE(parseHttpDate(date, parsed));
    EXPECT_EQ(parsed, modified);
    EXPECT_FALSE(parseHttpDate("Tuesday, 14-Nov-23 22:13:20 GMT", parsed));
    EXPECT_FALSE(parseHttpDate("Tue, 14 Xyz 2023 22:13:20 GMT", parsed));

    const std::string weakSame = "W/" + tag;
    const std::string list = "\"a\", " + tag;
    const std::string other = "\"other\"";
    const std::string star = "*";
    const std::string later = formatHttpDate(modified + 10);
    const std::string earlier = formatHttpDate(modified - 10);
    const std::string garbage = "yesterday";
    // The tag header comes first: the current tag, its weak form, the tag within a list, or "*"
    // all match, and when a tag header is present the date is never consulted. Without one, a date
    // at or after the modification time means not modified, while an earlier or unreadable date,
    // or no header at all, means modified.
    EXPECT_TRUE(notModified(&tag, nullptr, tag, modified));
    EXPECT_TRUE(notModified(&weakSame, nullptr, tag, modified));
    EXPECT_TRUE(notModified(&list, nullptr, tag, modified));
    EXPECT_TRUE(notModified(&star, nullptr, tag, modified));
    EXPECT_FALSE(notModified(&other, &later, tag, modified)); // the tag decides when there is one
    EXPECT_TRUE(notModified(nullptr, &later, tag, modified));
    EXPECT_TRUE(notModified(nullptr, &date, tag, modified));
    EXPECT_FALSE(notModified(nullptr, &earlier, tag, modified));
    EXPECT_FALSE(notModified(nullptr, &garbage, tag, modified));
    EXPECT_FALSE(notModified(nullptr, nullptr, tag, modified));
}

TEST(HttpCookie, ByExactName)
{
    std::string_view value;
    EXPECT_TRUE(cookieValue("a=1; scrivlet-8080=abc; b=2", "scrivlet-8080", value));
    EXPECT_EQ(value, "abc");
    EXPECT_TRUE(cookieValue("scrivlet-8080=\"q\"", "scrivlet-8080", value));
    EXPECT_EQ(value, "q");
    // The name must match whole, so a longer name or one with a prefix is skipped; double quotes
    // around the value are removed.
    EXPECT_FALSE(cookieValue("scrivlet-80801=abc; xscrivlet-8080=abc", "scrivlet-8080", value));
    EXPECT_FALSE(cookieValue("", "scrivlet-8080", value));

    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_FALSE(sameSecret("abc", "abd"));
    EXPECT_FALSE(sameSecret("abc", "abcd"));
    EXPECT_FALSE(sameSecret("abc", ""));
    // Equal length and bytes are required, and two empty strings do not count as equal, so an
    // empty secret never matches.
    EXPECT_FALSE(sameSecret("", ""));
}

TEST(HttpResponse, StatusLineAndHeaders)
{
    // The reason phrase comes from the status code, each header takes its own CR LF line, and the
    // head ends with an empty line.
    EXPECT_EQ(responseHead(206, {{"Content-Range", "bytes 0-0/5"}}),
              "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-0/5\r\n\r\n");
    EXPECT_EQ(responseHead(431, {}).substr(0, 44), "HTTP/1.1 431 Request Header Fields Too Large");
}

} // namespace
} // namespace scrivlet::http
