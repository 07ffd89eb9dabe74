#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "core/fileio.h"
#include "platform/previewserver.h"

namespace scrivlet {

class FileEditor;

// The live preview of documents in the user's browser: one loopback web server for the run, made
// when the first document is previewed and stopped when the last previewed document closes, that
// serves each previewed document's text from memory (saved or not) and the files of its folder (an
// untitled document's: the start folder). The page is updated PauseMs after the typing pauses and at
// every save: the document's update counter moves on, and the script added to the served page, which
// asks for that counter every PollMs, reloads the page keeping its scroll position.
//
// Nothing is taken from the editor while the user types: a change only marks the served copy stale
// and restarts the pause; the text is copied once, when the browser next asks for the page. The page
// is copied on this (the window's) thread; the server sends it, and the folder's files, from its own.
//
// The browser is never given the address itself: launch() writes a launcher file, private from its
// first byte, holding a one-time key that the browser exchanges for the server's session cookie, so
// that no secret appears on the browser's command line. The launcher files are removed when their
// document's preview ends or this object goes.
class LivePreview : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 300;
    static constexpr int PollMs = 50;

    explicit LivePreview(QObject* parent = nullptr);
    ~LivePreview() override;

    // Previews `editor`'s document from now on (nothing changes when it already is) and returns its
    // page's URL, which serves nothing without the session cookie; empty when the server cannot be
    // started.
    QString preview(FileEditor& editor);
    // Previews `editor`'s document and returns the file:// URL of a new launcher file for the browser
    // to open (it replaces the document's previous one): it goes to the page by way of the claim page
    // with a fresh one-time key. Empty when the server or the file cannot be made.
    QString launch(FileEditor& editor);
    // Whether the server runs (some document is previewed).
    bool isServing() const { return server_ != nullptr; }
    // How often `editor`'s served page has been updated; 0 when it is not previewed.
    unsigned long long version(const FileEditor& editor) const;

private:
    class Entry;
    PreviewServer::Response answer(const PreviewServer::Request& request);
    QString urlOf(const Entry& entry) const;
    bool openLauncherFolder();
    void removeLauncher(std::string& name);
    // An entry's document ended (or this object goes): its launcher goes, and with the last one the
    // server.
    void entryEnded(Entry& entry);

    std::unique_ptr<PreviewServer> server_;
    fileio::FileDescriptor launcherFolder_; // where the launcher files are written
    std::string launcherFolderPath_;
    bool ownLauncherFolder_ = false; // made for this run, removed with it
    std::string token_;
    // The served pages, by document number in the URL; each is attached to its document, and adds and
    // removes itself.
    std::map<int, Entry*> entries_;
    int nextNumber_ = 1;
};

} // namespace scrivlet
