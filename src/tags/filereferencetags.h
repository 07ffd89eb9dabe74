#pragma once

#include "tags/tagtarget.h"

namespace scrivlet {

// Each asks for an existing file and inserts the tag that refers to it, the path exactly as chosen
// (in the document's encoding, its double quotes escaped), the tag's own letters in the target's
// tag case; a cancelled dialog inserts nothing.
void insertImageTag(const TagTarget& target);      // IMG, image files
void insertBackgroundTag(const TagTarget& target); // BODY BACKGROUND, image files
void insertAppletTag(const TagTarget& target);     // APPLET, Java applets

} // namespace scrivlet
