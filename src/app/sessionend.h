#pragma once

namespace scrivlet {

class TScrivletApp;

// Answers the desktop session's end: when the session lets the program ask, it asks as closing the
// main window does (each modified document may be saved, and Cancel stops the session's end); when
// it does not, the recovery copies of the modified documents are written (by the application's
// journal), to be offered at the next start.
void watchSessionEnd(TScrivletApp& app);

} // namespace scrivlet
