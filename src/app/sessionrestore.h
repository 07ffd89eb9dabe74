#pragma once

#include "core/lastsession.h"

namespace scrivlet {

struct DocumentContext;
class TScrivletFrame;

// The documents of the main window that have a file, in the order they were opened, each with its
// caret, and the one in front.
LastSession currentSession(const TScrivletFrame& frame);
// Opens the documents of `session` each in a window of its own with its caret, the one that was in
// front in front again. Files no longer there are left out and named together in one message.
void reopenSession(TScrivletFrame& frame, const DocumentContext& documents, const LastSession& session);

} // namespace scrivlet
