/*
 * Turns a colour chosen in a picker into editor text, either the bare colour code in place of the
 * selection or a colour tag around it. Each command makes a fresh TCCDialog through chooseColor,
 * turns the colour's red, green and blue into text through colorCode, and hands the result to
 * htmlInsert or the editor adapter. A cancelled or invalid choice ends the command before the
 * editor is touched.
 */
#include "tags/colourtags.h"

#include <string>

#include "core/colorcode.h"
#include "platform/dialogprovider.h"
#include "platform/editoradapter.h"
#include "tags/htmlinsert.h"

namespace scrivlet {

bool TCCDialog::Execute()
{
    data_ = dialogs_.getColor(parent_, caption_);
    // An accepted picker that returns an invalid colour counts as a cancel, so GetData is only
    // reached when data_ holds a valid colour.
    return data_.has_value() && data_->isValid();
}

namespace {

// Asks for a colour; nothing when cancelled.
std::optional<QColor> chooseColor(const TagTarget& target)
{
    TCCDialog dialog(target.window, QStringLiteral("Insert HTML Color Code"), target.dialogs);
    if (!dialog.Execute())
        return std::nullopt;
    return dialog.GetData();
}

std::string codeOf(const QColor& color)
{
    return colorCode(color.red(), color.green(), color.blue());
}

// Wraps the selection in the colour tag `tag` with `color`, in the target's tag case.
void insertColorTag(const TagTarget& target, const ColorTag& tag, const QColor& color)
{
    // Both texts are local writable copies because the converting htmlInsert changes them in
    // place; the tag's own texts stay unchanged.
    std::string open = colorStartTag(tag, codeOf(color));
    std::string close(tag.close);
    htmlInsert(target.editor, open.data(), close.data(), target.lowerCase);
}

} // namespace

void insertColorCode(const TagTarget& target)
{
    const std::optional<QColor> color = chooseColor(target);
    if (!color)
        return;
    // The code goes straight to the editor adapter, past htmlInsert, so it is never
    // case-converted.
    EditorAdapter(target.editor).replaceSelection(codeOf(*color));
}

void insertFontColor(const TagTarget& target)
{
    if (const std::optional<QColor> color = chooseColor(target))
        insertColorTag(target, FontColorTag, *color);
}

std::optional<QColor> insertBodyColor(const TagTarget& target)
{
    const std::optional<QColor> color = chooseColor(target);
    if (color)
        insertColorTag(target, BodyColorTag, *color);
    return color;
}

} // namespace scrivlet
