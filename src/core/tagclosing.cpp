#include "core/tagclosing.h"

#include <algorithm>
#include <vector>

#include "core/htmlelements.h"

namespace scrivlet {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The start of the tag that `before` ends in: the last "<" of a tag with nothing but that tag after
// it. None when the caret stands in text, a comment, a script or any other zone.
std::optional<std::size_t> tagStartBefore(ZonedText before)
{
    for (std::size_t i = before.size(); i-- > 0;) {
        const char z = before.zones[i];
        if (z != zone::Tag && z != zone::Value)
            return std::nullopt;
        if (before.tagOpenAt(i))
            return i;
    }
    return std::nullopt;
}

// True when `text` starts with `prefix`, then `name` in any letter case, then ">" or a blank.
bool startsWithEndOf(std::string_view text, std::string_view prefix, std::string_view name)
{
    if (text.size() < prefix.size() + name.size() + 1 || text.substr(0, prefix.size()) != prefix)
        return false;
    const char next = text[prefix.size() + name.size()];
    return sameHtmlName(text.substr(prefix.size(), name.size()), name) && (next == '>' || isBlank(next));
}

std::string_view withoutLeadingBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

// The last tag that starts before `end`: the one the caret's tag follows.
std::optional<HtmlTag> previousTag(ZonedText page, std::size_t end)
{
    for (std::size_t i = end; i-- > 0;)
        if (page.tagOpenAt(i))
            if (std::optional<HtmlTag> tag = readTag(page.text, i, end))
                return tag;
    return std::nullopt;
}

} // namespace

std::optional<HtmlTag> innermostOpenElement(ZonedText page, std::size_t end)
{
    end = std::min(end, page.size());
    std::vector<std::string_view> closed; // end tags met, the nearest last
    for (std::size_t i = end; i-- > 0;) {
        if (!page.tagOpenAt(i))
            continue;
        const std::optional<HtmlTag> tag = readTag(page.text, i, end);
        if (!tag)
            continue;
        if (tag->closing) {
            closed.push_back(tag->name);
            continue;
        }
        if (tag->selfClosing || isVoidElement(tag->name))
            continue;
        if (closed.empty())
            return tag;
        // The start tag of an end tag met later closes it and any stray end tags met in between; a
        // start tag whose element no end tag closes lies inside a closed element.
        const auto match = std::find_if(closed.rbegin(), closed.rend(),
                                        [&](std::string_view name) { return sameHtmlName(name, tag->name); });
        if (match != closed.rend())
            closed.erase(std::next(match).base(), closed.end());
    }
    return std::nullopt;
}

std::optional<HtmlTag> unfinishedTagBefore(ZonedText before)
{
    const std::optional<std::size_t> start = tagStartBefore(before);
    if (!start)
        return std::nullopt;
    std::optional<HtmlTag> tag = readTag(before.text, *start, before.size());
    if (!tag || tag->complete)
        return std::nullopt;
    return tag;
}

std::string endTagForGreaterThan(ZonedText before, std::string_view after)
{
    const std::optional<HtmlTag> tag = unfinishedTagBefore(before);
    if (!tag || tag->closing || tag->inValue || tag->selfClosing || isVoidElement(tag->name))
        return {};
    if (const std::optional<HtmlTag> outer = previousTag(before, tag->start);
        outer && !outer->closing && isTextOnlyElement(outer->name))
        return {};
    if (startsWithEndOf(withoutLeadingBlanks(after), "</", tag->name))
        return {};
    return "</" + std::string(tag->name) + ">";
}

EndTagCompletion endTagCompletionForSlash(ZonedText before, std::string_view after)
{
    if (before.size() == 0 || !before.tagOpenAt(before.size() - 1))
        return {};
    const std::optional<HtmlTag> open = innermostOpenElement(before, before.size() - 1);
    if (!open || startsWithEndOf(after, "", open->name))
        return {};
    EndTagCompletion completion{std::string(open->name) + ">"};
    if (startsWithEndOf(after, "</", open->name))
        completion.replacedAfter = after.find('>') + 1;
    return completion;
}

} // namespace scrivlet
