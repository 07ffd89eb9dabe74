/*
 * Serves a document's live preview over HTTP on the local host. resolveTarget turns a request path
 * "/token/number/name..." into either the document itself or a file beside it. openFileBeneath
 * opens such a file without leaving a given folder. Other helpers pick a media type and a charset,
 * and the place where the reload script goes; that script polls the document's version query.
 * claimPage takes a key from the address's fragment and sends it in a header to the claim path,
 * and ClaimKeys holds issued keys, each accepted once within its lifetime.
 */
#include "core/livepreview.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "core/httpmessage.h"

namespace scrivlet::livepreview {

namespace {

char lower(char c)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks a byte that is no hex digit; decodeSegment refuses the escape then.
    return -1;
}

// A path segment with its percent-escapes decoded; false for a broken escape.
bool decodeSegment(std::string_view raw, std::string& decoded)
{
    decoded.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            decoded += raw[i];
            continue;
        }
        // An escape needs two more bytes: "%4" fails, while "%41" decodes to 'A'.
        if (i + 2 >= raw.size())
            return false;
        const int high = hexValue(raw[i + 1]);
        const int low = hexValue(raw[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // A decoded byte may be '/', '\' or NUL; resolveTarget refuses segments holding them after
        // decoding.
        decoded += char(high * 16 + low);
        i += 2;
    }
    return true;
}

Target refused(int status)
{
    Target target;
    target.status = status;
    return target;
}

// The last place of `needle` (which starts with '<', a byte the search can skip to) in `text`,
// compared without case. Fast enough for a page of any size: only each '<' is looked at closely.
std::size_t findLastTagNoCase(std::string_view text, std::string_view needle)
{
    // The at == 0 test stops the search before at - 1 would wrap around.
    for (std::size_t at = text.rfind('<'); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : text.rfind('<', at - 1))
        if (text.size() - at >= needle.size() && equalsNoCase(text.substr(at, needle.size()), needle))
            return at;
    return std::string_view::npos;
}

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from = 0)
{
    // A plain scan from `from`; when the needle is longer than the text, nothing is compared.
    for (std::size_t at = from; at + needle.size() <= text.size(); ++at)
        if (equalsNoCase(text.substr(at, needle.size()), needle))
            return at;
    return std::string_view::npos;
}

} // namespace

