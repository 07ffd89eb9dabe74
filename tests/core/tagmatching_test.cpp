// The tag at the caret and its partner, found whole or stretch by stretch.

#include "core/tagmatching.h"

#include <gtest/gtest.h>

#include "zonedpage.h"

using namespace scrivlet;
using scrivlet::testing::ZonedPage;

namespace {

// Stands for "no position" in caret, partner and tagStart alike.
constexpr std::size_t None = std::string::npos;

// A page written with "|" at the caret and "#" before the expected partner's "<".
struct Marked {
    ZonedPage page;
    std::size_t caret = None;
    std::size_t partner = None;
};

// The markers are dropped and their positions become offsets into the remaining text. For
// "<div|>x#</div>" the text is "<div>x</div>", with caret 4 and partner 6. A marker left out stays
// None, which the rows use for "no partner".
Marked unmark(std::string_view markup)
{
    std::string text;
    std::size_t caret = None, partner = None;
    for (const char c : markup) {
        if (c == '|')
            caret = text.size();
        else if (c == '#')
            partner = text.size();
        else
            text.push_back(c);
    }
    return {ZonedPage(text), caret, partner};
}

// Runs the search over the page in stretches of `step` bytes, as the editor does in idle time.
std::size_t partnerOf(const ZonedPage& page, const HtmlTag& tag, std::size_t step)
{
    // A forward search walks from tag.end to the page's end, and a backward one from tag.start
    // down to 0. A partner's start is relative to its stretch, so from is added to it.
    TagPartnerSearch search(tag);
    const ZonedText whole = page.view();
    auto stretch = [&](std::size_t from, std::size_t to) {
        return ZonedText{whole.text.substr(from, to - from), whole.zones.substr(from, to - from)};
    };
    std::size_t length = step;
    if (search.forward()) {
        for (std::size_t from = tag.end; from < whole.size();) {
            const std::size_t to = std::min(whole.size(), from + length);
            const TagPartnerSearch::Step found = search.search(stretch(from, to));
            if (found.partner)
                return from + found.partner->start;
            if (to == whole.size())
                break;
            // resume is how far the search got into the stretch. Zero means it could not go on,
            // for example when a tag is cut at the stretch's end. The same start is then retried
            // with a doubled length; otherwise the loop would repeat forever.
            length = found.resume == 0 ? 2 * length : step;
            from += found.resume;
        }
        return None;
    }
    for (std::size_t to = tag.start; to > 0;) {
        const std::size_t from = to > length ? to - length : 0;
        const TagPartnerSearch::Step found = search.search(stretch(from, to));
        if (found.partner)
            return from + found.partner->start;
        if (from == 0)
            break;
        // Backwards, the unread part is the front of the stretch. For to 10 and a step of 5, the
        // stretch is [5,10). A resume of 2 makes the next end 7, and a resume of 5 means nothing
        // was read, so the length doubles.
        length = found.resume == to - from ? 2 * length : step;
        to = from + found.resume;
    }
    return None;
}

} // namespace

TEST(TagMatching, PartnersAcrossNestingCommentsAndScripts)
{
    const char* const rows[] = {
        "<div|>x#</div>",
        "|<div><div>a</div><p>b</p>#</div>",
        "#<div><div>a</div></div|>",
        "<div><div|>a#</div></div>",
        "<DIV class=\"a\"|>x#</div>",
        "#<Ul><li>a</li></uL|>",
        "<div|><!-- </div> --><script>if (a</div) {}</script>#</div>",
        "<p|><p/>x#</p>",
        "<a title=\"</a>\"|>x#</a>",
        "#<b>x|</b>", // the caret before an end tag's "<" is in the end tag
        "<li|>one<li>two",
        "#<p>a</p|>",
        "x</p|>",
        "<div|><div>x</div>",
    };
    for (const char* row : rows) {
        const Marked m = unmark(row);
        const std::optional<HtmlTag> tag = tagAtCaret(m.page.view(), m.caret);
        ASSERT_TRUE(tag.has_value()) << row;
        // A step longer than the page gives one stretch. Steps of 5 and 2 cut tags, comments and
        // the script across stretches, and the partner must still be found at the same offset.
        for (std::size_t step : {m.page.text.size() + 1, std::size_t(5), std::size_t(2)})
            EXPECT_EQ(partnerOf(m.page, *tag, step), m.partner) << row << " in stretches of " << step;
    }
}

// The tag at the caret runs from just before its "<" to just after its ">". A caret inside a
// comment, inside script content or in text between tags finds none.
TEST(TagMatching, TheCaretIsInATagFromItsLessThanToAfterItsGreaterThan)
{
    struct Row {
        const char* markup;
        std::size_t tagStart; // None: the caret is in no tag
    };
    const Row rows[] = {
        {"|<b>x</b>", 0},  {"<b|>x</b>", 0},   {"<b>|x</b>", 0},   {"<b>x|</b>", 4},
        {"<b>x</b>|", 4},  {"<b>x|y</b>", None}, {"<a href=\"x|y\">", 0}, {"<!-- <b|> -->", None},
        {"<script>a <b| c</script>", None},  {"<b><i|>", 3},
    };
    for (const Row& row : rows) {
        const Marked m = unmark(row.markup);
        const std::optional<HtmlTag> tag = tagAtCaret(m.page.view(), m.caret);
        EXPECT_EQ(tag ? tag->start : None, row.tagStart) << row.markup;
    }
}
