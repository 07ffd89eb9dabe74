#pragma once

#include <QObject>
#include <QString>

#include "core/filestamp.h"

namespace scrivlet {

class FileEditor;

// Notices that a document's file was changed by another program since the document last read or
// wrote it (its modification time, size or inode differ), and asks the user about it: when the
// document's window or the main window becomes active (Reload or Keep; Keep is the default for a
// modified document), and before Save writes over it. Each change is asked about once: after Keep, or
// after Save's question, the same version of the file is not asked about again. A file deleted
// meanwhile is mentioned once on activation, by name ("was not found on disk"); Save writes it anew.
//
// Each editor that watches its file holds its watch as a member.
class DiskWatch : public QObject {
    Q_OBJECT
public:
    // Watches the file of `editor`, which outlives the watch.
    explicit DiskWatch(FileEditor& editor);

    // Asks "The file %s has changed on disk. Reload it?" when the file changed since it was known;
    // Reload reads it again, the document's changes replaced in one undo step. Says once that the
    // file was not found when it is gone.
    void checkNow();
    // Save's question before writing over `path` when it changed since it was known; true when the
    // save may go on.
    bool mayOverwrite(const QString& path);

    // The version of the file the document was made from; set when a document is rebuilt from a copy
    // that remembers it.
    const FileStamp& known() const { return known_; }
    void setKnown(const QString& path, const FileStamp& stamp);

private:
    void remember(const QString& path, const FileStamp& stamp);
    void tellMissing(const QString& path);

    FileEditor& editor_;
    QString knownPath_;
    FileStamp known_;
    FileStamp kept_; // the changed version the user chose to keep
    bool asking_ = false;
    bool missingTold_ = false; // the file's absence was told; reset when it is seen on disk again
};

} // namespace scrivlet
