#include "documents/fileeditor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>
#include <climits>
#include <span>
#include <iterator>
#include <new>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include "documents/documentcontext.h"
#include "documents/findreplacedialog.h"
#include "platform/dialogprovider.h"
#include "platform/documentio.h"
#include "platform/documentreload.h"
#include "platform/editoradapter.h"
#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

const ResponseTable<FileEditor>& editorTable()
{
    using E = FileEditor;
    static const ResponseTable<E> table{
        Answerer::Editor,
        {
            {cmd::CmEditUndo, &E::CmEditUndo},
            {cmd::CmEditCut, &E::CmEditCut},
            {cmd::CmEditCopy, &E::CmEditCopy},
            {cmd::CmEditPaste, &E::CmEditPaste},
            {cmd::CmEditDelete, &E::CmEditDelete},
            {cmd::CmEditClear, &E::CmEditClear},
            {cmd::CmFileSave, &E::CmFileSave},
            {cmd::CmFileSaveAs, &E::CmFileSaveAs},
            {cmd::CmEditFind, &E::CmEditFind},
            {cmd::CmEditReplace, &E::CmEditReplace},
            {cmd::CmEditFindNext, &E::CmEditFindNext},
            {cmd::CmEditFindPrev, &E::CmEditFindPrev},
        },
        {
            {Enabling::CanUndo, &E::CeEditUndo},
            {Enabling::Selection, &E::CeHasSelect},
            {Enabling::ClipboardText, &E::CeEditPaste},
            {Enabling::NotEmpty, &E::CeEditClear},
            {Enabling::Modified, &E::CmSaveEnable},
            {Enabling::NoSearchDialog, &E::CeEditFindReplace},
            {Enabling::SearchText, &E::CeEditFindNext},
        }};
    return table;
}

} // namespace

