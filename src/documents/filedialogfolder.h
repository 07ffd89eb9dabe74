#pragma once

#include <QString>

namespace scrivlet {

// Where the Open and Save As dialogs start: the folder of the active document's file when it has
// one that exists, else the folder of the last file chosen in either dialog during this run, else
// the start folder. One object per run: it holds that run's memory of the chosen folder.
class FileDialogFolder {
public:
    // The folder for a dialog opened while `documentPath` (the active document's file name, empty
    // for none) is in front.
    QString startFolder(const QString& documentPath) const;
    // Notes the folder of `chosenPath`, a file just chosen in one of those dialogs; a cancelled
    // dialog (an empty path) leaves the memory as it was.
    void remember(const QString& chosenPath);

private:
    QString last_;
};

} // namespace scrivlet
