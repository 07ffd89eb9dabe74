/*
 * Brings the tag texts into the tag case in place and then lets the editor adapter wrap the
 * selection between them; the char pointer form converts and forwards to the string_view form.
 */
#include "tags/htmlinsert.h"

#include <cstring>

#include "core/tagcase.h"
#include "platform/editoradapter.h"

namespace scrivlet {

namespace {

void convertInPlace(char* text, bool lowerCase)
{
    if (!text)
        return;
    if (lowerCase)
        toLowerAscii(text, std::strlen(text));
    else
        toUpperAscii(text, std::strlen(text));
}

} // namespace

void htmlInsert(QsciScintillaBase& editor, char* openTag, char* closeTag, bool lowerCase)
{
    convertInPlace(openTag, lowerCase);
    convertInPlace(closeTag, lowerCase);
    // A null pointer becomes an empty view, which the string_view form takes as no text.
    htmlInsert(editor, openTag ? std::string_view(openTag) : std::string_view(),
               closeTag ? std::string_view(closeTag) : std::string_view());
}

void htmlInsert(QsciScintillaBase& editor, std::string_view openTag, std::string_view closeTag)
{
    EditorAdapter(editor).wrapSelection(openTag, closeTag);
}

} // namespace scrivlet
