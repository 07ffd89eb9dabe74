#pragma once

#include <cstddef>
#include <string_view>

namespace scrivlet {

// How deep a page's elements nest, measured in one pass over its bytes before a parser builds
// anything: a parser that follows the nesting by recursion (the page check's library does) needs
// stack in proportion to it, and a hostile page can nest a hundred thousand elements in 600 KB.
//
// The measure is an upper bound of the nesting a parser builds: every start tag opens an element
// until its end tag closes it (with whatever opened inside it), except void elements and tags that
// close themselves ("/>"); a start tag that implies the end of an open sibling (<li> after <li>, <tr>
// after a row's cells) closes it first. Comments, doctypes and the text of scripts and styles hold no
// tags; a tag ends at its '>' or at the next '<'. Linear in the page's size whatever it holds.
struct PageNesting {
    std::size_t depth = 0; // the deepest nesting seen (up to the limit)
    int line = 0;          // where the nesting first went past the limit (counting from 1); 0: it never did
};

// Measures `text` until its nesting goes past `limit`, where it stops.
PageNesting measureNesting(std::string_view text, std::size_t limit);

} // namespace scrivlet
