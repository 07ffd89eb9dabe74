/*
 * Turns command-line arguments and dropped URLs into cleaned absolute local paths and opens them
 * as documents. parseCommandLine sorts raw byte arguments into options, openable names and names
 * it cannot decode, and passes the openable ones to commandLineFiles. FileDrop, an
 * application-wide event filter, claims drag events over any widget of the frame that carry local
 * files, and defers their opening to openDocumentFiles.
 */
#include "app/filedrop.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "app/scrivletframe.h"
#include "documents/documentcontext.h"
#include "documents/mdiclient.h"

namespace scrivlet {

QStringList commandLineFiles(const QStringList& arguments, const QString& currentFolder)
{
    const QDir folder(currentFolder);
    QStringList paths;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        const QUrl url(argument);
        // A string with no scheme is not a local-file URL, so it is used as it stands;
        // absoluteFilePath joins a relative path to the folder and cleanPath folds it, e.g.
        // "a/../b.html" from /home/u gives /home/u/b.html.
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        paths << QDir::cleanPath(folder.absoluteFilePath(path));
    }
    return paths;
}

CommandLine parseCommandLine(const QByteArrayList& arguments, const QString& currentFolder)
{
    CommandLine line;
    QStringList names;
    bool options = true;
    for (const QByteArray& argument : arguments) {
        // Once the first "--" is seen, a later "--" or "--new-instance" falls through to the name
        // branches.
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--new-instance") {
            line.newInstance = true;
        } else if (QFile::encodeName(QFile::decodeName(argument)) == argument) {
            names << QFile::decodeName(argument);
        } else {
            QString shown;
            for (const char byte : argument) {
                const auto value = static_cast<unsigned char>(byte);
                // E.g. the bytes "a", 0xE9 show as "a\xe9".
                shown += value < 0x80 ? QString(QLatin1Char(byte))
                                      : QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
            }
            line.unusableNames << shown;
        }
    }
    line.files = commandLineFiles(names, currentFolder);
    return line;
}

QString unusableNameReason()
{
    return QCoreApplication::translate(
        "CommandLine", "the file's name is not UTF-8, and files are opened by UTF-8 names only; "
                       "rename it to open it.");
}

QStringList droppedFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << QDir::cleanPath(url.toLocalFile());
    return paths;
}

void openDocumentFiles(TScrivletFrame& frame, const DocumentContext& documents, const QStringList& paths)
{
    for (const QString& path : paths) {
        const QByteArray name = QFile::encodeName(path);
        // Only a file the document area reports as opened goes to the recent-files list.
        if (frame.documentArea()->OpenFile(name.constData()))
            documents.addRecentFile(name.toStdString());
    }
}

FileDrop::FileDrop(TScrivletFrame& frame, const DocumentContext& documents)
    : QObject(&frame), frame_(frame), documents_(documents)
{
    // A drop on a part of the window that takes none (the document area, the toolbar) comes to the
    // window itself. Drops on an editor are seen before the editor takes them as text.
    frame.setAcceptDrops(true);
    qApp->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &frame_)
        return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList paths = droppedFiles(drop->mimeData());
    if (paths.isEmpty())
        return QObject::eventFilter(watched, event);
    // DragEnter and DragMove are accepted as copies too, or the drop itself would never arrive;
    // returning true keeps the target widget from taking the URLs as text.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // The drag's source waits for the drop to end: the files open once it has, so that a read
        // message does not hold the source's window.
        QMetaObject::invokeMethod(
            this, [this, paths] { openDocumentFiles(frame_, documents_, paths); }, Qt::QueuedConnection);
    }
    return true;
}

} // namespace scrivlet
