#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <optional>
#include <Qsci/qsciscintilla.h>

#include "core/filestamp.h"
#include "platform/documentio.h"
#include "core/responsetable.h"
#include "platform/textsearch.h"

namespace scrivlet {

struct DocumentContext;
class FindReplaceDialog;

// A document's file editor: a QScintilla editor that holds a file's bytes exactly, knows its file
// name and modified flag, answers the edit, save and search commands, and asks before its changes are
// lost. Its questions go through the context's dialog provider; message boxes are captioned with the
// application's name.
class FileEditor : public QsciScintilla, public ForwardingCommandTarget<FileEditor> {
    Q_OBJECT
public:
    // `context` outlives the editor.
    explicit FileEditor(const DocumentContext& context, QWidget* parent = nullptr);
    ~FileEditor() override;

    // The document's full path; empty while it has none.
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& path);

    bool isModified() const;

    // The application's options and services, read live.
    const DocumentContext& context() const { return context_; }

    // Loads `path` as text in its charset (`chosen`, or else the one browsers would choose); a file
    // that cannot be converted both ways without a change is loaded as its bytes, with one notice
    // that says so. On failure shows "Unable to read file %s from disk." and returns false, leaving the
    // text as it was. A load that takes longer than about half a second shows its progress and can be
    // cancelled: then nothing is shown, the text stays and loadCancelled() is true.
    bool ReplaceWith(const QString& path, std::optional<Charset> chosen = std::nullopt);
    // Whether the last ReplaceWith or Reload was cancelled by the user.
    bool loadCancelled() const { return loadCancelled_; }
    // The charset of the document's file, which Save writes in.
    DocumentCharset charset() const;
    // Reads the document's own file again, the caret and the view kept as near as the new text allows.
    // A modified document's text is replaced in one undo step, so one undo brings the user's text
    // back; on failure shows the read message and keeps the text.
    bool Reload();
    // Writes the bytes to `path` atomically and clears the modified flag; false when the write failed.
    bool Write(const QString& path);
    // The message for the user after Write(`path`) failed: "Unable to write file %s to disk." and why.
    QString writeFailure(const QString& path) const;
    // True when nothing needed saving or the text was written; the save-as step when there is no name.
    bool Save();
    // Asks for a new name and writes there. This base has no dialog of its own.
    virtual bool SaveAs();
    // The save-changes prompt: false keeps the window open.
    bool CanClose();

    // Command handlers and enabling queries of the editor.
    void CmEditUndo();
    void CmEditCut();
    void CmEditCopy();
    void CmEditPaste();
    void CmEditDelete();
    void CmEditClear();
    void CmFileSave();
    void CmFileSaveAs();
    void CmEditFind();
    void CmEditReplace();
    void CmEditFindNext();
    // Searches the last search text backwards, whatever direction the dialog last had.
    void CmEditFindPrev();
    void CeEditUndo(TCommandEnabler& tce);
    void CeHasSelect(TCommandEnabler& tce);
    void CeEditPaste(TCommandEnabler& tce);
    void CeEditClear(TCommandEnabler& tce);
    void CmSaveEnable(TCommandEnabler& tce);
    void CeEditFindReplace(TCommandEnabler& tce);
    void CeEditFindNext(TCommandEnabler& tce);

    // The charset items of Reopen with Encoding and Save with Encoding, beside the response table.
    bool dispatchCommand(CommandId id) override;
    bool dispatchEnabler(TCommandEnabler& tce) override;
    bool hasCommand(CommandId id) const override;
    // Reads the document's file again in `charset`, which then stays the document's (asking first
    // when the document is modified). False when nothing was read.
    bool ReopenIn(Charset charset);
    // Saves the document in `charset` (asking for a name when it has none), which then is the
    // document's. Asks first when characters would become references or when the page declares
    // another charset. False when nothing was written.
    bool SaveIn(Charset charset);

    // Pasting is measured against the memory left first (see ensureRoomToGrow).
    void paste() override;
    // An undo or redo step can be a Replace All of millions of changes: it is heard of once (a
    // QuietEdit), which halves its time.
    void undo() override;
    void redo() override;

    // The search steps, made by TextSearch, with their messages.
    // Selects the next match, or shows "Cannot find \"%s\".".
    bool findNext(const QString& text, bool matchCase, bool wholeWord, bool forward);
    // Replaces the selection when it is a match, then selects the next one as findNext does.
    bool replaceNext(const QString& text, const QString& replacement, bool matchCase, bool wholeWord, bool forward);
    // Replaces every match; returns how many, showing "Cannot find \"%s\"." when there is none. When
    // memory runs out, the document stays as it was, the message says so, and the result is 0.
    int replaceAll(const QString& text, const QString& replacement, bool matchCase, bool wholeWord);

    // The bytes that `text` is in this document: UTF-8 in a UTF-8 document; in an 8-bit document each
    // character it can hold as its byte and every other one as an HTML numeric character reference.
    // Every path that puts text into the document goes through this rule.
    QByteArray encodeForDocument(const QString& text) const;

signals:
    void fileNameChanged(const QString& path);
    // The document now holds what the file at `path` holds: it was read from it or written to it.
    void fileSynced(const QString& path, const FileStamp& stamp);
    // The user chose to throw the document's changes away (No to "Save changes?").
    void changesDiscarded();
    // Something that the enabling of a command depends on may have changed.
    void commandStateChanged();

protected:
    // A Ctrl or Alt chord runs the editing command bound to it, or nothing: it never types its
    // character. The keypad's Enter in a chord acts as Return in the window's shortcuts.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Pasted and dropped text, in the document's encoding.
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    // Asked by Save before it writes over the document's file; false stops the save.
    virtual bool mayOverwrite(const QString& /*path*/) { return true; }
    // Runs after a file was loaded into the editor, before its name is set.
    virtual void documentLoaded() {}
    // Shows a message box captioned with the application's name.
    QMessageBox::StandardButton showMessage(const QString& text, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons);

private:
    void reportReadFailure(const QString& path, bool outOfMemory);
    void openSearchDialog(bool replace);
    void showCannotFind(const QString& text);
    void keepStandardKeys();
    bool isUtf8Document() const;
    // Typed text as the document takes it (encodeForDocument, as text).
    QString asTyped(const QString& text) const;
    void reportBytesKept(const QString& path, const DocumentCharset& charset);

    const DocumentContext& context_;
    QString fileName_;
    SearchQuery search_; // the last search, which Find Next repeats
    QString writeFailureReason_; // why the last Write failed
    bool loadCancelled_ = false;
    bool forward_ = true;
    QPointer<FindReplaceDialog> findDialog_;
    QPointer<FindReplaceDialog> replaceDialog_;
};

} // namespace scrivlet
