#pragma once

#include "tags/tagtarget.h"

namespace scrivlet {

// Other Tag: asks for an opening and a closing tag in "Insert New HTML Tag" and wraps the selection
// in them, in the document's encoding and the target's tag case; an empty closing tag means none.
// Cancel inserts nothing.
void insertOtherTag(const TagTarget& target);

} // namespace scrivlet
