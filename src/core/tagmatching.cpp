#include "core/tagmatching.h"

#include <cstring>

#include "core/htmlelements.h"

namespace scrivlet {

std::optional<HtmlTag> tagAtCaret(ZonedText page, std::size_t caret)
{
    if (caret > page.size())
        return std::nullopt;
    if (caret < page.size() && page.tagOpenAt(caret))
        if (std::optional<HtmlTag> tag = readTag(page.text, caret, page.size()))
            return tag;
    for (std::size_t i = caret; i-- > 0;) {
        const char z = page.zones[i];
        if (z != zone::Tag && z != zone::Value)
            return std::nullopt;
        if (!page.tagOpenAt(i))
            continue;
        std::optional<HtmlTag> tag = readTag(page.text, i, page.size());
        if (tag && tag->end >= caret)
            return tag;
        return std::nullopt;
    }
    return std::nullopt;
}

TagPartnerSearch::TagPartnerSearch(const HtmlTag& tag) : name_(tag.name), forward_(!tag.closing) {}

TagPartnerSearch::Step TagPartnerSearch::search(ZonedText stretch)
{
    const std::size_t size = stretch.size();
    if (forward_) {
        std::size_t i = 0;
        while (i < size) {
            const void* found = std::memchr(stretch.text.data() + i, '<', size - i);
            if (!found)
                break;
            i = std::size_t(static_cast<const char*>(found) - stretch.text.data());
            if (!stretch.tagOpenAt(i)) {
                ++i;
                continue;
            }
            const std::optional<HtmlTag> tag = readTag(stretch.text, i, size);
            if (!tag) {
                const bool cutBeforeName = i + 1 == size || (i + 2 == size && stretch.text[i + 1] == '/');
                if (cutBeforeName)
                    return {std::nullopt, i};
                ++i;
                continue;
            }
            if (!tag->complete)
                return {std::nullopt, i}; // read again whole from the next stretch on
            if (sameHtmlName(tag->name, name_)) {
                if (tag->closing) {
                    if (depth_ == 0)
                        return {tag, tag->end};
                    --depth_;
                } else if (!tag->selfClosing) {
                    ++depth_;
                }
            }
            i = tag->end;
        }
        return {std::nullopt, size};
    }
    // Backward: the stretch ends where the previous one resumed, outside any tag, so each tag whose
    // "<" is found here ends inside it.
    std::optional<std::size_t> lowest;
    for (std::size_t i = size; i-- > 0;) {
        if (!stretch.tagOpenAt(i))
            continue;
        const std::optional<HtmlTag> tag = readTag(stretch.text, i, size);
        if (!tag)
            continue;
        lowest = i;
        if (!sameHtmlName(tag->name, name_))
            continue;
        if (tag->closing) {
            ++depth_;
        } else if (!tag->selfClosing) {
            if (depth_ == 0)
                return {tag, i};
            --depth_;
        }
    }
    if (lowest)
        return {std::nullopt, *lowest};
    // No tag starts here: the next stretch may end at the first byte outside a tag (the bytes before
    // it may be the end of a tag that starts earlier).
    for (std::size_t i = 0; i < size; ++i)
        if (stretch.zones[i] != zone::Tag && stretch.zones[i] != zone::Value)
            return {std::nullopt, i};
    return {std::nullopt, size};
}

} // namespace scrivlet
