#pragma once

namespace scrivlet {

class TMDIScrivletClient;

// Asks the active document's DiskWatch whether its file changed elsewhere whenever a document window
// is activated and whenever the main window that holds `client` becomes active.
void watchDiskChanges(TMDIScrivletClient& client);

} // namespace scrivlet
