#include "tags/freeformtag.h"

#include <string>

#include <QString>

#include "platform/dialogprovider.h"
#include "platform/editoradapter.h"
#include "tags/htmlinsert.h"
#include "tags/htmlinsertdialog.h"

namespace scrivlet {

void insertOtherTag(const TagTarget& target)
{
    THTMLInsertDialog dialog(target.window);
    if (target.dialogs.exec(dialog) != QDialog::Accepted)
        return;
    TInsertBuffer buffer = dialog.TransferData();
    // The typed texts in the document's own encoding, like every text that goes into it.
    for (std::string* text : {&buffer.open, &buffer.close})
        *text = encodeForDocument(target.editor, target.charset, QString::fromStdString(*text)).toStdString();
    htmlInsert(target.editor, buffer.open.data(), buffer.close.empty() ? nullptr : buffer.close.data(),
               target.lowerCase);
}

} // namespace scrivlet
