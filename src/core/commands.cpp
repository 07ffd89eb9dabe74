/*
 * Builds the command catalogue from the COMMAND rows of commands.def and derives the tables for
 * accelerators, the toolbar and hints from it. Each derived table is built on first call into a
 * function-local static and handed out as a span that stays valid for the rest of the program.
 * Status hints take the first line of a row's hint text. Tooltips prefer the menu label found
 * through findMenuItem and fall back to the hint text after its first line feed.
 */
#include "core/commands.h"

#include <algorithm>

#include "core/menubar.h"

namespace scrivlet {

namespace {

using namespace cmd;
using enum Answerer;
using enum Enabling;

// Each row becomes a Command through designated initialisers taken from its extra arguments; the
// number is dropped here because commands.h already binds it to the named id.
constexpr Command rows[] = {
#define COMMAND(name, number, ...) Command{.id = name, __VA_ARGS__},
#include "core/commands.def"
#undef COMMAND
};

constexpr std::size_t MaxHintLength = 127;
constexpr std::size_t MaxTooltipLength = 49;

} // namespace

std::span<const Command> commands()
{
    return rows;
}

const Command* commandRow(CommandId id)
{
    // Linear search; when ids repeat, the first row wins.
    for (const Command& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

std::span<const Accelerator> acceleratorTable()
{
    static const std::vector<Accelerator> accelerators = [] {
        std::vector<Accelerator> out;
        for (const Command& row : rows)
            for (const std::string_view key : row.keys)
                if (!key.empty())
                    out.push_back({key, row.id});
        return out;
    }();
    return accelerators;
}

std::span<const ToolbarItem> toolbar()
{
    static const std::vector<ToolbarItem> items = [] {
        int last = 0;
        for (const Command& row : rows)
            last = std::max(last, row.button.position);
        // The size is the highest position, so positions 1..last land at indexes 0..last-1. A
        // position that no row takes stays a zero-id gap. When two rows share a position, the
        // later row wins.
        std::vector<ToolbarItem> out(std::size_t(last), ToolbarItem{0, {}, {}}); // unfilled: a gap
        for (const Command& row : rows)
            if (row.button.position > 0)
                out[std::size_t(row.button.position - 1)] = {row.id, row.button.themeIcon, row.button.fallback};
        return out;
    }();
    return items;
}

std::optional<std::string_view> stringTable(CommandId id)
{
    const Command* row = commandRow(id);
    if (!row || row->hint.empty())
        return std::nullopt;
    return row->hint;
}

std::span<const CommandId> stringTableIds()
{
    static const std::vector<CommandId> ids = [] {
        std::vector<CommandId> out;
        for (const Command& row : rows)
            if (!row.hint.empty())
                out.push_back(row.id);
        return out;
    }();
    return ids;
}

std::string statusHint(CommandId id)
{
    const std::optional<std::string_view> text = stringTable(id);
    if (!text)
        return {};
    // A hint of "Bold text\nBold" gives "Bold text"; a hint with no line feed is kept whole before
    // the length cut.
    std::string_view hint = text->substr(0, text->find('\n'));
    return std::string(hint.substr(0, MaxHintLength));
}

std::optional<std::string> toolbarTooltip(CommandId id)
{
    if (const MenuItem* item = findMenuItem(id)) {
        std::string tip(splitLabel(item->label).text);
        // Example: "&Find..." loses its full stops, then its first ampersand, giving "Find".
        while (!tip.empty() && tip.back() == '.')
            tip.pop_back();
        if (const std::size_t amp = tip.find('&'); amp != std::string::npos)
            tip.erase(amp, 1);
        tip.resize(std::min(tip.size(), MaxTooltipLength));
        return tip;
    }
    const std::optional<std::string_view> text = stringTable(id);
    if (!text)
        return std::nullopt;
    const std::size_t lineFeed = text->find('\n');
    if (lineFeed == std::string_view::npos)
        return std::nullopt;
    return std::string(text->substr(lineFeed + 1));
}

LabelParts splitLabel(std::string_view label)
{
    // Cuts at whichever of tab or backspace comes first, and drops the separator itself.
    const std::size_t cut = label.find_first_of("\t\b");
    if (cut == std::string_view::npos)
        return {std::string(label), {}};
    return {std::string(label.substr(0, cut)), std::string(label.substr(cut + 1))};
}

} // namespace scrivlet
