#pragma once

#include "platform/documentio.h"

class QsciScintillaBase;
class QWidget;

namespace scrivlet {

class DialogProvider;

// What a markup command works on: the document's editor, the window its dialogs belong to, the
// provider that asks them, the tag case in force when the command runs, and the charset of the
// document's file (what typed text becomes in it).
struct TagTarget {
    QsciScintillaBase& editor;
    QWidget* window;
    DialogProvider& dialogs;
    bool lowerCase;
    DocumentCharset charset;
};

} // namespace scrivlet
