#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace scrivlet {

// The charsets a page can be written in, as browsers know them (rows in charsets.def).
enum class Charset : unsigned char {
#define CHARSET(id, name, converter, kind, offered, labels) id,
#include "core/charsets.def"
#undef CHARSET
};

inline constexpr std::size_t charsetCount = 0
#define CHARSET(id, name, converter, kind, offered, labels) +1
#include "core/charsets.def"
#undef CHARSET
    ;

// The encoding's own name: "windows-1251", "Shift_JIS", "UTF-8".
std::string_view charsetName(Charset charset);

// The charset a label names, as browsers read labels: surrounding ASCII whitespace is ignored and
// letters match in any case, so " Latin1 " names windows-1252. Empty for an unknown label.
std::optional<Charset> charsetForLabel(std::string_view label);

// Whether text can be converted to and from the charset. The "replacement" and "x-user-defined"
// encodings are known by their labels but have no converter.
bool isConvertible(Charset charset);

// The charsets the user may choose for a document, in the order they are listed.
std::span<const Charset> offeredCharsets();

// Why a document's charset is the one it is.
enum class CharsetRule {
    ByteOrderMark, // the file starts with a UTF-8 or UTF-16 byte-order mark
    Declared,      // the page names it in a <meta> element in its first 1024 bytes
    Utf8,          // the whole file is well-formed UTF-8
    Guessed,       // the statistics of the file's text point to it
    Default,       // nothing else decided: windows-1252, as browsers assume
    User,          // the user chose it
};

struct CharsetChoice {
    Charset charset = Charset::Utf8;
    CharsetRule rule = CharsetRule::Default;
    friend bool operator==(const CharsetChoice&, const CharsetChoice&) = default;
};

// Bytes read from the start of a file that the rules look at: the byte-order mark and a declaration
// lie in the first 1024 bytes, and a guess reads no further than this, so that it costs the same
// few milliseconds for a file of any size.
inline constexpr std::size_t charsetSampleSize = 64 * 1024;

// The charset of a byte-order mark at the start of `head` (EF BB BF, FE FF or FF FE).
std::optional<Charset> charsetFromByteOrderMark(std::string_view head);

// The byte-order mark of the charset ("" when it has none).
std::string_view byteOrderMark(Charset charset);

// The charset a page declares, found as the HTML standard's prescan finds it in the first 1024 bytes
// of `head`: in <meta charset="..."> or in <meta http-equiv="Content-Type" content="...; charset=...">,
// outside comments. A declared UTF-16 means UTF-8 (a page that can declare itself in ASCII bytes is
// not UTF-16) and x-user-defined means windows-1252. A declaration that names no charset this editor
// can convert is passed over.
std::optional<Charset> declaredCharset(std::string_view head);

// The charset the statistics of `sample` point to (only its first charsetSampleSize bytes are
// read); empty when they point nowhere, to a charset without a converter, or to one of the Latin
// charsets on the strength of fewer than 16 non-ASCII bytes (too few to tell them apart).
std::optional<Charset> guessedCharset(std::string_view sample);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF),
// fed a piece at a time.
class Utf8Validator {
public:
    void feed(std::string_view bytes);
    bool valid() const { return valid_ && need_ == 0; }
    // A byte so far cannot be UTF-8, whatever follows.
    bool malformed() const { return !valid_; }

private:
    bool valid_ = true;
    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
};

// The rules a browser follows, in its order, for a file whose first bytes are `head` (the first
// charsetSampleSize bytes, or the whole file when it is shorter): byte-order mark, declaration, then,
// when `wholeFileIsUtf8`, UTF-8 (but a 7-bit page with the escape sequences of ISO-2022-JP is that),
// then a guess, then windows-1252. A caller that streams the file can ask charsetFromHead() first and
// check UTF-8 only when the head decides nothing.
CharsetChoice chooseCharset(std::string_view head, bool wholeFileIsUtf8);
// The same for a file held whole in memory.
CharsetChoice chooseCharset(std::string_view wholeFile);
// The rules that the head decides alone: byte-order mark, then declaration.
std::optional<CharsetChoice> charsetFromHead(std::string_view head);

// Turns the bytes of a file in a charset into the UTF-8 text the editor works on, a piece at a time,
// and checks that the text turns back into exactly those bytes. A byte-order mark of the charset at
// the start is left out of the text and reported. Conversion stops at the first byte that does not
// decode; a file that does not come back exactly (bytes that do not decode, or two byte sequences
// for one character, as Shift_JIS and ISO-2022-JP allow) is reported so, and is best kept as bytes.
class CharsetDecoder {
public:
    explicit CharsetDecoder(Charset charset);
    ~CharsetDecoder();
    CharsetDecoder(const CharsetDecoder&) = delete;
    CharsetDecoder& operator=(const CharsetDecoder&) = delete;

    // Appends the text of the next piece of the file to `text`; false once the file cannot come back
    // exactly (then nothing more is converted).
    bool feed(std::string_view bytes, std::string& text);
    // Ends the file, appending any text held back; true when every byte decoded and encoding the whole
    // text (with the byte-order mark when there was one) gives exactly the bytes fed.
    bool finish(std::string& text);
    bool hadByteOrderMark() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Turns the editor's UTF-8 text into the bytes of a charset, a piece at a time. A character the
// charset cannot hold becomes an HTML numeric character reference "&#N;" (decimal code point), which
// a browser shows as that character; malformed UTF-8 becomes "&#65533;", the replacement character.
class CharsetEncoder {
public:
    // A charset without a converter is written as UTF-8.
    CharsetEncoder(Charset charset, bool byteOrderMark);
    ~CharsetEncoder();
    CharsetEncoder(const CharsetEncoder&) = delete;
    CharsetEncoder& operator=(const CharsetEncoder&) = delete;

    // Appends the bytes of the next piece of text; a character may be split between pieces.
    void feed(std::string_view text, std::string& bytes);
    // Ends the text: a shift state is closed (ISO-2022-JP returns to ASCII).
    void finish(std::string& bytes);
    // The characters written as references so far.
    std::size_t references() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    friend std::string withReferencesFor(Charset charset, std::string_view text);
};

// Whole-file forms of the decoder and the encoder.
struct DecodedText {
    std::string text;
    bool exact = false;         // the text gives back exactly the bytes
    bool byteOrderMark = false; // the bytes began with the charset's byte-order mark
};
DecodedText decodeText(std::string_view bytes, Charset charset);

struct EncodedText {
    std::string bytes;
    std::size_t references = 0;
};
EncodedText encodeText(std::string_view text, Charset charset, bool byteOrderMark = false);

// `text` (UTF-8) with each character the charset cannot hold replaced by its reference: what typed or
// pasted text becomes, so that the document shows what will be saved.
std::string withReferencesFor(Charset charset, std::string_view text);

} // namespace scrivlet
