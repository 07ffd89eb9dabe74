// What typing ">" and "</" add, for each place the caret can be in, in both letter cases.

#include "core/tagclosing.h"

#include <gtest/gtest.h>

#include "zonedpage.h"

using namespace scrivlet;
using scrivlet::testing::ZonedPage;

namespace {

// One case of the table tests: before is coloured into zones by ZonedPage and the caret sits at
// its end, while after is handed over as plain text. The what label is streamed into each failing
// expectation, so the loop goes on and still names the failing row.
struct Row {
    const char* what;
    const char* before; // the page up to the caret
    const char* after;  // the page after the caret
    // An empty string means the key adds nothing. In the slash tests the typed "/" is not part of
    // it: for "<ul><li>one<" the expected text is "li>".
    const char* added;  // what the key adds after the caret
};

} // namespace

// Rows above the blank line expect an end tag; rows below expect nothing. The two "follows" rows
// show the rule for after. An end tag of the same name suppresses the addition only when nothing
// but blanks stands before it, and its name is compared without regard to case. So "x</div>" and
// "</bdi>" after the caret still get "</div>" and "</b>".
TEST(TagClosing, GreaterThanClosesTheStartTagJustTyped)
{
    // The zones keep a ">" inside a finished quoted value ("x > y") from ending the tag. They also
    // mark comment, doctype and script stretches, where nothing may be added.
    const Row rows[] = {
        {"plain start tag", "<p>x <div", "", "</div>"},
        {"upper case kept", "<P>x <DIV", "", "</DIV>"},
        {"mixed case kept", "<Div", "", "</Div>"},
        {"attributes", "<div class=\"a\" id='b' hidden", "", "</div>"},
        {"a > inside a finished value", "<a title=\"x > y\"", "", "</a>"},
        {"unquoted value ending in a slash", "<a href=/x/", "", "</a>"},
        {"custom element", "<my-widget data-x=1", "", "</my-widget>"},
        {"the script start tag itself", "<script", "", "</script>"},
        {"a different end tag follows", "<div", "</span>", "</div>"},
        {"a longer name follows", "<b", "</bdi>", "</b>"},
        {"its end tag follows later only", "<div", "x</div>", "</div>"},
        {"tags open around it", "<ul><li><b", "", "</b>"},
        {"after a closed style element", "<style>p { }</style><div", "", "</div>"},

        {"void element", "<br", "", ""},
        {"void element in upper case", "<IMG SRC=\"a.png\"", "", ""},
        {"void element with attributes", "<input type=checkbox checked", "", ""},
        {"obsolete void element", "<Param name=\"a\" value=\"b\"", "", ""},
        {"self-closed", "<x-icon /", "", ""},
        {"self-closed without blank", "<div/", "", ""},
        {"inside a double-quoted value", "<a title=\"x", "", ""},
        {"inside a single-quoted value", "<a title='x", "", ""},
        {"end tag", "<div></div", "", ""},
        {"tag already finished", "<b>", "", ""},
        {"in text", "<p>a ", "", ""},
        {"no name yet", "<", "", ""},
        {"not a name", "<1", "", ""},
        {"in a comment", "<!-- <div", "", ""},
        {"in a finished comment's text", "<!-- x --> a ", "", ""},
        {"doctype", "<!DOCTYPE html", "", ""},
        {"in a script", "<script>if (a ", "", ""},
        {"a tag-like text in a script", "<script>s = '<b", "", ""},
        {"in a style element", "<style>p <b", "", ""},
        {"in a textarea", "<textarea><b", "", ""},
        {"in a title", "<TITLE>Me <B", "", ""},
        {"its end tag follows", "<div", "</div>", ""},
        {"its end tag follows after blanks", "<li", "\r\n  </LI>", ""},
        {"its end tag with a blank follows", "<p", "</p >", ""},
    };
    // Each page lives for one pass of the loop, so the view taken from it is used only inside that
    // pass.
    for (const Row& row : rows) {
        const ZonedPage page(row.before);
        EXPECT_EQ(endTagForGreaterThan(page.view(), row.after), row.added) << row.what;
    }
}

// The page ends with "<" and the key is "/", so the expected text is the rest of an end tag,
// spelled as the start tag was. Elements already closed are passed over, as are void and
// self-closed tags and tags inside comments or scripts. In "<section><div><p>a</div><", the stray
// "</div>" closes div and p together, so section is what remains.
TEST(TagClosing, SlashAfterLessThanCompletesTheInnermostOpenElement)
{
    const Row rows[] = {
        {"innermost", "<ul><li>one<", "", "li>"},
        {"upper case as its start tag", "<UL><LI>one<", "", "LI>"},
        {"closed elements passed over", "<ul><li>one</li><li>two</li><", "", "ul>"},
        {"same name nested", "<div><div>a</div><", "", "div>"},
        {"void elements close nothing", "<div><br><img src=x><hr/><", "", "div>"},
        {"self-closed tags close nothing", "<div><x-a/><", "", "div>"},
        {"element inside a closed one", "<section><div><p>a</div><", "", "section>"},
        {"stray end tag", "<section><span>x</b></span><", "", "section>"},
        {"tags in comments do not count", "<div><!-- <p> --><", "", "div>"},
        {"tags in scripts do not count", "<div><script>s = '<p>';</script><", "", "div>"},
        {"attributes with a > in a value", "<a title=\"1 > 0\">x<", "", "a>"},
        {"after a finished element in text", "<p>x</p>", "", ""},

        {"nothing open", "text <", "", ""},
        {"everything closed", "<b>x</b><", "", ""},
        {"in a comment", "<div><!-- <", "", ""},
        {"in a script", "<script>if (a <", "", ""},
        {"not after a tag's <", "<div>a", "", ""},
        {"the name already follows", "<li>one<", "li>", ""},
        {"the name already follows, other case", "<li>one<", "LI>", ""},
        {"a longer name follows", "<b>x<", "bdi>", "b>"},
    };
    // None of these rows has the element's own end tag right at the caret, so each completion
    // replaces nothing.
    for (const Row& row : rows) {
        const ZonedPage page(row.before);
        const EndTagCompletion completion = endTagCompletionForSlash(page.view(), row.after);
        EXPECT_EQ(completion.added, row.added) << row.what;
        EXPECT_EQ(completion.replacedAfter, 0u) << row.what;
    }
}

