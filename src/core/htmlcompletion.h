#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/htmltags.h"

namespace scrivlet {

// The lists of names the editor offers while HTML is typed.
enum class NameKind { None, Element, Attribute, Entity };

struct NameCompletion {
    NameKind kind = NameKind::None;
    std::string element; // for attributes: the element whose start tag they go in, as written
};

// What typing `key` offers: after "<" in page text the element names, after a blank inside a start
// tag (outside its quoted values) that element's attributes, after "&" in page text or in a quoted
// value the character references; nothing anywhere else (comments, scripts, end tags, declarations).
// `before` is the page up to the key, `keyZone` the zone the colouring gives the key itself.
NameCompletion completionAfter(char key, ZonedText before, char keyZone);

// The names offered, each once, in the order shown: element and attribute names sorted, in lower case
// when `lowerCase`, else in upper case; character references as the standard spells them (their case
// tells them apart), without the "&", sorted with each name ending in ";" just before the same name
// without it ("amp;", "amp"), so that the list offers the full form first.
std::vector<std::string> completionNames(const NameCompletion& completion, bool lowerCase);

// True when `typed` may be the start of a name of that kind, so that a list can still be shown
// after these characters were typed ahead of it.
bool mayStartName(NameKind kind, std::string_view typed);

} // namespace scrivlet
