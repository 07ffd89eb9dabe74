#include "core/pagenesting.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace scrivlet {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>' || c == '<';
}

// Elements that never hold others: void elements, today's and those of older pages.
constexpr std::array<std::string_view, 22> voidElements{
    "area",    "base",   "basefont", "bgsound", "br",    "col",    "embed",  "frame", "hr",  "img",   "input",
    "isindex", "keygen", "link",     "meta",    "param", "source", "spacer", "track", "wbr", "image", "nextid"};

// Elements whose end tag may be left out, and what their start tag closes: the innermost open
// element of `closes`, when only elements of `passes` stand above it. So a run of them stands side by
// side (<li>a<li>b, <tr><td>a<td>b<tr>) as a parser builds it. Where a parser nests them instead
// (<li><dd><li>: a list item inside a definition inside a list item), they count as any element.
struct ImpliedEnd {
    std::string_view name;
    std::array<std::string_view, 4> closes;
    std::array<std::string_view, 4> passes;
};
constexpr std::array<ImpliedEnd, 16> impliedEnds{{
    {"p", {"p"}, {}},
    {"li", {"li"}, {"p"}},
    {"dt", {"dt", "dd"}, {"p"}},
    {"dd", {"dt", "dd"}, {"p"}},
    {"td", {"td", "th"}, {"p"}},
    {"th", {"td", "th"}, {"p"}},
    {"tr", {"tr"}, {"td", "th", "p"}},
    {"thead", {"thead", "tbody", "tfoot", "tr"}, {"td", "th", "p"}},
    {"tbody", {"thead", "tbody", "tfoot", "tr"}, {"td", "th", "p"}},
    {"tfoot", {"thead", "tbody", "tfoot", "tr"}, {"td", "th", "p"}},
    {"option", {"option"}, {}},
    {"optgroup", {"optgroup", "option"}, {"option"}},
    {"rb", {"rb", "rt", "rp"}, {}},
    {"rt", {"rb", "rt", "rp"}, {}},
    {"rp", {"rb", "rt", "rp"}, {}},
    {"rtc", {"rtc"}, {"rb", "rt", "rp"}},
}};

const ImpliedEnd* impliedEndOf(std::string_view name)
{
    for (const ImpliedEnd& element : impliedEnds)
        if (element.name == name)
            return &element;
    return nullptr;
}

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name)
{
    return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

// Elements whose content every parser reads as text up to their own end tag.
constexpr std::array<std::string_view, 2> textElements{"script", "style"};

// The position just past the end tag `name` (any case) at or after `from`, or the text's end.
std::size_t pastEndTag(std::string_view text, std::size_t from, std::string_view name)
{
    for (std::size_t at = text.find("</", from); at != std::string_view::npos; at = text.find("</", at + 2)) {
        std::size_t i = 0;
        while (i < name.size() && at + 2 + i < text.size() && lower(text[at + 2 + i]) == name[i])
            ++i;
        if (i == name.size() && (at + 2 + i == text.size() || isNameEnd(text[at + 2 + i]))) {
            const std::size_t close = text.find('>', at);
            return close == std::string_view::npos ? text.size() : close + 1;
        }
    }
    return text.size();
}

} // namespace

PageNesting measureNesting(std::string_view text, std::size_t limit)
{
    PageNesting result;
    std::vector<std::string> open;                          // the elements open now, innermost last
    std::unordered_map<std::string, std::size_t> openCount; // how many of each name are open
    int line = 1;
    std::size_t counted = 0; // the lines are counted up to here
    auto lineAt = [&](std::size_t at) {
        line += int(std::count(text.begin() + std::ptrdiff_t(counted), text.begin() + std::ptrdiff_t(at), '\n'));
        counted = at;
        return line;
    };

    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        if (rest.substr(0, 4) == "<!--") {
            const std::size_t end = text.find("-->", at + 4);
            at = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
            const std::size_t end = text.find('>', at);
            at = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        const bool endTag = rest.size() > 1 && rest[1] == '/';
        const std::size_t nameStart = at + (endTag ? 2 : 1);
        if (nameStart >= text.size() || !isAsciiLetter(text[nameStart])) {
            ++at;
            continue;
        }
        std::size_t nameEnd = nameStart;
        std::string name;
        while (nameEnd < text.size() && !isNameEnd(text[nameEnd]))
            name += lower(text[nameEnd++]);
        // A tag ends at its '>', or before a '<' that comes first: a parser may take that '<' as the
        // next tag, so the measure does too, and sees every tag a parser may see.
        const std::size_t close = text.find_first_of("<>", nameEnd);
        const bool closedByGt = close != std::string_view::npos && text[close] == '>';
        const std::size_t next = close == std::string_view::npos ? text.size() : close + (closedByGt ? 1 : 0);

        if (endTag) {
            // Closes the innermost element of that name and everything opened inside it; an end tag
            // with no such element open closes nothing. Each element is closed once: linear.
            const auto found = openCount.find(name);
            if (found != openCount.end() && found->second > 0) {
                while (!open.empty()) {
                    const std::string innermost = std::move(open.back());
                    open.pop_back();
                    --openCount[innermost];
                    if (innermost == name)
                        break;
                }
            }
            at = next;
            continue;
        }
        const bool selfClosed = closedByGt && close > nameEnd && text[close - 1] == '/';
        if (among(textElements, name)) {
            // Read on after a "<script/>": if it was not taken as closed, the measure only counts more.
            at = selfClosed ? next : pastEndTag(text, next, name);
            continue;
        }
        at = next;
        if (selfClosed || among(voidElements, name))
            continue;
        if (const ImpliedEnd* implied = impliedEndOf(name)) {
            // Closes an element it ends, through the few it passes (at most three stand there).
            for (std::size_t below = open.size(); below > 0 && open.size() - below < 4; --below) {
                if (among(implied->closes, open[below - 1])) {
                    while (open.size() >= below) {
                        --openCount[open.back()];
                        open.pop_back();
                    }
                    break;
                }
                if (!among(implied->passes, open[below - 1]))
                    break;
            }
        }
        open.push_back(name);
        ++openCount[name];
        result.depth = std::max(result.depth, open.size());
        if (open.size() > limit) {
            result.line = lineAt(nameStart);
            return result;
        }
    }
    return result;
}

} // namespace scrivlet
