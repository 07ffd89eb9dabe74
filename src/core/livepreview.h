#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/fileio.h"

namespace scrivlet::livepreview {

// The rules of the live preview's little web server: which requests it answers and with what. The
// server listens on the loopback address only; every URL it answers is
//
//   http://127.0.0.1:PORT/TOKEN/DOCUMENT/NAME...
//
// where TOKEN is a secret made once per run (so that another user's program on the same machine
// cannot read the user's files through it), DOCUMENT the number of a previewed document, and the
// rest a path inside that document's folder: the document's own file name is the document's text
// from memory, any other name a file of its folder. Relative links of the page resolve in that folder.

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

// Reads the regular file `relativePath` (as resolveTarget gives it) inside the open folder `folder`
// into `bytes`, resolved by the kernel beneath that folder: a symbolic link anywhere on the way that
// leads out of the folder, a folder, a device or a pipe is refused (false), as is a file larger than
// `maxBytes`. Where the kernel cannot confine a lookup, every symbolic link is refused.
bool readFileBeneath(const fileio::FileDescriptor& folder, const std::string& relativePath, std::string& bytes,
                     std::size_t maxBytes);

// The hex spelling of `bytes` (a token's random bytes).
std::string hexToken(std::string_view bytes);

} // namespace scrivlet::livepreview
