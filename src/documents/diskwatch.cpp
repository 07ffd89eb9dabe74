/*
 * Compares a document's file on disk with the stamp recorded when the editor last read or wrote
 * it, and asks the user through the context's dialog provider when they differ. The editor's
 * fileSynced signal feeds remember, which resets the known stamp, the kept version and the missing
 * notice. checkNow compares on activation, and mayOverwrite compares before a save. Both store a
 * changed stamp in kept_ once it has been asked about, so that version is not raised again.
 * asking_ keeps checkNow from starting a question while another from this watch is open.
 */
#include "documents/diskwatch.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include "documents/documentcontext.h"
#include "documents/fileeditor.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

namespace {

FileStamp stampOfPath(const QString& path)
{
    return stampOf(QFile::encodeName(path).toStdString());
}

} // namespace

DiskWatch::DiskWatch(FileEditor& editor) : editor_(editor)
{
    connect(&editor, &FileEditor::fileSynced, this, &DiskWatch::remember);
}

void DiskWatch::remember(const QString& path, const FileStamp& stamp)
{
    knownPath_ = path;
    known_ = stamp;
    kept_ = FileStamp{};
    missingTold_ = false;
}

void DiskWatch::setKnown(const QString& path, const FileStamp& stamp)
{
    knownPath_ = path;
    known_ = stamp;
    kept_ = FileStamp{};
    missingTold_ = false;
}

void DiskWatch::checkNow()
{
    const QString path = editor_.FileName();
    // Nothing is checked for an unnamed document, for a path other than the one last synced, or
    // when the known version was not on disk.
    if (asking_ || path.isEmpty() || path != knownPath_ || !known_.exists)
        return;
    const FileStamp now = stampOfPath(path);
    if (!now.exists) {
        tellMissing(path);
        return;
    }
    missingTold_ = false; // back on disk: a later deletion is told again
    // Example: after Keep, kept_ holds the new stamp, so the next activation finds now == kept_
    // and stays silent until the file changes again.
    if (now == known_ || now == kept_)
        return;
    asking_ = true;
    kept_ = now; // asked once, whatever the answer
    // For a modified document, Return keeps the user's text; a reload can be undone all the same.
    const bool modified = editor_.isModified();
    QString text = tr("The file %1 has changed on disk. Reload it?").arg(path);
    if (modified)
        text += tr("\n\nReloading replaces the changes made to the document since it was last saved; "
                   "Undo brings them back.");
    enum { Reload, Keep };
    // choose returns the index of the button picked, so Reload and Keep follow the order of the
    // two labels. A modified document defaults to Keep.
    const int answer = editor_.context().dialogProvider().choose(&editor_, QApplication::applicationName(), text,
                                                                 QMessageBox::Question, {tr("&Reload"), tr("&Keep")},
                                                                 modified ? Keep : Reload);
    if (answer == Reload)
        editor_.Reload();
    asking_ = false;
}

void DiskWatch::tellMissing(const QString& path)
{
    if (missingTold_)
        return;
    missingTold_ = true;
    asking_ = true;
    const QString text = tr("The file %1 was not found on disk.\n\nIt may have been deleted, moved or renamed. The "
                            "document still holds its text; saving it writes the file again.")
                             .arg(path);
    editor_.context().dialogProvider().message(&editor_, QApplication::applicationName(), text, QMessageBox::Warning,
                                               QMessageBox::Ok);
    asking_ = false;
}

bool DiskWatch::mayOverwrite(const QString& path)
{
    // A path other than the known one, or a file gone since it was read, is written without
    // asking; the save then recreates the file.
    if (path != knownPath_ || !known_.exists)
        return true;
    const FileStamp now = stampOfPath(path);
    if (!now.exists || now == known_)
        return true;
    // This question is the change's one question: whatever the answer, the activation that follows
    // the box does not ask to reload this version.
    kept_ = now;
    const QString text = tr("The file %1 has changed on disk since it was read. Overwrite it?").arg(path);
    // Overwrite is the first button, so only index 0 lets the save go on.
    return editor_.context().dialogProvider().choose(&editor_, QApplication::applicationName(), text,
                                                     QMessageBox::Warning, {tr("&Overwrite"), tr("Cancel")})
        == 0;
}


} // namespace scrivlet
