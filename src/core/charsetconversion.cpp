// Conversion between a charset's bytes and the editor's UTF-8 text. The converters are glibc's iconv;
// a one-byte charset is read through a table of 256 entries that iconv fills once per charset, so
// that a large page converts at memory speed and its exactness is known byte by byte.

#include "core/charset.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <iconv.h>

#include "core/charsetrows.h"

namespace scrivlet {

using charsetrows::CharsetKind;
using charsetrows::rowOf;

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Pieces the whole-text functions feed, so that the scratch of a round-trip check stays small.
constexpr std::size_t pieceSize = std::size_t(1) << 20;

// Reads the UTF-8 character at `p` (`n` bytes available): its length in bytes, 0 when the bytes end
// inside it, -1 when it is malformed.
int readUtf8(const char* p, std::size_t n, char32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    const unsigned char c = byte(0);
    if (c < 0x80) {
        codePoint = c;
        return 1;
    }
    int need;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        codePoint = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        codePoint = c & 0x0F;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        codePoint = c & 0x07;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return -1;
    }
    for (int i = 1; i <= need; ++i) {
        if (std::size_t(i) >= n)
            return 0;
        const unsigned char next = byte(std::size_t(i));
        if (next < low || next > high)
            return -1;
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return need + 1;
}

std::string referenceFor(char32_t codePoint)
{
    return "&#" + std::to_string(static_cast<unsigned long>(codePoint)) + ';';
}

// One iconv conversion, closed with its owner.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Back to the initial shift state, writing nothing.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

    // Converts from `in` on, appending to `out`, until the input is used up (0) or a byte stops it:
    // EILSEQ for a sequence that does not convert, EINVAL for one cut off by the end. `in` and `left`
    // are moved past what was converted.
    int convert(const char*& in, std::size_t& left, std::string& out)
    {
        // Through a buffer of fixed size: the output grows as a string grows, and a call that
        // converts little (between two references) costs little.
        char buffer[32 * 1024];
        while (left > 0) {
            char* outPointer = buffer;
            std::size_t outLeft = sizeof buffer;
            char* inPointer = const_cast<char*>(in);
            const std::size_t result = iconv(cd_, &inPointer, &left, &outPointer, &outLeft);
            const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
            in = inPointer;
            out.append(buffer, static_cast<std::size_t>(outPointer - buffer));
            if (error != E2BIG)
                return error;
        }
        return 0;
    }

    // Writes what returns the conversion to its initial state: a pending character, an escape
    // sequence back to ASCII.
    void flush(std::string& out)
    {
        const std::size_t used = out.size();
        constexpr std::size_t room = 32;
        out.resize(used + room);
        char* outPointer = out.data() + used;
        std::size_t outLeft = room;
        iconv(cd_, nullptr, nullptr, &outPointer, &outLeft);
        out.resize(out.size() - outLeft);
    }

    // The bytes of `text` alone, from the initial state back to it; false when it does not convert.
    bool convertWhole(std::string_view text, std::string& out)
    {
        reset();
        const char* in = text.data();
        std::size_t left = text.size();
        if (convert(in, left, out) != 0)
            return false;
        flush(out);
        return true;
    }

private:
    iconv_t cd_;
};

// A one-byte charset as iconv converts it, byte by byte.
struct SingleByteTable {
    // The byte decodes to one character that encodes back to the same byte.
    std::array<bool, 256> exact{};
    // That character in UTF-8, and its length.
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<unsigned char, 256> utf8Length{};
    // The byte of each character that has one; for characters below U+0800 (Latin, Greek, Cyrillic,
    // Hebrew, Arabic: two bytes of UTF-8 at most) also in a flat table, as the byte plus one (0: none).
    std::unordered_map<char32_t, unsigned char> byteOf;
    std::array<unsigned short, 0x800> byteOfLow{};
    // Bytes below 0x80 are ASCII.
    bool asciiCompatible = false;
};

