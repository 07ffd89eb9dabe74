/*
 * Tests the charset layer from label lookup to a byte-exact round trip. It covers the names
 * charsetForLabel accepts and charsetName returns, the meta prescan in declaredCharset, and the
 * order in which chooseCharset picks a charset and the rule it reports. It also decodes with
 * decodeText or a CharsetDecoder and encodes back with encodeText or a CharsetEncoder. Each test
 * walks a table of rows and tags every failed expectation with the row's description, so one run
 * reports every broken case instead of stopping at the first. Only the page test reads files from
 * the tests folder; the others keep their input inline.
 */
#include "core/charset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using namespace scrivlet;
using namespace std::literals;

namespace {

// Reads the file in binary mode so the decoder sees the bytes exactly as stored, with no newline
// translation. A file that cannot be opened gives an empty string rather than an error, which is
// why the page test asserts the read is not empty before using it.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Turns an absent charset into the marker "(none)", so a table column can expect either a
// charset's name or no match with a single string comparison.
std::string nameOf(std::optional<Charset> charset)
{
    return charset ? std::string(charsetName(*charset)) : "(none)";
}

// Gives each rule a printable name so EXPECT_STREQ can compare two rules and print both as words
// on failure; the trailing "?" covers any value outside the six listed enumerators.
const char* ruleName(CharsetRule rule)
{
    switch (rule) {
    case CharsetRule::ByteOrderMark:
        return "byte-order mark";
    case CharsetRule::Declared:
        return "declared";
    case CharsetRule::Utf8:
        return "UTF-8";
    case CharsetRule::Guessed:
        return "guessed";
    case CharsetRule::Default:
        return "default";
    case CharsetRule::User:
        return "user";
    }
    return "?";
}

} // namespace

// Each row pairs a label with the charset name it must map to, or "(none)" when it must not match.
// The rows cover aliases, letter case, surrounding spaces, tabs and line breaks, and near
// spellings that must be refused: an extra hyphen, trailing text, non-ASCII bytes inside the
// label, and the empty label.
TEST(Charset, LabelsNameTheEncodingsBrowsersUse)
{
    struct Row {
        std::string_view label;
        const char* charset;
    };
    const Row rows[] = {
        {"iso-8859-1", "windows-1252"},   {"latin1", "windows-1252"},  {"ascii", "windows-1252"},
        {"US-ASCII", "windows-1252"},     {" \tLatin1\r\n ", "windows-1252"},
        {"iso-8859-9", "windows-1254"},   {"utf8", "UTF-8"},           {"x-sjis", "Shift_JIS"},
        {"windows-31j", "Shift_JIS"},     {"gb2312", "GBK"},           {"ks_c_5601-1987", "EUC-KR"},
        {"koi8-ru", "KOI8-U"},            {"unicode", "UTF-16LE"},     {"utf-16", "UTF-16LE"},
        {"tis-620", "windows-874"},       {"logical", "ISO-8859-8-I"}, {"iso-2022-kr", "replacement"},
        {"x-user-defined", "x-user-defined"},
        {"latin-1", "(none)"},            {"utf-8 x", "(none)"},       {"utf\xC4\xB1-8", "(none)"},
        {"", "(none)"},
    };
    // The label is printed between quotes so that leading or trailing whitespace in a failing row
    // stays visible in the message.
    for (const Row& row : rows)
        EXPECT_EQ(nameOf(charsetForLabel(row.label)), row.charset) << '"' << row.label << '"';

    // Each name is also a label of its own encoding, so a name written into a page reads back.
    for (std::size_t i = 0; i < charsetCount; ++i) {
        // Casting every index below charsetCount to Charset relies on the enumerators running from
        // zero to charsetCount - 1 with no gaps. Each name must then read back as the very
        // enumerator it came from, not just as some charset.
        const auto charset = static_cast<Charset>(i);
        EXPECT_EQ(charsetForLabel(charsetName(charset)), charset) << charsetName(charset);
    }
}

