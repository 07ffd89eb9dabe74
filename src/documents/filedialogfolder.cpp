#include "documents/filedialogfolder.h"

#include <QDir>
#include <QFileInfo>

namespace scrivlet {

namespace {

QString& lastFolder()
{
    static QString folder; // one program runs one document area: the run's memory
    return folder;
}

} // namespace

QString fileDialogFolder(const QString& documentPath)
{
    if (!documentPath.isEmpty()) {
        const QString folder = QFileInfo(documentPath).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    return QDir::currentPath();
}

void rememberFileDialogFolder(const QString& chosenPath)
{
    if (!chosenPath.isEmpty())
        lastFolder() = QFileInfo(chosenPath).absolutePath();
}

void forgetFileDialogFolder()
{
    lastFolder().clear();
}

} // namespace scrivlet
