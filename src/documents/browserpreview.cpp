#include "documents/browserpreview.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "core/browsercmd.h"
#include "documents/documentcontext.h"
#include "documents/fileeditor.h"
#include "platform/defaultbrowser.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

namespace {

QString fromBytes(const std::string& text) { return QFile::decodeName(text.c_str()); }

bool isExecutableFile(const std::string& path)
{
    const QFileInfo info(fromBytes(path));
    return info.isFile() && info.isExecutable();
}

// A program word as a command names it: a path, or a name found on the search path.
bool programExists(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return isExecutableFile(program);
    return !QStandardPaths::findExecutable(fromBytes(program)).isEmpty();
}

bool startWords(const std::vector<std::string>& words)
{
    if (words.empty())
        return false;
    QStringList arguments;
    for (auto word = words.begin() + 1; word != words.end(); ++word)
        arguments << fromBytes(*word);
    return QProcess::startDetached(fromBytes(words.front()), arguments);
}

// Opens `url` in the user's web browser: $BROWSER, else the desktop's default web browser, and only
// when neither names one, the desktop's handler for it (for a file, possibly an editor, not a browser).
bool openInWebBrowser(const std::string& url)
{
    for (const std::vector<std::string>& command : browserVariableCommands(qgetenv("BROWSER").toStdString()))
        if (programExists(command.front()))
            return startWords(withUrl(command, url));
    if (const DefaultBrowserLaunch launched = startDefaultWebBrowser(url); launched != DefaultBrowserLaunch::NoneKnown)
        return launched == DefaultBrowserLaunch::Started;
    const QUrl qurl = QUrl::fromEncoded(QByteArray::fromStdString(url));
    // Platforms without a desktop launcher of their own (such as the off-screen one) go to xdg-open.
    return QDesktopServices::openUrl(qurl)
           || QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(qurl.toEncoded())});
}

// Starts the browser as decided; false when nothing could be started. `url` is what the desktop's
// browser opens.
bool startBrowser(const BrowserLaunch& launch, const std::string& url)
{
    switch (launch.kind) {
    case BrowserLaunch::Kind::OpenWithDesktop:
        return openInWebBrowser(url);
    case BrowserLaunch::Kind::StartProgram: {
        std::vector<std::string> words{launch.program};
        words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
        return startWords(words);
    }
    case BrowserLaunch::Kind::Impossible:
        break;
    }
    return false;
}

} // namespace

void previewInBrowser(QWidget& window, FileEditor& editor, const DocumentContext& context)
{
    const QString caption = QStringLiteral("Scrivlet");
    DialogProvider& dialogs = context.dialogProvider();
    const auto answer = dialogs.message(&window, caption, QStringLiteral("Save File Before Continuing?"),
                                        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    editor.Save(); // a failed or cancelled save still previews the file as last saved

    // Absolute, so that a name such as "--help.htm" can never reach a browser as an option.
    const QString name = editor.FileName();
    const std::string file =
        name.isEmpty() ? std::string() : QFile::encodeName(QFileInfo(name).absoluteFilePath()).toStdString();
    const BrowserLaunch launch =
        browserLaunch(context.systemBrowser(), context.browserPath(), file, isExecutableFile);
    if (!startBrowser(launch, fileUrl(launch.file)))
        dialogs.message(&window, caption, QString::fromStdString(browserFailureText(launch)), QMessageBox::Warning,
                        QMessageBox::Ok);
}

void openUrlInBrowser(QWidget& window, const QString& url, const DocumentContext& context)
{
    const std::string address = url.toStdString();
    // The address stands where a file name would: the desktop opens it, an external browser gets it last.
    const BrowserLaunch launch =
        browserLaunch(context.systemBrowser(), context.browserPath(), address, isExecutableFile);
    if (!startBrowser(launch, address))
        context.dialogProvider().message(&window, QStringLiteral("Scrivlet"),
                                         QString::fromStdString(browserFailureText(launch)), QMessageBox::Warning,
                                         QMessageBox::Ok);
}

} // namespace scrivlet