// Each row feeds a document head to declaredCharset and names the charset the prescan must report.
// The rows cover attribute syntax, pairing http-equiv with content, which of several declarations
// wins, labels with no converter, and markup that hides a meta, such as comments or another tag's
// attribute value.
TEST(Charset, PrescanFindsTheDeclarationABrowserFinds)
{
    struct Row {
        const char* what;
        std::string head;
        const char* charset;
    };
    // The last two rows bracket the 1024-byte limit. The tag `<meta charset="koi8-r">` is 23 bytes
    // long. After 1000 spaces it ends at byte 1023, inside the limit; after 1010 spaces it ends at
    // byte 1033, outside it.
    const Row rows[] = {
        {"meta charset", R"(<html><head><meta charset="koi8-r">)", "KOI8-R"},
        {"upper case, unquoted", "<META CHARSET=KOI8-R>", "KOI8-R"},
        {"slash before the attribute", "<meta/charset='koi8-r'>", "KOI8-R"},
        {"http-equiv with content",
         R"(<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">)", "windows-1251"},
        {"content before http-equiv", R"(<meta content="text/html;charset=windows-1251" http-equiv=content-type>)",
         "windows-1251"},
        {"quoted label inside content", R"(<meta http-equiv="Content-Type" content="text/html; charset='koi8-r'">)",
         "KOI8-R"},
        {"content without http-equiv does not count", R"(<meta content="text/html; charset=koi8-r">)", "(none)"},
        {"\"charset\" not followed by = is searched past",
         R"(<meta http-equiv="content-type" content="charsetx; charset=koi8-r">)", "KOI8-R"},
        {"content naming no charset", R"(<meta http-equiv="content-type" content="text/html; charset">)", "(none)"},
        {"the first of two same attributes counts", R"(<meta charset="koi8-r" charset="utf-8">)", "KOI8-R"},
        {"an unknown charset attribute is not replaced by content",
         R"(<meta charset="bogus" http-equiv="content-type" content="text/html; charset=koi8-r">)", "(none)"},
        {"an unknown label is passed over for a later meta", R"(<meta charset="bogus"><meta charset="koi8-r">)",
         "KOI8-R"},
        {"a label without a converter is passed over", R"(<meta charset="iso-2022-kr"><meta charset=big5>)", "Big5"},
        {"declared UTF-16 means UTF-8", R"(<meta charset="utf-16le">)", "UTF-8"},
        {"x-user-defined means windows-1252", R"(<meta charset="x-user-defined">)", "windows-1252"},
        {"inside a comment", R"(<!-- <meta charset="koi8-r"> --><p>)", "(none)"},
        {"after a comment", R"(<!-- <meta charset="utf-8"> --><meta charset="koi8-r">)", "KOI8-R"},
        {"\"<!-->\" is a whole comment", R"(<!--><meta charset="koi8-r">)", "KOI8-R"},
        {"inside another tag's attribute", R"(<a title="<meta charset=koi8-r>">x</a>)", "(none)"},
        {"after a processing instruction", R"(<?xml version="1.0"?><meta charset="koi8-r">)", "KOI8-R"},
        {"not a meta element", "<metadata charset=koi8-r>", "(none)"},
        {"cut off by the end", R"(<meta charset="koi8-r)", "(none)"},
        {"ends past the first 1024 bytes", std::string(1010, ' ') + R"(<meta charset="koi8-r">)", "(none)"},
        {"ends within the first 1024 bytes", std::string(1000, ' ') + R"(<meta charset="koi8-r">)", "KOI8-R"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(nameOf(declaredCharset(row.head)), row.charset) << row.what;
}

// Each row gives bytes, the charset chooseCharset must return, and the rule it must credit.
// Together the rows show the ranking: a byte-order mark beats a declaration, and a declaration
// beats bytes that would also be valid UTF-8. With neither, valid UTF-8, plain ASCII included,
// wins over the default.
TEST(Charset, RulesChooseInTheOrderBrowsersFollow)
{
    struct Row {
        const char* what;
        std::string_view bytes;
        const char* charset;
        CharsetRule rule;
    };
    // Rows that hold NUL bytes use the sv suffix so the string_view keeps its full length; built
    // from a plain literal it would stop at the first NUL.
    const Row rows[] = {
        {"UTF-8 mark beats a declaration", "\xEF\xBB\xBF<meta charset=koi8-r>\xC6", "UTF-8",
         CharsetRule::ByteOrderMark},
        {"UTF-16LE mark", "\xFF\xFE<\0p\0"sv, "UTF-16LE", CharsetRule::ByteOrderMark},
        {"UTF-16BE mark", "\xFE\xFF\0<\0p"sv, "UTF-16BE", CharsetRule::ByteOrderMark},
        {"declaration beats valid UTF-8", "<meta charset=koi8-r><p>\xD0\x96", "KOI8-R", CharsetRule::Declared},
        {"valid UTF-8", "<p>\xD0\x96\xE2\x82\xAC</p>", "UTF-8", CharsetRule::Utf8},
        {"ASCII is UTF-8", "<p>plain</p>", "UTF-8", CharsetRule::Utf8},
        {"one accented letter is too little to guess from", "<p>caf\xE9</p>", "windows-1252",
         CharsetRule::Default},
    };
    for (const Row& row : rows) {
        const CharsetChoice choice = chooseCharset(row.bytes);
        EXPECT_EQ(charsetName(choice.charset), row.charset) << row.what;
        EXPECT_STREQ(ruleName(choice.rule), ruleName(row.rule)) << row.what;
    }
    // A head of ASCII whose file is not UTF-8 further on: the guess sees ASCII, which means windows-1252.
    EXPECT_EQ(chooseCharset("<p>plain</p>", false), (CharsetChoice{Charset::Windows1252, CharsetRule::Guessed}));
}

// Real-language pages written by Python's codecs, each with and without its declaration.
TEST(Charset, PagesOpenInTheirCharsetAndSaveByteExact)
{
    struct Row {
        const char* page;
        const char* charset;
        CharsetRule rule;
    };
    // Each page comes in two forms, with and without a meta declaration, so the same text is
    // checked once under Declared and once under Guessed. The pages whose rule is ByteOrderMark
    // must begin with a mark for chooseCharset to report that rule.
    const Row rows[] = {
        {"ru-windows-1251-declared", "windows-1251", CharsetRule::Declared},
        {"ru-windows-1251", "windows-1251", CharsetRule::Guessed},
        {"ru-koi8-r-declared", "KOI8-R", CharsetRule::Declared},
        {"ru-koi8-r", "KOI8-R", CharsetRule::Guessed},
        {"el-windows-1253-declared", "windows-1253", CharsetRule::Declared},
        // Greek letters have the same bytes in both; the guess reads the page right either way.
        {"el-windows-1253", "ISO-8859-7", CharsetRule::Guessed},
        {"el-iso-8859-7-declared", "ISO-8859-7", CharsetRule::Declared},
        {"el-iso-8859-7", "ISO-8859-7", CharsetRule::Guessed},
        {"cs-windows-1250-declared", "windows-1250", CharsetRule::Declared},
        {"cs-windows-1250", "windows-1250", CharsetRule::Guessed},
        {"pl-iso-8859-2-declared", "ISO-8859-2", CharsetRule::Declared},
        {"pl-iso-8859-2", "ISO-8859-2", CharsetRule::Guessed},
        {"tr-windows-1254-declared", "windows-1254", CharsetRule::Declared},
        {"tr-windows-1254", "windows-1254", CharsetRule::Guessed},
        {"ja-shift_jis-declared", "Shift_JIS", CharsetRule::Declared},
        {"ja-shift_jis", "Shift_JIS", CharsetRule::Guessed},
        {"ja-euc-jp-declared", "EUC-JP", CharsetRule::Declared},
        {"ja-euc-jp", "EUC-JP", CharsetRule::Guessed},
        {"ja-iso-2022-jp-declared", "ISO-2022-JP", CharsetRule::Declared},
        {"ja-iso-2022-jp", "ISO-2022-JP", CharsetRule::Guessed},
        {"zh-gb18030-declared", "gb18030", CharsetRule::Declared},
        {"zh-gb18030", "gb18030", CharsetRule::Guessed},
        {"zh-gbk-declared", "GBK", CharsetRule::Declared},
        {"zh-gbk", "gb18030", CharsetRule::Guessed},
        {"zh-big5-declared", "Big5", CharsetRule::Declared},
        {"zh-big5", "Big5", CharsetRule::Guessed},
        {"ko-euc-kr-declared", "EUC-KR", CharsetRule::Declared},
        {"ko-euc-kr", "EUC-KR", CharsetRule::Guessed},
        {"he-windows-1255-declared", "windows-1255", CharsetRule::Declared},
        {"he-windows-1255", "windows-1255", CharsetRule::Guessed},
        {"ar-windows-1256-declared", "windows-1256", CharsetRule::Declared},
        {"ar-windows-1256", "windows-1256", CharsetRule::Guessed},
        {"fr-windows-1252-declared", "windows-1252", CharsetRule::Declared},
        {"fr-windows-1252", "windows-1252", CharsetRule::Guessed},
        {"de-utf-16le", "UTF-16LE", CharsetRule::ByteOrderMark},
        {"ja-utf-16be", "UTF-16BE", CharsetRule::ByteOrderMark},
        {"uk-utf-8", "UTF-8", CharsetRule::ByteOrderMark},
    };
    // SCRIVLET_TESTS_DIR is joined to the following literal by string-literal concatenation, so it
    // must expand to a string literal. Under this folder, pages/ holds each file's bytes and
    // expected/ holds the text the decoder should produce from them.
    const std::string folder = SCRIVLET_TESTS_DIR "/core/charsets/";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        const std::string bytes = readFile(folder + "pages/" + row.page + ".html");
        const std::string shown = readFile(folder + "expected/" + row.page + ".html");
        // An empty read means the page file was missing; stopping the row here keeps empty input
        // from passing the round-trip comparisons by default.
        ASSERT_FALSE(bytes.empty());

        const CharsetChoice choice = chooseCharset(bytes);
        EXPECT_EQ(charsetName(choice.charset), row.charset);
        EXPECT_STREQ(ruleName(choice.rule), ruleName(row.rule));

        // Decoding must be exact and match the expected text. Encoding that text back with the
        // byte-order mark flag from decoding must then give the original bytes, with no character
        // replaced by a reference, so opening and saving leaves the file unchanged.
        const DecodedText decoded = decodeText(bytes, choice.charset);
        EXPECT_TRUE(decoded.exact);
        EXPECT_EQ(decoded.text, shown);
        const EncodedText saved = encodeText(decoded.text, choice.charset, decoded.byteOrderMark);
        EXPECT_EQ(saved.bytes, bytes);
        EXPECT_EQ(saved.references, 0u);

        // A byte at a time: characters and shift sequences split between pieces give the same.
        CharsetDecoder decoder(choice.charset);
        // Feeding one byte per call splits every multi-byte character and every escape sequence
        // across calls, so the decoder has to carry partial input from one feed to the next.
        // Because of the &&, once feed returns false it is not called again, and the check below
        // fails.
        std::string text;
        bool fed = true;
        for (const char byte : bytes)
            fed = fed && decoder.feed(std::string_view(&byte, 1), text);
        EXPECT_TRUE(fed && decoder.finish(text));
        EXPECT_EQ(text, shown);
        // The encoder takes the decoder's byte-order mark flag so that it writes the mark back.
        // Feeding the expected text one byte per call splits any character longer than one byte,
        // which the encoder must reassemble before it converts.
        CharsetEncoder encoder(choice.charset, decoder.hadByteOrderMark());
        std::string back;
        for (const char byte : shown)
            encoder.feed(std::string_view(&byte, 1), back);
        encoder.finish(back);
        EXPECT_EQ(back, bytes);
    }
}

TEST(Charset, TypedCharactersTheCharsetLacksBecomeReferences)
{
    struct Row {
        Charset charset;
        std::string_view typed;
        std::string_view shown; // as the document holds it
        std::string_view bytes; // as the file holds it (from Python's codecs)
    };
    // Each row gives text as typed, the document text once characters the charset cannot encode
    // become decimal references, and the bytes written to the file. Where the charset can encode
    // every typed character, typed and shown are the same.
    const Row rows[] = {
        {Charset::Windows1251, "Ж☃", "Ж&#9731;", "\xC6&#9731;"},
        {Charset::Koi8R, "ж€", "ж&#8364;", "\xD6&#8364;"},
        {Charset::Windows1252, "é€ж", "é€&#1078;", "\xE9\x80&#1078;"},
        {Charset::Iso8859_7, "Ω☃", "Ω&#9731;", "\xD9&#9731;"},
        {Charset::ShiftJis, "日😀", "日&#128512;", "\x93\xFA&#128512;"},
        // The reference is ASCII: the kanji's shift is closed before it.
        {Charset::Iso2022Jp, "a日☃b", "a日&#9731;b", "a\x1B$BF|\x1B(B&#9731;b"},
        {Charset::Big5, "臺☃", "臺&#9731;", "\xBBO&#9731;"},
        {Charset::EucKr, "한☃", "한&#9731;", "\xC7\xD1&#9731;"},
        {Charset::Gb18030, "中😀", "中😀", "\xD6\xD0\x94" "9\xFC" "6"},
        {Charset::Utf16LE, "a😀", "a😀", "a\0=\xD8\0\xDE"sv},
        {Charset::Utf8, "ж😀", "ж😀", "ж😀"},
        // Windows-1258 holds ế as e-circumflex and a combining acute accent.
        {Charset::Windows1258, "ế", "ế", "\xEA\xEC"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(charsetName(row.charset));
        EXPECT_EQ(withReferencesFor(row.charset, row.typed), row.shown);
        const EncodedText saved = encodeText(row.typed, row.charset);
        EXPECT_EQ(saved.bytes, row.bytes);
        // Each row has at most one character the charset lacks, so exactly one reference is
        // expected when typed and shown differ, and none when they are equal.
        EXPECT_EQ(saved.references, row.typed == row.shown ? 0u : 1u);
        // What the document shows is what the file holds.
        EXPECT_EQ(encodeText(row.shown, row.charset).bytes, row.bytes);
    }
}

// Each row holds bytes that will not come back exactly: undefined bytes, a character with two byte
// forms, redundant or unclosed shifts, cut-off or malformed multi-byte input, and a charset with
// no converter. decodeText must clear exact for every one of them.
TEST(Charset, FilesThatDoNotComeBackExactlyAreReported)
{
    struct Row {
        const char* what;
        Charset charset;
        std::string_view bytes;
    };
    const Row rows[] = {
        {"a byte windows-1251 leaves undefined", Charset::Windows1251, "\xCC\xEE\x98\xF1"},
        {"Shift_JIS: NEC's copy of an IBM kanji, saved as IBM's", Charset::ShiftJis, "\x93\xFA\xED\x40"},
        {"ISO-2022-JP: a shift repeated", Charset::Iso2022Jp, "\x1B$BF|\x1B$BF|\x1B(B"},
        {"ISO-2022-JP: JIS Roman, saved as ASCII", Charset::Iso2022Jp, "\x1B(Jabc\x1B(B"},
        {"ISO-2022-JP: a shift left open", Charset::Iso2022Jp, "\x1B$BF|"},
        {"EUC-KR cut off inside a character", Charset::EucKr, "\xC7\xD1\xC7"},
        {"malformed UTF-8", Charset::Utf8, "caf\xC3("},
        {"UTF-16 of an odd length", Charset::Utf16LE, "a\0b"sv},
        {"UTF-16 lone surrogate", Charset::Utf16LE, "\x3D\xD8" "a\0"sv},
        {"a charset without a converter", Charset::Replacement, "abc"},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(decodeText(row.bytes, row.charset).exact) << row.what;
}
