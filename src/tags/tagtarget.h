#pragma once

class QsciScintillaBase;
class QWidget;

namespace scrivlet {

class DialogProvider;

// What a markup command works on: the document's editor, the window its dialogs belong to, the
// provider that asks them, and the tag case in force when the command runs.
struct TagTarget {
    QsciScintillaBase& editor;
    QWidget* window;
    DialogProvider& dialogs;
    bool lowerCase;
};

} // namespace scrivlet