Target resolveTarget(std::string_view token, std::string_view rawPath, std::string_view rawQuery,
                     const std::function<const std::string*(int document)>& documentName)
{
    if (rawPath.empty() || rawPath.front() != '/')
        return refused(404);
    std::vector<std::string> segments;
    std::string decoded;
    std::size_t start = 1;
    while (true) {
        // With no further '/', min turns npos into the path's size, so the last segment runs to
        // the end. A trailing slash leaves an empty last segment, which is refused below.
        const std::size_t end = std::min(rawPath.find('/', start), rawPath.size());
        if (!decodeSegment(rawPath.substr(start, end - start), decoded))
            return refused(400);
        segments.push_back(decoded);
        if (end == rawPath.size())
            break;
        start = end + 1;
    }
    // There must be a token, a number and at least one name. A wrong token gives the same 404 as
    // an unknown path.
    if (segments.size() < 3 || !http::sameSecret(token, segments[0]))
        return refused(404);
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const std::string& segment = segments[i];
        // A leading dot refuses ".", ".." and hidden names alike; the three-byte view includes the
        // NUL.
        if (segment.empty() || segment.front() == '.'
            || segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
            return refused(404);
    }
    const std::string& number = segments[1];
    // At most nine digits keeps std::stoi within int: 999999999 is below 2147483647.
    if (number.size() > 9 || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return refused(404);
    Target target;
    target.document = std::stoi(number);
    // A missing lookup function and a document number the lookup does not know both give 404.
    const std::string* name = documentName ? documentName(target.document) : nullptr;
    if (!name)
        return refused(404);
    for (std::size_t i = 2; i < segments.size(); ++i) {
        if (i > 2)
            target.path += '/';
        target.path += segments[i];
    }
    // A request is the document only when exactly one name follows the number and it equals the
    // document's name; "/t/3/sub/a.html" is always a file.
    target.kind = segments.size() == 3 && target.path == *name ? Target::Kind::Document : Target::Kind::File;
    target.status = 200;
    // The raw query must match kVersionQuery exactly, and only a document request can ask for its
    // version.
    target.versionQuery = target.kind == Target::Kind::Document && rawQuery == kVersionQuery;
    return target;
}

bool isLoopbackHost(std::string_view host)
{
    std::string_view name = host;
    // A bracketed IPv6 host keeps its brackets in `name`; `host` is reused to hold the ":port"
    // part that follows.
    if (!name.empty() && name.front() == '[') {
        const std::size_t close = name.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view rest = name.substr(close + 1);
        name = name.substr(0, close + 1);
        if (!rest.empty() && rest.front() != ':')
            return false;
        host = rest;
    } else {
        // Without brackets the first colon starts the port: "localhost:8080" gives "localhost" and
        // ":8080".
        const std::size_t colon = name.find(':');
        host = colon == std::string_view::npos ? std::string_view() : name.substr(colon);
        name = name.substr(0, colon == std::string_view::npos ? name.size() : colon);
    }
    if (!host.empty()) { // ":PORT", digits only
        const std::string_view port = host.substr(1);
        if (port.empty() || port.size() > 5
            || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
    }
    return name == "127.0.0.1" || equalsNoCase(name, "localhost") || name == "[::1]";
}

std::string_view mediaType(std::string_view fileName)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> types{{
        {"html", "text/html"},
        {"htm", "text/html"},
        {"shtml", "text/html"},
        {"xhtml", "application/xhtml+xml"},
        {"css", "text/css"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"txt", "text/plain"},
        {"xml", "application/xml"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"ico", "image/vnd.microsoft.icon"},
        {"bmp", "image/bmp"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"mp3", "audio/mpeg"},
        {"ogg", "audio/ogg"},
        {"wav", "audio/wav"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"pdf", "application/pdf"},
    }};
    // Only the part after the last '/' is looked at, so a dot in a folder name never counts as the
    // extension.
    const std::size_t slash = fileName.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // A leading dot alone, as in ".profile", gives no extension.
    if (dot == std::string_view::npos || dot == 0)
        return "application/octet-stream";
    const std::string_view extension = base.substr(dot + 1);
    // The extension is matched without case, so "PHOTO.JPG" gives "image/jpeg"; an unknown one
    // gives octet-stream.
    for (const auto& [known, type] : types)
        if (equalsNoCase(extension, known))
            return type;
    return "application/octet-stream";
}

std::string documentContentType(bool utf8Document, std::string_view pageStart)
{
    // A UTF-8 document is labelled so whatever its page declares.
    if (utf8Document)
        return "text/html; charset=utf-8";
    // Only the first 1024 bytes are searched.
    pageStart = pageStart.substr(0, 1024);
    // The first "charset=" inside a <meta ...> element, as a browser's prescan finds it.
    for (std::size_t meta = findNoCase(pageStart, "<meta"); meta != std::string_view::npos;
         meta = findNoCase(pageStart, "<meta", meta + 5)) {
        // Without a '>' the element runs to the end of the searched bytes.
        const std::size_t close = pageStart.find('>', meta);
        const std::string_view element =
            pageStart.substr(meta, close == std::string_view::npos ? std::string_view::npos : close - meta);
        const std::size_t at = findNoCase(element, "charset");
        if (at == std::string_view::npos)
            continue;
        // 7 is the length of "charset".
        std::size_t i = at + 7;
        while (i < element.size() && std::isspace(static_cast<unsigned char>(element[i])))
            ++i;
        // Only the first "charset" in an element is tried; when no '=' follows it, the search
        // moves on to the next "<meta".
        if (i >= element.size() || element[i] != '=')
            continue;
        ++i;
        while (i < element.size() && std::isspace(static_cast<unsigned char>(element[i])))
            ++i;
        // An opening quote is skipped; the name then stops at the first byte that is not a letter,
        // a digit, '-', '_', '.' or ':', such as the closing quote.
        if (i < element.size() && (element[i] == '"' || element[i] == '\''))
            ++i;
        std::size_t end = i;
        while (end < element.size()
               && (std::isalnum(static_cast<unsigned char>(element[end])) || element[end] == '-' || element[end] == '_'
                   || element[end] == '.' || element[end] == ':'))
            ++end;
        if (end > i)
            return "text/html; charset=" + std::string(element.substr(i, end - i));
    }
    // With no charset found the page is labelled ISO-8859-1.
    return "text/html; charset=ISO-8859-1";
}

std::size_t scriptInsertionPoint(std::string_view page)
{
    // The script goes before the last "</body", else before the last "</html", else at the end of
    // the page.
    if (const std::size_t body = findLastTagNoCase(page, "</body"); body != std::string_view::npos)
        return body;
    if (const std::size_t html = findLastTagNoCase(page, "</html"); html != std::string_view::npos)
        return html;
    return page.size();
}

std::string reloadScript(unsigned long long version, int pollMs)
{
    const std::string poll = std::to_string(pollMs);
    // The script restores a scroll position kept in sessionStorage under the page's path. It then
    // fetches the path with the version query every pollMs; when the text differs from `version`,
    // it stores the scroll position and reloads. A failed fetch waits ten times as long before the
    // next try.
    return "<script>(function(){var v=" + std::to_string(version)
           + ",k='scrivlet-scroll:'+location.pathname;"
             "try{var s=sessionStorage.getItem(k);if(s){sessionStorage.removeItem(k);var p=s.split(',');"
             "history.scrollRestoration='manual';var go=function(){window.scrollTo(+p[0],+p[1]);};go();"
             "addEventListener('load',go);}}catch(e){}"
             "var u=location.pathname+'?"
           + std::string(kVersionQuery)
           + "';function poll(){fetch(u,{cache:'no-store'}).then(function(r){return r.text();}).then("
             "function(t){if(+t!==v){try{sessionStorage.setItem(k,scrollX+','+scrollY);}catch(e){}"
             "location.reload();}else setTimeout(poll,"
           + poll + ");},function(){setTimeout(poll," + poll + "*10);});}setTimeout(poll," + poll + ");})();</script>";
}

namespace {

// Opens `relativePath` beneath `folder` with no symbolic link leaving it (openat2's RESOLVE_BENEATH);
// on a kernel without openat2, component by component with no symbolic link followed at all.
// Opens `relativePath` beneath `folder` for reading, resolved by the kernel as `resolve` says (openat2);
// a negative descriptor and errno when it cannot (ENOSYS: a kernel without openat2).
int openResolved(const fileio::FileDescriptor& folder, const std::string& relativePath, std::uint64_t resolve)
{
    open_how how{};
    // O_NONBLOCK keeps the open itself from waiting on something that is not a regular file;
    // openFileBeneath clears it once the file is known to be regular.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = resolve;
    long fd;
    do
        fd = syscall(SYS_openat2, folder.get(), relativePath.c_str(), &how, sizeof how);
    while (fd < 0 && errno == EINTR);
    return int(fd);
}

fileio::FileDescriptor openBeneath(const fileio::FileDescriptor& folder, const std::string& relativePath)
{
    const int fd = openResolved(folder, relativePath, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
    // Only ENOSYS leads to the step-by-step open; any other failure, and any success, is returned
    // as it is.
    if (fd >= 0 || errno != ENOSYS)
        return fileio::FileDescriptor(fd);
    fileio::FileDescriptor current;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = relativePath.find('/', start);
        const bool last = slash == std::string::npos;
        const std::string name = relativePath.substr(start, last ? std::string::npos : slash - start);
        // The step-by-step open refuses an empty, "." or ".." name; "a//b" fails at its empty
        // name.
        if (name.empty() || name == "." || name == "..")
            return {};
        // O_NOFOLLOW refuses a symbolic link at every step, and O_DIRECTORY makes every name but
        // the last one a folder.
        const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | (last ? 0 : O_DIRECTORY);
        // The first name is opened in `folder`, each later one in the folder reached so far.
        fileio::FileDescriptor next = fileio::openFileIn(current.isOpen() ? current : folder, name, flags);
        if (!next.isOpen())
            return {};
        current = std::move(next);
        if (last)
            return current;
        start = slash + 1;
    }
}

} // namespace

namespace {

// The path the kernel resolved an open descriptor to; false when it cannot be told.
bool resolvedPath(int fd, std::string& path)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
    // readlink adds no NUL; a length that fills the buffer may be cut short, and a target that is
    // not an absolute path names no file, so both give false.
    if (length <= 0 || std::size_t(length) >= sizeof buffer || buffer[0] != '/')
        return false;
    path.assign(buffer, std::size_t(length));
    return true;
}

// Whether `file` lies beneath `folder` along names none of which begins with ".".
bool beneathWithoutHiddenNames(const fileio::FileDescriptor& folder, const fileio::FileDescriptor& file)
{
    std::string folderPath;
    std::string filePath;
    if (!resolvedPath(folder.get(), folderPath) || !resolvedPath(file.get(), filePath))
        return false;
    // The trailing '/' keeps "/srv/a" from matching "/srv/ab/x"; the root folder already ends in
    // '/'.
    const std::string prefix = folderPath == "/" ? folderPath : folderPath + '/';
    if (filePath.compare(0, prefix.size(), prefix) != 0 || filePath.size() == prefix.size())
        return false;
    const std::string_view rest = std::string_view(filePath).substr(prefix.size());
    // The first name and every name after a '/' must not begin with '.'.
    return rest.front() != '.' && rest.find("/.") == std::string_view::npos;
}

// Opens with no symbolic link followed at all.
fileio::FileDescriptor openWithoutLinks(const fileio::FileDescriptor& folder, const std::string& relativePath)
{
    return fileio::FileDescriptor(openResolved(folder, relativePath, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS));
}

} // namespace

