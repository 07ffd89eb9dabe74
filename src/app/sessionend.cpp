/*
 * Answers the session manager's request to save: when asking is allowed it closes as the main
 * window's close does, otherwise it keeps recovery copies.
 */
#include "app/sessionend.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSessionManager>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "documents/recoveryjournal.h"

namespace scrivlet {

void watchSessionEnd(TScrivletApp& app)
{
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &app, [&app](QSessionManager& manager) {
        TScrivletFrame* frame = app.mainWindow();
        if (frame && manager.allowsInteraction()) {
            QCloseEvent close;
            frame->EvClose(&close);
            manager.release();
            if (!close.isAccepted())
                manager.cancel();
            return;
        }
        // Also reached before any main window exists; with no journal set, nothing is written.
        if (RecoveryJournal* journal = app.documentContext().journal)
            journal->flushAndKeep();
    });
}

} // namespace scrivlet