SingleByteTable buildSingleByteTable(const char* converter)
{
    SingleByteTable table;
    Converter decoder("UTF-8", converter);
    Converter encoder(converter, "UTF-8");
    if (!decoder.valid() || !encoder.valid())
        return table; // no byte is exact: every file stays bytes
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        std::string text, back;
        char32_t codePoint = 0;
        if (!decoder.convertWhole(std::string_view(&byte, 1), text) || text.empty() || text.size() > 4
            || readUtf8(text.data(), text.size(), codePoint) != int(text.size()))
            continue;
        if (!encoder.convertWhole(text, back) || back != std::string_view(&byte, 1))
            continue;
        const auto index = static_cast<std::size_t>(b);
        table.exact[index] = true;
        std::copy(text.begin(), text.end(), table.utf8[index].begin());
        table.utf8Length[index] = static_cast<unsigned char>(text.size());
        table.byteOf.emplace(codePoint, static_cast<unsigned char>(b));
        if (codePoint < table.byteOfLow.size() && table.byteOfLow[codePoint] == 0)
            table.byteOfLow[codePoint] = static_cast<unsigned short>(b + 1);
    }
    table.asciiCompatible = true;
    for (int b = 0; b < 0x80; ++b)
        table.asciiCompatible = table.asciiCompatible && table.exact[std::size_t(b)]
                                && table.utf8Length[std::size_t(b)] == 1 && table.utf8[std::size_t(b)][0] == char(b);
    return table;
}

const SingleByteTable& singleByteTable(Charset charset)
{
    static std::array<std::once_flag, charsetCount> built;
    static std::array<SingleByteTable, charsetCount> tables;
    const auto index = static_cast<std::size_t>(charset);
    std::call_once(built[index], [&] { tables[index] = buildSingleByteTable(rowOf(charset).converter); });
    return tables[index];
}

bool isAscii8(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

} // namespace

// ---- Decoding -------------------------------------------------------------------------------------

class CharsetDecoder::Impl {
public:
    explicit Impl(Charset charset) : charset_(charset), kind_(rowOf(charset).kind)
    {
        if (kind_ == CharsetKind::SingleByte) {
            table_ = &singleByteTable(charset);
        } else if (kind_ == CharsetKind::MultiByte) {
            decoder_ = std::make_unique<Converter>("UTF-8", rowOf(charset).converter);
            encoder_ = std::make_unique<Converter>(rowOf(charset).converter, "UTF-8");
            failed_ = !decoder_->valid() || !encoder_->valid();
        } else if (kind_ == CharsetKind::Unconvertible) {
            failed_ = true;
        }
    }

    bool feed(std::string_view bytes, std::string& text)
    {
        if (failed_)
            return false;
        if (started_)
            return convert(bytes, text);
        // The byte-order mark is looked for before anything is converted; it may come in pieces.
        const std::string_view mark = byteOrderMark(charset_);
        if (head_.empty() && bytes.size() >= mark.size())
            return start(bytes, text);
        head_.append(bytes);
        if (head_.size() < mark.size() && mark.starts_with(head_))
            return true;
        const std::string held = std::move(head_);
        head_.clear();
        return start(held, text);
    }

    bool finish(std::string& text)
    {
        if (!failed_ && !started_) {
            const std::string held = std::move(head_);
            head_.clear();
            start(held, text);
        }
        if (failed_)
            return false;
        switch (kind_) {
        case CharsetKind::Utf8:
            return utf8_.valid();
        case CharsetKind::SingleByte:
            return true;
        case CharsetKind::MultiByte: {
            if (!carry_.empty())
                return false;
            const std::size_t from = text.size();
            decoder_->flush(text);
            return checkRoundTrip(std::string_view(text).substr(from), {}, true) && unmatched_.empty();
        }
        case CharsetKind::Unconvertible:
            break;
        }
        return false;
    }

    bool hadMark = false;

private:
    bool start(std::string_view bytes, std::string& text)
    {
        started_ = true;
        const std::string_view mark = byteOrderMark(charset_);
        if (!mark.empty() && bytes.starts_with(mark)) {
            hadMark = true;
            bytes.remove_prefix(mark.size());
        }
        return convert(bytes, text);
    }

