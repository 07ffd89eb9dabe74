/*
 * Reads, queries and edits INI-style profile text while leaving the bytes it does not change as
 * they were. IniDocument holds the raw text and an index built by parse. For the first section of
 * each case-insensitive name, that index stores each first key's value range and the place where a
 * new key goes. set edits the text in place, then reparses, so every offset and returned view
 * stays valid only until the next set. The ini functions and TProfile read files under a shared
 * lock and write them through writeFileSafely under an exclusive one. TProfile holds its lock from
 * its first write until Flush.
 */
#include "core/iniprofile.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "core/atomicfile.h"

namespace scrivlet {

namespace {

// The UTF-8 byte order mark, skipped only at the very start of the text.
constexpr std::string_view Bom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    // Blanks include CR, so a CR left inside a line's content is trimmed too.
    return c == ' ' || c == '\t' || c == '\r';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One line of the file: [begin, contentEnd) is its text without the line end, `next` where the
// following line starts.
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t next = 0;
    // False only for a final line that does not end in LF.
    bool hasEnd = false;
};

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // Yields every line, including an empty one between two LFs; the empty text yields nothing,
    // and neither does a final LF. A CR just before the LF is left out of the content but stays
    // within [begin, next).
    bool next(Line& line)
    {
        if (pos_ >= text_.size())
            return false;
        line.begin = pos_;
        const void* nl = std::memchr(text_.data() + pos_, '\n', text_.size() - pos_);
        if (nl == nullptr) {
            line.contentEnd = line.next = text_.size();
            line.hasEnd = false;
        } else {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nl) - text_.data());
            line.contentEnd = (at > pos_ && text_[at - 1] == '\r') ? at - 1 : at;
            line.next = at + 1;
            line.hasEnd = true;
        }
        pos_ = line.next;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Other covers ";" comments and lines with no "=", which parse keeps no index for.
enum class LineKind { Blank, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;        // section or key name, without blanks
    std::size_t valueStart = 0;   // first byte after "=" and the blanks following it
};

