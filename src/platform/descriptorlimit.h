#pragma once

namespace scrivlet {

// Raises this process's soft limit of open file descriptors to its hard limit, so that a flood of
// connections or files opened by one part of the program (the live preview's server, say) cannot
// starve the rest of descriptors: the display connection, the documents, the recovery journal.
// Returns the soft limit now in force (0 when it cannot be told).
unsigned long long raiseDescriptorLimit();

} // namespace scrivlet
