#include "core/livepreview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testfiles.h"

namespace scrivlet::livepreview {
namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kPage = "page.html";

Target resolve(std::string_view path, std::string_view query = {})
{
    return resolveTarget(kToken, path, query, [](int document) { return document == 3 ? &kPage : nullptr; });
}

TEST(LivePreviewTarget, ServesTheDocumentItsFilesAndItsVersion)
{
    const Target page = resolve("/" + kToken + "/3/page.html");
    EXPECT_EQ(page.kind, Target::Kind::Document);
    EXPECT_EQ(page.document, 3);
    EXPECT_FALSE(page.versionQuery);
    EXPECT_TRUE(resolve("/" + kToken + "/3/page.html", kVersionQuery).versionQuery);

    struct Case {
        std::string path;
        std::string file;
    };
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
    EXPECT_EQ(documentContentType(true, "<meta charset=iso-8859-2>"), "text/html; charset=utf-8");
    struct Case {
        std::string_view page, type;
    };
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
    for (const Case& c : std::initializer_list<Case>{
             {"<!DOCTYPE html><p>x</body></html>", 19},
             {"<p>x</BODY >", 4},
             {"<p></body><!-- </body> --></body>", 26},
             {"<!doctype html><p>x</html>", 19},
             {"<!DOCTYPE html><p>x", 19},
             {"", 0}})
        EXPECT_EQ(scriptInsertionPoint(c.page), c.at) << c.page;
    const std::string script = reloadScript(42, 100);
    EXPECT_EQ(script.rfind("<script>", 0), 0u);
    EXPECT_NE(script.find("v=42,"), std::string::npos);
    EXPECT_NE(script.find(kVersionQuery), std::string::npos);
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
    fs::create_symlink(outside.file("secret.txt"), root.file("site/out.txt"));
    fs::create_symlink(outside.path(), root.file("site/outdir"));
    fs::create_symlink("img/a.png", root.file("site/in.png"));
    fs::create_symlink("../../../" + fs::path(outside.path()).filename().string() + "/secret.txt",
                       root.file("site/img/up.txt"));
    const fileio::FileDescriptor folder = fileio::openFolder(root.file("site"));
    ASSERT_TRUE(folder.isOpen());

    std::string bytes;
    EXPECT_TRUE(readFileBeneath(folder, "img/a.png", bytes, 1000));
    EXPECT_EQ(bytes, "PNG");
    EXPECT_TRUE(readFileBeneath(folder, "in.png", bytes, 1000)); // a link that stays inside
    EXPECT_EQ(bytes, "PNG");
    for (const std::string& path :
         std::vector<std::string>{"out.txt", "outdir/secret.txt", "img/up.txt", "img", "missing.png",
                                  "../../" + fs::path(outside.path()).filename().string() + "/secret.txt"}) {
        EXPECT_FALSE(readFileBeneath(folder, path, bytes, 1000)) << path;
        EXPECT_EQ(bytes, "") << path;
    }
    EXPECT_FALSE(readFileBeneath(folder, "big.bin", bytes, 99));
}

} // namespace
} // namespace scrivlet::livepreview
