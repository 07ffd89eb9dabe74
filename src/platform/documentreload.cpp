#include "platform/documentreload.h"

#include <new>

#include <Qsci/qsciscintillabase.h>

#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

// Ends the undo step it began, also when the edit inside throws.
class UndoStep {
public:
    explicit UndoStep(Sci& editor) : editor_(editor) { editor_.SendScintilla(Sci::SCI_BEGINUNDOACTION); }
    ~UndoStep() { editor_.SendScintilla(Sci::SCI_ENDUNDOACTION); }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    Sci& editor_;
};

LoadResult replaceUndoably(Sci& editor, const QString& path)
{
    // The file goes into a document of its own first, with every check of a load; the editor's text
    // is touched only once the whole file is in memory.
    Sci scratch;
    LoadResult result = loadDocument(scratch, path);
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
    editor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, 0UL);
    editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0UL);
    editor.SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
    return result;
}

} // namespace

LoadResult reloadDocument(Sci& editor, const QString& path, bool undoable)
{
    if (!undoable)
        return loadDocument(editor, path);
    try {
        return replaceUndoably(editor, path);
    } catch (const std::bad_alloc&) {
        LoadResult result;
        result.error = QStringLiteral("Not enough memory");
        result.outOfMemory = true;
        return result;
    }
}

} // namespace scrivlet
