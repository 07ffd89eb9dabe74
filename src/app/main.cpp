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
#include "core/settings.h"
#include "documents/recoveryjournal.h"
#include "platform/dialogprovider.h"

// The arguments are files to open; the options come from the settings file of the start directory.
int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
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
    QTimer::singleShot(0, &app, [&app] { scrivlet::offerRecovery(app); });
    return app.Run(scrivlet::commandLineFiles(QApplication::arguments().mid(1), QDir::currentPath()));
}
