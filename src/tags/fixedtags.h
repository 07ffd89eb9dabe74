#pragma once

#include "core/commands.h"
#include "tags/tagtarget.h"

namespace scrivlet {

// Bold, Italic, the headings, the lists, ...: every markup command with fixed texts inserts the tag
// texts of its catalogue row, in the target's tag case.
void insertFixedTag(const TagTarget& target, const Command& row);

} // namespace scrivlet
