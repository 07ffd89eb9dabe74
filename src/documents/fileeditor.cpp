// The file editor's commands, edits, loading and saving. Its input is in fileeditorinput.cpp, its
// search commands in fileeditorsearch.cpp, its charset commands in fileeditorcharset.cpp.

#include "documents/fileeditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>

#include "documents/documentcontext.h"
#include "documents/findreplacedialog.h"
#include "documents/taskprogress.h"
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
    // A single table, built on first use and shared by every FileEditor. It maps command ids to
    // the handlers that carry them out, and enabling kinds to the methods that switch a command on
    // or off.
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

FileEditor::FileEditor(const DocumentContext& context, QWidget* parent)
    : QsciScintilla(parent), ForwardingCommandTarget(editorTable()), context_(context)
{
    keepStandardKeys();
    // Selection, modification and text changes each emit commandStateChanged, so the enablers
    // (undo, cut, paste, clear, save) are asked again whenever their answer may have changed.
    connect(this, &QsciScintilla::selectionChanged, this, &FileEditor::commandStateChanged);
    connect(this, &QsciScintilla::modificationChanged, this, &FileEditor::commandStateChanged);
    connect(this, &QsciScintilla::textChanged, this, &FileEditor::commandStateChanged);
}

FileEditor::~FileEditor()
{
    // The search dialogs end with the editor; deleting a null pointer, for a dialog never opened,
    // does nothing.
    delete findDialog_.data();
    delete replaceDialog_.data();
}

void FileEditor::SetFileName(const QString& path)
{
    document_.setFileName(path);
    emit fileNameChanged(path);
}

bool FileEditor::isUtf8() const
{
    return holdsUtf8(*this);
}

bool FileEditor::isModified() const
{
    return SendScintilla(SCI_GETMODIFY) != 0;
}

void FileEditor::paste()
{
    runGuarded(context_.dialogProvider(), this, [this] {
        // Room is reserved before the paste at three bytes for each clipboard character, so 1000
        // characters reserve 3000 bytes. Both steps run inside runGuarded with the dialog
        // provider.
        if (const QMimeData* data = QApplication::clipboard()->mimeData(); data && data->hasText())
            ensureRoomToGrow(*this, data->text().size() * 3); // its bytes in the document, at most
        QsciScintilla::paste();
    });
}

void FileEditor::undo()
{
    // The guard lives until the end of the call, so it covers the whole undo step; redo works the
    // same way.
    QuietEdit quiet(*this);
    QsciScintilla::undo();
}

void FileEditor::redo()
{
    QuietEdit quiet(*this);
    QsciScintilla::redo();
}

QMessageBox::StandardButton FileEditor::showMessage(const QString& text, QMessageBox::Icon icon,
                                                    QMessageBox::StandardButtons buttons)
{
    return context_.dialogProvider().message(this, QApplication::applicationName(), text, icon, buttons);
}

namespace {

QString loadingLabel(const QString& path)
{
    return FileEditor::tr("Opening %1\u2026").arg(QFileInfo(path).fileName());
}

} // namespace

bool FileEditor::ReplaceWith(const QString& path, std::optional<Charset> chosen)
{
    LoadResult loaded;
    {
        // The progress object is destroyed before finishLoad runs, so finishLoad's messages are
        // not shown while it exists.
        TaskProgress progress(this, loadingLabel(path), true);
        loaded = loadDocumentInCharset(*this, path, chosen, progress.loadCallback());
    }
    return finishLoad(path, loaded, true, true);
}

bool FileEditor::finishLoad(const QString& path, const LoadResult& loaded, bool tellBytesKept, bool naming)
{
    // loadCancelled_ is set on every load, so a later successful load clears it. Only a good load
    // changes the charset and the name, and emits fileSynced, which lets a DiskWatch record the
    // new stamp.
    loadCancelled_ = loaded.cancelled;
    if (loaded.cancelled)
        return false;
    if (!loaded.ok) {
        reportReadFailure(path, loaded.outOfMemory);
        return false;
    }
    document_.setCharset(loaded.charset);
    if (loaded.lossy && tellBytesKept)
        reportBytesKept(path, loaded.charset);
    documentLoaded();
    if (naming)
        SetFileName(path);
    emit fileSynced(path, loaded.stamp);
    emit commandStateChanged();
    return true;
}

