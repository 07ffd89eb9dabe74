/*
 * Picks the folder a file dialog opens in: the document's folder, else the last chosen one, each
 * only while it still exists, else the current directory.
 */
#include "documents/filedialogfolder.h"

#include <QDir>
#include <QFileInfo>

namespace scrivlet {

QString FileDialogFolder::startFolder(const QString& documentPath) const
{
    if (!documentPath.isEmpty()) {
        const QString folder = QFileInfo(documentPath).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    if (!last_.isEmpty() && QFileInfo(last_).isDir())
        return last_;
    return QDir::currentPath();
}

void FileDialogFolder::remember(const QString& chosenPath)
{
    // The folder is stored as an absolute path, so it does not depend on the current directory at
    // a later call.
    if (!chosenPath.isEmpty())
        last_ = QFileInfo(chosenPath).absolutePath();
}

} // namespace scrivlet
