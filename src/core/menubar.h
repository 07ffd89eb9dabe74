#pragma once

#include <string_view>
#include <vector>

#include "core/commands.h"

namespace scrivlet {

// A node of the menu bar. `label` is the row's label for a command, "\t" or "\b" before a key text.
struct MenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind;
    std::string_view label;
    CommandId id = 0;     // the item's identifier
    CommandId sends = 0;  // the command it sends when chosen
    CommandId hintId = 0; // the entry whose hint it shows
    std::vector<MenuItem> children; // Popup only
    // A popup filled while the program runs, one item per offered charset: the first item's command
    // (the n-th item sends it plus n); 0 for any other popup.
    CommandId charsetItems = 0;
};

// The menu bar in order, top-level group separators included (they are not shown).
const std::vector<MenuItem>& menuBar();
// The command item of the menu bar whose own identifier is `id`, searched through every submenu;
// null when no item carries it.
const MenuItem* findMenuItem(CommandId id);

} // namespace scrivlet
