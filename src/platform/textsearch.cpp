/*
 * Drives the editor's target-based search: useOptions sets the search flags the editor keeps, so
 * it must run before each findIn. findIn sets the target range and searches inside it. findNext
 * and selectNext search from the selection. replaceSelection first checks that the selection is
 * exactly one match before replacing it. replaceAll replaces inside one undo group, checks for
 * memory ahead of growing edits, and undoes everything if an allocation fails.
 */
#include "platform/textsearch.h"

#include <new>

#include <Qsci/qsciscintillabase.h>

#include "platform/editoradapter.h"
#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

} // namespace

void TextSearch::useOptions(const SearchQuery& query) const
{
    editor_.SendScintilla(Sci::SCI_SETSEARCHFLAGS, (query.matchCase ? Sci::SCFIND_MATCHCASE : 0)
                                                       | (query.wholeWord ? Sci::SCFIND_WHOLEWORD : 0));
}

std::optional<SearchMatch> TextSearch::findIn(const QByteArray& needle, Position from, Position to) const
{
    editor_.SendScintilla(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
    editor_.SendScintilla(Sci::SCI_SETTARGETEND, static_cast<unsigned long>(to));
    const Position found =
        editor_.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
    if (found < 0)
        return std::nullopt;
    // A successful search moves the target onto the match, so the target's end is the match's end.
    return SearchMatch{found, editor_.SendScintilla(Sci::SCI_GETTARGETEND)};
}

std::optional<SearchMatch> TextSearch::findNext(const SearchQuery& query, bool forward) const
{
    useOptions(query);
    const QByteArray needle = encodeForDocument(editor_, charset_, query.text);
    if (forward)
        return findIn(needle, editor_.SendScintilla(Sci::SCI_GETSELECTIONEND), editor_.SendScintilla(Sci::SCI_GETLENGTH));
    // Backward: `to` (0) is below `from`, so the search runs toward the document's start.
    return findIn(needle, editor_.SendScintilla(Sci::SCI_GETSELECTIONSTART), 0);
}

bool TextSearch::selectNext(const SearchQuery& query, bool forward)
{
    const std::optional<SearchMatch> match = findNext(query, forward);
    if (!match)
        return false;
    editor_.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(match->start), static_cast<long>(match->end));
    return true;
}

bool TextSearch::replaceSelection(const SearchQuery& query, const QString& replacement)
{
    const Position start = editor_.SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const Position end = editor_.SendScintilla(Sci::SCI_GETSELECTIONEND);
    if (start == end)
        return false;
    useOptions(query);
    // An empty result, or a match shorter than the selection, compares unequal, so a selection
    // that merely contains a match is left alone.
    if (findIn(encodeForDocument(editor_, charset_, query.text), start, end) != SearchMatch{start, end})
        return false;
    // The target is still the match.
    const QByteArray with = encodeForDocument(editor_, charset_, replacement);
    editor_.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.constData());
    // The new selection covers the inserted bytes, e.g. start 10 with a 3-byte replacement selects
    // 10 to 13.
    editor_.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(start + with.size()));
    return true;
}

ReplaceAllResult TextSearch::replaceAll(const SearchQuery& query, const QString& replacement)
{
    const QByteArray needle = encodeForDocument(editor_, charset_, query.text);
    const QByteArray with = encodeForDocument(editor_, charset_, replacement);
    ReplaceAllResult result;
    // An empty needle returns zero replacements without touching the document.
    if (needle.isEmpty())
        return result;
    useOptions(query);
    // A growing replacement is measured against the memory left a step ahead.
    const Position growthPerMatch = with.size() - needle.size();
    // The check interval grows with the document: a 16 MiB document gives 1 MiB + 1 MiB = 2 MiB,
    // and each check asks for room for twice that.
    const Position step = (1 << 20) + editor_.SendScintilla(Sci::SCI_GETLENGTH) / 16;
    // Starting at `step` forces a check before the first replacement.
    Position grownSinceCheck = step;
    try {
        QuietEdit quiet(editor_);
        editor_.SendScintilla(Sci::SCI_BEGINUNDOACTION);
        Position from = 0;
        for (;;) {
            if (growthPerMatch > 0 && grownSinceCheck >= step) {
                ensureRoomToGrow(editor_, 2 * step);
                grownSinceCheck = 0;
            }
            const std::optional<SearchMatch> match = findIn(needle, from, editor_.SendScintilla(Sci::SCI_GETLENGTH));
            if (!match)
                break;
            editor_.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.constData());
            // Resuming after the inserted text means the replacement is never matched again.
            from = match->start + with.size();
            ++result.replaced;
            grownSinceCheck += growthPerMatch;
        }
        editor_.SendScintilla(Sci::SCI_ENDUNDOACTION);
    } catch (const std::bad_alloc&) {
        result.outOfMemory = true;
    }
    // Closes the undo group begun in the try, then undoes it as one step, so the document returns
    // to how it was.
    if (result.outOfMemory) {
        QuietEdit quiet(editor_);
        editor_.SendScintilla(Sci::SCI_ENDUNDOACTION);
        if (result.replaced > 0)
            editor_.SendScintilla(Sci::SCI_UNDO);
        result.replaced = 0;
    }
    return result;
}

} // namespace scrivlet
