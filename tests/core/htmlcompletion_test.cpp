// Which names are offered after "<", a blank in a start tag and "&", and how they are spelt.

#include "core/htmlcompletion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "zonedpage.h"

using namespace scrivlet;
using scrivlet::testing::ZonedPage;

TEST(HtmlCompletion, WhatEachKeyOffersWhere)
{
    struct Row {
        const char* what;
        const char* before;
        char key;
        NameKind kind;
        const char* element;
    };
    // Each row types one key after the text in before; element is given only for attributes and
    // keeps the case as typed, so "A" stays "A".
    const Row rows[] = {
        {"< in text", "<p>a ", '<', NameKind::Element, ""},
        {"< right after a tag", "<p>", '<', NameKind::Element, ""},
        {"< at the start", "", '<', NameKind::Element, ""},
        {"< in a comment", "<!-- ", '<', NameKind::None, ""},
        {"< in a script", "<script>if (a ", '<', NameKind::None, ""},
        {"< inside a tag", "<a href=x ", '<', NameKind::None, ""},
        {"blank after the name", "<img", ' ', NameKind::Attribute, "img"},
        {"blank after an attribute", "<A HREF=\"x\"", ' ', NameKind::Attribute, "A"},
        {"blank in a quoted value", "<a title=\"x", ' ', NameKind::None, ""},
        {"blank in an end tag", "</p", ' ', NameKind::None, ""},
        {"blank in text", "<p>a", ' ', NameKind::None, ""},
        {"blank after a finished tag", "<p>", ' ', NameKind::None, ""},
        {"blank in a script", "<script>x =", ' ', NameKind::None, ""},
        {"& in text", "<p>a ", '&', NameKind::Entity, ""},
        {"& in a quoted value", "<a href=\"?a=1", '&', NameKind::Entity, ""},
        {"& in a comment", "<!-- a", '&', NameKind::None, ""},
        {"& in a script", "<script>a ", '&', NameKind::None, ""},
        {"a letter", "<", 'd', NameKind::None, ""},
    };
    for (const Row& row : rows) {
        // page is the text as it was, whose view is passed; withKey adds the key, and its last
        // zone is passed.
        const ZonedPage page(row.before);
        const ZonedPage withKey(std::string(row.before) + row.key);
        // Only "<", a blank and "&" open a list; the row typing 'd' after "<" shows another key
        // gives None.
        const NameCompletion c = completionAfter(row.key, page.view(), withKey.zones.back());
        EXPECT_EQ(c.kind, row.kind) << row.what;
        EXPECT_EQ(c.element, row.element) << row.what;
    }
}

TEST(HtmlCompletion, NamesFollowTheTagCaseExceptCharacterReferences)
{
    // The second argument chooses lower case when true, as the lower list holds "blockquote" and
    // the upper one "BLOCKQUOTE".
    const std::vector<std::string> lower = completionNames({NameKind::Element, {}}, true);
    const std::vector<std::string> upper = completionNames({NameKind::Element, {}}, false);
    ASSERT_EQ(lower.size(), upper.size());
    EXPECT_TRUE(std::is_sorted(upper.begin(), upper.end()));
    EXPECT_TRUE(std::binary_search(lower.begin(), lower.end(), "blockquote"));
    EXPECT_TRUE(std::binary_search(upper.begin(), upper.end(), "BLOCKQUOTE"));
    EXPECT_TRUE(std::binary_search(upper.begin(), upper.end(), "H1"));

    const std::vector<std::string> attributes = completionNames({NameKind::Attribute, "A"}, false);
    EXPECT_TRUE(std::binary_search(attributes.begin(), attributes.end(), "HREF"));
    EXPECT_TRUE(std::binary_search(attributes.begin(), attributes.end(), "ONCLICK"));

    // "Aacute;" and "aacute;" are different characters: the case option leaves them alone. The full
    // form of a name comes first, so that typing "amp" offers "amp;".
    const std::vector<std::string> entities = completionNames({NameKind::Entity, {}}, false);
    // at gives a name's index, or the list's length when the name is absent, so a missing name
    // lands after everything.
    auto at = [&](const char* name) { return std::find(entities.begin(), entities.end(), name) - entities.begin(); };
    EXPECT_LT(at("Aacute;"), at("Aacute"));
    EXPECT_LT(at("Aacute"), at("aacute;"));
    // The full form sits right before its bare form, one index apart, and both come before the
    // next name "and;".
    EXPECT_EQ(at("amp;") + 1, at("amp"));
    EXPECT_LT(at("amp"), at("and;"));
    // Since at returns the length for a missing name, this passes only if "ang;" is present.
    EXPECT_LT(at("ang;"), entities.end() - entities.begin());
}

TEST(HtmlCompletion, TypedAheadCharactersThatMayStartAName)
{
    // The typed-ahead text may be empty; hyphens may sit inside element and attribute names and
    // ";" inside an entity, but "/", ">", "=" or a blank mean no name can follow.
    EXPECT_TRUE(mayStartName(NameKind::Element, ""));
    EXPECT_TRUE(mayStartName(NameKind::Element, "my-el"));
    EXPECT_TRUE(mayStartName(NameKind::Attribute, "data-x"));
    EXPECT_TRUE(mayStartName(NameKind::Entity, "amp;"));
    EXPECT_FALSE(mayStartName(NameKind::Element, "/"));
    EXPECT_FALSE(mayStartName(NameKind::Element, "div>"));
    EXPECT_FALSE(mayStartName(NameKind::Attribute, "a="));
    EXPECT_FALSE(mayStartName(NameKind::Entity, "a b"));
}