fileio::FileDescriptor openFileBeneath(const fileio::FileDescriptor& folder, const std::string& relativePath)
{
    fileio::FileDescriptor file = openBeneath(folder, relativePath);
    // When a symbolic link beneath the folder leads through a hidden name, or the path cannot be
    // told, the file is opened again with no link followed. The names as requested then stand
    // alone.
    if (file.isOpen() && !beneathWithoutHiddenNames(folder, file))
        file = openWithoutLinks(folder, relativePath); // resolveTarget has checked the names as asked
    struct stat status {};
    // Only a regular file is served; anything else gives a closed descriptor.
    if (!file.isOpen() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    // Reads from here on wait for the data, as a regular file's always do.
    const int flags = fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

void ClaimKeys::add(std::string key, Clock::time_point now)
{
    // At kMaxKeys the oldest key, at the front, makes room for the new one.
    if (keys_.size() >= kMaxKeys)
        keys_.erase(keys_.begin());
    keys_.emplace_back(std::move(key), now);
}

bool ClaimKeys::claim(std::string_view key, Clock::time_point now)
{
    // Keys at or past kLifetime are dropped, and so are keys issued after `now`, as happens when
    // the clock was set back.
    std::erase_if(keys_, [now](const auto& issued) { return now - issued.second >= kLifetime || now < issued.second; });
    bool found = false;
    std::size_t at = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i) // every key compared, whichever matches
        if (http::sameSecret(keys_[i].first, key) && !found) {
            found = true;
            at = i;
        }
    // Only the first matching key is removed, so each issued key succeeds once.
    if (found)
        keys_.erase(keys_.begin() + std::ptrdiff_t(at));
    return found;
}

bool isOwnFetch(const std::string* secFetchSite)
{
    // No Sec-Fetch-Site header counts as the program's own fetch, as does "same-origin" or "none"
    // (an address typed or opened directly).
    return !secFetchSite || *secFetchSite == "same-origin" || *secFetchSite == "none";
}

std::string claimPage()
{
    return "<!DOCTYPE html><html><head><meta charset=utf-8><meta name=referrer content=no-referrer>"
           "<title>Scrivlet live preview</title></head><body><p id=s>Opening the live preview\u2026</p><script>"
           "(function(){var h=location.hash.slice(1),a=h.indexOf('&next='),k=a<0?h:h.slice(0,a),"
           "n=a<0?'/':h.slice(a+6),s=document.getElementById('s');"
           "history.replaceState(null,'',location.pathname);"
           "if(!/^\\/[^\\/\\\\]/.test(n))n='/';"
           "var f=function(){s.textContent='This address has been used or has expired. '+"
           "'Choose File > Live Preview in Scrivlet again.';};"
           "fetch('"
           + std::string(kClaimPath) + "',{headers:{'" + std::string(kKeyHeader)
           + "':k},cache:'no-store',credentials:'same-origin'}).then("
             "function(r){if(r.ok)location.replace(n);else f();},f);})();</script></body></html>";
}

std::string launcherPage(std::string_view address)
{
    // Inside a script string and an attribute: nothing of the address may end either.
    std::string script;
    std::string attribute;
    for (const char c : address) {
        // Each byte that could end the script string or the script element, and each control byte,
        // becomes \xNN: '"' becomes \x22.
        if (c == '\\' || c == '"' || c == '<' || c == '>' || c == '\'' || c == '&'
            || static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
            script += escape;
        } else {
            script += c;
        }
        // The link's attribute gets HTML entities instead: '"' becomes &quot; and '&' becomes
        // &amp;.
        switch (c) {
        case '&':
            attribute += "&amp;";
            break;
        case '"':
            attribute += "&quot;";
            break;
        case '<':
            attribute += "&lt;";
            break;
        case '>':
            attribute += "&gt;";
            break;
        default:
            attribute += c;
        }
    }
    return "<!DOCTYPE html><html><head><meta charset=utf-8><meta name=referrer content=no-referrer>"
           "<title>Scrivlet live preview</title></head><body><script>location.replace(\""
           + script + "\");</script><p><a href=\"" + attribute + "\">Open the live preview</a></p></body></html>\n";
}

bool isPrivateFolder(const std::string& path)
{
    struct stat status {};
    // lstat makes a symbolic link to a folder fail the S_ISDIR test. The folder must belong to the
    // effective user and give group and others no bits.
    return !path.empty() && lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid()
           && (status.st_mode & 077) == 0;
}

std::string hexToken(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // Each byte becomes two lower-case hex digits, high half first: 0xA5 gives "a5".
    for (const char c : bytes) {
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

} // namespace scrivlet::livepreview