    bool convert(std::string_view bytes, std::string& text)
    {
        switch (kind_) {
        case CharsetKind::Utf8:
            utf8_.feed(bytes);
            failed_ = utf8_.malformed();
            if (!failed_)
                text.append(bytes);
            break;
        case CharsetKind::SingleByte:
            failed_ = !convertSingleByte(bytes, text);
            break;
        case CharsetKind::MultiByte:
            failed_ = !convertMultiByte(bytes, text);
            break;
        case CharsetKind::Unconvertible:
            failed_ = true;
            break;
        }
        return !failed_;
    }

    bool convertSingleByte(std::string_view bytes, std::string& text)
    {
        const SingleByteTable& table = *table_;
        // A block at a time, room for the longest character of each byte, trimmed after.
        constexpr std::size_t block = 64 * 1024;
        for (std::size_t from = 0; from < bytes.size(); from += block) {
            const std::string_view part = bytes.substr(from, block);
            const std::size_t used = text.size();
            text.resize(used + part.size() * 3 + 1);
            char* out = text.data() + used;
            const char* in = part.data();
            const char* const end = in + part.size();
            while (in < end) {
                if (table.asciiCompatible && end - in >= 8 && isAscii8(in)) {
                    std::memcpy(out, in, 8);
                    in += 8;
                    out += 8;
                    continue;
                }
                const auto byte = static_cast<unsigned char>(*in++);
                if (!table.exact[byte]) {
                    text.resize(used);
                    return false;
                }
                std::memcpy(out, table.utf8[byte].data(), 4);
                out += table.utf8Length[byte];
            }
            text.resize(static_cast<std::size_t>(out - text.data()));
        }
        return true;
    }

    bool convertMultiByte(std::string_view bytes, std::string& text)
    {
        std::string joined;
        if (!carry_.empty()) {
            joined = carry_ + std::string(bytes);
            bytes = joined;
            carry_.clear();
        }
        const char* in = bytes.data();
        std::size_t left = bytes.size();
        const std::size_t from = text.size();
        const int error = decoder_->convert(in, left, text);
        if (error != 0 && error != EINVAL)
            return false;
        carry_.assign(in, left); // a character cut off by the end of the piece
        const std::string_view consumed = bytes.substr(0, bytes.size() - left);
        return checkRoundTrip(std::string_view(text).substr(from), consumed, false);
    }

    // Encodes the newly decoded `decoded` and compares it with the bytes read so far that it has not
    // been compared with: the encoded bytes must go on exactly as the file did. They may lag behind
    // (a shift back to ASCII is written only when ASCII follows), never differ.
    bool checkRoundTrip(std::string_view decoded, std::string_view consumed, bool last)
    {
        check_.clear();
        const char* in = decoded.data();
        std::size_t left = decoded.size();
        if (encoder_->convert(in, left, check_) != 0)
            return false;
        if (last)
            encoder_->flush(check_);
        const std::string_view encoded = check_;
        if (encoded.size() > unmatched_.size() + consumed.size())
            return false;
        const std::size_t fromHeld = std::min(unmatched_.size(), encoded.size());
        if (encoded.substr(0, fromHeld) != std::string_view(unmatched_).substr(0, fromHeld))
            return false;
        const std::string_view rest = encoded.substr(fromHeld);
        if (consumed.substr(0, rest.size()) != rest)
            return false;
        if (fromHeld < unmatched_.size()) {
            unmatched_.erase(0, fromHeld);
            unmatched_.append(consumed);
        } else {
            unmatched_.assign(consumed.substr(rest.size()));
        }
        return true;
    }

