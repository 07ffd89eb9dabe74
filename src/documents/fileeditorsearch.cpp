// The file editor's search commands: the Find and Replace dialogs' life, the remembered search, and the
// messages about its results. The searching itself is TextSearch's.

#include "documents/fileeditor.h"

#include <QMessageBox>

#include "documents/findreplacedialog.h"
#include "platform/memoryguard.h"

namespace scrivlet {

void FileEditor::CmEditFind() { openSearchDialog(false); }
void FileEditor::CmEditReplace() { openSearchDialog(true); }

// Repeats the remembered search in the dialog's last direction; with no remembered text it does
// nothing, matching CeEditFindNext, which disables the command then.
void FileEditor::CmEditFindNext()
{
    if (!search_.text.isEmpty())
        findNext(search_.text, search_.matchCase, search_.wholeWord, forward_);
}

void FileEditor::CmEditFindPrev()
{
    if (!search_.text.isEmpty())
        findNext(search_.text, search_.matchCase, search_.wholeWord, false);
}

// Find and Replace stay disabled while either dialog is open. A dialog deletes itself on close,
// which nulls its QPointer, and the destroyed connection below asks for the enabling again.
void FileEditor::CeEditFindReplace(TCommandEnabler& tce) { tce.Enable(!findDialog_ && !replaceDialog_); }
void FileEditor::CeEditFindNext(TCommandEnabler& tce) { tce.Enable(!search_.text.isEmpty()); }

void FileEditor::openSearchDialog(bool replace)
{
    QPointer<FindReplaceDialog>& slot = replace ? replaceDialog_ : findDialog_;
    if (slot) {
        slot->raise();
        slot->activateWindow();
        return;
    }
    QString initial = search_.text;
    // A selection that spans lines is not used as the initial text, because the dialog's field is
    // a single-line edit.
    if (hasSelectedText() && !selectedText().contains(QLatin1Char('\n')))
        initial = selectedText();
    auto* dialog = new FindReplaceDialog(replace, initial);
    // The Qt::Dialog flag keeps it a separate window above the editor's window while that window
    // owns and deletes it.
    dialog->setParent(window(), Qt::Dialog);
    dialog->setOptions(search_.matchCase, search_.wholeWord, forward_);
    slot = dialog;
    // Each request first copies the dialog's fields into search_ and forward_, so Find Next and
    // Find Previous later repeat what the dialog last ran.
    auto remember = [this, dialog] {
        search_ = {dialog->findText(), dialog->matchCase(), dialog->wholeWord()};
        forward_ = dialog->forward();
    };
    connect(dialog, &FindReplaceDialog::findNextRequested, this, [this, remember] {
        remember();
        findNext(search_.text, search_.matchCase, search_.wholeWord, forward_);
        // The remembered text may have just gone from empty to set, which changes whether Find
        // Next is enabled.
        emit commandStateChanged();
    });
    connect(dialog, &FindReplaceDialog::replaceRequested, this, [this, dialog, remember] {
        remember();
        replaceNext(search_.text, dialog->replaceText(), search_.matchCase, search_.wholeWord, forward_);
    });
    connect(dialog, &FindReplaceDialog::replaceAllRequested, this, [this, dialog, remember] {
        remember();
        replaceAll(search_.text, dialog->replaceText(), search_.matchCase, search_.wholeWord);
    });
    connect(dialog, &QObject::destroyed, this, &FileEditor::commandStateChanged);
    dialog->show();
    emit commandStateChanged();
}

void FileEditor::showCannotFind(const QString& text)
{
    showMessage(tr("Cannot find \"%1\".").arg(text), QMessageBox::Warning, QMessageBox::Ok);
}

bool FileEditor::findNext(const QString& text, bool matchCase, bool wholeWord, bool forward)
{
    if (TextSearch(*this, charset()).selectNext({text, matchCase, wholeWord}, forward))
        return true;
    showCannotFind(text);
    return false;
}

bool FileEditor::replaceNext(const QString& text, const QString& replacement, bool matchCase, bool wholeWord,
                             bool forward)
{
    // Replaces only a selection that matches, then moves on. A first Replace with nothing matching
    // selected just finds the first match.
    TextSearch(*this, charset()).replaceSelection({text, matchCase, wholeWord}, replacement);
    return findNext(text, matchCase, wholeWord, forward);
}

int FileEditor::replaceAll(const QString& text, const QString& replacement, bool matchCase, bool wholeWord)
{
    // An empty search text returns 0 without any message.
    if (text.isEmpty())
        return 0;
    const ReplaceAllResult result = TextSearch(*this, charset()).replaceAll({text, matchCase, wholeWord}, replacement);
    if (result.outOfMemory)
        showMessage(notEnoughMemoryText(), QMessageBox::Warning, QMessageBox::Ok);
    else if (result.replaced == 0)
        showCannotFind(text);
    return result.replaced;
}

} // namespace scrivlet
