#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/documentio.h"

class QsciScintillaBase;

namespace scrivlet {

// Makes the editor's document hold exactly the bytes of the file at `path` again, as loadDocument
// does: on failure the editor keeps its text; on success the document is unmodified, with the code
// page and the line end of the new bytes, and the caret and the view stay where they were as far as
// the new text allows (same line and column, same first line shown and horizontal scroll).
//
// With `undoable`, the old text is replaced in one undo step instead of being dropped with its
// history: one undo brings the old text back (counting as modified, as it differs from the file),
// redo the file's text. This keeps the old and the new text in memory; a reload that would not fit
// in the memory left fails as an out-of-memory load and changes nothing.
//
// `progress` is told as the file is read, as by loadDocument; stopping it changes nothing.
LoadResult reloadDocument(QsciScintillaBase& editor, const QString& path, bool undoable,
                          const LoadProgress& progress = {});
// The same, with the file read as loadDocumentInCharset reads it.
LoadResult reloadDocumentInCharset(QsciScintillaBase& editor, const QString& path, bool undoable,
                                   std::optional<Charset> chosen, const LoadProgress& progress = {});

} // namespace scrivlet