    const Charset charset_;
    const CharsetKind kind_;
    bool failed_ = false;
    bool started_ = false;
    std::string head_; // the first bytes, while they may still be a byte-order mark
    Utf8Validator utf8_;
    const SingleByteTable* table_ = nullptr;
    std::unique_ptr<Converter> decoder_, encoder_;
    std::string carry_;     // a character cut off by the end of the last piece
    std::string unmatched_; // bytes read that the encoded text has not reached yet
    std::string check_;     // the encoded text of the last piece
};

CharsetDecoder::CharsetDecoder(Charset charset) : impl_(std::make_unique<Impl>(charset)) {}
CharsetDecoder::~CharsetDecoder() = default;
bool CharsetDecoder::feed(std::string_view bytes, std::string& text) { return impl_->feed(bytes, text); }
bool CharsetDecoder::finish(std::string& text) { return impl_->finish(text); }
bool CharsetDecoder::hadByteOrderMark() const { return impl_->hadMark; }

DecodedText decodeText(std::string_view bytes, Charset charset)
{
    DecodedText result;
    // Room for the longest text the bytes can give (a one-byte charset's character takes up to three
    // bytes of UTF-8, a multi-byte one's three for two), so that the text is never moved while it
    // grows; pages that stay unused are never touched.
    result.text.reserve(bytes.size() * (rowOf(charset).kind == CharsetKind::SingleByte ? 3 : 2));
    CharsetDecoder decoder(charset);
    bool going = true;
    for (std::size_t from = 0; going && from < bytes.size(); from += pieceSize)
        going = decoder.feed(bytes.substr(from, pieceSize), result.text);
    result.exact = going && decoder.finish(result.text);
    result.byteOrderMark = decoder.hadByteOrderMark();
    return result;
}

// ---- Encoding -------------------------------------------------------------------------------------

class CharsetEncoder::Impl {
public:
    Impl(Charset charset, bool byteOrderMark)
        : kind_(rowOf(charset).kind), byteOrderMark_(scrivlet::byteOrderMark(charset)), markPending_(byteOrderMark)
    {
        if (kind_ == CharsetKind::SingleByte)
            table_ = &singleByteTable(charset);
        if (kind_ == CharsetKind::SingleByte || kind_ == CharsetKind::MultiByte)
            converter_ = std::make_unique<Converter>(rowOf(charset).converter, "UTF-8");
        if (kind_ == CharsetKind::MultiByte && !converter_->valid())
            kind_ = CharsetKind::Unconvertible;
    }

    void feed(std::string_view text, std::string& out)
    {
        writeMark(out);
        if (kind_ == CharsetKind::Utf8 || kind_ == CharsetKind::Unconvertible) {
            out.append(text);
            return;
        }
        std::string joined;
        if (!carry_.empty()) {
            joined = carry_ + std::string(text);
            text = joined;
            carry_.clear();
        }
        if (kind_ == CharsetKind::SingleByte)
            feedSingleByte(text, out);
        else
            feedMultiByte(text, out);
    }

    void finish(std::string& out)
    {
        writeMark(out);
        if (!carry_.empty()) {
            carry_.clear();
            writeReference(replacementCharacter, out);
        }
        if (kind_ == CharsetKind::MultiByte)
            converter_->flush(out);
    }

    // Whether the charset holds the one character `character` (UTF-8).
    bool holds(std::string_view character)
    {
        char32_t codePoint = 0;
        if (readUtf8(character.data(), character.size(), codePoint) != int(character.size()))
            return false;
        if (codePoint < 0x80 || kind_ == CharsetKind::Utf8 || kind_ == CharsetKind::Unconvertible)
            return true;
        if (table_ && table_->byteOf.contains(codePoint))
            return true;
        std::string scratch;
        return converter_ && converter_->valid() && converter_->convertWhole(character, scratch);
    }

    std::size_t references = 0;

private:
    void writeMark(std::string& out)
    {
        if (markPending_)
            out.append(byteOrderMark_);
        markPending_ = false;
    }

