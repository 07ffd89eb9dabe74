#pragma once

#include <QString>

namespace scrivlet {

// The folder the Open and Save As dialogs start in: the folder of `documentPath` (the active
// document's file name) when it has one that exists, else the folder of the last file chosen in
// either dialog during this run, else the start folder.
QString fileDialogFolder(const QString& documentPath);
// Notes the folder of `chosenPath`, a file just chosen in one of those dialogs.
void rememberFileDialogFolder(const QString& chosenPath);
// Forgets the chosen folder, as at the start of a run.
void forgetFileDialogFolder();

} // namespace scrivlet
