#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include "app/filedrop.h"
#include "app/recoverydialog.h"
#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "app/sessionend.h"
#include "app/signalguard.h"
#include "app/singleinstance.h"
#include "core/settings.h"
#include "documents/recoveryjournal.h"
#include "platform/descriptorlimit.h"
#include "platform/dialogprovider.h"
#include "platform/startupnotice.h"

// The arguments are files to open; the options come from the settings file of the start directory.
// While an editor of the user runs on the display, the files go to it and this start ends;
// "--new-instance" starts an editor of its own all the same.
int main(int argc, char* argv[])
{
    scrivlet::raiseDescriptorLimit(); // a flood of preview connections must not leave the display without one
    const QByteArray startupId = scrivlet::launcherStartupId();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    // The window's class is "Scrivlet" and it belongs to the installed launcher of this name, so
    // task bars group it under that launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.scrivlet.Scrivlet"));
    QStringList arguments = QApplication::arguments().mid(1);
    const bool ownInstance = arguments.removeAll(QStringLiteral("--new-instance")) > 0;
    const QStringList files = scrivlet::commandLineFiles(arguments, QDir::currentPath());
    std::unique_ptr<scrivlet::InstanceServer> instance;
    if (!ownInstance) {
        scrivlet::InstanceClaim claim = scrivlet::claimInstance(files);
        if (claim.handedOver) {
            scrivlet::completeStartupNotice(startupId);
            return 0;
        }
        instance = std::move(claim.server);
    }
    Q_INIT_RESOURCE(scrivlet);

    const std::string settingsFile = scrivlet::settingsFilePath(QFile::encodeName(QDir::currentPath()).toStdString());
    const int mruSize = scrivlet::readMRUSize(settingsFile);
    scrivlet::DialogProvider dialogs; // the real dialogs
    scrivlet::RecoveryJournal journal(scrivlet::RecoveryJournal::defaultRootFolder());
    scrivlet::TScrivletApp app(settingsFile, mruSize, dialogs);
    // Unsaved documents are kept when the program is ended by a signal or the session, and offered
    // again at the next start.
    app.setRecoveryJournal(&journal);
    scrivlet::endOnTerminationSignals(journal, &app);
    // Told in the status bar, where it stays until the next message: a box on every pause would
    // stop the very typing it is about.
    QObject::connect(&journal, &scrivlet::RecoveryJournal::notProtected, &app, [&app](const QString& message) {
        if (QMainWindow* window = app.mainWindow())
            window->statusBar()->showMessage(message);
    });
    scrivlet::watchSessionEnd(app);
    if (instance)
        QObject::connect(instance.get(), &scrivlet::InstanceServer::filesReceived, &app,
                         &scrivlet::TScrivletApp::openFromOutside);
    QTimer::singleShot(0, &app, [&app] { scrivlet::offerRecovery(app); });
    return app.Run(files);
}
