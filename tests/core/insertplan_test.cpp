/*
 * Checks planInsertion, which turns a selection, an opening text and an optional closing text into
 * a list of insertions and a caret position. The table test applies each plan to a fixed string
 * with the local apply helper and compares the text and caret. A second test uses a position of
 * 100 × 2^30 to show that a plan holds only positions and tag texts, never the selected text, and
 * that its edits come back to front.
 */
#include "core/insertplan.h"

#include <gtest/gtest.h>

#include <string>

using namespace scrivlet;

namespace {

// Applies the plan to a plain string, as an editor would.
std::string apply(std::string doc, const InsertionPlan& plan)
{
    // Inserts in the order the plan lists them, without shifting later positions; the text comes
    // out right only because the plan puts the later position first, as the second test checks, so
    // one insertion never moves the next.
    for (const InsertionPlan::Edit& e : plan.edits)
        doc.insert(static_cast<std::size_t>(e.pos), e.text);
    return doc;
}

} // namespace

TEST(InsertionPlan, OutcomeTable)
{
    struct Row {
        const char* what;
        Position s1, s2;
        const char* open;
        std::optional<std::string_view> close;
        std::string doc;
        Position caret;
    };
    // Document "one two three"; "two" is [4, 7).
    const Row rows[] = {
        {"selection and closing text: caret after the closing text", 4, 7, "<b>", "</b>",
         "one <b>two</b> three", 14},
        {"selection, no closing text: caret after the selected text", 4, 7, "<br>", std::nullopt,
         "one <br>two three", 11},
        {"no selection, closing text: caret after the closing text, not between", 4, 4, "<h1>", "</h1>",
         "one <h1></h1>two three", 13},
        {"no selection, no closing text: caret after the opening text", 4, 4, "<hr>", std::nullopt,
         "one <hr>two three", 8},
        {"reversed selection direction reads as the same range", 7, 4, "<b>", "</b>",
         "one <b>two</b> three", 14},
        {"whole document", 0, 13, "<p>", "</p>", "<p>one two three</p>", 20},
        {"empty opening text: text unchanged, caret after the selection", 4, 7, "", std::nullopt,
         "one two three", 7},
        {"empty opening text, closing text given", 4, 7, "", "</i>", "one two</i> three", 11},
        {"all empty at a caret: nothing changes", 4, 4, "", std::nullopt, "one two three", 4},
    };
    // Worked caret for the first row: the selection ends at 7, the 3-byte <b> moves that end to
    // 10, and the 4-byte </b> puts the caret at 14. With <br> and no closing text it stops at 7 +
    // 4 = 11, and a bare caret at 4 with <h1></h1> lands at 4 + 4 + 5 = 13, after the closing
    // text.
    for (const Row& row : rows) {
        const InsertionPlan plan = planInsertion(row.s1, row.s2, row.open, row.close);
        EXPECT_EQ(apply("one two three", plan), row.doc) << row.what;
        EXPECT_EQ(plan.caret, row.caret) << row.what;
        // An empty opening or closing text adds no edit, so the all-empty row leaves a plan with
        // no edits.
        for (const InsertionPlan::Edit& e : plan.edits)
            EXPECT_FALSE(e.text.empty()) << row.what << ": an empty text makes no edit";
    }
}

TEST(InsertionPlan, CostDoesNotDependOnTheSelection)
{
    // A selection far larger than any buffer: the plan holds only the two tag texts and positions.
    const Position big = Position{100} << 30;
    const InsertionPlan plan = planInsertion(big, 10, "<b>", "</b>");
    // The larger position takes the closing text and comes first, whichever way round the two
    // positions were passed.
    ASSERT_EQ(plan.edits.size(), 2u);
    EXPECT_EQ(plan.edits[0].pos, big);
    EXPECT_EQ(plan.edits[0].text, "</b>");
    EXPECT_EQ(plan.edits[1].pos, 10);
    EXPECT_EQ(plan.edits[1].text, "<b>");
    // big + 7 is the selection end plus the 3 bytes of <b> and the 4 of </b>.
    EXPECT_EQ(plan.caret, big + 7);
}
