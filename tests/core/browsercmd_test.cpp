/*
 * Tests how the browser launch is decided from the settings: whether the desktop opens the file, a
 * named program starts with its arguments, or nothing can start. It also covers splitting a
 * browser path into words as a shell would but without expanding anything, turning a path into a
 * file URL, and reading a list of browser commands with the place of the URL. Each table row names
 * in `fault` what a wrong result would do, and SCOPED_TRACE attaches that text to any failed
 * expectation.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/browsercmd.h"

using namespace scrivlet;
using Kind = BrowserLaunch::Kind;
using Words = std::vector<std::string>;

namespace {

// The executable files of the cases' imagined machine.
bool existingProgram(const std::string& path)
{
    // Only these two exact paths exist. browserLaunch gets this function instead of a file-system
    // check, so a whole path with blanks that exists is kept as one program rather than split into
    // words.
    static const std::set<std::string> programs{"/opt/my browser/run", "/usr/bin/viewer"};
    return programs.count(path) != 0;
}

struct Case {
    // The rows give `kind`, `program` and `arguments` as expected; a desktop or impossible launch
    // expects an empty program and no arguments.
    const char* fault; // what a wrong decision would do
    bool sysBrowser;
    const char* browserPath;
    const char* fileName;
    Kind kind;
    const char* program;
    Words arguments;
};

// Example: "firefox --private-window" is not an existing program, so it is split into words;
// firefox becomes the program, and the document path follows the remaining word.
const Case kCases[] = {
    {"desktop browser not given the file", true, "/usr/bin/ignored", "/tmp/a b.htm", Kind::OpenWithDesktop, "", {}},
    {"desktop browser asked to open nothing", true, "", "", Kind::Impossible, "", {}},
    {"existing program in a folder with blanks split into words", false, "/opt/my browser/run", "/tmp/my page.htm",
     Kind::StartProgram, "/opt/my browser/run", {"/tmp/my page.htm"}},
    {"browser's own arguments lost or glued to the program", false, "firefox --private-window", "/tmp/a.htm",
     Kind::StartProgram, "firefox", {"--private-window", "/tmp/a.htm"}},
    {"quoted program path with blanks not kept as one word", false, "\"/opt/other browser/run\" -x 'a b'",
     "/tmp/a.htm", Kind::StartProgram, "/opt/other browser/run", {"-x", "a b", "/tmp/a.htm"}},
    {"backslash-escaped blank splits the program", false, "/opt/other\\ browser/run", "/tmp/a.htm",
     Kind::StartProgram, "/opt/other browser/run", {"/tmp/a.htm"}},
    {"shell characters in the document's name interpreted", false, "viewer", "/tmp/a;touch pwned.htm",
     Kind::StartProgram, "viewer", {"/tmp/a;touch pwned.htm"}},
    {"variables in the browser path expanded", false, "viewer $HOME `id`", "/tmp/a.htm", Kind::StartProgram,
     "viewer", {"$HOME", "`id`", "/tmp/a.htm"}},
    {"untitled document passes an empty argument", false, "viewer --new", "", Kind::StartProgram, "viewer",
     {"--new"}},
    {"empty program started", false, "", "/tmp/a.htm", Kind::Impossible, "", {}},
    {"blank program started", false, "   ", "/tmp/a.htm", Kind::Impossible, "", {}},
    {"unclosed quote guessed at", false, "viewer \"--x", "/tmp/a.htm", Kind::Impossible, "", {}},
};

} // namespace

TEST(BrowserLaunch, DecidesProgramAndArgumentsFromSettings)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fault);
        const BrowserLaunch launch = browserLaunch(c.sysBrowser, c.browserPath, c.fileName, existingProgram);
        EXPECT_EQ(launch.kind, c.kind);
        EXPECT_EQ(launch.program, c.program);
        EXPECT_EQ(launch.arguments, c.arguments);
        // Only a desktop launch carries the file itself; a started program gets it as its last
        // argument.
        if (c.kind == Kind::OpenWithDesktop) {
            EXPECT_EQ(launch.file, c.fileName);
        }
        // Every impossible row, whether its input was empty, blank or badly quoted, must leave a
        // reason text.
        if (c.kind == Kind::Impossible) {
            EXPECT_FALSE(launch.reason.empty());
        }
    }
}

TEST(BrowserLaunch, FailureTextNamesWhatCouldNotStart)
{
    // "/opt/x --y" is not an existing program, so it is split, and the message names only the
    // first word, /opt/x.
    EXPECT_EQ(browserFailureText(browserLaunch(false, "/opt/x --y", "/tmp/a.htm", existingProgram)),
              "Unable to start the browser /opt/x.");
    // A desktop launch has no program to name, so its failure text must mention the document's
    // path instead.
    EXPECT_NE(browserFailureText(browserLaunch(true, "", "/tmp/a.htm", existingProgram)).find("/tmp/a.htm"),
              std::string::npos);
    EXPECT_NE(browserFailureText(browserLaunch(false, "", "/tmp/a.htm", existingProgram)).find("no browser program"),
              std::string::npos);
}

// The cases follow shell quoting: everything inside single quotes is literal, inside double quotes
// a backslash escapes a quote, a backslash or a dollar and is otherwise kept, and quoted parts
// join their word. An unclosed quote gives nullopt rather than a guess.
TEST(CommandLine, SplitsAsAShellWithoutExpanding)
{
    const struct {
        const char* fault;
        const char* line;
        std::optional<Words> words;
    } cases[] = {
        {"runs of blanks give empty words", "  a \t b  ", Words{"a", "b"}},
        {"single quotes not literal", "'a \"b\" \\c'", Words{"a \"b\" \\c"}},
        {"double-quote escapes not resolved", "\"a \\\"b\\\" \\\\ \\$ \\x\"", Words{"a \"b\" \\ $ \\x"}},
        {"quoted parts not joined to their word", "pre'mid'\"post\"", Words{"premidpost"}},
        {"explicit empty word dropped", "a '' \"\"", Words{"a", "", ""}},
        {"backslash outside quotes not taken literally", "a\\ b \\'c", Words{"a b", "'c"}},
        {"unclosed single quote accepted", "a 'b", std::nullopt},
        {"unclosed double quote accepted", "a \"b", std::nullopt},
        {"nothing gives a word", "", Words{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(splitCommandLine(c.line), c.words);
    }
}

// Every byte other than letters, digits, '-', '_', '.', '~' and the slash becomes a percent sign
// and two upper-case hex digits; for example the blank 0x20 becomes %20, and the two bytes C3 A9
// become %C3%A9.
TEST(FileUrl, PercentEncodesEveryByteThatIsNotPlain)
{
    const struct {
        const char* fault;
        const char* path;
        const char* url;
    } cases[] = {
        {"plain path changed", "/home/u/page-1_a.b~.htm", "file:///home/u/page-1_a.b~.htm"},
        {"blank left raw", "/tmp/my page.htm", "file:///tmp/my%20page.htm"},
        {"fragment or query characters cut the path", "/tmp/a#b?c.htm", "file:///tmp/a%23b%3Fc.htm"},
        {"percent read as an escape", "/tmp/100%.htm", "file:///tmp/100%25.htm"},
        {"UTF-8 bytes not encoded", "/tmp/\xc3\xa9.htm", "file:///tmp/%C3%A9.htm"},
        {"Latin-1 byte not encoded", "/tmp/\xe9.htm", "file:///tmp/%E9.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(fileUrl(c.path), c.url);
    }
}

TEST(BrowserVariable, ListsCommandsAndPlacesTheUrl)
{
    // Entries are separated by colons and each is split like a command line; the empty entries
    // from "::" and from the trailing colon are dropped.
    EXPECT_EQ(browserVariableCommands("firefox:'/opt/my b/run' -x::"),
              (std::vector<Words>{{"firefox"}, {"/opt/my b/run", "-x"}}));
    EXPECT_EQ(browserVariableCommands("'unclosed:lynx"), (std::vector<Words>{{"lynx"}}))
        << "a badly quoted entry spoils only itself";
    EXPECT_EQ(withUrl({"lynx", "-dump"}, "file:///a"), (Words{"lynx", "-dump", "file:///a"}));
    // "%s" is replaced by the URL and "%%" gives one percent sign; with no "%s", as for lynx, the
    // URL is added as the last word.
    EXPECT_EQ(withUrl({"w3m", "--url=%s", "100%%"}, "file:///a"), (Words{"w3m", "--url=file:///a", "100%"}));
}
