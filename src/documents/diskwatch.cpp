#include "documents/diskwatch.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>

#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "documents/documentcontext.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

namespace {

FileStamp stampOfPath(const QString& path)
{
    return stampOf(QFile::encodeName(path).toStdString());
}

// Checks the active document when the main window is activated.
class ActivationFilter : public QObject {
public:
    ActivationFilter(TMDIScrivletClient& client, QObject* parent) : QObject(parent), client_(client) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched == client_.window())
            if (TMDIScrivletChild* child = client_.activeChild())
                child->client->diskWatch().checkNow();
        return QObject::eventFilter(watched, event);
    }

private:
    TMDIScrivletClient& client_;
};

} // namespace

DiskWatch::DiskWatch(FileEditor& editor) : editor_(editor)
{
    connect(&editor, &FileEditor::fileSynced, this, &DiskWatch::remember);
}

void DiskWatch::remember(const QString& path)
{
    knownPath_ = path;
    known_ = stampOfPath(path);
    kept_ = FileStamp{};
}

void DiskWatch::setKnown(const QString& path, const FileStamp& stamp)
{
    knownPath_ = path;
    known_ = stamp;
    kept_ = FileStamp{};
}

void DiskWatch::checkNow()
{
    const QString path = editor_.FileName();
    if (asking_ || path.isEmpty() || path != knownPath_ || !known_.exists)
        return;
    const FileStamp now = stampOfPath(path);
    if (!now.exists || now == known_ || now == kept_)
        return;
    asking_ = true;
    kept_ = now; // asked once, whatever the answer
    QString text = tr("The file %1 has changed on disk. Reload it?").arg(path);
    if (editor_.isModified())
        text += tr("\n\nReloading discards the changes made to the document since it was last saved.");
    const int answer = editor_.context().dialogProvider().choose(
        &editor_, QApplication::applicationName(), text, QMessageBox::Question, {tr("&Reload"), tr("&Keep")});
    if (answer == 0)
        editor_.ReplaceWith(path);
    asking_ = false;
}

bool DiskWatch::mayOverwrite(const QString& path)
{
    if (path != knownPath_ || !known_.exists)
        return true;
    const FileStamp now = stampOfPath(path);
    if (!now.exists || now == known_)
        return true;
    const QString text = tr("The file %1 has changed on disk since it was read. Overwrite it?").arg(path);
    return editor_.context().dialogProvider().choose(&editor_, QApplication::applicationName(), text,
                                                     QMessageBox::Warning, {tr("&Overwrite"), tr("Cancel")})
        == 0;
}

void watchDiskChanges(TMDIScrivletClient& client)
{
    QObject::connect(&client, &QMdiArea::subWindowActivated, &client, [](QMdiSubWindow* window) {
        if (auto* child = qobject_cast<TMDIScrivletChild*>(window))
            child->client->diskWatch().checkNow();
    });
    if (QWidget* top = client.window(); top && top != &client)
        top->installEventFilter(new ActivationFilter(client, &client));
}

} // namespace scrivlet
