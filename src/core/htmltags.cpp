/*
 * Reads one tag from a '<' by following a browser tokenizer's states through attribute names and
 * quoted or unquoted values, so a '>' inside quotes does not end the tag. Reading stops at the
 * tag's '>' or at the limit.
 */
#include "core/htmltags.h"

#include <algorithm>

namespace scrivlet {

namespace {

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The states of a browser's tokenizer between a tag's name and its ">".
enum class State { BeforeName, Name, AfterName, BeforeValue, DoubleQuoted, SingleQuoted, Unquoted, AfterQuoted, Slash };

} // namespace

std::optional<HtmlTag> readTag(std::string_view text, std::size_t at, std::size_t limit)
{
    // A limit past the end of the text reads to the end of the text.
    limit = std::min(limit, text.size());
    if (at >= limit || text[at] != '<')
        return std::nullopt;
    HtmlTag tag;
    tag.start = at;
    std::size_t pos = at + 1;
    if (pos < limit && text[pos] == '/') {
        tag.closing = true;
        ++pos;
    }
    // Only '<' or '</' followed by an ASCII letter starts a tag, so '<!--', '< b' and '<3' give
    // nothing.
    if (pos >= limit || !isAsciiLetter(text[pos]))
        return std::nullopt;
    const std::size_t nameStart = pos;
    while (pos < limit && !isBlank(text[pos]) && text[pos] != '/' && text[pos] != '>')
        ++pos;
    // The name is a view into 'text', so the text must outlive the returned tag.
    tag.name = text.substr(nameStart, pos - nameStart);

    State state = State::BeforeName;
    for (; pos < limit; ++pos) {
        const char c = text[pos];
        switch (state) {
        case State::DoubleQuoted:
            if (c == '"')
                state = State::AfterQuoted;
            continue;
        case State::SingleQuoted:
            if (c == '\'')
                state = State::AfterQuoted;
            continue;
        case State::BeforeValue:
            if (isBlank(c))
                continue;
            if (c == '"') {
                state = State::DoubleQuoted;
                continue;
            }
            if (c == '\'') {
                state = State::SingleQuoted;
                continue;
            }
            if (c == '>')
                break;
            state = State::Unquoted;
            continue;
        // For '<a href=/x/>': the '=' leads to BeforeValue, the first '/' starts Unquoted, the
        // later '/' stays in the value, and the '>' ends the tag with selfClosing false.
        case State::Unquoted:
            if (isBlank(c))
                state = State::BeforeName;
            else if (c == '>')
                break;
            continue; // a "/" belongs to an unquoted value
        default:
            break;
        }
        if (c == '>') {
            tag.selfClosing = state == State::Slash;
            tag.complete = true;
            tag.end = pos + 1;
            return tag;
        }
        if (c == '/')
            state = State::Slash;
        else if (isBlank(c))
            state = state == State::Name ? State::AfterName : state == State::AfterName ? State::AfterName
                                                                                        : State::BeforeName;
        else if (c == '=' && (state == State::Name || state == State::AfterName))
            state = State::BeforeValue;
        else
            state = State::Name;
    }
    // Reached only when the limit comes before a '>'. complete is not set here, end becomes the
    // limit, and inValue tells whether the text stopped inside quotes.
    tag.end = limit;
    tag.selfClosing = state == State::Slash;
    tag.inValue = state == State::DoubleQuoted || state == State::SingleQuoted;
    return tag;
}

} // namespace scrivlet
