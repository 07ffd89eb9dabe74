#pragma once

#include <QObject>
#include <QString>

#include "core/filestamp.h"

namespace scrivlet {

class FileEditor;
class TMDIScrivletClient;

// Notices that a document's file was changed by another program since the document last read or
// wrote it (its modification time, size or inode differ), and asks the user about it: when the
// document's window or the main window becomes active (Reload or Keep), and before Save writes over
// it. Each change is asked about once: after Keep the same version of the file is not asked about
// again. A file deleted meanwhile is not asked about; Save writes it anew.
//
// Each editor that watches its file holds its watch as a member.
class DiskWatch : public QObject {
    Q_OBJECT
public:
    // Watches the file of `editor`, which outlives the watch.
    explicit DiskWatch(FileEditor& editor);

    // Asks "The file %s has changed on disk. Reload it?" when the file changed since it was known;
    // Reload reads it again, discarding the document's changes.
    void checkNow();
    // Save's question before writing over `path` when it changed since it was known; true when the
    // save may go on.
    bool mayOverwrite(const QString& path);

    // The version of the file the document was made from; set when a document is rebuilt from a copy
    // that remembers it.
    const FileStamp& known() const { return known_; }
    void setKnown(const QString& path, const FileStamp& stamp);

private:
    void remember(const QString& path);

    FileEditor& editor_;
    QString knownPath_;
    FileStamp known_;
    FileStamp kept_; // the changed version the user chose to keep
    bool asking_ = false;
};

// Checks the active document whenever a document window is activated and whenever the main window
// that holds `client` becomes active.
void watchDiskChanges(TMDIScrivletClient& client);

} // namespace scrivlet
