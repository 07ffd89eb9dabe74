#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace scrivlet {

// What the editor knows of HTML's elements and attributes. Names are compared without regard to
// ASCII letter case, as HTML does; the tables hold them in lower case.

// The element names of the HTML standard in byte order, svg and math included.
std::span<const std::string_view> htmlElementNames();

// Elements that never have an end tag: the void elements of HTML (area, base, br, col, embed, hr,
// img, input, link, meta, source, track, wbr) and the obsolete ones that browsers still read that way
// (basefont, bgsound, frame, keygen, param).
bool isVoidElement(std::string_view name);

// Elements whose content is text up to their own end tag, never markup: script, style, textarea,
// title (and the obsolete xmp).
bool isTextOnlyElement(std::string_view name);

// The attributes a start tag of `element` may carry: its own, the global ones and the event handler
// attributes, each once, in byte order. An element the tables do not know gets the global ones.
std::vector<std::string_view> htmlAttributesOf(std::string_view element);

// True when `a` and `b` are the same name up to ASCII letter case.
bool sameHtmlName(std::string_view a, std::string_view b);

} // namespace scrivlet
