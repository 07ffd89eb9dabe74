#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace scrivlet {

// Shared by menu items, accelerators, toolbar buttons, hints and response tables.
using CommandId = std::uint16_t;

// The named ids of the catalogue's rows (commands.def): cmd::CmBold is 51690.
namespace cmd {
#define COMMAND(name, number, ...) inline constexpr CommandId name = number;
#include "core/commands.def"
#undef COMMAND
inline constexpr CommandId CmWindowListFirst = 32001; // first entry of the Window menu's window list
} // namespace cmd

// The object on the routing chain that answers a command.
enum class Answerer { Nobody, Editor, DocumentWindow, DocumentArea, Application };

// When a command is offered. Its answerer binds each rule other than Always and DocumentOpen to an
// enabling query; those two need none, as the command is offered while its answerer is on the chain.
enum class Enabling {
    Never,          // nothing answers it
    Always,
    DocumentOpen,   // a document window is active
    Modified,       // the document is modified
    CanUndo,        // the editor can undo
    Selection,      // text is selected
    ClipboardText,  // the clipboard holds text
    NotEmpty,       // the document is not empty
    NoSearchDialog, // no find or replace dialog is open
    SearchText,     // a search text has been given
    PrinterReady,   // a document window is active and the printer set-up reports no error
    HasDocuments,   // a document window exists
    TagsKnown,      // the editor colours its document as HTML, so it knows the tags
    Folds,          // the editor shows the folds of its document
};

struct ToolbarSlot {
    int position = 0;           // from the left, 1 first; 0: no button
    std::string_view themeIcon; // freedesktop icon name of its glyph
    std::string_view fallback;  // bundled picture, ":/icons/<name>.svg"
};

// The texts a markup command inserts, exactly as before case conversion.
struct Tags {
    std::string_view open;                 // empty: not a markup command
    std::optional<std::string_view> close; // none: no closing text
};

// One row of the catalogue; the fields are explained at the top of commands.def.
struct Command {
    CommandId id = 0;
    std::string_view label;
    CommandId sends = 0;
    std::array<std::string_view, 2> keys{};
    std::string_view hint;
    CommandId hintFrom = 0;
    ToolbarSlot button{};
    Answerer answeredBy = Answerer::Nobody;
    Enabling enabledWhen = Enabling::Never;
    Tags tags{};
};

// Every row, in menu order, then the rows that carry only a hint.
std::span<const Command> commands();
// The row of `id`; null when there is none.
const Command* commandRow(CommandId id);

struct Accelerator {
    // The key in QKeySequence's portable text: "Ctrl+X", "Ctrl+Del", "Alt+Backspace", "F3",
    // "Alt+Return", "Ctrl+Return", "Ctrl+Alt+T", ... ("Return" is the main Enter key).
    std::string_view keyText;
    CommandId command;
};
// Every row's keys, in row order.
std::span<const Accelerator> acceleratorTable();

// The hint text of `id`, if its row has one.
std::optional<std::string_view> stringTable(CommandId id);
// The ids of the rows that have a hint text, in row order.
std::span<const CommandId> stringTableIds();
// The status-bar hint of `id`: its hint text up to the first line feed, at most 127 characters;
// empty when it has none.
std::string statusHint(CommandId id);

struct ToolbarItem {
    CommandId id;                // 0 for a gap of 6
    std::string_view themeIcon;  // freedesktop icon name of its glyph
    std::string_view fallback;   // bundled picture, ":/icons/<name>.svg"
};
// The toolbar from left to right, gaps included.
std::span<const ToolbarItem> toolbar();

// The tooltip of a toolbar button: the label of the menu item with that id, cut at its first tab or
// backspace, trailing full stops and the first "&" removed, at most 49 characters; else the
// string-table text after its first line feed; else none.
std::optional<std::string> toolbarTooltip(CommandId id);

// The label as a menu shows it: the text before "\t" or "\b", and the key text after it.
struct LabelParts {
    std::string text;
    std::string key;
};
LabelParts splitLabel(std::string_view label);

} // namespace scrivlet
