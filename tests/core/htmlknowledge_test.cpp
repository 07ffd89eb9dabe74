// The tables of HTML the editor completes from: elements, void elements, attributes, named
// character references.

#include "core/htmlelements.h"
#include "core/htmlentities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace scrivlet;

TEST(HtmlKnowledge, ElementsAndVoidElements)
{
    const auto elements = htmlElementNames();
    EXPECT_TRUE(std::is_sorted(elements.begin(), elements.end()));
    // adjacent_find returns end only when no two neighbours are equal, which in a sorted list
    // means every name appears once.
    EXPECT_EQ(std::adjacent_find(elements.begin(), elements.end()), elements.end());
    for (const char* name : {"a", "div", "h6", "section", "template", "wbr", "svg"})
        EXPECT_NE(std::find(elements.begin(), elements.end(), name), elements.end()) << name;
    // The void elements of HTML, then the obsolete ones that still take no end tag, in any case.
    for (const char* name : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
                             "track", "wbr", "BR", "Img", "param", "FRAME", "keygen"})
        EXPECT_TRUE(isVoidElement(name)) << name;
    // Only whole names match: "brx" and "b r" are refused, and so is the empty name.
    for (const char* name : {"div", "p", "li", "b", "script", "colgroup", "brx", "b r", ""})
        EXPECT_FALSE(isVoidElement(name)) << name;
}

TEST(HtmlKnowledge, AttributesOfAnElementAreItsOwnAndTheGlobalOnes)
{
    // The element name is taken in any case; the list must be sorted and unique, because the
    // checks below use binary_search.
    const std::vector<std::string_view> img = htmlAttributesOf("IMG");
    EXPECT_TRUE(std::is_sorted(img.begin(), img.end()));
    EXPECT_EQ(std::adjacent_find(img.begin(), img.end()), img.end());
    for (const char* name : {"alt", "src", "srcset", "class", "id", "style", "onclick"})
        EXPECT_TRUE(std::binary_search(img.begin(), img.end(), name)) << name;
    EXPECT_FALSE(std::binary_search(img.begin(), img.end(), "href"));

    // An element not in the tables still gets the global attributes, but none of img's own.
    const std::vector<std::string_view> unknown = htmlAttributesOf("x-widget");
    EXPECT_TRUE(std::binary_search(unknown.begin(), unknown.end(), "class"));
    EXPECT_FALSE(std::binary_search(unknown.begin(), unknown.end(), "src"));
}

TEST(HtmlKnowledge, EveryNamedCharacterReferenceInByteOrder)
{
    const auto entities = htmlEntities();
    EXPECT_EQ(entities.size(), 2231u); // the standard's list, legacy names without ";" included
    EXPECT_TRUE(std::is_sorted(entities.begin(), entities.end(),
                               [](const HtmlEntity& a, const HtmlEntity& b) { return a.name < b.name; }));
    // lower_bound relies on the order just checked; a hit that is not an exact match gives
    // "(none)", so "nosuch;" lands between names but still fails.
    auto textOf = [&](std::string_view name) {
        const auto it = std::lower_bound(entities.begin(), entities.end(), name,
                                         [](const HtmlEntity& e, std::string_view n) { return e.name < n; });
        return it != entities.end() && it->name == name ? std::string(it->text) : std::string("(none)");
    };
    EXPECT_EQ(textOf("amp;"), "&");
    // The legacy name without ";" is its own entry with the same text as "amp;".
    EXPECT_EQ(textOf("amp"), "&");
    EXPECT_EQ(textOf("nbsp;"), "\u00a0");
    EXPECT_EQ(textOf("Aacute;"), "\u00c1");
    EXPECT_EQ(textOf("aacute;"), "\u00e1");
    EXPECT_EQ(textOf("NotEqualTilde;"), "\u2242\u0338"); // two characters
    // A reference may also stand for plain ASCII letters, here two of them.
    EXPECT_EQ(textOf("fjlig;"), "fj");
    EXPECT_EQ(textOf("nosuch;"), "(none)");
}
