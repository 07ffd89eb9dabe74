/*
 * Tests the page checker. pageDialect reads the doctype; ProblemCollector folds the checking
 * library's raw reports into PageProblem rows, each with a readable message and a count of folded
 * followers; and checkPage runs the whole check on a text, with optional cancelling through
 * PageCheckControl. The helpers build reports with fixed library text, read corpus pages named in
 * expected.txt under SCRIVLET_TESTS_DIR, and print problems as line:column message (+followers)
 * for failure output.
 */
#include "core/pagecheck.h"
#include "core/pagecheckrules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace scrivlet;

namespace {

std::filesystem::path corpusDir()
{
    return std::filesystem::path(SCRIVLET_TESTS_DIR) / "pagecheck" / "corpus";
}

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps the corpus bytes, line ends included, exactly as stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CheckReport report(int line, int column, std::string key, std::vector<std::string> args, bool error = false)
{
    // Every report carries the same library text and a false second flag; only the error flag is
    // chosen per call.
    return CheckReport{line, column, std::move(key), error, false, std::move(args), "library text"};
}

std::string describe(const std::vector<PageProblem>& problems)
{
    std::string text;
    for (const PageProblem& p : problems)
        text += std::to_string(p.line) + ":" + std::to_string(p.column) + " " + p.message + " (+" +
                std::to_string(p.followers) + ")\n";
    return text;
}

} // namespace

TEST(PageCheck, DoctypeDecidesTheDialect)
{
    const struct {
        const char* text;
        PageDialect dialect;
    } cases[] = {
        {"<!DOCTYPE html>\n<html>", PageDialect::Html5},
        {"\xEF\xBB\xBF  <!-- made by hand -->\n<!doctype HTML>", PageDialect::Html5},
        {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", PageDialect::Html5},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", PageDialect::DeclaredOlder},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\">", PageDialect::DeclaredOlder},
        {"<HTML><HEAD><TITLE>Old</TITLE>", PageDialect::NoDoctype},
        {"<!-- unterminated comment <!DOCTYPE html>", PageDialect::NoDoctype},
        {"", PageDialect::NoDoctype},
    };
    // Leading bytes, blanks and a comment before the doctype are skipped, and the doctype is read
    // without case. An html doctype with the legacy SYSTEM id still counts as HTML5, while a
    // PUBLIC id marks an older declared dialect; an unclosed comment hides what follows it, so
    // that page, like an empty one, has no doctype.
    for (const auto& c : cases)
        EXPECT_EQ(pageDialect(c.text), c.dialect) << c.text;
}