// Leading blanks are skipped first, so "  [a]" is a section and "  ;x=1" a comment. A section name
// runs to the first "]", or to the line's end when none comes, and text after "]" is ignored: "[
// Main ] x" names "Main".
ParsedLine parseLine(std::string_view text, const Line& line)
{
    std::size_t p = line.begin;
    if (p == 0 && text.substr(0, Bom.size()) == Bom)
        p = Bom.size();
    while (p < line.contentEnd && isBlank(text[p]))
        ++p;
    ParsedLine parsed;
    if (p == line.contentEnd) {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    const std::string_view content = text.substr(p, line.contentEnd - p);
    if (content.front() == '[') {
        const std::size_t close = content.find(']');
        parsed.kind = LineKind::Section;
        parsed.name = trimmed(content.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return parsed;
    }
    const std::size_t eq = content.find('=');
    // A ";" line is a comment even when it holds "="; a line starting with "=" is a key with an
    // empty name.
    if (content.front() == ';' || eq == std::string_view::npos)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = trimmed(content.substr(0, eq));
    // valueStart is an offset into the whole text, not into content; parse trims the value's end.
    std::size_t v = p + eq + 1;
    while (v < line.contentEnd && isBlank(text[v]))
        ++v;
    parsed.valueStart = v;
    return parsed;
}

bool hasAny(std::string_view s, std::string_view chars)
{
    return s.find_first_of(chars) != std::string_view::npos;
}

// Built with an explicit length so the NUL byte is part of the view.
constexpr std::string_view LineBreakOrNul{"\r\n\0", 3};

bool isStorableSection(std::string_view section)
{
    // A name must read back unchanged: no surrounding blanks, line break, NUL or "]" that would
    // end the section name early.
    return !section.empty() && trimmed(section) == section && !hasAny(section, LineBreakOrNul)
        && section.find(']') == std::string_view::npos;
}

bool isStorableKey(std::string_view key)
{
    // A key may not contain "=" or start with ";" or "[", which would make its line a comment, a
    // section or a different key.
    return !key.empty() && trimmed(key) == key && !hasAny(key, LineBreakOrNul)
        && key.find('=') == std::string_view::npos && key.front() != ';' && key.front() != '[';
}

// The stored text that reads back as `value`.
std::string encodeValue(std::string_view value)
{
    // Quotes are added when the value starts or ends with a blank, which parse would trim, or
    // already looks quoted, which decodeValue would strip: " a" is stored as "\" a\"" and "\"x\""
    // as "\"\"x\"\"".
    const bool needsQuotes = (!value.empty() && (isBlank(value.front()) || isBlank(value.back())))
        || (value.size() >= 2 && value.front() == '"' && value.back() == '"');
    if (!needsQuotes)
        return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

std::string_view decodeValue(std::string_view stored)
{
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"')
        stored = stored.substr(1, stored.size() - 2);
    // The value read back stops at the first NUL byte; set never writes one.
    return stored.substr(0, stored.find('\0'));
}

} // namespace

namespace ini {

// Reads like atoi but saturates: leading whitespace and one sign are skipped, digits are read
// until the first non-digit, and a digitless string gives 0. Capping the magnitude at INT_MAX + 1
// avoids overflow, so with a 32-bit int "-2147483648" comes out exact while "99999999999" gives
// INT_MAX and its negative INT_MIN.
int parseInt(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long magnitude = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (s[i] - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            magnitude = static_cast<long long>(INT_MAX) + 1;
    }
    const long long value = negative ? -magnitude : magnitude;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace ini

namespace {

// Keeps at most bufferSize - 1 bytes, as a C buffer of that size with its terminator would.
std::string cutToBuffer(std::string_view s, std::size_t bufferSize)
{
    if (bufferSize == 0)
        return {};
    return std::string(s.substr(0, bufferSize - 1));
}

} // namespace

IniDocument::IniDocument(std::string bytes) : text_(std::move(bytes))
{
    parse();
}

// The shared lock lasts only for this read.
fileio::ReadResult IniDocument::read(const std::string& file, IniDocument& out)
{
    const fileio::FileLock lock(file, fileio::FileLock::Kind::Shared);
    return read(lock, out);
}

fileio::ReadResult IniDocument::read(const fileio::FileLock& lock, IniDocument& out)
{
    std::string bytes;
    const fileio::ReadResult result = lock.read(bytes);
    // out is replaced whatever the result, with the bytes lock.read left.
    out = IniDocument(std::move(bytes));
    return result;
}

// One pass over the lines. Only the first section of a name counts, and the first key of a name in
// it; a later section of the same name is skipped as a whole, like lines before any section.
void IniDocument::parse()
{
    sections_.clear();
    // Counts of CRLF and bare-LF line ends choose the end set writes: CRLF only when it is the
    // majority, LF for a text with no line ends.
    std::size_t crlf = 0;
    std::size_t lf = 0;
    SectionIndex* current = nullptr;
    LineReader reader(text_);
    Line line;
    while (reader.next(line)) {
        // contentEnd + 1 < next means a CR sat between the content and the LF.
        if (line.hasEnd)
            ++(line.contentEnd + 1 < line.next ? crlf : lf);
        const ParsedLine parsed = parseLine(text_, line);
        if (parsed.kind == LineKind::Section) {
            // Names are folded to lower case, so "[Main]" and "[main]" are one section; a repeat
            // sets current to null and its lines are skipped.
            const auto [it, added] = sections_.try_emplace(lowered(parsed.name));
            current = added ? &it->second : nullptr;
            if (current == nullptr)
                continue;
        } else if (current == nullptr || parsed.kind == LineKind::Blank) {
            continue;
        } else if (parsed.kind == LineKind::Key) {
            // Trailing blanks are cut here, while quotes that encodeValue added stay in the range
            // for decodeValue to strip.
            std::size_t valueEnd = line.contentEnd;
            while (valueEnd > parsed.valueStart && isBlank(text_[valueEnd - 1]))
                --valueEnd;
            // try_emplace keeps the first key of a name.
            current->keys.try_emplace(lowered(parsed.name), KeyIndex{parsed.valueStart, valueEnd});
        }
        // insertAt follows the section's last non-blank line, comments and the header included, so
        // a key added later lands before any blank lines that separate it from the next section.
        current->insertAt = line.next;
        current->insertNeedsLineEnd = !line.hasEnd;
    }
    lineEnd_ = crlf > lf ? "\r\n" : "\n";
}

const IniDocument::SectionIndex* IniDocument::findSection(std::string_view section) const
{
    // Folds case the same way parse did.
    const auto it = sections_.find(lowered(section));
    return it == sections_.end() ? nullptr : &it->second;
}

std::optional<std::string_view> IniDocument::value(std::string_view section, std::string_view key) const
{
    const SectionIndex* found = findSection(section);
    if (found == nullptr)
        return std::nullopt;
    const auto it = found->keys.find(lowered(key));
    if (it == found->keys.end())
        return std::nullopt;
    const KeyIndex& at = it->second;
    // The view points into text_ and is invalidated by the next set.
    return decodeValue(std::string_view(text_).substr(at.valueStart, at.valueEnd - at.valueStart));
}

int IniDocument::getInt(std::string_view section, std::string_view key, int def) const
{
    const std::optional<std::string_view> stored = value(section, key);
    return stored ? ini::parseInt(*stored) : def;
}

std::string IniDocument::getString(std::string_view section, std::string_view key, std::size_t bufferSize,
                                   std::string_view def) const
{
    // def is used only when the key is absent; an existing empty value is returned empty, and
    // either is cut to bufferSize.
    return cutToBuffer(value(section, key).value_or(def), bufferSize);
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    // Anything that would not read back unchanged is refused before the text is touched.
    if (!isStorableSection(section) || !isStorableKey(key) || !ini::isStorableValue(value))
        return false;
    const std::string encoded = encodeValue(value);
    const SectionIndex* found = findSection(section);
    if (found != nullptr) {
        if (const auto it = found->keys.find(lowered(key)); it != found->keys.end()) {
            // Only the value's byte range is replaced, so the key's spelling, the blanks around
            // "=" and trailing blanks stay as they were.
            text_.replace(it->second.valueStart, it->second.valueEnd - it->second.valueStart, encoded);
        } else {
            std::string added;
            // When the line before insertAt has no LF, one is added first so the new key does not
            // join it.
            if (found->insertNeedsLineEnd)
                added += lineEnd_;
            added.append(key).append("=").append(encoded).append(lineEnd_);
            text_.insert(found->insertAt, added);
        }
    } else {
        std::string added;
        // A new section goes at the end, after a line end when the text lacks one; section and key
        // keep the case they were given.
        if (!text_.empty() && text_.back() != '\n')
            added += lineEnd_;
        added.append("[").append(section).append("]").append(lineEnd_);
        added.append(key).append("=").append(encoded).append(lineEnd_);
        text_ += added;
    }
    // Reparsing recomputes the offsets the edit has shifted.
    parse();
    return true;
}

namespace ini {

int getInt(const std::string& file, std::string_view section, std::string_view key, int def)
{
    IniDocument document;
    // The read result is ignored; the lookup runs on whatever document the read left, and an
    // absent key yields def.
    IniDocument::read(file, document);
    return document.getInt(section, key, def);
}

std::string getString(const std::string& file, std::string_view section, std::string_view key,
                      std::size_t bufferSize, std::string_view def)
{
    IniDocument document;
    IniDocument::read(file, document);
    return document.getString(section, key, bufferSize, def);
}

bool isStorableValue(std::string_view value)
{
    return !hasAny(value, LineBreakOrNul);
}

bool writeStrings(const std::string& file, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& keyValues)
{
    // All pairs are checked before the lock is taken, so one bad pair leaves the file untouched.
    if (!isStorableSection(section))
        return false;
    for (const auto& [key, value] : keyValues) {
        if (!isStorableKey(key) || !isStorableValue(value))
            return false;
    }
    const fileio::FileLock lock(file, fileio::FileLock::Kind::Exclusive);
    IniDocument document;
    // A file that is there but cannot be read must not be replaced by one holding only these keys.
    if (IniDocument::read(lock, document) == fileio::ReadResult::Failed)
        return false;
    // set cannot refuse here, since it checks exactly what was checked above.
    for (const auto& [key, value] : keyValues)
        document.set(section, key, value);
    return fileio::writeFileSafely(file, document.bytes());
}

bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value)
{
    return writeStrings(file, section, {{std::string(key), std::string(value)}});
}

bool writeInt(const std::string& file, std::string_view section, std::string_view key, int value)
{
    return writeString(file, section, key, std::to_string(value));
}

} // namespace ini

// A relative name of a file that exists now is made absolute, so later reads and writes reach it
// even if the working directory changes; a file not yet there keeps its relative name.
TProfile::TProfile(std::string section, std::string fileName)
    : section_(std::move(section))
    , file_(std::move(fileName))
{
    if (!file_.empty() && file_.front() != '/' && ::access(file_.c_str(), F_OK) == 0) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(file_, ec);
        if (!ec)
            file_ = absolute.string();
    }
}

TProfile::~TProfile()
{
    // Destruction flushes, writing pending changes and releasing the lock.
    Flush();
}

IniDocument& TProfile::document() const
{
    // Read once and cached; readable_ records whether that read failed, and later lookups see this
    // snapshot until a write rereads under the lock.
    if (!document_) {
        document_.emplace();
        readable_ = IniDocument::read(file_, *document_) != fileio::ReadResult::Failed;
    }
    return *document_;
}

int TProfile::GetInt(std::string_view key, int def) const
{
    return document().getInt(section_, key, def);
}

std::string TProfile::GetString(std::string_view key, std::size_t bufferSize, std::string_view def) const
{
    return document().getString(section_, key, bufferSize, def);
}

bool TProfile::WriteInt(std::string_view key, int value)
{
    return WriteString(key, std::to_string(value));
}

bool TProfile::WriteString(std::string_view key, std::string_view value)
{
    if (!lock_) {
        // What was read before may be stale by now: the writes apply to the file as it is under
        // the lock.
        lock_.emplace(file_, fileio::FileLock::Kind::Exclusive);
        document_.emplace();
        readable_ = IniDocument::read(*lock_, *document_) != fileio::ReadResult::Failed;
    }
    // A failed read or a refused value marks the profile refused, so the next Flush returns false
    // even if other writes succeeded; the lock stays held.
    if (!readable_ || !document_->set(section_, key, value)) {
        refused_ = true;
        return false;
    }
    pending_ = true;
    return true;
}

bool TProfile::Flush()
{
    // A refusal since the last Flush is reported, then cleared; the text is written only after a
    // successful set, and the lock is released either way, so the next write rereads the file.
    bool ok = !refused_;
    refused_ = false;
    if (pending_) {
        pending_ = false;
        // The write comes before && ok, so it runs even when a refusal has already made ok false.
        ok = fileio::writeFileSafely(file_, document_->bytes()) && ok;
    }
    lock_.reset();
    return ok;
}

} // namespace scrivlet
