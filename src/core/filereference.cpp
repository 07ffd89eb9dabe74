/*
 * Builds image, background and applet tags from a table of fixed pieces. The tag's own text is put
 * in the chosen letter case, while the path set between the pieces only has its double quotes
 * escaped.
 */
#include "core/filereference.h"

#include "core/tagcase.h"

namespace scrivlet {

namespace {

struct FileTagForm {
    FileTagKind kind;
    std::string_view head;  // before the path
    std::string_view tail;  // after the path
    std::string_view close; // empty: none
};

// Each kind has one row. A kind with no row makes composeFileTag return both texts empty.
constexpr FileTagForm fileTagForms[] = {
    {FileTagKind::Image, "<IMG SRC=\"", "\">", ""},
    {FileTagKind::Background, "<BODY BACKGROUND=\"", "\">", "</BODY>"},
    {FileTagKind::Applet, "<APPLET SRC=\"", "\" HEIGHT=100 WIDTH=100>", "</APPLET>"},
};

std::string inTagCase(std::string_view text, bool lowerCase)
{
    std::string converted(text);
    applyTagCase(converted, lowerCase);
    return converted;
}

} // namespace

std::string quotedAttributeValue(std::string_view path)
{
    std::string value;
    value.reserve(path.size());
    // Works byte by byte, so a UTF-8 path passes through unchanged; for example, a"b gives
    // a&quot;b.
    for (const char c : path) {
        if (c == '"')
            value += "&quot;";
        else
            value += c;
    }
    return value;
}

FileTagTexts composeFileTag(FileTagKind kind, std::string_view path, bool lowerCase)
{
    for (const FileTagForm& form : fileTagForms) {
        if (form.kind != kind)
            continue;
        FileTagTexts texts;
        texts.open = inTagCase(form.head, lowerCase) + quotedAttributeValue(path) + inTagCase(form.tail, lowerCase);
        texts.close = inTagCase(form.close, lowerCase);
        return texts;
    }
    return {};
}

} // namespace scrivlet