// The cascade and mapping rules on the library's reports as they come.
TEST(PageCheck, CascadesFoldIntoTheirFault)
{
    const struct {
        const char* name;
        std::vector<CheckReport> reports;
        std::vector<PageProblem> expected;
    } cases[] = {
        {"an unclosed element reported again at every later block",
         {report(10, 1, "MISSING_ENDTAG_BEFORE", {"font", "<section>"}),
          report(11, 18, "INSERTING_TAG", {"font"}), report(11, 18, "MISSING_ENDTAG_BEFORE", {"font", "<h2>"}),
          report(12, 5, "INSERTING_TAG", {"font"}), report(11, 18, "TRIM_EMPTY_ELEMENT", {"<font>"}),
          report(900, 1, "MISSING_ENDTAG_BEFORE", {"font", "<p>"})},
         {{10, 1, ProblemSeverity::Error, "<font> is opened here but never closed", 4}}},
        {"mis-nesting and the re-opening it causes",
         {report(12, 12, "NON_MATCHING_ENDTAG", {"b", "b"}), report(12, 29, "INSERTING_TAG", {"i"}),
          report(12, 29, "TRIM_EMPTY_ELEMENT", {"<i>"})},
         {{12, 12, ProblemSeverity::Error,
           "<b> is closed while an element opened inside it is still open: the tags are mis-nested", 1}}},
        {"an unknown element, its discarded start and end tags",
         {report(12, 6, "UNKNOWN_ELEMENT", {"<blink2>"}, true), report(12, 6, "DISCARDING_UNEXPECTED", {"<blink2>"}),
          report(12, 21, "DISCARDING_UNEXPECTED", {"</blink2>"})},
         {{12, 6, ProblemSeverity::Error, "<blink2> is not an HTML element", 2}}},
        {"independent faults stay one row each, in page order",
         {report(20, 4, "MISSING_ATTRIBUTE", {"<img>", "alt"}), report(13, 1, "ANCHOR_NOT_UNIQUE", {"<p>", "dup"}),
          report(21, 4, "MISSING_ATTRIBUTE", {"<img>", "alt"})},
         {{13, 1, ProblemSeverity::Error, "The id \"dup\" is already used by an earlier element", 0},
          {20, 4, ProblemSeverity::Error, "<img> has no alt attribute: give the text that stands for the image", 0},
          {21, 4, ProblemSeverity::Error, "<img> has no alt attribute: give the text that stands for the image", 0}}},
        {"a re-opening with no fault before it is a repair note",
         {report(3, 17, "INSERTING_TAG", {"p"}), report(3, 4, "MISSING_ENDTAG_FOR", {"a"})},
         {{3, 4, ProblemSeverity::Error, "<a> is opened here but never closed", 0}}},
        {"a stray end tag; the library's own text for a key without a mapping",
         {report(12, 20, "DISCARDING_UNEXPECTED", {"</span>"}),
          report(30, 2, "SOME_NEW_KEY", {}, true)},
         {{12, 20, ProblemSeverity::Error, "Stray end tag </span>: no open <span> element to close here", 0},
          {30, 2, ProblemSeverity::Error, "Library text", 0}}},
    };
    for (const auto& c : cases) {
        // A fresh HTML5 collector per case, fed in the given order, so no fold carries over; in
        // the fifth case a re-opening reported before any fault adds neither a row nor a follower.
        ProblemCollector collector(PageDialect::Html5);
        for (const CheckReport& r : c.reports)
            collector.add(r);
        EXPECT_EQ(collector.problems(), c.expected) << c.name << "\n" << describe(collector.problems());
    }
}

TEST(PageCheck, OlderPagesAreNotJudgedAsHtml5)
{
    const CheckReport moot[] = {
        report(1, 1, "MISSING_DOCTYPE", {}),
        report(3, 1, "MISMATCHED_ATTRIBUTE_WARN", {"<body>", "bgcolor", "HTML5"}),
    };
    ProblemCollector older(PageDialect::NoDoctype);
    for (const CheckReport& r : moot)
        older.add(r);
    // Without a doctype, the missing-doctype report and the HTML5 attribute warning are both
    // dropped.
    EXPECT_TRUE(older.problems().empty()) << describe(older.problems());

    const std::string oldPage = "<HTML>\n<HEAD><TITLE>Old</TITLE></HEAD>\n<BODY BGCOLOR=\"#FFFFFF\" TEXT=black>\n"
                                "<CENTER><FONT SIZE=4 COLOR=red>Welcome</FONT></CENTER>\n"
                                "<TABLE BORDER=1 WIDTH=\"100%\"><TR><TD ALIGN=center>Cell</TD></TR></TABLE>\n"
                                "<P>Para<BR>\n</BODY>\n</HTML>\n";
    // A whole older page with BGCOLOR, CENTER, FONT and TABLE markup gives no problems, with or
    // without an older PUBLIC doctype.
    const PageCheckResult result = checkPage(oldPage);
    EXPECT_EQ(result.dialect, PageDialect::NoDoctype);
    EXPECT_TRUE(result.problems.empty()) << describe(result.problems);

    const std::string declared = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                 "\"http://www.w3.org/TR/html4/loose.dtd\">\n" + oldPage;
    const PageCheckResult declaredResult = checkPage(declared);
    EXPECT_EQ(declaredResult.dialect, PageDialect::DeclaredOlder);
    EXPECT_TRUE(declaredResult.problems.empty()) << describe(declaredResult.problems);
    // The old page's faults are still found.
    const PageCheckResult faulty = checkPage(oldPage.substr(0, oldPage.find("</FONT>")) + "\n</BODY>\n</HTML>\n");
    // Cutting the page before </FONT> leaves <center> and <font> open; both are reported, in page
    // order.
    ASSERT_EQ(faulty.problems.size(), 2u) << describe(faulty.problems);
    EXPECT_EQ(faulty.problems[0].message, "<center> is opened here but never closed");
    EXPECT_EQ(faulty.problems[1].message, "<font> is opened here but never closed");
}

