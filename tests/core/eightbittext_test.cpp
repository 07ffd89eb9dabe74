/*
 * Tests toEightBitHtml, which turns UTF-16 text into bytes for an 8-bit page. Code points up to
 * U+00FF become their single byte, and every other code point becomes a decimal reference. A
 * surrogate pair is joined into one code point first, and an unpaired surrogate comes out as
 * U+FFFD.
 */
#include "core/eightbittext.h"

#include <gtest/gtest.h>

using namespace scrivlet;

TEST(EightBitText, CharactersBecomeBytesOrReferences)
{
    struct Row {
        const char* what;
        std::u16string text;
        std::string bytes;
    };
    // The NUL row gives both strings an explicit length of 5, because building them from the bare
    // literals would stop at the embedded NUL.
    const Row rows[] = {
        {"ASCII unchanged", u"<p title=\"a\">", "<p title=\"a\">"},
        {"Latin-1 letter is its one byte, not UTF-8", u"caf\u00e9", "caf\xe9"},
        {"last Latin-1 character U+00FF stays a byte", u"\u00ff", "\xff"},
        {"first character beyond Latin-1 is a reference", u"\u0100", "&#256;"},
        {"euro sign is a decimal reference, not \"?\"", u"5 \u20ac!", "5 &#8364;!"},
        {"surrogate pair is one character", u"a\U0001F600b", "a&#128512;b"},
        {"last code point", u"\U0010FFFF", "&#1114111;"},
        {"lone high surrogate is the replacement character", u"a\xd83d" "b", "a&#65533;b"},
        {"high surrogate at the end", u"a\xd83d", "a&#65533;"},
        {"lone low surrogate", u"\xde00x", "&#65533;x"},
        {"reversed pair is two lone halves", u"\xde00\xd83d", "&#65533;&#65533;"},
        {"NUL and control characters kept as bytes", std::u16string(u"a\0\r\n\x7f", 5),
         std::string("a\0\r\n\x7f", 5)},
        {"empty text", u"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(toEightBitHtml(row.text), row.bytes) << row.what;
}
