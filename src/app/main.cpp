#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/filedrop.h"
#include "app/scrivletapp.h"
#include "core/settings.h"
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
    scrivlet::TScrivletApp app(settingsFile, mruSize, dialogs);
    return app.Run(scrivlet::commandLineFiles(QApplication::arguments().mid(1), QDir::currentPath()));
}
