#include "tags/filereferencetags.h"

#include <QString>

#include "core/filereference.h"
#include "platform/dialogprovider.h"
#include "platform/editoradapter.h"
#include "tags/htmlinsert.h"

namespace scrivlet {

namespace {

using Filters = QList<DialogProvider::Filter>;

// GIF first and preselected; the other image types of today and every file after it.
Filters imageFilters()
{
    return {{QStringLiteral("GIF Files (*.gif)"), QStringLiteral("*.gif")},
            {QStringLiteral("JPEG Files (*.jpeg *.jpg)"), QStringLiteral("*.jpeg *.jpg")},
            {QStringLiteral("PNG Files (*.png)"), QStringLiteral("*.png")},
            {QStringLiteral("SVG Files (*.svg)"), QStringLiteral("*.svg")},
            {QStringLiteral("WebP Files (*.webp)"), QStringLiteral("*.webp")},
            {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}};
}

Filters appletFilters()
{
    return {{QStringLiteral("Java Applets (*.class)"), QStringLiteral("*.class")},
            {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}};
}

// Asks for an existing file and inserts the tag of `kind` that refers to it, the path exactly as
// chosen; a cancelled dialog inserts nothing.
void insertFileTag(const TagTarget& target, FileTagKind kind, const Filters& filters)
{
    DialogProvider::FileRequest request;
    request.filters = filters;
    request.selectedFilter = 0;
    const QString path = target.dialogs.getOpenFileName(target.window, request);
    if (path.isEmpty())
        return;
    // The path in the document's own encoding, like every text that goes into it.
    const FileTagTexts texts =
        composeFileTag(kind, encodeForDocument(target.editor, target.charset, path).toStdString(), target.lowerCase);
    htmlInsert(target.editor, texts.open, texts.close);
}

} // namespace

void insertImageTag(const TagTarget& target)
{
    insertFileTag(target, FileTagKind::Image, imageFilters());
}

void insertBackgroundTag(const TagTarget& target)
{
    insertFileTag(target, FileTagKind::Background, imageFilters());
}

void insertAppletTag(const TagTarget& target)
{
    insertFileTag(target, FileTagKind::Applet, appletFilters());
}

} // namespace scrivlet
