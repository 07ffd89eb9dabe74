#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fileio.h"

namespace scrivlet::livepreview {

// The rules of the live preview's little web server: which requests it answers and with what. The
// server listens on the loopback address only; every URL it answers is
//
//   http://127.0.0.1:PORT/TOKEN/DOCUMENT/NAME...
//
// where TOKEN is a secret made once per run, DOCUMENT the number of a previewed document, and the
// rest a path inside that document's folder: the document's own file name is the document's text
// from memory, any other name a file of its folder. Relative links of the page resolve in that folder.
// The address alone opens nothing: every answer but the claim page also needs the run's session
// cookie, which a browser gets only by claiming a one-time key (ClaimKeys, claimPage), so that an
// address another user sees (in a process list, a log) is of no use to them.

// What a request asks for, or why it is refused.
struct Target {
    enum class Kind {
        Refused,  // answered with `status` and nothing of the user's
        Document, // the previewed document (`document`), or its version when `versionQuery`
        File,     // the file `path` (relative, checked, without "." or ".." segments) of its folder
    };
    Kind kind = Kind::Refused;
    int status = 404;
    int document = 0;
    std::string path;          // File: segments joined by "/", each one decoded
    bool versionQuery = false; // Document: only the counter of its updates is asked for
};

// The query that asks for a document's update counter rather than its page.
inline constexpr std::string_view kVersionQuery = "scrivlet-version";

// Decides what the request for `rawPath` (the request target's path, still percent-encoded) with
// query `rawQuery` asks of the server whose token is `token`. `documentName` gives the file name
// (without folder) under which a previewed document number is served, or nullptr for a number that
// names no previewed document. Refuses (404, nothing said about why): a wrong or missing token
// (compared in constant time), an unknown document, "." or ".." segments in any spelling, an encoded
// "/" or NUL, a backslash, empty segments (so also a path that stops at a folder: no listing), and
// names beginning with "." (hidden files such as .git are never served). Bad percent-encoding is 400.
Target resolveTarget(std::string_view token, std::string_view rawPath, std::string_view rawQuery,
                     const std::function<const std::string*(int document)>& documentName);

// Whether a request may be answered at all given its Host header: only "127.0.0.1", "localhost" and
// "[::1]", each with an optional port. Anything else (a name that a hostile site's DNS points at the
// loopback address, DNS rebinding) is refused, as is a missing header.
bool isLoopbackHost(std::string_view host);

// The media type of a file by its name's extension (compared without case); "application/octet-stream"
// for an unknown one. Text types carry no charset: the browser reads the file's own.
std::string_view mediaType(std::string_view fileName);

// The Content-Type of the document's page: UTF-8 for a UTF-8 document; for an 8-bit document the
// charset the page declares in its first 1024 bytes (a <meta charset> or http-equiv Content-Type), or
// ISO-8859-1, which is how the editor shows the bytes, when it declares none.
std::string documentContentType(bool utf8Document, std::string_view pageStart);

// Where the reload script goes in a page: before its last "</body" (any case), else before its last
// "</html", else at its end. After the doctype, so that the page keeps its rendering mode.
std::size_t scriptInsertionPoint(std::string_view page);

// The script added to the served page (never to the document): it asks for the page's update counter
// every `pollMs` and reloads the page when it has changed since the page was served as `version`,
// keeping the scroll position across the reload.
std::string reloadScript(unsigned long long version, int pollMs);

// Opens the regular file `relativePath` (as resolveTarget gives it) inside the open folder `folder`
// for reading, resolved by the kernel beneath that folder. Refused (not open): a symbolic link anywhere
// on the way that leads out of the folder, or whose target inside it has a name beginning with "."
// (a link to .env or into .git serves it no more than its own name would), a folder, a device or a
// pipe. Where the kernel cannot confine a lookup, or the resolved path cannot be read back, every
// symbolic link is refused.
fileio::FileDescriptor openFileBeneath(const fileio::FileDescriptor& folder, const std::string& relativePath);

// The address every browser session starts at: it serves the claim page, which needs no secret.
inline constexpr std::string_view kClaimPath = "/scrivlet-claim";
// The request header with which the claim page hands its one-time key over.
inline constexpr std::string_view kKeyHeader = "x-scrivlet-key";

// The one-time keys that let a browser in: each is claimed once at most, within kLifetime of being
// added, and is gone after. Not thread-safe: the caller locks.
class ClaimKeys {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kLifetime{60};
    // Keys alive at once; the oldest goes first.
    static constexpr std::size_t kMaxKeys = 16;

    void add(std::string key, Clock::time_point now);
    // True, once, for a key added less than kLifetime before `now`; compared in constant time.
    bool claim(std::string_view key, Clock::time_point now);

private:
    std::vector<std::pair<std::string, Clock::time_point>> keys_;
};

// Whether a request may be answered with the user's content given its Sec-Fetch-Site header (nullptr
// when absent, as from a browser that does not send it): only "same-origin" (the preview's own pages)
// and "none" (an address the user opened). A page of another port of this machine is the same site
// to a browser, which then sends even a SameSite=Strict cookie along; this keeps it out.
bool isOwnFetch(const std::string* secFetchSite);

// The page at kClaimPath. Its address's fragment is "KEY&next=PATH": it sends KEY in the kKeyHeader
// header to kClaimPath, which answers with the session cookie, and then replaces itself with PATH
// (only a path on this server: anything else goes to "/"). The fragment never reaches the server.
std::string claimPage();

// The launcher file the browser is started with: it goes on to `address` (the claim page's, with its
// fragment) at once, keeping no history entry of its own.
std::string launcherPage(std::string_view address);

// Whether `path` is a folder of this user's that no one else may enter, read or write (as
// $XDG_RUNTIME_DIR should be), not reached through a symbolic link.
bool isPrivateFolder(const std::string& path);

// The hex spelling of `bytes` (a token's random bytes).
std::string hexToken(std::string_view bytes);

} // namespace scrivlet::livepreview
