#pragma once

#include <functional>
#include <string>

#include "core/settings.h"
#include "documents/filedialogfolder.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

class LivePreview;
class RecoveryJournal;

// What the document area, its windows and their editors need from the application. The options are
// read at each use, never copied: they change through the Options dialog while documents are open.
// The application owns the context; every document object refers to it.
struct DocumentContext {
    const SettingsRecord* options = nullptr; // the application's options
    DialogProvider* dialogs = nullptr;       // asks every question of the documents
    RecoveryJournal* journal = nullptr;      // keeps copies of the modified documents; none: no copies
    LivePreview* livePreview = nullptr;      // serves the documents' live previews; none: not offered
    // Puts a file that was opened or saved under a new name at the top of the recent-files list.
    std::function<void(const std::string& path)> recordRecentFile;
    // The run's memory of where the Open and Save As dialogs start; the documents change it as files
    // are chosen, through the context they share.
    mutable FileDialogFolder dialogFolder;

    bool lowerCaseTags() const { return options->LCTag; }
    bool systemBrowser() const { return options->SysBrowser; }
    const std::string& browserPath() const { return options->BrowserPath; }
    // Whether the body-colour command also paints the editor's background.
    bool bodyColourPaintsEditor() const { return options->HColor; }
    // The editor's help with HTML while typing (see SettingsRecord).
    bool closeTags() const { return options->closeTags; }
    bool completeNames() const { return options->completeNames; }
    bool matchTags() const { return options->matchTags; }
    bool foldElements() const { return options->foldElements; }
    DialogProvider& dialogProvider() const { return *dialogs; }
    void addRecentFile(const std::string& path) const
    {
        if (recordRecentFile)
            recordRecentFile(path);
    }
};

} // namespace scrivlet
