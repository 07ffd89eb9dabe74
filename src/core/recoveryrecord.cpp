/*
 * Writes and reads the header of a recovery copy: a magic line, then one "key value" line per
 * field in a fixed order, where the file name, the charset and the text each appear as a length
 * line followed by exactly that many bytes. encodeRecoveryHeader stops after the text's length
 * line, so the caller appends the text bytes itself. decodeRecoveryCopy reads the fields back in
 * the same order through readNumberLine and readBlob, which both consume from the front of one
 * shared view. The ctime line and the charset block are recognised by their prefixes.
 */
#include "core/recoveryrecord.h"

#include <charconv>

namespace scrivlet {

namespace {

constexpr std::string_view kMagic = "Scrivlet recovery 1\n";

// Reads "<key> <number>\n" and returns the number.
template <typename T>
std::optional<T> readNumberLine(std::string_view& in, std::string_view key)
{
    // The key must be followed by a space, so key "eol" does not match the line "eolx 1".
    if (in.substr(0, key.size()) != key || in.size() <= key.size() || in[key.size()] != ' ')
        return std::nullopt;
    in.remove_prefix(key.size() + 1);
    T value{};
    const auto [end, ec] = std::from_chars(in.data(), in.data() + in.size(), value);
    // The digits must be followed directly by a line end, so "eol 2 \n" and a number that ends the
    // input both fail, as does a number outside the range of T. For example, "eol 2\nrest" yields
    // 2 and leaves "rest".
    if (ec != std::errc() || end == in.data() + in.size() || *end != '\n')
        return std::nullopt;
    in.remove_prefix(std::size_t(end - in.data()) + 1);
    return value;
}

// Reads "<key> <length>\n<bytes>" and returns the bytes.
std::optional<std::string_view> readBlob(std::string_view& in, std::string_view key)
{
    const auto length = readNumberLine<std::uint64_t>(in, key);
    // A length larger than what remains is refused rather than shortened by substr. For example,
    // "name 3\nab" fails, while "name 3\nabc\n" yields "abc" and leaves "\n".
    if (!length || *length > in.size())
        return std::nullopt;
    std::string_view blob = in.substr(0, std::size_t(*length));
    in.remove_prefix(std::size_t(*length));
    return blob;
}

} // namespace

std::string encodeRecoveryHeader(const RecoveryInfo& info, std::uint64_t textLength)
{
    std::string out(kMagic);
    // An extra line end follows the name bytes; the decoder requires it right after the name blob.
    out += "name " + std::to_string(info.fileName.size()) + "\n" + info.fileName + "\n";
    out += "codepage " + std::to_string(info.codePage) + "\n";
    out += "eol " + std::to_string(info.eolMode) + "\n";
    out += "caret " + std::to_string(info.caret) + "\n";
    out += "exists " + std::to_string(info.stamp.exists ? 1 : 0) + "\n";
    out += "mtime " + std::to_string(info.stamp.mtimeNs) + "\n";
    out += "size " + std::to_string(info.stamp.size) + "\n";
    out += "device " + std::to_string(info.stamp.device) + "\n";
    out += "inode " + std::to_string(info.stamp.inode) + "\n";
    out += "ctime " + std::to_string(info.stamp.ctimeNs) + "\n";
    // The charset block is written only when a charset is known, and the decoder accepts a header
    // without it.
    if (info.charset) {
        const std::string_view charset = charsetName(*info.charset);
        out += "charset " + std::to_string(charset.size()) + "\n" + std::string(charset) + "\n";
        out += "bom " + std::to_string(info.byteOrderMark ? 1 : 0) + "\n";
        out += "chosen " + std::to_string(info.charsetChosen ? 1 : 0) + "\n";
    }
    // The text's length comes last, so the header's end is where the document's bytes begin.
    out += "text " + std::to_string(textLength) + "\n";
    return out;
}

std::optional<RecoveryCopy> decodeRecoveryCopy(std::string_view in)
{
    // The magic line includes the format's number, so a header of another format is refused here.
    if (in.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    in.remove_prefix(kMagic.size());
    RecoveryCopy copy;
    const auto name = readBlob(in, "name");
    if (!name || in.empty() || in.front() != '\n')
        return std::nullopt;
    in.remove_prefix(1);
    copy.info.fileName = std::string(*name);
    const auto codePage = readNumberLine<int>(in, "codepage");
    const auto eol = readNumberLine<int>(in, "eol");
    const auto caret = readNumberLine<std::int64_t>(in, "caret");
    const auto exists = readNumberLine<int>(in, "exists");
    const auto mtime = readNumberLine<std::int64_t>(in, "mtime");
    const auto size = readNumberLine<std::int64_t>(in, "size");
    const auto device = readNumberLine<std::uint64_t>(in, "device");
    const auto inode = readNumberLine<std::uint64_t>(in, "inode");
    // Copies written before the change time was kept have none: the file then counts as changed.
    const auto ctime = in.starts_with("ctime ") ? readNumberLine<std::int64_t>(in, "ctime")
                                                : std::optional<std::int64_t>(0);
    // One missing or malformed field rejects the whole copy.
    if (!codePage || !eol || !caret || !exists || !mtime || !size || !device || !inode || !ctime)
        return std::nullopt;
    // Copies written before charsets were kept have none.
    if (in.starts_with("charset ")) {
        const auto charset = readBlob(in, "charset");
        if (!charset || in.empty() || in.front() != '\n')
            return std::nullopt;
        in.remove_prefix(1);
        const auto mark = readNumberLine<int>(in, "bom");
        const auto chosen = readNumberLine<int>(in, "chosen");
        if (!mark || !chosen)
            return std::nullopt;
        // A label that charsetForLabel does not resolve leaves the charset empty, and the
        // byte-order mark and the choice then both read false.
        copy.info.charset = charsetForLabel(*charset);
        copy.info.byteOrderMark = copy.info.charset && *mark != 0;
        copy.info.charsetChosen = copy.info.charset && *chosen != 0;
    }
    const auto text = readBlob(in, "text");
    if (!text || !in.empty()) // the text runs exactly to the end: a cut copy is refused
        return std::nullopt;
    copy.info.codePage = *codePage;
    copy.info.eolMode = *eol;
    copy.info.caret = *caret;
    copy.info.stamp = FileStamp{*exists != 0, *mtime, *size, *device, *inode, *ctime};
    // The text views the caller's bytes, as does nothing else in the copy.
    copy.text = *text;
    return copy;
}

} // namespace scrivlet
