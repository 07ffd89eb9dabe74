#include "platform/documentreload.h"

#include <algorithm>
#include <new>

#include <Qsci/qsciscintillabase.h>

#include "platform/editoradapter.h"
#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

// Where the caret and the view stand, by line and byte column, to be found again in a new text.
struct ViewPlace {
    long caretLine = 0;
    long caretColumn = 0;
    long firstLine = 0;
    long xOffset = 0;
};

ViewPlace viewPlaceOf(const Sci& editor)
{
    ViewPlace place;
    const long caret = editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    place.caretLine = editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    place.caretColumn = caret - editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(place.caretLine));
    place.firstLine = editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    place.xOffset = editor.SendScintilla(Sci::SCI_GETXOFFSET);
    return place;
}

// The caret goes to the same line and column, or as near as the new text has: its last line, the
// end of a shorter line, the start of a character it would split. The view goes to the same first
// line and horizontal offset, which the editor keeps within the new text. Nothing here asks for the
// caret to be made visible, which would lay out the whole of a long line.
void restoreViewPlace(Sci& editor, const ViewPlace& place)
{
    const long lastLine = editor.SendScintilla(Sci::SCI_GETLINECOUNT) - 1;
    const auto line = static_cast<unsigned long>(std::min(place.caretLine, lastLine));
    const long start = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    long caret = std::min(start + place.caretColumn, end);
    if (holdsUtf8(editor))
        while (caret > start && (editor.SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(caret)) & 0xC0) == 0x80)
            --caret;
    editor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(caret));
    editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(place.firstLine));
    editor.SendScintilla(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(place.xOffset));
}

using Load = std::function<LoadResult(Sci&, const QString&)>;

LoadResult replaceUndoably(Sci& editor, const QString& path, const Load& load)
{
    // The file goes into a document of its own first, with every check of a load; the editor's text
    // is touched only once the whole file is in memory.
    Sci scratch;
    LoadResult result = load(scratch, path);
    if (!result.ok)
        return result;
    const long newLength = scratch.SendScintilla(Sci::SCI_GETLENGTH);
    const long oldLength = editor.SendScintilla(Sci::SCI_GETLENGTH);
    const auto* bytes = reinterpret_cast<const char*>(scratch.SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    // The undo history keeps both texts.
    ensureRoomToGrow(editor, qint64(newLength) + oldLength);
    {
        UndoStep step(editor);
        // Through the target, which takes a length: the file's bytes may hold NULs.
        editor.SendScintilla(Sci::SCI_SETTARGETRANGE, 0UL, oldLength);
        editor.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(newLength), bytes);
    }
    editor.SendScintilla(Sci::SCI_SETCODEPAGE, result.utf8 ? long(Sci::SC_CP_UTF8) : 0L);
    editor.SendScintilla(Sci::SCI_SETEOLMODE, long(result.eolMode));
    editor.SendScintilla(Sci::SCI_SETSAVEPOINT);
    return result;
}

LoadResult reload(Sci& editor, const QString& path, bool undoable, const Load& load)
{
    const ViewPlace place = viewPlaceOf(editor);
    LoadResult result;
    if (!undoable) {
        result = load(editor, path);
    } else {
        try {
            result = replaceUndoably(editor, path, load);
        } catch (const std::bad_alloc&) {
            result.error = QStringLiteral("Not enough memory");
            result.outOfMemory = true;
        }
    }
    if (result.ok)
        restoreViewPlace(editor, place);
    return result;
}

} // namespace

LoadResult reloadDocument(Sci& editor, const QString& path, bool undoable, const LoadProgress& progress)
{
    return reload(editor, path, undoable,
                  [&progress](Sci& into, const QString& from) { return loadDocument(into, from, progress); });
}

LoadResult reloadDocumentInCharset(Sci& editor, const QString& path, bool undoable, std::optional<Charset> chosen,
                                   const LoadProgress& progress)
{
    return reload(editor, path, undoable, [chosen, &progress](Sci& into, const QString& from) {
        return loadDocumentInCharset(into, from, chosen, progress);
    });
}

} // namespace scrivlet
