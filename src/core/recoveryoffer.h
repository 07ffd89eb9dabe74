#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/recoveryrecord.h"

namespace scrivlet {

// Whether a recovery copy holds work of the user's, and so is worth offering. A document with a file
// name does: it had a copy only while its text differed from what was saved. An untitled document
// does unless its text is blank or a new document's skeleton as New makes it (in either tag case),
// which is what every untouched new document leaves behind.
bool holdsUserWork(const RecoveryInfo& info, std::string_view text);

// The first words of a document, to tell untitled documents apart at a glance: the text outside
// markup tags (the whole text when that holds none), its runs of blanks and line ends each made one
// space, at most `maxBytes` bytes. A longer text is cut after its last whole word that fits (inside a
// single overlong word, before a character that would not fit whole) and `cut` says so.
struct FirstWords {
    std::string words;
    bool cut = false;
};
FirstWords firstWords(std::string_view text, std::size_t maxBytes);

} // namespace scrivlet
