/*
 * Checks measureNesting, which reports how deep a page's elements nest and the line where a given
 * limit is first passed. It also checks checkPage on pages near and past that limit. The first two
 * tests call measureNesting directly on tabled pages. The third runs checkPage on a thread with
 * the stack size CheckStackBytes, for the deepest page a check still takes on and for one far
 * deeper. The deeper page must come back as a single problem row.
 */
#include "core/pagenesting.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "core/pagecheck.h"

namespace scrivlet {
namespace {

// Appends `unit` `times` times into one string; reserving the full size first means the appends
// never reallocate, and a count of 0 gives an empty string.
std::string repeat(std::string_view unit, std::size_t times)
{
    std::string text;
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Every case uses a limit of 100, far above its expected depth, so the full nesting is reported.
// For example, in "<div><b><i>x</div><div>y</div>" the div, b and i are open together (3); the
// first </div> closes all three and the second div only reaches 1, so 3 is the maximum.
TEST(PageNesting, CountsWhatAParserNests)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t depth;
    } const cases[] = {
        {"closed elements side by side", "<div><p>a</p></div><div>b</div>", 2},
        {"void elements and self-closed tags hold nothing", "<div><br><img src=x><hr/><span/></div>", 1},
        {"an end tag closes what opened inside it", "<div><b><i>x</div><div>y</div>", 3},
        {"an end tag with nothing of its name open closes nothing", "<div></span><b>", 2},
        {"list items, paragraphs and cells stand side by side", "<ul><li>a<li><p>b<p>c<li>d</ul>", 3},
        {"a table with its end tags left out", "<table><tr><td>a<td><p>b<tr><th>c<tbody><tr><td>d</table>", 4},
        {"a list item in a definition in a list item nests", "<li><dd><li><dd>", 4},
        {"comments, doctypes and scripts hold no tags", "<!DOCTYPE html><!-- <div><div> --><script>'<div>'</script><b>",
         1},
        {"a style's text ends only at its own end tag", "<style>a{}</b></style><i>", 1},
        {"names in any case", "<DIV><Div></div><div>", 2},
        {"a '<' inside a tag starts the next one", "<div <div <div>", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measureNesting(c.text, 100).depth, c.depth) << c.what;
}

TEST(PageNesting, StopsWhereThePageGoesPastTheLimit)
{
    const std::string page = "<html>\n<body>\n" + repeat("<div>", 10) + "\n" + repeat("<b>", 1000);
    const PageNesting nesting = measureNesting(page, 50);
    EXPECT_EQ(nesting.line, 4);
    EXPECT_EQ(nesting.depth, 51u);
    // With a limit the page never passes, the reported line is 0.
    EXPECT_EQ(measureNesting(page, 5000).line, 0);
}

// Runs `work` on a thread with the stack a check's thread has.
void onCheckStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, CheckStackBytes);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create takes; it
    // turns the void* back into the std::function and calls it.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    // Joining before returning keeps `work`, held only by reference, alive while the thread runs,
    // and makes its EXPECT results land before the next unit starts.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(PageNesting, TheDeepestPageCheckedFitsTheCheckStackAndDeeperOnesGetOneRow)
{
    // The nestings that cost the checking library the most stack, each as deep as a check takes on
    // (repeated until one more would go past it) and far deeper, as a hostile page nests them.
    const char* const units[] = {
        "<div>",
        "<b>",
        "<table><tr><td>",
        "<ul><li>",
        "<q>",
        "<td><div><li>",
        "<li><dd>",
        "<div <div ",
        "<li><caption>",
        "<div><li><dd><td>",
        "<table><td><table><td>"};
    for (const char* unit : units) {
        const std::string head = "<!DOCTYPE html>\n<title>x</title>\n";
        // SIZE_MAX as the limit keeps measureNesting from stopping early; dividing the depth of 8
        // copies by 8 gives the average depth one copy adds.
        const std::size_t perUnit = measureNesting(repeat(unit, 8), SIZE_MAX).depth / 8;
        ASSERT_GT(perUnit, 0u) << unit;
        // Integer division rounds down, so the copies never nest past MaxCheckedNesting. For
        // example, at 3 per copy and a limit of 10000, 3333 copies reach 9999. The ASSERT above
        // keeps this from dividing by zero.
        const std::string deepest = head + repeat(unit, MaxCheckedNesting / perUnit);
        const std::string hostile = head + repeat(unit, 120000);
        onCheckStack([&] {
            const PageCheckResult checked = checkPage(deepest);
            EXPECT_FALSE(checked.problems.empty()) << unit; // checked: the library reports the open elements
            const PageCheckResult refused = checkPage(hostile);
            ASSERT_EQ(refused.problems.size(), 1u) << unit;
            EXPECT_EQ(refused.problems[0].line, 3) << unit;
            EXPECT_NE(refused.problems[0].message.find("nest more than 10000 deep"), std::string::npos)
                << refused.problems[0].message;
        });
    }
}

} // namespace
} // namespace scrivlet