    void writeReference(char32_t codePoint, std::string& out)
    {
        ++references;
        const std::string reference = referenceFor(codePoint);
        if (kind_ == CharsetKind::MultiByte) {
            // Through the converter, which first shifts back to ASCII where the charset has shifts.
            const char* in = reference.data();
            std::size_t left = reference.size();
            converter_->convert(in, left, out);
        } else {
            out.append(reference);
        }
    }

    void feedSingleByte(std::string_view text, std::string& out)
    {
        const SingleByteTable& table = *table_;
        out.reserve(out.size() + text.size());
        std::size_t i = 0;
        while (i < text.size()) {
            if (table.asciiCompatible && static_cast<unsigned char>(text[i]) < 0x80) {
                std::size_t end = i + 1;
                while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80)
                    ++end;
                out.append(text.substr(i, end - i));
                i = end;
                continue;
            }
            char32_t codePoint = 0;
            const int length = readUtf8(text.data() + i, text.size() - i, codePoint);
            if (length == 0) {
                carry_.assign(text.substr(i));
                return;
            }
            if (length < 0) {
                writeReference(replacementCharacter, out);
                ++i;
                continue;
            }
            if (codePoint < table.byteOfLow.size() && table.byteOfLow[codePoint] != 0)
                out.push_back(static_cast<char>(table.byteOfLow[codePoint] - 1));
            else if (const auto found = table.byteOf.find(codePoint); found != table.byteOf.end())
                out.push_back(static_cast<char>(found->second));
            // A character the table lacks may still have bytes: windows-1258 writes a Vietnamese
            // letter as its base letter and a combining mark.
            else if (!converter_->valid() || !converter_->convertWhole(text.substr(i, std::size_t(length)), out))
                writeReference(codePoint, out);
            i += std::size_t(length);
        }
    }

    void feedMultiByte(std::string_view text, std::string& out)
    {
        const char* in = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const int error = converter_->convert(in, left, out);
            if (error == 0)
                break;
            char32_t codePoint = 0;
            int length = readUtf8(in, left, codePoint);
            if (length == 0) { // cut off by the end of the piece
                carry_.assign(in, left);
                break;
            }
            if (length < 0) {
                codePoint = replacementCharacter;
                length = 1;
            }
            writeReference(codePoint, out);
            in += length;
            left -= std::size_t(length);
        }
    }

    CharsetKind kind_;
    const std::string_view byteOrderMark_;
    bool markPending_;
    const SingleByteTable* table_ = nullptr;
    std::unique_ptr<Converter> converter_;
    std::string carry_; // a character cut off by the end of the last piece
};

CharsetEncoder::CharsetEncoder(Charset charset, bool byteOrderMark)
    : impl_(std::make_unique<Impl>(charset, byteOrderMark))
{
}
CharsetEncoder::~CharsetEncoder() = default;
void CharsetEncoder::feed(std::string_view text, std::string& bytes) { impl_->feed(text, bytes); }
void CharsetEncoder::finish(std::string& bytes) { impl_->finish(bytes); }
std::size_t CharsetEncoder::references() const { return impl_->references; }

EncodedText encodeText(std::string_view text, Charset charset, bool byteOrderMark)
{
    EncodedText result;
    CharsetEncoder encoder(charset, byteOrderMark);
    encoder.feed(text, result.bytes);
    encoder.finish(result.bytes);
    result.references = encoder.references();
    return result;
}

std::string withReferencesFor(Charset charset, std::string_view text)
{
    // Most text is held whole: one conversion tells, and the text is taken as it is.
    if (encodeText(text, charset).references == 0)
        return std::string(text);
    CharsetEncoder::Impl encoder(charset, false);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t codePoint = 0;
        const int length = readUtf8(text.data() + i, text.size() - i, codePoint);
        if (length <= 0) { // malformed: kept as it is, for the encoder to answer for
            out.push_back(text[i++]);
            continue;
        }
        const std::string_view character = text.substr(i, std::size_t(length));
        if (encoder.holds(character))
            out.append(character);
        else
            out.append(referenceFor(codePoint));
        i += std::size_t(length);
    }
    return out;
}

} // namespace scrivlet