// replaced is the number of bytes after the caret that the completion takes over. For "<p>x<"
// followed by "</p>", the result is "p>" replacing the 4 bytes of "</p>".
TEST(TagClosing, SlashBeforeTheSameEndTagTakesItsPlace)
{
    // "<p>" added "</p>" after the caret; typing "</" before it must not leave a second one.
    struct Case {
        const char* what;
        const char* before;
        const char* after;
        const char* added;
        // Only an end tag for the same element that begins exactly at the caret is taken over. It
        // counts up to and including its ">", which gives 5 for "</li>" and 7 for "</div >". A
        // leading newline, an outer element's tag or a longer name leaves the count at 0.
        std::size_t replaced;
    };
    const Case cases[] = {
        {"the end tag added on >", "<p>x<", "</p>", "p>", 4},
        {"in another case, text after it", "<UL><LI>one<", "</li>\n</UL>", "LI>", 5},
        {"with a blank in it", "<div>a<", "</div >", "div>", 7},
        {"an outer element's end tag stays", "<p>x <b>y<", "</p>", "b>", 0},
        {"after blanks it stays", "<li>one<", "\n</li>", "li>", 0},
        {"a longer name stays", "<b>x<", "</bdi>", "b>", 0},
    };
    for (const Case& c : cases) {
        const ZonedPage page(c.before);
        const EndTagCompletion completion = endTagCompletionForSlash(page.view(), c.after);
        EXPECT_EQ(completion.added, c.added) << c.what;
        EXPECT_EQ(completion.replacedAfter, c.replaced) << c.what;
    }
}

// The end of the stretch, page.text.size(), is given as the position. The leading "</b>" has no
// start tag inside the stretch, so no open b is inferred from it.
TEST(TagClosing, AnElementOpenedBeforeTheStretchIsNotSeen)
{
    // The editor hands over a bounded stretch before the caret: an element opened before it is not
    // known, and nothing is guessed.
    const ZonedPage page("</b>text <");
    EXPECT_EQ(endTagCompletionForSlash(page.view(), "").added, "");
    EXPECT_FALSE(innermostOpenElement(page.view(), page.text.size()).has_value());
}

// readTag reads from offset 0 up to the given limit. end is the offset just past ">", or the limit
// when the tag is unfinished. For "</DIV >x", end is 7 and leaves out the x. A "/" inside an
// unquoted value ("href=/x/") does not make the tag self-closing. An unfinished quoted value sets
// inValue, but an unfinished unquoted one does not.
TEST(HtmlTags, ReadTagFollowsQuotesAndSlashes)
{
    struct TagRow {
        const char* text;
        const char* name;
        bool closing, selfClosing, complete, inValue;
        std::size_t end;
    };
    const TagRow rows[] = {
        {"<div>", "div", false, false, true, false, 5},
        {"</DIV >x", "DIV", true, false, true, false, 7},
        {"<a title=\"a>b\" href='/'>", "a", false, false, true, false, 24},
        {"<br/>", "br", false, true, true, false, 5},
        {"<a href=/x/>", "a", false, false, true, false, 12},
        {"<img src = \"x\" />", "img", false, true, true, false, 17},
        {"<a title=\"x", "a", false, false, false, true, 11},
        {"<p class=a", "p", false, false, false, false, 10},
    };
    for (const TagRow& row : rows) {
        const std::optional<HtmlTag> tag = readTag(row.text, 0, std::string_view(row.text).size());
        ASSERT_TRUE(tag.has_value()) << row.text;
        EXPECT_EQ(tag->name, row.name) << row.text;
        EXPECT_EQ(tag->closing, row.closing) << row.text;
        EXPECT_EQ(tag->selfClosing, row.selfClosing) << row.text;
        EXPECT_EQ(tag->complete, row.complete) << row.text;
        EXPECT_EQ(tag->inValue, row.inValue) << row.text;
        EXPECT_EQ(tag->end, row.end) << row.text;
    }
    // Each of these is rejected: nothing after "<", a blank or a digit after it, a comment, an end
    // tag with no name, and text whose offset 0 is not "<".
    for (const char* notATag : {"<", "< div>", "<1>", "<!-- x -->", "</>", "x<div>"})
        EXPECT_FALSE(readTag(notATag, 0, std::string_view(notATag).size()).has_value()) << notATag;
}
