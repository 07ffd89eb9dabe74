#pragma once

#include <QString>
#include <functional>

#include "core/position.h"

class QWidget;
class QsciScintillaBase;

namespace scrivlet {

class DialogProvider;

// Scintilla cannot finish an edit that runs out of memory half-way: its document then refuses every
// later change. So an edit that grows a document by more than a little is measured first against the
// memory left (available memory and the process's limits): when it would not fit, this throws
// std::bad_alloc before anything changes, and the handler that ran the edit reports it like any
// allocation failure.
void ensureRoomToGrow(const QsciScintillaBase& editor, Position growth);

// The message shown when an edit was refused for want of memory.
QString notEnoughMemoryText();

// Runs `edit`; when it runs out of memory, shows notEnoughMemoryText() through `dialogs` in a message
// box owned by `owner` (captioned with the application's name) and returns false.
bool runGuarded(DialogProvider& dialogs, QWidget* owner, const std::function<void()>& edit);

} // namespace scrivlet
