#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;

namespace scrivlet {

struct DocumentContext;
class TScrivletFrame;

// Files that come from outside the program: named on the command line or dropped on the main window.

// The files named by command-line `arguments` (the program's name left out), each as an absolute
// path: a relative one is taken from `currentFolder`, a "file:" URL as its local path.
QStringList commandLineFiles(const QStringList& arguments, const QString& currentFolder);

// The program's arguments (its name left out) as the system hands them over, in bytes.
// "--new-instance" asks for an editor of its own; "--" ends the options, so that every later
// argument is a file, whatever it starts with. A file name is decoded as the system's file names
// are; one that is not UTF-8 would not come back to the same bytes, so no file of that name could be
// opened: it is listed apart, its other bytes shown as \xHH.
struct CommandLine {
    bool newInstance = false;
    QStringList files;         // as commandLineFiles() gives them
    QStringList unusableNames; // the names that are not UTF-8, for a message
};
CommandLine parseCommandLine(const QByteArrayList& arguments, const QString& currentFolder);
// Why such a name cannot be opened, for the message.
QString unusableNameReason();
// The local files a drag carries as URLs; empty when it carries none (plain text, web links).
QStringList droppedFiles(const QMimeData* data);
// Opens each file in a document window of its own, in order, as File > Open does, each going to the
// top of the recent-files list of `documents`. A file that cannot be read gives the read message and
// an empty window; a file that looks binary and that the user chose not to open is left out.
void openDocumentFiles(TScrivletFrame& frame, const DocumentContext& documents, const QStringList& paths);

// Opens the local files dropped anywhere on the main window, on an editor too; a drop of text into
// an editor is left to the editor. `documents` outlives the object.
class FileDrop : public QObject {
    Q_OBJECT
public:
    FileDrop(TScrivletFrame& frame, const DocumentContext& documents);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TScrivletFrame& frame_;
    const DocumentContext& documents_;
};

} // namespace scrivlet
