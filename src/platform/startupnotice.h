#pragma once

#include <QByteArray>

namespace scrivlet {

// The identifier the launcher gave this start for its startup notification (empty when it gave
// none). Read it before the application object exists: the window system takes it from the
// environment as the application object is made.
QByteArray launcherStartupId();
// Tells the desktop that the start `startupId` is complete although this program shows no window
// (its files went to the running editor), so the launcher's busy cursor ends at once. Nothing
// happens for an empty id or away from X.
void completeStartupNotice(const QByteArray& startupId);

} // namespace scrivlet