bool FileEditor::Reload()
{
    const QString path = FileName();
    // A charset the user chose stays; any other is chosen again for what the file holds now.
    const DocumentCharset was = charset();
    LoadResult loaded;
    {
        TaskProgress progress(this, loadingLabel(path), true);
        // The modified flag is passed on, and a charset is forced only when the user chose it.
        // Reload never renames the document, and it reports kept bytes only if the document was
        // not already held as bytes.
        loaded = reloadDocumentInCharset(*this, path, isModified(),
                                         was.rule == CharsetRule::User ? std::optional(was.charset) : std::nullopt,
                                         progress.loadCallback());
    }
    return finishLoad(path, loaded, !was.asBytes, false);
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
    const SaveResult result = saveDocument(*this, path, charset());
    const bool ok = result.ok;
    // The failure reason is kept for writeFailure. A successful write emits fileSynced with the
    // stamp read from disk after writing, so the file just written is not later taken for an
    // outside change.
    writeFailureReason_ = result.reason;
    if (ok)
        emit fileSynced(path, stampOf(QFile::encodeName(path).toStdString()));
    emit commandStateChanged();
    return ok;
}

bool FileEditor::Save()
{
    // An unmodified document counts as saved, and the disk is not touched.
    return !isModified() || writeOwnFile();
}

bool FileEditor::writeOwnFile()
{
    const QString path = FileName();
    // An unnamed document goes through SaveAs; a named one must first pass the overwrite question.
    if (path.isEmpty())
        return SaveAs();
    if (!mayOverwrite(path))
        return false;
    if (!Write(path)) {
        showMessage(writeFailure(path), QMessageBox::Warning, QMessageBox::Ok);
        return false;
    }
    return true;
}

QString FileEditor::writeFailure(const QString& path) const
{
    const QString text = tr("Unable to write file %1 to disk.").arg(path);
    // Example: the reason "Permission denied" is added after a blank line; an empty reason leaves
    // only the first sentence.
    return writeFailureReason_.isEmpty() ? text : text + QStringLiteral("\n\n") + writeFailureReason_;
}

bool FileEditor::SaveAs()
{
    return false;
}

bool FileEditor::CanClose()
{
    if (!isModified())
        return true;
    // Yes closes only if the save succeeds, and Cancel keeps the document open. No emits
    // changesDiscarded, then allows the close.
    const QString name = FileName().isEmpty() ? QStringLiteral("Document") : FileName();
    const int answer = showMessage(
        tr("The text in the %1 file has changed.\n\nDo you want to save the changes?").arg(name),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return Save();
    if (answer != QMessageBox::No)
        return false;
    emit changesDiscarded();
    return true;
}

void FileEditor::CmEditUndo() { undo(); }
void FileEditor::CmEditCut() { cut(); }
void FileEditor::CmEditCopy() { copy(); }
void FileEditor::CmEditPaste() { paste(); }
// SCI_CLEAR deletes the selection or the character after the caret; SCI_CLEARALL empties the whole
// document.
void FileEditor::CmEditDelete() { SendScintilla(SCI_CLEAR); }
void FileEditor::CmEditClear() { SendScintilla(SCI_CLEARALL); }
void FileEditor::CmFileSave() { Save(); }
void FileEditor::CmFileSaveAs() { SaveAs(); }
void FileEditor::CeEditUndo(TCommandEnabler& tce) { tce.Enable(isUndoAvailable()); }
void FileEditor::CeHasSelect(TCommandEnabler& tce) { tce.Enable(hasSelectedText()); }

void FileEditor::CeEditPaste(TCommandEnabler& tce)
{
    // Paste is enabled only when the clipboard holds text; no mime data counts as no text.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    tce.Enable(data && data->hasText());
}

void FileEditor::CeEditClear(TCommandEnabler& tce) { tce.Enable(SendScintilla(SCI_GETLENGTH) > 0); }
// Save is enabled only while the document is modified, matching Save's own early return.
void FileEditor::CmSaveEnable(TCommandEnabler& tce) { tce.Enable(isModified()); }


} // namespace scrivlet