TEST(PageCheck, AValueWithABlankButNoQuotesIsOneFault)
{
    ProblemCollector collector(PageDialect::Html5);
    collector.addUnquotedValue(4, 1, "href", {"words.html", false, false});
    collector.addUnquotedValue(5, 1, "type", {"checked", false, true}); // a boolean attribute it knows
    collector.addUnquotedValue(6, 1, "alt", {"", false, false});        // nothing follows
    ASSERT_EQ(collector.problems().size(), 1u) << describe(collector.problems());
    EXPECT_EQ(collector.problems()[0].line, 4);
    EXPECT_NE(collector.problems()[0].message.find("\"words.html\" is read as another attribute"), std::string::npos);
}

// Every seeded fault of the corpus is found at its line, in few rows; no valid page gets an error.
TEST(PageCheck, CorpusFaultsAtTheirLines)
{
    std::ifstream manifest(corpusDir() / "expected.txt");
    std::string file;
    int line = 0;
    int pages = 0;
    std::string header;
    // Leading lines that start with '#' are skipped as header; after that the manifest is read as
    // pairs of file name and line.
    while (manifest >> std::ws && manifest.peek() == '#')
        std::getline(manifest, header);
    while (manifest >> file >> line) {
        ++pages;
        const PageCheckResult result = checkPage(readFile(corpusDir() / file));
        EXPECT_EQ(result.dialect, PageDialect::Html5) << file;
        if (line == 0) {
            EXPECT_TRUE(result.problems.empty()) << file << "\n" << describe(result.problems);
            continue;
        }
        ASSERT_FALSE(result.problems.empty()) << file;
        EXPECT_EQ(result.problems.front().line, line) << file << "\n" << describe(result.problems);
        EXPECT_EQ(result.problems.front().severity, ProblemSeverity::Error) << file;
        // One row per seeded fault.
        EXPECT_EQ(result.problems.size(), 1u) << file << "\n" << describe(result.problems);
    }
    // Also fails when the manifest cannot be opened or stops early, since fewer pages are then
    // read.
    EXPECT_EQ(pages, 11);
}

// One unclosed element early in a long page: the library reports it thousands of times, the panel once.
TEST(PageCheck, LongCascadeIsOneRow)
{
    std::string page = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p>start</p>\n<font color=red>\n";
    for (int i = 0; i < 2000; ++i)
        page += "<section><h2>Part</h2>\n<p>Text with <a href=\"x.html\">a link</a>.</p></section>\n";
    page += "</body></html>\n";
    const PageCheckResult result = checkPage(page);
    EXPECT_GT(result.reportsSeen, 2000u);
    ASSERT_EQ(result.problems.size(), 1u) << describe(result.problems);
    EXPECT_EQ(result.problems[0].line, 4);
    EXPECT_EQ(result.problems[0].message, "<font> is opened here but never closed");
}

TEST(PageCheck, CancelledCheckStopsAndSaysSo)
{
    std::string page = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n";
    for (int i = 0; i < 20000; ++i)
        page += "<p>Text <b>bold</b></p>\n";
    PageCheckControl control;
    // Setting cancelled before the call stops the check early: the result says so, and bytesRead
    // stays below the page size, so not all of the page was read.
    control.cancelled = true;
    const PageCheckResult result = checkPage(page, &control);
    EXPECT_TRUE(result.cancelled);
    EXPECT_LT(control.bytesRead.load(), page.size());
}
