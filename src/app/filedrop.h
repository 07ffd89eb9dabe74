#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;

namespace scrivlet {

class TRecentFiles;
class TScrivletFrame;

// Files that come from outside the program: named on the command line or dropped on the main window.

// The files named by command-line `arguments` (the program's name left out), each as an absolute
// path: a relative one is taken from `currentFolder`, a "file:" URL as its local path.
QStringList commandLineFiles(const QStringList& arguments, const QString& currentFolder);
// The local files a drag carries as URLs; empty when it carries none (plain text, web links).
QStringList droppedFiles(const QMimeData* data);
// Opens each file in a document window of its own, in order, as File > Open does, each going to the
// top of the recent-files list. A file that cannot be read gives the read message and an empty window.
void openDocumentFiles(TScrivletFrame& frame, TRecentFiles& recent, const QStringList& paths);

// Opens the local files dropped anywhere on the main window, on an editor too; a drop of text into
// an editor is left to the editor.
class FileDrop : public QObject {
    Q_OBJECT
public:
    FileDrop(TScrivletFrame& frame, TRecentFiles& recent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TScrivletFrame& frame_;
    TRecentFiles& recent_;
};

} // namespace scrivlet
