/*
 * Tests the live preview pieces one at a time. resolveTarget turns a request path under a
 * 32-character token into a document, a file of that document's folder or a refusal with an HTTP
 * status; isLoopbackHost filters host values; mediaType and documentContentType choose the
 * response type; scriptInsertionPoint and reloadScript place a reload script in a page;
 * openFileBeneath opens files only beneath an opened folder; ClaimKeys, isOwnFetch, the launcher
 * and claim pages and isPrivateFolder cover access. The resolve helper fixes the token and a
 * lookup that knows only document 3.
 */
#include "core/livepreview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "testfiles.h"

namespace scrivlet::livepreview {
namespace {

// The token every resolve call expects; the refused paths below vary it by one character, by
// length or by letter case.
const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kPage = "page.html";

// The whole file, as the server would send it piece by piece.
bool readBeneath(const fileio::FileDescriptor& folder, const std::string& path, std::string& bytes)
{
    // Cleared first so that a refused open leaves bytes empty, which the tests check after each
    // failure.
    bytes.clear();
    const fileio::FileDescriptor file = openFileBeneath(folder, path);
    if (!file.isOpen())
        return false;
    char buffer[4096];
    // Reads 4096 bytes at a time until read returns 0 at end of file or a negative value; what was
    // read so far is kept.
    for (ssize_t got; (got = ::read(file.get(), buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, std::size_t(got));
    return true;
}

Target resolve(std::string_view path, std::string_view query = {})
{
    // Document 3 alone has a page, named page.html; any other number gets nullptr, which is why
    // /4/page.html is refused.
    return resolveTarget(kToken, path, query, [](int document) { return document == 3 ? &kPage : nullptr; });
}

TEST(LivePreviewTarget, ServesTheDocumentItsFilesAndItsVersion)
{
    // Only the document's own page name right after /3/ gives a Document target; the version flag
    // is set just when the query is kVersionQuery.
    const Target page = resolve("/" + kToken + "/3/page.html");
    EXPECT_EQ(page.kind, Target::Kind::Document);
    EXPECT_EQ(page.document, 3);
    EXPECT_FALSE(page.versionQuery);
    EXPECT_TRUE(resolve("/" + kToken + "/3/page.html", kVersionQuery).versionQuery);

    struct Case {
        std::string path;
        std::string file;
    };
    // Everything else under /3/ is a File whose path is relative to the document folder, with
    // subfolders kept and percent escapes turned into raw bytes (%20 to a blank, %23 to '#').
    for (const Case& c : std::vector<Case>{
             {"/3/img.png", "img.png"},
             {"/3/css/site.css", "css/site.css"},
             {"/3/my%20picture%23.png", "my picture#.png"},
             {"/3/sub/page.html", "sub/page.html"},
             {"/3/caf%C3%A9.jpg", "caf\xC3\xA9.jpg"}}) {
        const Target file = resolve("/" + kToken + c.path);
        EXPECT_EQ(file.kind, Target::Kind::File) << c.path;
        EXPECT_EQ(file.path, c.file) << c.path;
    }
}

TEST(LivePreviewTarget, RefusesWhatLeavesTheFolderOrGuessesTheToken)
{
    const std::string t = "/" + kToken;
    // Each of these gets 404: dot segments, literal or escaped in either case; escaped or literal
    // slashes and backslashes that would form new segments; a NUL byte; names starting with a dot;
    // empty segments or a trailing slash; a missing file part; an unknown, malformed or
    // out-of-int-range document number; and a token that differs in length, in one character or in
    // letter case.
    for (const std::string& path : std::vector<std::string>{
             t + "/3/../secret.txt",
             t + "/3/%2e%2e/secret.txt",
             t + "/3/%2E%2E/secret.txt",
             t + "/3/.%2e/x",
             t + "/3/sub/../../x",
             t + "/3/./page.html",
             t + "/3/%2e/page.html",
             t + "/3/..%2fsecret.txt",
             t + "/3/a%2F..%2F..%2Fx",
             t + "/3/a%5C..%5Cx",
             t + "/3/a\\..\\x",
             t + "/3/x%00.png",
             t + "/3/.git/config",
             t + "/3/.htpasswd",
             t + "/3//etc/passwd",
             t + "/3/",
             t + "/3/sub/",
             t + "/3",
             t + "/4/page.html",
             t + "/03x/page.html",
             t + "/99999999999/page.html",
             "/" + kToken.substr(1) + "/3/page.html",
             "/" + kToken + "0/3/page.html",
             "/0123456789abcdef0123456789abcdeF/3/page.html",
             "//3/page.html",
             "/3/page.html",
             "/",
             "",
             "page.html"}) {
        const Target target = resolve(path);
        EXPECT_EQ(target.kind, Target::Kind::Refused) << path;
        EXPECT_EQ(target.status, 404) << path;
    }
    // A broken escape, with non-hex digits or fewer than two digits after the %, gives 400 instead
    // of 404.
    for (const std::string& path : std::vector<std::string>{t + "/3/%zz.png", t + "/3/x%2", t + "/3/x%"})
        EXPECT_EQ(resolve(path).status, 400) << path;
    // No token at all never matches an empty path segment.
    EXPECT_EQ(resolveTarget("", "//3/page.html", {}, [](int) { return &kPage; }).kind, Target::Kind::Refused);
}

TEST(LivePreviewHost, OnlyLoopbackNames)
{
    for (const std::string_view host :
         {"127.0.0.1", "127.0.0.1:8080", "localhost", "LocalHost:1", "[::1]", "[::1]:65535"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    for (const std::string_view host :
         {"", "evil.example", "evil.example:80", "127.0.0.1.evil.example", "localhost.evil.example", "127.0.0.2",
          "0.0.0.0", "192.168.1.2:80", "[::1]evil", "[::1", "127.0.0.1:", "127.0.0.1:80x", "127.0.0.1:1:2",
          "localhost@evil.example", "[::ffff:7f00:1]"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST(LivePreviewMediaType, ByExtensionWithoutCase)
{
    struct Case {
        std::string_view name, type;
    };
    // The type follows the last extension of the final path component, compared without case. So
    // x.tar.gz counts as .gz, which has no entry, dir.png/readme has no extension in its last
    // component, and a bare .css counts as a name rather than an extension; all three get
    // application/octet-stream.
    for (const Case& c : std::initializer_list<Case>{
             {"a.html", "text/html"},
             {"a.HTM", "text/html"},
             {"css/site.css", "text/css"},
             {"app.js", "text/javascript"},
             {"p.PNG", "image/png"},
             {"p.jpeg", "image/jpeg"},
             {"p.svg", "image/svg+xml"},
             {"f.woff2", "font/woff2"},
             {"x.tar.gz", "application/octet-stream"},
             {"Makefile", "application/octet-stream"},
             {"dir.png/readme", "application/octet-stream"},
             {".css", "application/octet-stream"}})
        EXPECT_EQ(mediaType(c.name), c.type) << c.name;
}

TEST(LivePreviewCharset, UnicodeOrWhatAnEightBitPageDeclares)
{
    // A page held as Unicode is always sent as utf-8, whatever its meta tag says.
    EXPECT_EQ(documentContentType(true, "<meta charset=iso-8859-2>"), "text/html; charset=utf-8");
    struct Case {
        std::string_view page, type;
    };
    // For an eight-bit page the charset comes from a meta charset or http-equiv content
    // declaration in any case. The value ends at its closing quote, so the onload text is dropped;
    // a value holding CR LF is not used, and neither is a declaration that starts after 1100
    // blanks; both leave the ISO-8859-1 default.
    for (const Case& c : std::initializer_list<Case>{
             {"<p>caf\xE9", "text/html; charset=ISO-8859-1"},
             {"<head><meta charset=\"windows-1250\"></head>", "text/html; charset=windows-1250"},
             {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\">", "text/html; charset=koi8-r"},
             {"<meta name=x><meta charset='iso-8859-15'>", "text/html; charset=iso-8859-15"},
             {"<meta charset=\"x\"; onload=alert(1)>", "text/html; charset=x"},
             {"<meta charset=\"\r\nX-Evil: 1\">", "text/html; charset=ISO-8859-1"}})
        EXPECT_EQ(documentContentType(false, c.page), c.type) << c.page;
    // Only the start of the page counts, as in a browser's prescan.
    EXPECT_EQ(documentContentType(false, std::string(1100, ' ') + "<meta charset=koi8-r>"),
              "text/html; charset=ISO-8859-1");
}

TEST(LivePreviewScript, GoesBeforeTheLastBodyEndAndNeverBeforeTheDoctype)
{
    struct Case {
        std::string_view page;
        std::size_t at;
    };
    // Worked positions: after the 15-byte doctype, <p> and x, the </body> sits at 19; </BODY >
    // with a blank before '>' still counts, at 4; of three body ends the last one, at 26, wins
    // even though another lies in a comment. Without a body end the script goes before </html>,
    // failing that at the end of the page (19 for the bare doctype page), and an empty page gives
    // 0.
    for (const Case& c : std::initializer_list<Case>{
             {"<!DOCTYPE html><p>x</body></html>", 19},
             {"<p>x</BODY >", 4},
             {"<p></body><!-- </body> --></body>", 26},
             {"<!doctype html><p>x</html>", 19},
             {"<!DOCTYPE html><p>x", 19},
             {"", 0}})
        EXPECT_EQ(scriptInsertionPoint(c.page), c.at) << c.page;
    // The reload script must start with <script>, embed the version as v=42, and name
    // kVersionQuery.
    const std::string script = reloadScript(42, 100);
    EXPECT_EQ(script.rfind("<script>", 0), 0u);
    EXPECT_NE(script.find("v=42,"), std::string::npos);
    EXPECT_NE(script.find(kVersionQuery), std::string::npos);
    // hexToken writes two lowercase, zero-padded hex digits per byte, as the three bytes 0x00,
    // 0x7f and 0xff giving 007fff show.
    EXPECT_EQ(hexToken(std::string_view("\x00\x7f\xff", 3)), "007fff");
}

TEST(LivePreviewFiles, ReadsOnlyRegularFilesInsideTheFolder)
{
    testing::TempDir outside;
    testing::TempDir root;
    namespace fs = std::filesystem;
    const auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
    write(outside.file("secret.txt"), "secret");
    fs::create_directory(root.file("site"));
    fs::create_directory(root.file("site/img"));
    write(root.file("site/img/a.png"), "PNG");
    write(root.file("site/big.bin"), std::string(100, 'x'));
    // out.txt and outdir link by absolute path to the other temporary folder, in.png links within
    // the site, and img/up.txt climbs out of it by a relative path.
    fs::create_symlink(outside.file("secret.txt"), root.file("site/out.txt"));
    fs::create_symlink(outside.path(), root.file("site/outdir"));
    fs::create_symlink("img/a.png", root.file("site/in.png"));
    fs::create_symlink("../../../" + fs::path(outside.path()).filename().string() + "/secret.txt",
                       root.file("site/img/up.txt"));
    const fileio::FileDescriptor folder = fileio::openFolder(root.file("site"));
    ASSERT_TRUE(folder.isOpen());

    std::string bytes;
    EXPECT_TRUE(readBeneath(folder, "img/a.png", bytes));
    EXPECT_EQ(bytes, "PNG");
    EXPECT_TRUE(readBeneath(folder, "in.png", bytes)); // a link that stays inside
    EXPECT_EQ(bytes, "PNG");
    // Each of these fails and leaves bytes empty: links that end outside by an absolute or
    // relative path, a directory, a missing file and a plain ../ path.
    for (const std::string& path :
         std::vector<std::string>{"out.txt", "outdir/secret.txt", "img/up.txt", "img", "missing.png",
                                  "../../" + fs::path(outside.path()).filename().string() + "/secret.txt"}) {
        EXPECT_FALSE(readBeneath(folder, path, bytes)) << path;
        EXPECT_EQ(bytes, "") << path;
    }
    // No size limit: a file is sent in pieces, never held whole.
    EXPECT_TRUE(readBeneath(folder, "big.bin", bytes));
    EXPECT_EQ(bytes.size(), 100u);
}

TEST(LivePreviewFiles, LinksInsideTheFolderReachNoHiddenFile)
{
    testing::TempDir outside;
    testing::TempDir root;
    namespace fs = std::filesystem;
    const auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
    fs::create_directory(root.file("site"));
    fs::create_directory(root.file("site/.git"));
    fs::create_directory(root.file("site/sub"));
    fs::create_directory(root.file("site/sub/.hidden"));
    write(root.file("site/.env"), "PASSWORD=1");
    write(root.file("site/.git/config"), "[remote]");
    write(root.file("site/sub/.hidden/x.txt"), "hidden");
    write(root.file("site/sub/normal.txt"), "normal");
    write(outside.file("secret.txt"), "secret");
    // Every link here except out.txt ends inside site, yet those whose target passes through a dot
    // name (.env, .git, .hidden) must still fail, as must the absolute link to site/.env and the
    // link outside; only the link to sub/normal.txt is read.
    fs::create_symlink(".env", root.file("site/env.txt"));
    fs::create_symlink(".git/config", root.file("site/config.txt"));
    fs::create_symlink(".git", root.file("site/git"));
    fs::create_symlink(root.file("site/.env"), root.file("site/absolute-env.txt"));
    fs::create_symlink("../.env", root.file("site/sub/up-env.txt"));
    fs::create_symlink(".hidden/x.txt", root.file("site/sub/deep.txt"));
    fs::create_symlink("sub/normal.txt", root.file("site/normal-link.txt"));
    fs::create_symlink(outside.file("secret.txt"), root.file("site/out.txt"));
    const fileio::FileDescriptor folder = fileio::openFolder(root.file("site"));
    ASSERT_TRUE(folder.isOpen());

    std::string bytes;
    EXPECT_TRUE(readBeneath(folder, "normal-link.txt", bytes));
    EXPECT_EQ(bytes, "normal");
    for (const std::string path :
         {"env.txt", "config.txt", "git/config", "absolute-env.txt", "sub/up-env.txt", "sub/deep.txt", "out.txt"}) {
        EXPECT_FALSE(readBeneath(folder, path, bytes)) << path;
        EXPECT_EQ(bytes, "") << path;
    }
}

TEST(LivePreviewFiles, ALinkedPageUnderAHiddenFolderStillServesItsFiles)
{
    // The folder itself may lie anywhere, under hidden folders too: only the names beneath it count.
    testing::TempDir root;
    namespace fs = std::filesystem;
    // Dot names above the opened folder do not count: the link inside .local/site is followed like
    // any other.
    fs::create_directories(root.file(".local/site/img"));
    std::ofstream(root.file(".local/site/img/a.png")) << "PNG";
    fs::create_symlink("img/a.png", root.file(".local/site/link.png"));
    const fileio::FileDescriptor folder = fileio::openFolder(root.file(".local/site"));
    std::string bytes;
    EXPECT_TRUE(readBeneath(folder, "link.png", bytes));
    EXPECT_EQ(bytes, "PNG");
}

TEST(LivePreviewAccess, AKeyIsClaimedOnceAndOnlyInTime)
{
    using namespace std::chrono_literals;
    ClaimKeys keys;
    // Times start at the clock's epoch and advance by fixed offsets, so the test needs no real
    // clock.
    const ClaimKeys::Clock::time_point start{};
    keys.add("k1", start);
    keys.add("k2", start + 10s);
    // A claim must match a stored key exactly: a prefix, a longer string or an empty key is
    // refused.
    EXPECT_FALSE(keys.claim("k", start + 1s));
    EXPECT_FALSE(keys.claim("k1x", start + 1s));
    EXPECT_FALSE(keys.claim("", start + 1s));
    // k1 is claimed at 59 s and then spent. k2 fails at exactly its add time plus kLifetime, so a
    // key lapses at that moment, not after it, and k3 has lapsed by 70 s.
    EXPECT_TRUE(keys.claim("k1", start + 59s));
    EXPECT_FALSE(keys.claim("k1", start + 59s));                        // used
    EXPECT_FALSE(keys.claim("k2", start + 10s + ClaimKeys::kLifetime)); // expired
    keys.add("k3", start);
    EXPECT_FALSE(keys.claim("k3", start + 70s));

    // Only the newest keys stay.
    for (std::size_t i = 0; i <= ClaimKeys::kMaxKeys; ++i)
        keys.add("n" + std::to_string(i), start);
    // Adding kMaxKeys + 1 keys drops the oldest, n0, while the newest can still be claimed.
    EXPECT_FALSE(keys.claim("n0", start));
    EXPECT_TRUE(keys.claim("n" + std::to_string(ClaimKeys::kMaxKeys), start));
}

TEST(LivePreviewAccess, OnlyThePreviewsOwnPagesAndTheUserFetch)
{
    // A null pointer, meaning no value was given, passes, as do same-origin and none; the match is
    // exact, so Same-Origin, an empty value, same-site and cross-site fail.
    EXPECT_TRUE(isOwnFetch(nullptr));
    for (const std::string site : {"same-origin", "none"})
        EXPECT_TRUE(isOwnFetch(&site)) << site;
    for (const std::string site : {"same-site", "cross-site", "", "Same-Origin"})
        EXPECT_FALSE(isOwnFetch(&site)) << site;
}

TEST(LivePreviewAccess, LauncherAndClaimPages)
{
    // The URL lands twice in the launcher: inside a script string, where &, ", < and > become
    // \x26-style escapes, and in an href, where they become HTML entities. Either way the raw
    // </script> never appears, so the URL cannot close the script block.
    const std::string launcher = launcherPage("http://127.0.0.1:5/scrivlet-claim#k&next=/t/1/a\"</script>.html");
    EXPECT_NE(
        launcher.find("location.replace(\"http://127.0.0.1:5/scrivlet-claim#k\\x26next=/t/1/a\\x22\\x3c/script\\x3e"),
        std::string::npos);
    EXPECT_NE(launcher.find("href=\"http://127.0.0.1:5/scrivlet-claim#k&amp;next=/t/1/a&quot;&lt;/script&gt;.html\""),
              std::string::npos);
    EXPECT_EQ(launcher.find("</script>.html"), std::string::npos);
    // The claim page must name kClaimPath and kKeyHeader and call location.replace(n).
    const std::string claim = claimPage();
    EXPECT_NE(claim.find(kClaimPath), std::string::npos);
    EXPECT_NE(claim.find(kKeyHeader), std::string::npos);
    EXPECT_NE(claim.find("location.replace(n)"), std::string::npos);
}

TEST(LivePreviewAccess, APrivateFolderIsThisUsersAlone)
{
    testing::TempDir root;
    namespace fs = std::filesystem;
    fs::create_directory(root.file("private"));
    // owner_all with replace gives mode 0700. shared adds group read and enter, so it fails, and
    // link, a symbolic link to the private folder, fails too.
    fs::permissions(root.file("private"), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(root.file("shared"));
    fs::permissions(root.file("shared"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    fs::create_symlink(root.file("private"), root.file("link"));
    std::ofstream(root.file("file")) << "x";
    EXPECT_TRUE(isPrivateFolder(root.file("private")));
    for (const std::string name : {"shared", "link", "file", "missing"})
        EXPECT_FALSE(isPrivateFolder(root.file(name))) << name;
    EXPECT_FALSE(isPrivateFolder(""));
}

} // namespace
} // namespace scrivlet::livepreview
