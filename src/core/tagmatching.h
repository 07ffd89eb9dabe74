#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/htmltags.h"

namespace scrivlet {

// The tag the caret at offset `caret` of `page` is in: the tag whose "<" is at the caret, else the tag
// the caret stands inside or right after. None when the caret is elsewhere, or when the tag starts
// before `page` (a caller reads a bounded stretch around the caret).
std::optional<HtmlTag> tagAtCaret(ZonedText page, std::size_t caret);

// The search for a tag's partner: forward from a start tag to the end tag that closes it, backward
// from an end tag to the start tag it closes. Elements of the same name in between nest; tags in
// comments and scripts do not count. The page is handed over in stretches, in search order, so that
// a search can stop after a bounded distance or go on later where it stopped.
class TagPartnerSearch {
public:
    // A search for the partner of `tag`; for a start tag it goes forward, for an end tag backward.
    explicit TagPartnerSearch(const HtmlTag& tag);

    bool forward() const { return forward_; }

    struct Step {
        std::optional<HtmlTag> partner; // found: its offsets are those of the stretch
        // Not found: a forward search goes on with a stretch that starts at this offset, a backward
        // one with a stretch that ends there (a tag cut off by the stretch's edge is read again).
        // No progress (0 forward, the stretch's size backward): a tag is longer than the stretch,
        // so hand over a longer one from the same place.
        std::size_t resume = 0;
    };
    // Searches the next stretch: a forward search from its start on, a backward one from its end on.
    Step search(ZonedText stretch);

private:
    std::string name_;
    bool forward_;
    int depth_ = 0; // elements of the same name opened (forward) or closed (backward) on the way
};

} // namespace scrivlet
