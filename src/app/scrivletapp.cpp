/*
 * Loads the settings record, fills the shared document context, creates the main frame and answers
 * application-level commands. appTable binds command ids to member handlers and enablers;
 * dispatchCommand and hasCommand first catch the recent-files id range and pass every other id to
 * ForwardingCommandTarget. Run decides what takes the start-up document's place, then queues the
 * opening work until the event loop runs.
 */
#include "app/scrivletapp.h"

#include <QApplication>
#include <QFile>

#include "app/aboutdialog.h"
#include "app/filedrop.h"
#include "app/optionsdialog.h"
#include "app/problemspanel.h"
#include "app/scrivletframe.h"
#include "app/sessionrestore.h"
#include "core/lastsession.h"
#include "documents/mdiclient.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

namespace {

const ResponseTable<TScrivletApp>& appTable()
{
    using A = TScrivletApp;
    // Static, so the table is built once on first use and shared by every TScrivletApp.
    static const ResponseTable<A> table{
        Answerer::Application,
        {
            {cmd::CmHelpAbout, &A::CmHelpAbout},
            {cmd::CmOptions, &A::CmOptions},
            {cmd::CmExit, &A::CmExit},
            {cmd::CmCheckPage, &A::CmCheckPage},
            {cmd::CmNextProblem, &A::CmNextProblem},
            {cmd::CmPreviousProblem, &A::CmPreviousProblem},
        },
        {{Enabling::Always, &A::CeExit}, {Enabling::DocumentOpen, &A::CeDocumentOpen}}};
    return table;
}

bool isRecentFileCommand(CommandId id)
{
    // A half-open range: a capacity of N covers the ids FirstCommandId to FirstCommandId+N-1.
    return id >= TRecentFiles::FirstCommandId && id < TRecentFiles::FirstCommandId + TRecentFiles::MaxCapacity;
}

} // namespace

TScrivletApp::TScrivletApp(const std::string& settingsFile, int mruSize, DialogProvider& dialogs)
    : ForwardingCommandTarget(appTable()), recentFiles_(settingsFile, mruSize)
{
    // The context's pointers refer to members of this object, so they are valid for as long as the
    // application lives.
    loadSettings(settings_, settingsFile, mruSize);
    context_.options = &settings_;
    context_.dialogs = &dialogs;
    context_.livePreview = &livePreview_;
    context_.recordRecentFile = [this](const std::string& path) { recentFiles_.SaveMenuChoice(path); };
}

TScrivletApp::~TScrivletApp()
{
    // Destroys the frame before any member, so it never outlives the context, settings and
    // recent-files list it was handed.
    frame_.reset();
}

void TScrivletApp::InitMainWindow(bool startupDocument)
{
    frame_ = std::make_unique<TScrivletFrame>(*this, context_, recentFiles_, settings_, startupDocument);
}

int TScrivletApp::Run(const QStringList& files)
{
    // Files to open, or else the documents of the last session when the user wants them back, take
    // the start-up document's place.
    LastSession session;
    // The last session is read only when no files were given and ReopenSession is on.
    if (files.isEmpty() && settings_.ReopenSession)
        session = readLastSession(settings_.settingsPath);
    const bool reopening = !session.documents.empty();
    // A blank start-up document only when blnk is set and nothing else will be opened.
    InitMainWindow(settings_.blnk && files.isEmpty() && !reopening);
    frame_->showMaximized();
    if (reopening)
        QMetaObject::invokeMethod(
            frame_.get(), [this, session] { reopenSession(*frame_, context_, session); }, Qt::QueuedConnection);
    if (!files.isEmpty())
        QMetaObject::invokeMethod(
            frame_.get(), [this, files] { openDocumentFiles(*frame_, context_, files); }, Qt::QueuedConnection);
    return QApplication::exec();
}

void TScrivletApp::openFromOutside(const QStringList& files)
{
    if (!frame_)
        return;
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (frame_->isMinimized())
        frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
    openDocumentFiles(*frame_, context_, files);
}

void TScrivletApp::tellUnusableNames(const QStringList& names)
{
    QString text;
    // One line per name; trimmed drops the final newline.
    for (const QString& name : names)
        text += tr("Unable to open %1: %2").arg(name, unusableNameReason()) + QLatin1Char('\n');
    context_.dialogProvider().message(
        frame_.get(), QApplication::applicationName(), text.trimmed(), QMessageBox::Warning, QMessageBox::Ok);
}

void TScrivletApp::CmHelpAbout()
{
    AboutDialog about(frame_.get());
    context_.dialogProvider().exec(about);
}

void TScrivletApp::CmOptions()
{
    TOptionsDialog dialog(mainWindow(), settings_, context_.dialogProvider());
    // Any answer but OK leaves the settings record untouched.
    if (context_.dialogProvider().exec(dialog) != QDialog::Accepted)
        return;
    // Only the record changes; the file is written when the main window closes, and the list size
    // takes effect at the next start-up.
    dialog.TransferData().copyTo(settings_);
}

void TScrivletApp::CmExit()
{
    if (frame_)
        frame_->close();
}

void TScrivletApp::CmFileSelected(unsigned wp)
{
    // The command id itself is passed as wp; GetMenuText maps it to the path of that recent-file
    // entry.
    const std::string path = recentFiles_.GetMenuText(static_cast<int>(wp));
    frame_->documentArea()->OpenFile(path.c_str());
}

void TScrivletApp::CeExit(TCommandEnabler& tce)
{
    tce.Enable(true);
}

void TScrivletApp::CmCheckPage()
{
    if (frame_)
        frame_->problemsPanel()->checkActiveDocument();
}

void TScrivletApp::CmNextProblem()
{
    if (frame_)
        frame_->problemsPanel()->goToProblem(1);
}

void TScrivletApp::CmPreviousProblem()
{
    if (frame_)
        frame_->problemsPanel()->goToProblem(-1);
}

void TScrivletApp::CeDocumentOpen(TCommandEnabler& tce)
{
    // Commands bound to DocumentOpen are enabled only while a document window is active.
    tce.Enable(frame_ && frame_->documentArea()->activeChild() != nullptr);
}

bool TScrivletApp::dispatchCommand(CommandId id)
{
    // Recent-file ids are handled before the response table, which has no entries for them.
    if (isRecentFileCommand(id)) {
        CmFileSelected(id);
        return true;
    }
    return ForwardingCommandTarget::dispatchCommand(id);
}

bool TScrivletApp::hasCommand(CommandId id) const
{
    return isRecentFileCommand(id) || ForwardingCommandTarget::hasCommand(id);
}

} // namespace scrivlet
