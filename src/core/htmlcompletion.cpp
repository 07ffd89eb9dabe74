/*
 * Decides, from the key just typed and the text before it, which kind of names to offer. It then
 * builds that list from the element, attribute and entity tables, sorted and in the chosen case.
 */
#include "core/htmlcompletion.h"

#include <algorithm>

#include "core/htmlelements.h"
#include "core/htmlentities.h"
#include "core/tagcase.h"
#include "core/tagclosing.h"

namespace scrivlet {

namespace {

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string_view withoutSemicolon(std::string_view name)
{
    return !name.empty() && name.back() == ';' ? name.substr(0, name.size() - 1) : name;
}

} // namespace

NameCompletion completionAfter(char key, ZonedText before, char keyZone)
{
    switch (key) {
    case '<':
        // The "<" starts a tag in page text, not inside another tag being written.
        if (keyZone == zone::Tag && !unfinishedTagBefore(before))
            return {NameKind::Element, {}};
        break;
    case ' ':
        // Attributes are offered only in an open start tag: not in an end tag, not inside a quoted
        // value, and not right after a '/' that would close the tag, as in '<br/'.
        if (const std::optional<HtmlTag> tag = unfinishedTagBefore(before);
            tag && !tag->closing && !tag->inValue && !tag->selfClosing)
            return {NameKind::Attribute, std::string(tag->name)};
        break;
    case '&':
        if (keyZone == zone::Text || keyZone == zone::Value)
            return {NameKind::Entity, {}};
        break;
    default:
        break;
    }
    return {};
}

std::vector<std::string> completionNames(const NameCompletion& completion, bool lowerCase)
{
    std::vector<std::string> names;
    switch (completion.kind) {
    case NameKind::None:
        break;
    case NameKind::Element:
        for (std::string_view name : htmlElementNames())
            names.emplace_back(name);
        break;
    case NameKind::Attribute:
        for (std::string_view name : htmlAttributesOf(completion.element))
            names.emplace_back(name);
        break;
    case NameKind::Entity:
        for (const HtmlEntity& entity : htmlEntities())
            names.emplace_back(entity.name);
        // A name with its ";" before the same name without it, so that the list offers the full form
        // first: "amp;" before "amp".
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const std::string_view x = withoutSemicolon(a), y = withoutSemicolon(b);
            // Stems are compared first, in byte order, so 'Aacute' comes before 'aacute'. When the
            // stems are equal, the longer name, the one ending in ';', goes first.
            return x != y ? x < y : a.size() > b.size();
        });
        // Entities return before the case change and plain sort below, because their letter case
        // is part of the name.
        return names;
    }
    for (std::string& name : names)
        applyTagCase(name, lowerCase);
    std::sort(names.begin(), names.end());
    return names;
}

bool mayStartName(NameKind kind, std::string_view typed)
{
    // An empty 'typed' gives true. Element and attribute names also accept '-', '_' and ':', and
    // entity names accept ';' instead.
    return std::all_of(typed.begin(), typed.end(), [kind](char c) {
        return isAsciiAlnum(c) || (kind != NameKind::Entity && (c == '-' || c == '_' || c == ':'))
            || (kind == NameKind::Entity && c == ';');
    });
}

} // namespace scrivlet
