#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/charset.h"
#include "core/filestamp.h"

class QsciScintillaBase;

namespace scrivlet {

// The charset of a document's file and how the file's bytes are the document's text.
struct DocumentCharset {
    Charset charset = Charset::Utf8;
    CharsetRule rule = CharsetRule::Utf8;
    // The file began with the charset's byte-order mark, which is not in the text and is written
    // again on save. (A UTF-8 document holds the file's bytes, its mark among them.)
    bool byteOrderMark = false;
    // The file could not be converted to text and back without a change, so the document holds its
    // bytes, each one an 8-bit (Latin-1) character, as for a file without a charset.
    bool asBytes = false;
    friend bool operator==(const DocumentCharset&, const DocumentCharset&) = default;
};

// Whether the document's text is converted when written: not for UTF-8, not for bytes kept as they are.
bool isConvertedOnSave(const DocumentCharset& charset);

struct LoadResult {
    bool ok = false;
    QString error;        // why the file could not be read; empty on success
    qint64 bytes = 0;     // the document's length after loading
    bool utf8 = false;    // shown as UTF-8; otherwise each byte is one 8-bit (Latin-1) character
    int eolMode = 0;      // SC_EOL_CRLF, SC_EOL_CR or SC_EOL_LF: the line end that Enter inserts
    bool outOfMemory = false; // the file does not fit in the memory the process may still take
    DocumentCharset charset;  // (loadDocumentInCharset) the file's charset
    // (loadDocumentInCharset) the file is kept as bytes because its charset could not convert it both
    // ways without a change, which the user is to be told; not for a binary file.
    bool lossy = false;
    FileStamp stamp;      // the version read: taken from the descriptor read, before the first byte
    bool cancelled = false; // stopped by the progress callback; the editor kept its text
};

// Told, after each piece of a load, how many of the bytes are in (`done` of `total`); returns false
// to stop the load. The new document is not the editor's yet, so the callback may run the event loop.
using LoadProgress = std::function<bool(qint64 done, qint64 total)>;

// Makes the editor's document hold exactly the bytes of the file at `path`. The new document is built
// off screen and replaces the old one only when the whole file was read, so on failure (missing,
// unreadable, not a regular file, out of memory) the editor keeps its text. A file whose document
// would not fit in the memory left (available memory and the process's limits) is refused before
// anything is allocated, and a failed allocation while loading ends in the same result. On success the caret is at
// the start with nothing selected, the document is unmodified with nothing to undo, the editor's
// colouring and per-document settings are kept, the code page is UTF-8 when the bytes are valid UTF-8
// and 8-bit otherwise, and Enter inserts the file's first line end (CRLF when it has none).
// QsciScintilla::document() does not know of the loaded document: it keeps naming the editor's first,
// empty one (kept alive for that), so share or swap documents through Scintilla's messages instead.
// The file is read and built a piece (a megabyte) at a time, telling `progress` after each; when it
// returns false the load stops, the editor keeps its text and the result is `cancelled`. The editor
// must outlive the call.
LoadResult loadDocument(QsciScintillaBase& editor, const QString& path, const LoadProgress& progress = {});

// Makes the editor's document hold exactly `bytes`, built as loadDocument builds a file's (the same
// results, settings kept, caret at the start, unmodified, nothing to undo) and with the same progress
// and stopping. The code page follows the bytes as for a file; a caller that knows better sets it.
LoadResult loadBytes(QsciScintillaBase& editor, std::string_view bytes, const LoadProgress& progress = {});

// Loads the file at `path` as loadDocument does, as text in its charset: the one `chosen`, or else
// the one browsers would choose (core/charset: byte-order mark, declaration, UTF-8, guess, default).
// A UTF-8 file is loaded as its bytes, exactly as loadDocument loads it; a file in another charset
// is converted to UTF-8 text, which saveDocument(..., charset) converts back to the same bytes. A
// file that cannot be converted both ways without a change is loaded as its bytes, an 8-bit
// document, and the result's charset says so (asBytes, lossy). A file that looks binary (core/
// binarycontent) and names no charset by a byte-order mark, a declaration or `chosen` is loaded as
// its bytes too. The charset's rules read only the first 64 KiB, so they cost a few milliseconds on a
// file of any size.
// Progress and stopping as for loadDocument.
LoadResult loadDocumentInCharset(QsciScintillaBase& editor, const QString& path,
                                 std::optional<Charset> chosen = std::nullopt, const LoadProgress& progress = {});

// Writes the document's bytes exactly to `path` through a temporary file beside it that replaces the
// old file only when complete (the old file's permissions are kept; a symbolic link is written
// through). On success the document counts as unmodified; on failure the old file is left intact, the
// modified flag stays as it was, and the result is false with the reason. A file the user may not
// write (read-only to them) is not replaced, even where the folder would allow it. A document whose
// file is in a `charset` other than UTF-8 (the one its load found, which its owner keeps) has its text
// converted to the charset's bytes, with the byte-order mark when its file had one; a character the
// charset cannot hold is written as an HTML numeric character reference.
struct SaveResult {
    bool ok = false;
    QString reason; // why the file could not be written, one sentence for the user; empty on success
    explicit operator bool() const { return ok; }
};
SaveResult saveDocument(QsciScintillaBase& editor, const QString& path, const DocumentCharset& charset);
// How many characters of the document `charset` cannot hold: written as references on a save in it.
std::size_t charactersWithoutBytes(const QsciScintillaBase& editor, Charset charset);

// The document's bytes where they lie in the editor's buffer: the run before its gap, then the run
// after it (either may be empty). Taking them neither copies the text nor moves the gap, so it costs
// nothing on a document of any size; they stay valid until the document next changes.
using DocumentRuns = std::array<std::string_view, 2>;
DocumentRuns documentRuns(const QsciScintillaBase& editor);

// Copying a large document for a worker: most of the cost is the system handing out fresh memory page
// by page, so above `PromptCopyLimit` bytes the worker first makes `roomForCopy` bytes (with some to
// spare for typing meanwhile) and the UI thread then moves the bytes into them with `copyRuns`.
constexpr std::size_t PromptCopyLimit = 4 * 1024 * 1024;
constexpr std::size_t roomForCopy(std::size_t length)
{
    return length + length / 16 + 64 * 1024;
}
// Puts `runs` into `text`, reusing its memory when there is enough; throws std::bad_alloc when
// memory is short.
void copyRuns(const DocumentRuns& runs, std::string& text);

} // namespace scrivlet
