#pragma once

#include <QString>
#include <array>
#include <functional>
#include <string_view>

#include "core/filestamp.h"

class QsciScintillaBase;

namespace scrivlet {

struct LoadResult {
    bool ok = false;
    QString error;        // why the file could not be read; empty on success
    qint64 bytes = 0;     // the document's length after loading
    bool utf8 = false;    // shown as UTF-8; otherwise each byte is one 8-bit (Latin-1) character
    int eolMode = 0;      // SC_EOL_CRLF, SC_EOL_CR or SC_EOL_LF: the line end that Enter inserts
    bool outOfMemory = false; // the file does not fit in the memory the process may still take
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

// Writes the document's bytes exactly to `path` through a temporary file beside it that replaces the
// old file only when complete (the old file's permissions are kept; a symbolic link is written
// through). On success the document counts as unmodified; on failure the old file is left intact, the
// modified flag stays as it was, and the result is false with the reason. A file the user may not
// write (read-only to them) is not replaced, even where the folder would allow it.
struct SaveResult {
    bool ok = false;
    QString reason; // why the file could not be written, one sentence for the user; empty on success
    explicit operator bool() const { return ok; }
};
SaveResult saveDocument(QsciScintillaBase& editor, const QString& path);

// The document's bytes where they lie in the editor's buffer: the run before its gap, then the run
// after it (either may be empty). Taking them neither copies the text nor moves the gap, so it costs
// nothing on a document of any size; they stay valid until the document next changes.
using DocumentRuns = std::array<std::string_view, 2>;
DocumentRuns documentRuns(const QsciScintillaBase& editor);

} // namespace scrivlet
