/*
 * Decides whether a file may become a document. A file that fileLooksBinary does not flag opens
 * with no question; any other gets a warning, and only the answer Yes lets it open.
 */
#include "documents/binaryquestion.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include "core/binarycontent.h"
#include "documents/documentcontext.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

bool mayOpenAsDocument(const DocumentContext& context, QWidget* parent, const QString& path)
{
    // The path is passed to the check in the file system's encoding (QFile::encodeName), as raw
    // bytes rather than as a QString.
    if (!fileLooksBinary(QFile::encodeName(path).toStdString()))
        return true;
    const QString text =
        QApplication::translate("Scrivlet", "The file %1 does not look like a text file: it contains NUL bytes.\n\n"
                                            "Open it anyway? Its bytes are kept exactly as they are.")
            .arg(path);
    // No is passed as the default button, so Return declines, and any result other than Yes
    // returns false.
    return context.dialogProvider().message(parent, QApplication::applicationName(), text, QMessageBox::Warning,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace scrivlet
