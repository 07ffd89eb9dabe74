#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>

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
// and restarts the pause; the text is copied once, when the browser next asks for the page.
class LivePreview : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 300;
    static constexpr int PollMs = 50;
    // Files of the document's folder larger than this are not served.
    static constexpr std::size_t MaxFileBytes = 256u << 20;

    explicit LivePreview(QObject* parent = nullptr);
    ~LivePreview() override;

    // Previews `editor`'s document from now on (nothing changes when it already is) and returns its
    // page's URL; empty when the server cannot be started.
    QString preview(FileEditor& editor);
    // Whether the server runs (some document is previewed).
    bool isServing() const { return server_ != nullptr; }
    // How often `editor`'s served page has been updated; 0 when it is not previewed.
    unsigned long long version(const FileEditor& editor) const;

private:
    class Entry;
    PreviewServer::Response answer(const PreviewServer::Request& request);
    QString urlOf(const Entry& entry) const;

    std::unique_ptr<PreviewServer> server_;
    std::string token_;
    std::map<int, std::unique_ptr<Entry>> entries_; // by document number in the URL
    int nextNumber_ = 1;
};

} // namespace scrivlet
