#pragma once

// Test pages coloured the way the editor's HTML colouring colours them, so that rule tests can be
// written as plain markup: comments, tags with their quoted values, and the content of script
// elements up to "</script". A "<" at the very end counts as a tag's start, as it does while typed.

#include <cctype>
#include <string>
#include <string_view>

#include "core/htmltags.h"

namespace scrivlet::testing {

inline std::string zonesOf(std::string_view text)
{
    std::string zones(text.size(), zone::Text);
    auto fill = [&](std::size_t from, std::size_t to, char z) {
        for (std::size_t i = from; i < to && i < text.size(); ++i)
            zones[i] = z;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 4, "<!--") == 0) {
            const std::size_t close = text.find("-->", i + 4);
            const std::size_t end = close == std::string_view::npos ? text.size() : close + 3;
            fill(i, end, zone::Comment);
            i = end;
            continue;
        }
        if (text.compare(i, 2, "<!") == 0) {
            const std::size_t end = std::min(text.find('>', i), text.size() - 1) + 1;
            fill(i, end, zone::Other);
            i = end;
            continue;
        }
        const bool atEnd = i + 1 == text.size();
        if (text[i] != '<' || (!atEnd && !std::isalpha(static_cast<unsigned char>(text[i + 1])) && text[i + 1] != '/')) {
            ++i;
            continue;
        }
        // A tag: quoted values after "=" are values, the rest is tag, up to ">".
        const std::size_t start = i;
        char quote = 0;
        for (++i; i < text.size(); ++i) {
            if (quote) {
                zones[i] = zone::Value;
                if (text[i] == quote)
                    quote = 0;
                continue;
            }
            zones[i] = zone::Tag;
            if ((text[i] == '"' || text[i] == '\'') && text[i - 1] == '=') {
                quote = text[i];
                zones[i] = zone::Value;
            } else if (text[i] == '>') {
                ++i;
                break;
            }
        }
        zones[start] = zone::Tag;
        if (text.compare(start, 7, "<script") == 0) {
            const std::size_t close = text.find("</script", i);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            fill(i, end, zone::Script);
            i = end;
        }
    }
    return zones;
}

// A page and its zones, kept together so that the views stay valid.
struct ZonedPage {
    std::string text;
    std::string zones;
    explicit ZonedPage(std::string_view markup) : text(markup), zones(zonesOf(markup)) {}
    ZonedText view() const { return {text, zones}; }
};

} // namespace scrivlet::testing