namespace {

// QScintilla's accessibility interface turns the caret into a character offset by counting from the
// document's start at every keystroke and caret move: half a second per key at the end of a 100 MB
// page. While no assistive technology listens, the editor gets a plain widget interface instead.
QAccessibleInterface* plainEditorAccessible(const QString& className, QObject* object)
{
    if (QAccessible::isActive() || !object || !object->isWidgetType()
        || !object->inherits("QsciScintillaBase") || className != QLatin1String("QsciScintillaBase"))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

} // namespace

FileEditor::FileEditor(const DocumentContext& context, QWidget* parent)
    : QsciScintilla(parent), ForwardingCommandTarget(editorTable()), context_(context)
{
    // Installed after QScintilla's own factory (made with the first editor), so it is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(plainEditorAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    keepStandardKeys();
    connect(this, &QsciScintilla::selectionChanged, this, &FileEditor::commandStateChanged);
    connect(this, &QsciScintilla::modificationChanged, this, &FileEditor::commandStateChanged);
    connect(this, &QsciScintilla::textChanged, this, &FileEditor::commandStateChanged);
}

FileEditor::~FileEditor()
{
    delete findDialog_.data();
    delete replaceDialog_.data();
}

void FileEditor::SetFileName(const QString& path)
{
    fileName_ = path;
    emit fileNameChanged(path);
}

bool FileEditor::isModified() const
{
    return SendScintilla(SCI_GETMODIFY) != 0;
}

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

bool FileEditor::isUtf8Document() const
{
    return SendScintilla(SCI_GETCODEPAGE) == SC_CP_UTF8;
}

QString FileEditor::asTyped(const QString& text) const
{
    if (!isUtf8Document())
        return QString::fromLatin1(encodeForDocument(text));
    if (!isConvertedOnSave(documentCharset(*this)))
        return text;
    return QString::fromUtf8(encodeForDocument(text));
}

DocumentCharset FileEditor::charset() const
{
    return documentCharset(*this);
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
        QuietEdit quiet(*this);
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
    QuietEdit quiet(*this);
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
    return isUtf8Document() && !isConvertedOnSave(documentCharset(*this)) ? bytes : encodeForDocument(source->text());
}

void FileEditor::dropEvent(QDropEvent* event)
{
    runGuarded(context_.dialogProvider(), this, [&] {
        QuietEdit quiet(*this);
        QsciScintilla::dropEvent(event);
    });
}

void FileEditor::cut()
{
    QuietEdit quiet(*this);
    QsciScintilla::cut();
}

void FileEditor::paste()
{
    runGuarded(context_.dialogProvider(), this, [this] {
        if (const QMimeData* data = QApplication::clipboard()->mimeData(); data && data->hasText())
            ensureRoomToGrow(*this, data->text().size() * 3); // its bytes in the document, at most
        QuietEdit quiet(*this);
        QsciScintilla::paste();
    });
}

void FileEditor::undo()
{
    QuietEdit quiet(*this);
    QsciScintilla::undo();
}

void FileEditor::redo()
{
    QuietEdit quiet(*this);
    QsciScintilla::redo();
}

int FileEditor::showMessage(const QString& text, int icon, int buttons)
{
    return context_.dialogProvider().message(this, QApplication::applicationName(), text,
                                              static_cast<QMessageBox::Icon>(icon),
                                              static_cast<QMessageBox::StandardButtons>(buttons));
}

bool FileEditor::ReplaceWith(const QString& path, std::optional<Charset> chosen)
{
    const LoadResult loaded = loadDocumentInCharset(*this, path, chosen);
    if (!loaded.ok) {
        reportReadFailure(path, loaded.outOfMemory);
        return false;
    }
    if (loaded.lossy)
        reportBytesKept(path, loaded.charset);
    documentLoaded();
    SetFileName(path);
    emit fileSynced(path);
    emit commandStateChanged();
    return true;
}

bool FileEditor::Reload()
{
    const QString path = fileName_;
    // A charset the user chose stays; any other is chosen again for what the file holds now.
    const DocumentCharset was = documentCharset(*this);
    const LoadResult loaded = reloadDocumentInCharset(
        *this, path, isModified(), was.rule == CharsetRule::User ? std::optional(was.charset) : std::nullopt);
    if (!loaded.ok) {
        reportReadFailure(path, loaded.outOfMemory);
        return false;
    }
    if (loaded.lossy && !was.asBytes)
        reportBytesKept(path, loaded.charset);
    documentLoaded();
    emit fileSynced(path);
    emit commandStateChanged();
    return true;
}

void FileEditor::reportBytesKept(const QString& path, const DocumentCharset& charset)
{
    showMessage(tr("The file %1 is not entirely %2 text: it is opened byte for byte, so that saving it "
                   "changes nothing you have not edited. Characters outside Latin-1 may look wrong.")
                    .arg(path, QString::fromLatin1(charsetName(charset.charset))),
                QMessageBox::Information, QMessageBox::Ok);
}

void FileEditor::reportReadFailure(const QString& path, bool outOfMemory)
{
    QString text = tr("Unable to read file %1 from disk.").arg(path);
    if (outOfMemory)
        text += tr("\n\nThere is not enough memory to hold it.");
    showMessage(text, QMessageBox::Warning, QMessageBox::Ok);
}

bool FileEditor::Write(const QString& path)
{
    const bool ok = saveDocument(*this, path);
    if (ok)
        emit fileSynced(path);
    emit commandStateChanged();
    return ok;
}

bool FileEditor::Save()
{
    if (!isModified())
        return true;
    if (fileName_.isEmpty())
        return SaveAs();
    if (!mayOverwrite(fileName_))
        return false;
    if (!Write(fileName_)) {
        showMessage(tr("Unable to write file %1 to disk.").arg(fileName_), QMessageBox::Warning, QMessageBox::Ok);
        return false;
    }
    return true;
}

bool FileEditor::SaveAs()
{
    return false;
}

bool FileEditor::CanClose()
{
    if (!isModified())
        return true;
    const QString name = fileName_.isEmpty() ? QStringLiteral("Document") : fileName_;
    const int answer = showMessage(
        tr("The text in the %1 file has changed.\n\nDo you want to save the changes?").arg(name),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return Save();
    return answer == QMessageBox::No;
}

namespace {

// The charset a Reopen with Encoding or Save with Encoding item stands for.
std::optional<Charset> charsetOfItem(CommandId id, CommandId first)
{
    const std::span<const Charset> charsets = offeredCharsets();
    if (id < first || std::size_t(id - first) >= charsets.size())
        return std::nullopt;
    return charsets[std::size_t(id - first)];
}

} // namespace

bool FileEditor::dispatchCommand(CommandId id)
{
    if (const auto charset = charsetOfItem(id, cmd::CmReopenCharset0)) {
        ReopenIn(*charset);
        return true;
    }
    if (const auto charset = charsetOfItem(id, cmd::CmSaveCharset0)) {
        SaveIn(*charset);
        return true;
    }
    return ForwardingCommandTarget::dispatchCommand(id);
}

bool FileEditor::dispatchEnabler(TCommandEnabler& tce)
{
    if (charsetOfItem(tce.Id, cmd::CmReopenCharset0)) {
        tce.Enable(!fileName_.isEmpty());
        return true;
    }
    // A document of kept bytes has no text to convert; it is reopened in a charset instead.
    if (charsetOfItem(tce.Id, cmd::CmSaveCharset0)) {
        tce.Enable(!charset().asBytes);
        return true;
    }
    return ForwardingCommandTarget::dispatchEnabler(tce);
}

bool FileEditor::hasCommand(CommandId id) const
{
    return charsetOfItem(id, cmd::CmReopenCharset0) || charsetOfItem(id, cmd::CmSaveCharset0)
           || ForwardingCommandTarget::hasCommand(id);
}

bool FileEditor::ReopenIn(Charset charset)
{
    if (fileName_.isEmpty())
        return false;
    if (isModified()
        && showMessage(tr("The text in the %1 file has changed.\n\nReopening it in %2 discards the changes. "
                          "Reopen it?")
                           .arg(fileName_, QString::fromLatin1(charsetName(charset))),
                       QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    return ReplaceWith(fileName_, charset);
}

bool FileEditor::SaveIn(Charset charset)
{
    const DocumentCharset was = documentCharset(*this);
    if (was.asBytes)
        return false;
    QStringList warnings;
    if (const std::size_t lacking = charactersWithoutBytes(*this, charset))
        warnings << tr("%n character(s) cannot be written in %1 and will be saved as numeric character "
                       "references (&#N;).", nullptr, int(std::min<std::size_t>(lacking, INT_MAX)))
                        .arg(QString::fromLatin1(charsetName(charset)));
    const DocumentRuns runs = documentRuns(*this);
    const std::string head = std::string(runs[0].substr(0, 1024)) + std::string(runs[1].substr(0, 1024));
    if (const auto declared = declaredCharset(head); declared && *declared != charset)
        warnings << tr("The page declares %1: browsers will read it in %1 until its declaration is changed.")
                        .arg(QString::fromLatin1(charsetName(*declared)));
    if (!warnings.isEmpty()
        && showMessage(warnings.join(QStringLiteral("\n\n")) + tr("\n\nSave it in %1?").arg(QString::fromLatin1(charsetName(charset))),
                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return false;

    // A UTF-8 document holds its file's byte-order mark as its first character; in another charset
    // it would be written as a reference, so it goes (UTF-16 writes a mark of its own).
    const auto byteAt = [this](unsigned long at) { return SendScintilla(SCI_GETCHARAT, at) & 0xFF; };
    if (was.charset == Charset::Utf8 && charset != Charset::Utf8 && SendScintilla(SCI_GETLENGTH) >= 3
        && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF)
        SendScintilla(SCI_DELETERANGE, 0UL, 3L);
    // UTF-16 is written with its byte-order mark, without which no program can tell it.
    const bool mark = charset == Charset::Utf16LE || charset == Charset::Utf16BE;
    setDocumentCharset(*this, DocumentCharset{charset, CharsetRule::User, mark, false});
    bool saved;
    if (fileName_.isEmpty()) {
        saved = SaveAs();
    } else if (!mayOverwrite(fileName_)) {
        saved = false;
    } else if (!(saved = Write(fileName_))) {
        showMessage(tr("Unable to write file %1 to disk.").arg(fileName_), QMessageBox::Warning, QMessageBox::Ok);
    }
    if (!saved)
        setDocumentCharset(*this, was);
    emit commandStateChanged();
    return saved;
}

void FileEditor::CmEditUndo() { undo(); }
void FileEditor::CmEditCut() { cut(); }
void FileEditor::CmEditCopy() { copy(); }
void FileEditor::CmEditPaste() { paste(); }
void FileEditor::CmEditDelete()
{
    QuietEdit quiet(*this);
    SendScintilla(SCI_CLEAR);
}

void FileEditor::CmEditClear()
{
    QuietEdit quiet(*this);
    SendScintilla(SCI_CLEARALL);
}
void FileEditor::CmFileSave() { Save(); }
void FileEditor::CmFileSaveAs() { SaveAs(); }
void FileEditor::CmEditFind() { openSearchDialog(false); }
void FileEditor::CmEditReplace() { openSearchDialog(true); }

void FileEditor::CmEditFindNext()
{
    if (!searchText_.isEmpty())
        findNext(searchText_, matchCase_, wholeWord_, forward_);
}

void FileEditor::CmEditFindPrev()
{
    if (!searchText_.isEmpty())
        findNext(searchText_, matchCase_, wholeWord_, false);
}

void FileEditor::CeEditUndo(TCommandEnabler& tce) { tce.Enable(isUndoAvailable()); }
void FileEditor::CeHasSelect(TCommandEnabler& tce) { tce.Enable(hasSelectedText()); }

void FileEditor::CeEditPaste(TCommandEnabler& tce)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    tce.Enable(data && data->hasText());
}

void FileEditor::CeEditClear(TCommandEnabler& tce) { tce.Enable(SendScintilla(SCI_GETLENGTH) > 0); }
void FileEditor::CmSaveEnable(TCommandEnabler& tce) { tce.Enable(isModified()); }
void FileEditor::CeEditFindReplace(TCommandEnabler& tce) { tce.Enable(!findDialog_ && !replaceDialog_); }
void FileEditor::CeEditFindNext(TCommandEnabler& tce) { tce.Enable(!searchText_.isEmpty()); }

void FileEditor::openSearchDialog(bool replace)
{
    QPointer<FindReplaceDialog>& slot = replace ? replaceDialog_ : findDialog_;
    if (slot) {
        slot->raise();
        slot->activateWindow();
        return;
    }
    QString initial = searchText_;
    if (hasSelectedText() && !selectedText().contains(QLatin1Char('\n')))
        initial = selectedText();
    auto* dialog = new FindReplaceDialog(replace, initial);
    dialog->setParent(window(), Qt::Dialog);
    dialog->setOptions(matchCase_, wholeWord_, forward_);
    slot = dialog;
    auto remember = [this, dialog] {
        searchText_ = dialog->findText();
        matchCase_ = dialog->matchCase();
        wholeWord_ = dialog->wholeWord();
        forward_ = dialog->forward();
    };
    connect(dialog, &FindReplaceDialog::findNextRequested, this, [this, remember] {
        remember();
        findNext(searchText_, matchCase_, wholeWord_, forward_);
        emit commandStateChanged();
    });
    connect(dialog, &FindReplaceDialog::replaceRequested, this, [this, dialog, remember] {
        remember();
        replaceNext(searchText_, dialog->replaceText(), matchCase_, wholeWord_, forward_);
    });
    connect(dialog, &FindReplaceDialog::replaceAllRequested, this, [this, dialog, remember] {
        remember();
        replaceAll(searchText_, dialog->replaceText(), matchCase_, wholeWord_);
    });
    connect(dialog, &QObject::destroyed, this, &FileEditor::commandStateChanged);
    dialog->show();
    emit commandStateChanged();
}

QByteArray FileEditor::encodeForDocument(const QString& text) const
{
    return scrivlet::encodeForDocument(*this, text);
}

namespace {

int searchFlags(bool matchCase, bool wholeWord)
{
    return (matchCase ? QsciScintillaBase::SCFIND_MATCHCASE : 0) | (wholeWord ? QsciScintillaBase::SCFIND_WHOLEWORD : 0);
}

} // namespace

bool FileEditor::findNext(const QString& text, bool matchCase, bool wholeWord, bool forward)
{
    const QByteArray needle = encodeForDocument(text);
    const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_SETSEARCHFLAGS, searchFlags(matchCase, wholeWord));
    if (forward) {
        SendScintilla(SCI_SETTARGETSTART, selEnd);
        SendScintilla(SCI_SETTARGETEND, length);
    } else {
        SendScintilla(SCI_SETTARGETSTART, selStart);
        SendScintilla(SCI_SETTARGETEND, 0L);
    }
    // In an 8-bit document a character it cannot hold is searched for as the reference it went in as.
    const long found =
        SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
    if (found < 0) {
        showMessage(tr("Cannot find \"%1\".").arg(text), QMessageBox::Warning, QMessageBox::Ok);
        return false;
    }
    const long end = SendScintilla(SCI_GETTARGETEND);
    SendScintilla(SCI_SETSEL, found, end);
    return true;
}

bool FileEditor::replaceNext(const QString& text, const QString& replacement, bool matchCase, bool wholeWord,
                             bool forward)
{
    if (hasSelectedText()) {
        const QByteArray needle = encodeForDocument(text);
        const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
        const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
        SendScintilla(SCI_SETSEARCHFLAGS, searchFlags(matchCase, wholeWord));
        SendScintilla(SCI_SETTARGETSTART, selStart);
        SendScintilla(SCI_SETTARGETEND, selEnd);
        if (SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData()) == selStart
            && SendScintilla(SCI_GETTARGETEND) == selEnd) {
            const QByteArray with = encodeForDocument(replacement);
            QuietEdit quiet(*this);
            SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.constData());
            SendScintilla(SCI_SETSEL, selStart, selStart + with.size());
        }
    }
    return findNext(text, matchCase, wholeWord, forward);
}

int FileEditor::replaceAll(const QString& text, const QString& replacement, bool matchCase, bool wholeWord)
{
    const QByteArray needle = encodeForDocument(text);
    const QByteArray with = encodeForDocument(replacement);
    if (needle.isEmpty())
        return 0;
    int count = 0;
    long from = 0;
    SendScintilla(SCI_SETSEARCHFLAGS, searchFlags(matchCase, wholeWord));
    // A growing replacement is measured against the memory left a step ahead; when it runs out, the
    // replacements made so far are undone and the document is as it was.
    const qint64 growthPerMatch = with.size() - needle.size();
    const qint64 step = (1 << 20) + SendScintilla(SCI_GETLENGTH) / 16;
    qint64 grownSinceCheck = step;
    bool outOfMemory = false;
    try {
        QuietEdit quiet(*this);
        SendScintilla(SCI_BEGINUNDOACTION);
        for (;;) {
            if (growthPerMatch > 0 && grownSinceCheck >= step) {
                ensureRoomToGrow(*this, 2 * step);
                grownSinceCheck = 0;
            }
            SendScintilla(SCI_SETTARGETSTART, from);
            SendScintilla(SCI_SETTARGETEND, SendScintilla(SCI_GETLENGTH));
            const long found =
                SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
            if (found < 0)
                break;
            SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(with.size()), with.constData());
            from = found + with.size();
            ++count;
            grownSinceCheck += growthPerMatch;
        }
        SendScintilla(SCI_ENDUNDOACTION);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (outOfMemory) {
        QuietEdit quiet(*this);
        SendScintilla(SCI_ENDUNDOACTION);
        if (count > 0)
            SendScintilla(SCI_UNDO);
        showMessage(notEnoughMemoryText(), QMessageBox::Warning, QMessageBox::Ok);
        return 0;
    }
    if (count == 0)
        showMessage(tr("Cannot find \"%1\".").arg(text), QMessageBox::Warning, QMessageBox::Ok);
    return count;
}

} // namespace scrivlet
