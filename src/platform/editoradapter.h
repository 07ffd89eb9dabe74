#pragma once

#include <string>
#include <string_view>

#include <QByteArray>
#include <QMetaObject>
#include <Qsci/qsciscintillabase.h>

#include "core/insertplan.h"
#include "platform/documentio.h"

class QsciScintillaBase;

namespace scrivlet {

// Groups every change made while it lives into one undo step, also when the edit inside throws;
// nesting is allowed by the editor.
class UndoStep {
public:
    explicit UndoStep(QsciScintillaBase& editor) : editor_(editor)
    {
        editor_.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    }
    ~UndoStep() { editor_.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION); }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    QsciScintillaBase& editor_;
};

// While it lives, holds back the editor's per-change notifications (SCN_MODIFIED); when it ends and
// the text changed, raises the editor's change signals once (SCEN_CHANGE, and textChanged and, when
// the line count changed, linesChanged of a QsciScintilla). For an edit made of many changes (Replace
// All, its undo and redo, an insertion in several places), so that its listeners hear of it once
// instead of once per change; a single change needs none.
class QuietEdit {
public:
    explicit QuietEdit(QsciScintillaBase& editor);
    ~QuietEdit();
    QuietEdit(const QuietEdit&) = delete;
    QuietEdit& operator=(const QuietEdit&) = delete;

private:
    QsciScintillaBase& editor_;
    long mask_;
    long lines_;
    bool changed_ = false;
    QMetaObject::Connection watch_;
};

// The editor operations that markup insertion relies on, on the document's bytes. Positions are byte
// offsets into the document; no text passes through QString.
class EditorAdapter {
public:
    struct Selection {
        Position start; // never greater than `end`
        Position end;   // equal to `start` when nothing is selected
    };

    explicit EditorAdapter(QsciScintillaBase& editor) : editor_(editor) {}

    // The main selection, whichever way it was made.
    Selection selection() const;
    // The document's length in bytes.
    Position length() const;

    // Removes the selected bytes and inserts `text` in their place (at the caret when nothing is
    // selected), as one undo step. Afterwards nothing is selected, the caret stands directly after the
    // inserted text and the document counts as modified.
    void replaceSelection(std::string_view text);

    // Applies the edits in order as ONE undo step, keeping the undo history before it; afterwards the
    // caret stands at `plan.caret` with nothing selected. A plan without edits leaves the document and
    // its modified flag as they were.
    void applyInsertion(const InsertionPlan& plan);

    // Wraps the selection between `openTag` and `closeTag`, texts taken exactly as given, as one undo
    // step. Afterwards nothing is selected and the caret stands after the closing text, or after the
    // selected text when there is no closing text (after the opening text when nothing was selected).
    // The selected text is left where it is, so the cost does not depend on its size. An empty
    // `closeTag` means no closing text.
    void wrapSelection(std::string_view openTag, std::string_view closeTag);

    // An insertion in several places is heard of once (a QuietEdit). An edit that would not fit in the
    // memory left throws std::bad_alloc before it changes anything (see ensureRoomToGrow).

private:
    void replaceRange(Position start, Position end, std::string_view text);
    void placeCaret(Position pos);

    QsciScintillaBase& editor_;
};

// Whether the editor's text is UTF-8; otherwise each byte is one 8-bit (Latin-1) character. The one
// place that asks the component: every other part asks here (or the document's editor, isUtf8()).
bool holdsUtf8(const QsciScintillaBase& editor);

// The bytes that `text` is in the editor's document, whose file is in `charset`: UTF-8 in a UTF-8
// document; in an 8-bit document each character it can hold as its byte and every other one as an
// HTML numeric character reference; in a document of another charset UTF-8, with each character the
// charset cannot hold as its reference.
// Every path that puts text into the document goes through this rule.
QByteArray encodeForDocument(const QsciScintillaBase& editor, const DocumentCharset& charset, const QString& text);

// The characters of the editor's document from byte `from` to byte `to`: each UTF-8 sequence once in a
// UTF-8 document, each byte in an 8-bit one. Costs one copy of the range in small pieces, and leaves the
// editor's buffer as it is, so a caret's column in a line of megabytes stays cheap.
Position countCharacters(const QsciScintillaBase& editor, Position from, Position to);

} // namespace scrivlet
