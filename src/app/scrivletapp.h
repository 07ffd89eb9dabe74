#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "core/recentfiles.h"
#include "core/settings.h"
#include "documents/documentcontext.h"
#include "documents/livepreview.h"
#include "core/responsetable.h"

namespace scrivlet {

class DialogProvider;
class TScrivletFrame;

// The application object: owns the settings record and the recent-files list, hands the documents
// their context, and answers the commands of the application (About, Options, the recent-file
// entries, Exit).
class TScrivletApp : public QObject, public ForwardingCommandTarget<TScrivletApp> {
    Q_OBJECT
public:
    // Reads the settings of `settingsFile` (an absolute path); `mruSize` is the list size read before.
    // Every question of the program goes to `dialogs`, which outlives the application object.
    TScrivletApp(const std::string& settingsFile, int mruSize, DialogProvider& dialogs);
    ~TScrivletApp() override;

    // The options; only the Options dialog changes them while the program runs.
    SettingsRecord& settings() { return settings_; }
    const SettingsRecord& settings() const { return settings_; }
    TRecentFiles& recentFiles() { return recentFiles_; }
    // What the document area and its windows read the options and services through.
    const DocumentContext& documentContext() const { return context_; }
    // From now on every question goes to `dialogs` (a test's), which outlives its use.
    void setDialogProvider(DialogProvider& dialogs) { context_.dialogs = &dialogs; }
    // From now on the documents made keep recovery copies in `journal` (none: no copies), which
    // outlives the application object.
    void setRecoveryJournal(RecoveryJournal* journal) { context_.journal = journal; }

    // Builds the main window (frame, document area, toolbar, status bar); the document area opens the
    // blank start-up document when `startupDocument` says so.
    void InitMainWindow(bool startupDocument);
    // As the options ask (`blnk`).
    void InitMainWindow() { InitMainWindow(settings_.blnk); }
    // Builds and shows the main window, then runs the event loop; returns its exit status. The
    // `files` (absolute paths) open as documents once the window is up, in place of the start-up
    // document.
    int Run(const QStringList& files = {});
    TScrivletFrame* mainWindow() const { return frame_.get(); }
    // Files of a later start (absolute paths, possibly none): they open as this program's own command
    // line would open them, and the main window comes to the front, active.
    void openFromOutside(const QStringList& files);
    // Says which files of the command line could not be opened because their names are not UTF-8
    // (`names` shown as parseCommandLine() gives them).
    void tellUnusableNames(const QStringList& names);

    void CmHelpAbout();
    void CmOptions();
    void CmExit();
    // Opens the recent-file entry whose command id is `wp` in a new document window.
    void CmFileSelected(unsigned wp);
    void CeExit(TCommandEnabler& tce);
    // Tools: check the active page, go to its next or previous problem.
    void CmCheckPage();
    void CmNextProblem();
    void CmPreviousProblem();
    void CeDocumentOpen(TCommandEnabler& tce);

    // The recent-file entries, a range of ids, beside the commands of the table.
    bool dispatchCommand(CommandId id) override;
    bool hasCommand(CommandId id) const override;

private:
    SettingsRecord settings_;
    TRecentFiles recentFiles_;
    DocumentContext context_;
    LivePreview livePreview_; // outlives the documents it serves
    std::unique_ptr<TScrivletFrame> frame_;
};

} // namespace scrivlet
