/*
 * Asks the active document's DiskWatch to check its file whenever the document area activates a
 * subwindow and whenever the top-level window holding the area is activated. The first comes by a
 * signal connection, the second by an event filter parented to the client, so neither outlives the
 * client.
 */
#include "app/diskchecks.h"

#include <QEvent>
#include <QMdiSubWindow>

#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"

namespace scrivlet {

namespace {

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

void watchDiskChanges(TMDIScrivletClient& client)
{
    QObject::connect(&client, &QMdiArea::subWindowActivated, &client, [](QMdiSubWindow* window) {
        if (auto* child = qobject_cast<TMDIScrivletChild*>(window))
            child->client->diskWatch().checkNow();
    });
    // No filter is installed when the client has no top-level window of its own above it.
    if (QWidget* top = client.window(); top && top != &client)
        top->installEventFilter(new ActivationFilter(client, &client));
}

} // namespace scrivlet
