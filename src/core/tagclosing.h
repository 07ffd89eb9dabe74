#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/htmltags.h"

namespace scrivlet {

// What the editor adds as the user types markup. Each rule reads a bounded stretch of the coloured
// page that ends at the caret (`before`) and a few bytes after it (`after`); an element whose start
// tag lies before that stretch is not seen, so no keystroke costs more for a larger page.

// The end tag to put after the caret when ">" is typed there: "</div>" when `before` ends with the
// start tag "<div class="a"", in the letter case typed. Nothing for a void element, a self-closed tag
// ("<x/"), an end tag, a ">" inside a quoted value, a comment, a script or any other place that is not
// a start tag, a start tag right inside an element that holds only text (style, textarea, title), or
// when that end tag already follows the caret, blanks apart.
std::string endTagForGreaterThan(ZonedText before, std::string_view after);

// What typing "/" right after a tag's "<" completes: the name of the innermost element still open
// before it and ">", as its start tag spells the name ("li>" after "<ul><li>one<"). When that element's
// end tag follows the caret at once (one added on ">" earlier), the completion takes its place, so that
// "<p>x</" before "</p>" ends as "<p>x</p>" and not with a second end tag. Nothing in a comment or
// script, when no element is open within `before`, or when that name and ">" already follow the caret.
struct EndTagCompletion {
    std::string added;             // put after the "/", the caret after it
    std::size_t replacedAfter = 0; // bytes right after the caret that it replaces
};
EndTagCompletion endTagCompletionForSlash(ZonedText before, std::string_view after);

// The unfinished start or end tag that `before` ends in ("<div class="a"", "</p"). None when the caret
// stands in text, a comment, a script or any other zone, after a finished tag, or when the tag starts
// before the stretch.
std::optional<HtmlTag> unfinishedTagBefore(ZonedText before);

// The start tag of the innermost element still open before offset `end` of `page`: end tags close
// their start tags, elements of the same name nest, void elements and self-closed tags close nothing,
// and a start tag inside an element closed later is passed over. None when every element whose start
// tag lies within `page` is closed before `end`.
std::optional<HtmlTag> innermostOpenElement(ZonedText page, std::size_t end);

} // namespace scrivlet
