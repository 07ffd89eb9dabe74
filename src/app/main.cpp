#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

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
// "--new-instance" starts an editor of its own all the same, and "--" ends the options.
int main(int argc, char* argv[])
{
    scrivlet::raiseDescriptorLimit(); // a flood of preview connections must not leave the display without one
    const QByteArray startupId = scrivlet::launcherStartupId();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    // The window's class is "Scrivlet" and it belongs to the installed launcher of this name, so
    // task bars group it under that launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.scrivlet.Scrivlet"));
    // The arguments as bytes: QApplication::arguments() has already decoded them, and a file name
    // that is not UTF-8 would no longer name its file.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const scrivlet::CommandLine commandLine = scrivlet::parseCommandLine(arguments, QDir::currentPath());
    const QStringList& files = commandLine.files;
    for (const QString& name : commandLine.unusableNames)
        std::fprintf(stderr, "scrivlet: %s: %s\n", qPrintable(name), qPrintable(scrivlet::unusableNameReason()));
    std::unique_ptr<scrivlet::InstanceServer> instance;
    if (!commandLine.newInstance) {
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
    if (!commandLine.unusableNames.isEmpty())
        QTimer::singleShot(0, &app, [&app, &commandLine] { app.tellUnusableNames(commandLine.unusableNames); });
    return app.Run(files);
}
