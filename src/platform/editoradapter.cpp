/*
 * Carries out the editor operations that markup insertion and text encoding need, all on the
 * document's bytes. An edit first reserves memory with ensureRoomToGrow, then makes its changes
 * inside an UndoStep (and a QuietEdit when there are many), replacing through the target, and
 * finally places the caret. encodeForDocument and countCharacters read holdsUtf8 to choose between
 * the UTF-8 and the 8-bit rules.
 */
#include "platform/editoradapter.h"

#include <algorithm>
#include <string>

#include <QString>

#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include "core/charset.h"
#include "core/eightbittext.h"
#include "platform/documentio.h"
#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

} // namespace

// The mask and line count are read before the mask is narrowed, so the destructor can restore the
// one and compare against the other.
QuietEdit::QuietEdit(Sci& editor)
    : editor_(editor),
      mask_(editor.SendScintilla(Sci::SCI_GETMODEVENTMASK)),
      lines_(editor.SendScintilla(Sci::SCI_GETLINECOUNT))
{
    // Only the notifications that announce a change stay on: they are cheap, and they tell whether
    // anything changed at all.
    editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(Sci::SC_MOD_BEFOREINSERT |
                                                                               Sci::SC_MOD_BEFOREDELETE));
    // Only the two kept "before" notifications still arrive, and any one of them is enough to mark
    // the edit as a change. The lambda holds `this`, which is why the class cannot be copied.
    watch_ = QObject::connect(&editor_, &Sci::SCN_MODIFIED, [this] { changed_ = true; });
}

QuietEdit::~QuietEdit()
{
    // Disconnecting before the mask is restored means later notifications no longer reach a flag
    // that is about to be destroyed.
    QObject::disconnect(watch_);
    editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask_));
    if (!changed_)
        return;
    // The signals that the held-back notifications would have raised, once.
    emit editor_.SCEN_CHANGE();
    if (auto* sci = qobject_cast<QsciScintilla*>(&editor_)) {
        emit sci->textChanged();
        // Compared with the count taken at construction, so linesChanged is raised only when the
        // edit as a whole changed the number of lines.
        if (editor_.SendScintilla(Sci::SCI_GETLINECOUNT) != lines_)
            emit sci->linesChanged();
    }
}

EditorAdapter::Selection EditorAdapter::selection() const
{
    const Position a = editor_.SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const Position b = editor_.SendScintilla(Sci::SCI_GETSELECTIONEND);
    return {std::min(a, b), std::max(a, b)};
}

Position EditorAdapter::length() const
{
    return editor_.SendScintilla(Sci::SCI_GETLENGTH);
}

void EditorAdapter::replaceRange(Position start, Position end, std::string_view text)
{
    // Through the target, which takes a length: SCI_INSERTTEXT and SCI_REPLACESEL stop at a NUL byte.
    editor_.SendScintilla(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    editor_.SendScintilla(Sci::SCI_SETTARGETEND, static_cast<unsigned long>(end));
    editor_.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()), text.data());
}

void EditorAdapter::placeCaret(Position pos)
{
    editor_.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(pos));
}

void EditorAdapter::replaceSelection(std::string_view text)
{
    const Selection sel = selection();
    // Memory is reserved before the undo step opens, so a std::bad_alloc leaves the document and
    // its undo history untouched.
    ensureRoomToGrow(editor_, static_cast<Position>(text.size()));
    // An empty selection replaced by empty text makes no edit, so the document keeps its modified
    // flag. The caret is still placed.
    if (sel.start != sel.end || !text.empty()) {
        UndoStep step(editor_);
        replaceRange(sel.start, sel.end, text);
    }
    // For example, the selection 10..15 replaced by "ab" leaves the caret at 12.
    placeCaret(sel.start + static_cast<Position>(text.size()));
}

void EditorAdapter::applyInsertion(const InsertionPlan& plan)
{
    if (!plan.edits.empty()) {
        Position growth = 0;
        for (const InsertionPlan::Edit& edit : plan.edits)
            growth += static_cast<Position>(edit.text.size());
        ensureRoomToGrow(editor_, growth);
        // QuietEdit is built before UndoStep and destroyed after it, so the single change signal
        // is raised only once the undo action has closed.
        QuietEdit quiet(editor_);
        UndoStep step(editor_);
        for (const InsertionPlan::Edit& edit : plan.edits)
            replaceRange(edit.pos, edit.pos, edit.text);
    }
    placeCaret(plan.caret);
}

void EditorAdapter::wrapSelection(std::string_view openTag, std::string_view closeTag)
{
    const Selection sel = selection();
    applyInsertion(planInsertion(sel.start, sel.end, openTag, closeTag));
}

bool holdsUtf8(const QsciScintillaBase& editor)
{
    return editor.SendScintilla(Sci::SCI_GETCODEPAGE) == Sci::SC_CP_UTF8;
}

QByteArray encodeForDocument(const QsciScintillaBase& editor, const DocumentCharset& charset, const QString& text)
{
    if (holdsUtf8(editor)) {
        if (!isConvertedOnSave(charset))
            return text.toUtf8();
        const QByteArray utf8 = text.toUtf8();
        // Characters the charset cannot hold become references here, so that saving back to that
        // charset loses nothing.
        const std::string held = withReferencesFor(charset.charset, std::string_view(utf8.data(), std::size_t(utf8.size())));
        return QByteArray(held.data(), qsizetype(held.size()));
    }
    const std::string bytes =
        toEightBitHtml(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

Position countCharacters(const QsciScintillaBase& editor, Position from, Position to)
{
    // One byte is one character here, and a reversed range counts 0.
    if (!holdsUtf8(editor))
        return std::max<Position>(0, to - from);
    constexpr Position Piece = 64 * 1024;
    // One extra byte is needed for the NUL that SCI_GETTEXTRANGE writes after each piece.
    std::string piece(static_cast<std::size_t>(Piece) + 1, '\0'); // the editor ends each piece with NUL
    Position count = 0;
    for (Position at = from; at < to; at += Piece) {
        const Position end = std::min(to, at + Piece);
        editor.SendScintilla(Sci::SCI_GETTEXTRANGE, static_cast<long>(at), static_cast<long>(end), piece.data());
        for (Position i = 0; i < end - at; ++i)
            count += (static_cast<unsigned char>(piece[static_cast<std::size_t>(i)]) & 0xC0) != 0x80;
    }
    return count;
}

} // namespace scrivlet
