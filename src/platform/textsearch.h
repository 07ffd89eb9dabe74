#pragma once

#include <optional>

#include <QString>

#include "core/position.h"
#include "platform/documentio.h"

class QsciScintillaBase;

namespace scrivlet {

// What to look for, and how it must match.
struct SearchQuery {
    QString text;
    bool matchCase = false;
    bool wholeWord = false; // a match must not be part of a longer word
};

// Where a match is: byte offsets into the document.
struct SearchMatch {
    Position start;
    Position end;
    friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};

struct ReplaceAllResult {
    int replaced = 0;         // how many matches were replaced
    bool outOfMemory = false; // the document ran out of memory: it is as it was, and `replaced` is 0
};

// Find and replace over an editor's document. The search text and the replacement are put into the
// document's encoding as typed text is (encodeForDocument): in an 8-bit document a character it cannot
// hold is searched for, and put in, as the HTML reference it went in as. Results are returned; nothing
// is shown.
class TextSearch {
public:
    // Searches `editor`'s document, whose file is in `charset`.
    TextSearch(QsciScintillaBase& editor, const DocumentCharset& charset) : editor_(editor), charset_(charset) {}

    // The first match after the selection (forward) or the last one before it (backward); nothing
    // when there is none. The selection stays as it is.
    std::optional<SearchMatch> findNext(const SearchQuery& query, bool forward) const;
    // Selects the match findNext finds; false, selecting nothing new, when there is none.
    bool selectNext(const SearchQuery& query, bool forward);
    // When the selection is exactly one match, puts `replacement` in its place and selects it, as one
    // undo step; otherwise changes nothing and returns false.
    bool replaceSelection(const SearchQuery& query, const QString& replacement);
    // Replaces every match from the document's start as one undo step, each once: the text put in is
    // not searched again. A replacement that grows the document is measured against the memory left
    // as it goes; when it runs out, the replacements made so far are undone.
    ReplaceAllResult replaceAll(const SearchQuery& query, const QString& replacement);

private:
    // The first match in [from, to), searching backward when `to` < `from`.
    std::optional<SearchMatch> findIn(const QByteArray& needle, Position from, Position to) const;
    void useOptions(const SearchQuery& query) const;

    QsciScintillaBase& editor_;
    DocumentCharset charset_;
};

} // namespace scrivlet
