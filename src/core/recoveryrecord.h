#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/charset.h"
#include "core/filestamp.h"

namespace scrivlet {

// What a recovery copy keeps of an unsaved document besides its bytes.
struct RecoveryInfo {
    std::string fileName;   // the document's path; empty for an untitled document
    int codePage = 0;       // the editor's code page (0 for 8-bit, 65001 for UTF-8)
    int eolMode = 0;        // the line end that Enter inserts
    std::int64_t caret = 0; // byte position of the caret
    FileStamp stamp;        // the version of the file the document was read from or saved to
    // The charset the document is saved in, with its byte-order mark or without, and whether the user
    // chose it. Empty in copies written before charsets were kept, and for a charset this program
    // does not know: the code page then tells UTF-8 text from bytes.
    std::optional<Charset> charset;
    bool byteOrderMark = false;
    bool charsetChosen = false;
};

// A recovery copy is one file: a text header naming each field with its length, then the document's
// bytes. A copy cut short (the program died while writing it) no longer decodes.
std::string encodeRecoveryHeader(const RecoveryInfo& info, std::uint64_t textLength);

struct RecoveryCopy {
    RecoveryInfo info;
    std::string_view text; // into the decoded bytes, which must outlive the copy
};
std::optional<RecoveryCopy> decodeRecoveryCopy(std::string_view bytes);
// The text is a view into the bytes, so bytes that end with the call cannot be decoded.
std::optional<RecoveryCopy> decodeRecoveryCopy(std::string&& bytes) = delete;

} // namespace scrivlet
