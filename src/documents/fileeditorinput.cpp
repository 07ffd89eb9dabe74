// The file editor's keyboard, input method, paste and drop input: the standard keys it keeps, and the
// text that comes in, put into the document's encoding.

#include "documents/fileeditor.h"

#include <algorithm>
#include <iterator>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include "documents/documentcontext.h"
#include "platform/documentio.h"
#include "platform/editoradapter.h"
#include "platform/memoryguard.h"

namespace scrivlet {

void FileEditor::keepStandardKeys()
{
    // The keys every desktop editor has: caret moves and their Shift selections by character, word,
    // line, page and document, the deleting keys, Return, Tab, Escape, Insert, Ctrl+Z and Ctrl+Y.
    // Every other key of the editing component (line duplication, case changes, zoom keys, the
    // rectangular selections, the second clipboard keys) is taken off: the program's accelerators
    // are the only other keys.
    static const QsciCommand::Command kept[] = {
        QsciCommand::LineDown, QsciCommand::LineDownExtend, QsciCommand::LineUp, QsciCommand::LineUpExtend,
        QsciCommand::CharLeft, QsciCommand::CharLeftExtend, QsciCommand::CharRight, QsciCommand::CharRightExtend,
        QsciCommand::WordLeft, QsciCommand::WordLeftExtend, QsciCommand::WordRight, QsciCommand::WordRightExtend,
        QsciCommand::VCHome, QsciCommand::VCHomeExtend, QsciCommand::LineEnd, QsciCommand::LineEndExtend,
        QsciCommand::DocumentStart, QsciCommand::DocumentStartExtend, QsciCommand::DocumentEnd,
        QsciCommand::DocumentEndExtend, QsciCommand::PageUp, QsciCommand::PageUpExtend, QsciCommand::PageDown,
        QsciCommand::PageDownExtend, QsciCommand::Delete, QsciCommand::DeleteBack, QsciCommand::Newline,
        QsciCommand::Tab, QsciCommand::Backtab, QsciCommand::Cancel, QsciCommand::EditToggleOvertype,
        QsciCommand::Undo, QsciCommand::Redo,
    };
    for (QsciCommand* command : standardCommands()->commands()) {
        if (std::find(std::begin(kept), std::end(kept), command->command()) != std::end(kept))
            continue;
        command->setKey(0);
        command->setAlternateKey(0);
    }
}

QString FileEditor::asTyped(const QString& text) const
{
    if (!isUtf8())
        return QString::fromLatin1(encodeForDocument(text));
    if (!isConvertedOnSave(charset()))
        return text;
    return QString::fromUtf8(encodeForDocument(text));
}

void FileEditor::keyPressEvent(QKeyEvent* event)
{
    // The key runs its bound editing command as before; only the text it carries changes: none for a
    // chord (Ctrl+0 carries "0"), the document's encoding for an 8-bit document.
    QString text = event->text();
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        text.clear();
    else
        text = asTyped(text);
    runGuarded(context_.dialogProvider(), this, [&] {
        if (text == event->text()) {
            QsciScintilla::keyPressEvent(event);
            return;
        }
        QKeyEvent substitute(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                             event->nativeVirtualKey(), event->nativeModifiers(), text, event->isAutoRepeat(),
                             static_cast<quint16>(event->count()));
        QsciScintilla::keyPressEvent(&substitute);
        event->setAccepted(substitute.isAccepted());
    });
}

void FileEditor::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = asTyped(event->commitString());
    if (commit == event->commitString()) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent substitute(event->preeditString(), event->attributes());
    substitute.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QsciScintilla::inputMethodEvent(&substitute);
    event->setAccepted(substitute.isAccepted());
}

QByteArray FileEditor::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    QByteArray bytes = QsciScintilla::fromMimeData(source, rectangular);
    return isUtf8() && !isConvertedOnSave(charset()) ? bytes : encodeForDocument(source->text());
}

void FileEditor::dropEvent(QDropEvent* event)
{
    runGuarded(context_.dialogProvider(), this, [&] { QsciScintilla::dropEvent(event); });
}

QByteArray FileEditor::encodeForDocument(const QString& text) const
{
    return scrivlet::encodeForDocument(*this, charset(), text);
}

} // namespace scrivlet
