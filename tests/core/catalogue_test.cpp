/*
 * Checks the command catalogue against the menu tree, the accelerator table, the toolbar, the
 * string table and the resource file. The menu tree is walked through forEachCommandItem, which
 * visits command items only and goes into popups, so separators and popup headings are skipped.
 * Together the tests hold that item ids are unique, every answered command can be chosen, key
 * texts on labels match the bound keys, toolbar pictures are bundled and listed, and every hint
 * comes from an existing string.
 */
#include "core/commands.h"
#include "core/menubar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace scrivlet;

namespace {

// Depth-first in menu order: a popup's items are visited where the popup stands in its parent.
void forEachCommandItem(const std::vector<MenuItem>& items, const std::function<void(const MenuItem&)>& visit)
{
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Command)
            visit(item);
        else if (item.kind == MenuItem::Kind::Popup)
            forEachCommandItem(item.children, visit);
    }
}

// The label as the user reads it: without the key text and the first mnemonic marker.
std::string plainText(std::string_view label)
{
    // splitLabel has already dropped the key text after a tab or backspace; only the first
    // ampersand goes, so "&File" reads "File".
    std::string text = splitLabel(label).text;
    if (const std::size_t amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    return text;
}

// A menu's key text in the accelerator table's spelling.
std::string acceleratorSpelling(std::string key)
{
    // Labels spell two keys differently from the table, so "Alt+BkSp" becomes "Alt+Backspace" and
    // "Ctrl+Enter" becomes "Ctrl+Return"; only the first occurrence of each is renamed.
    const std::pair<std::string, std::string> renames[] = {{"BkSp", "Backspace"}, {"Enter", "Return"}};
    for (const auto& [from, to] : renames)
        if (const std::size_t at = key.find(from); at != std::string::npos)
            key.replace(at, from.size(), to);
    return key;
}

std::filesystem::path resourcesDir()
{
    // The resources folder is taken as a sibling of the folder named by SCRIVLET_TESTS_DIR.
    return std::filesystem::path(SCRIVLET_TESTS_DIR).parent_path() / "resources";
}

} // namespace

TEST(Catalogue, EveryMenuCommandReachesAHandlerAndNoItemIdRepeats)
{
    std::map<CommandId, std::string> seen;
    forEachCommandItem(menuBar(), [&](const MenuItem& item) {
        const std::string label(item.label);
        // emplace fails on a repeated id, and the message then names both the label that took the
        // id first and the current one.
        EXPECT_TRUE(seen.emplace(item.id, label).second)
            << "id " << item.id << " on both \"" << seen[item.id] << "\" and \"" << label << "\"";
        const Command* row = commandRow(item.sends);
        ASSERT_NE(row, nullptr) << label << " sends " << item.sends << ", which no class answers";
        EXPECT_NE(row->answeredBy, Answerer::Nobody) << label << " sends the unanswered " << item.sends;
        // CmNext is the one item allowed to send a command other than its own id; its routing is
        // checked below.
        if (item.id != cmd::CmNext) {
            EXPECT_EQ(item.sends, item.id) << label << " sends another command than its own";
        }
    });
    // A labelled row left out of the menu tree would be a command the user cannot find.
    for (const Command& row : commands())
        if (!row.label.empty()) {
            EXPECT_TRUE(seen.count(row.id)) << row.label << " is on no menu";
        }
    // The decision: "&Next" keeps its own id (so it has no toolbar tooltip) but works like F3.
    const MenuItem* next = findMenuItem(cmd::CmNext);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->sends, cmd::CmEditFindNext);
    ASSERT_NE(commandRow(cmd::CmNext), nullptr);
    // CmNext's own row has no answerer, so the item works only through the CmEditFindNext it
    // sends.
    EXPECT_EQ(commandRow(cmd::CmNext)->answeredBy, Answerer::Nobody);
}

TEST(Catalogue, EveryAnsweredCommandIsReachableFromMenuKeyOrToolbar)
{
    // A command that has a handler but no way to be chosen means a forgotten menu item.
    std::set<CommandId> reachable;
    forEachCommandItem(menuBar(), [&](const MenuItem& item) { reachable.insert(item.sends); });
    // A charset submenu's items send its first command plus the charset's place in the list.
    const std::function<void(const std::vector<MenuItem>&)> addCharsetItems = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items)
            if (item.kind == MenuItem::Kind::Popup) {
                // charsetItems is 0 for an ordinary popup; for a charset submenu only this first
                // command of its range is added.
                if (item.charsetItems != 0)
                    reachable.insert(item.charsetItems);
                addCharsetItems(item.children);
            }
    };
    addCharsetItems(menuBar());
    // A key binding makes its command reachable just as a menu item or a toolbar button does.
    for (const Accelerator& accel : acceleratorTable())
        reachable.insert(accel.command);
    for (const ToolbarItem& item : toolbar())
        reachable.insert(item.id);

    std::set<CommandId> ids;
    for (const Command& row : commands()) {
        EXPECT_TRUE(ids.insert(row.id).second) << "command " << row.id << " listed twice";
        // Only what nothing answers is never offered.
        EXPECT_EQ(row.answeredBy == Answerer::Nobody, row.enabledWhen == Enabling::Never) << row.id;
        // CmFile0 alone is exempt from the reachability check even though it has an answerer.
        const bool recentFile = row.id == cmd::CmFile0;
        if (row.answeredBy != Answerer::Nobody && !recentFile) {
            EXPECT_TRUE(reachable.count(row.id)) << row.label << " (" << row.id << ") cannot be chosen";
        }
    }
}

TEST(Catalogue, TopLevelGroupsGiveEightMenusInOrder)
{
    // The separators mark the groups File 1, Edit 7, Container 0, Object 0, Window 0, Help 1.
    std::vector<std::string> visible;
    // The vector starts with one open group and each separator opens another, so n separators give
    // n + 1 counts.
    std::vector<int> groupSizes{0};
    for (const MenuItem& item : menuBar()) {
        ASSERT_NE(item.kind, MenuItem::Kind::Command) << "a command directly on the menu bar";
        if (item.kind == MenuItem::Kind::Separator) {
            groupSizes.push_back(0);
        } else {
            visible.push_back(plainText(item.label));
            ++groupSizes.back();
        }
    }
    EXPECT_EQ(visible, (std::vector<std::string>{"File", "Edit", "Insert", "Style", "Breaks", "Structure",
                                                  "Tools", "Window", "Help"}));
    // With five separators the counts are 1 for File, 7 for Edit through Window, three empty
    // groups and 1 for Help.
    EXPECT_EQ(groupSizes, (std::vector<int>{1, 7, 0, 0, 0, 1}));

    // The Window menu is found as the only popup holding the arrangement commands.
    int windowMenus = 0;
    for (const MenuItem& item : menuBar())
        for (const MenuItem& child : item.children)
            if (child.id == cmd::CmCascadeChildren || child.id == cmd::CmTileChildren ||
                child.id == cmd::CmArrangeIcons) {
                EXPECT_EQ(plainText(item.label), "Window");
                ++windowMenus;
                // The break counts each top-level popup at most once, however many arrangement
                // commands it holds.
                break;
            }
    EXPECT_EQ(windowMenus, 1);
}

TEST(Catalogue, AcceleratorKeysAndTheirMenuLabels)
{
    std::map<CommandId, std::string> keyOf;
    std::set<std::string> keys;
    for (const Accelerator& accel : acceleratorTable()) {
        const std::string text(accel.keyText);
        const Command* row = commandRow(accel.command);
        ASSERT_NE(row, nullptr) << text << " sends " << accel.command << ", which no class answers";
        EXPECT_NE(row->answeredBy, Answerer::Nobody) << text;
        // Keys must be unique across the whole table, even when they belong to the same command.
        EXPECT_TRUE(keys.insert(text).second) << text << " bound twice";
        // emplace leaves an entry in place, so for CmLineBreak, bound to both Alt+Return and
        // Alt+Enter, the earlier row in the table is kept.
        keyOf.emplace(accel.command, text); // a label shows the first of its keys
    }
    // Every key with its command, each spelt as QKeySequence reads it: a misspelt key would bind nothing.
    const std::map<std::string, CommandId> expected{
        {"Ctrl+X", cmd::CmEditCut}, {"Ctrl+C", cmd::CmEditCopy}, {"Ctrl+V", cmd::CmEditPaste},
        {"Ctrl+Del", cmd::CmEditClear}, {"Alt+Backspace", cmd::CmEditUndo}, {"F3", cmd::CmEditFindNext},
        {"Alt+Return", cmd::CmLineBreak}, {"Ctrl+Return", cmd::CmParagraph},
        {"Alt+Enter", cmd::CmLineBreak}, {"Ctrl+Enter", cmd::CmParagraph}, // the keypad's Enter is the same key
        {"Ctrl+B", cmd::CmBold}, {"Ctrl+I", cmd::CmItalic}, {"Ctrl+U", cmd::CmUnderline},
        {"Ctrl+S", cmd::CmFileSave}, {"Ctrl+H", cmd::CmHTML}, {"Ctrl+J", cmd::CmPJustify},
        {"Ctrl+A", cmd::CmPCenter}, {"Ctrl+R", cmd::CmPRightAlign}, {"Ctrl+L", cmd::CmPLeftAlign},
        {"Ctrl+T", cmd::CmTITLE}, {"Ctrl+Alt+T", cmd::CmBrowserView},
        // The keys of other desktop editors, beside those above; their menu labels show no key.
        {"Ctrl+N", cmd::CmFileNew}, {"Ctrl+O", cmd::CmFileOpen}, {"Ctrl+Shift+S", cmd::CmFileSaveAs},
        {"Ctrl+P", cmd::CmFilePrint}, {"Ctrl+Q", cmd::CmExit}, {"Ctrl+F", cmd::CmEditFind},
        {"Ctrl+G", cmd::CmEditFindNext}, {"Shift+F3", cmd::CmEditFindPrev},
        // The matching tag's commands.
        {"Ctrl+Shift+M", cmd::CmGoToMatchingTag}, {"Ctrl+Alt+M", cmd::CmSelectToMatchingTag},
        {"Ctrl+Shift+B", cmd::CmLivePreview},
        // The page check and its problems.
        {"F7", cmd::CmCheckPage}, {"F8", cmd::CmNextProblem}, {"Shift+F8", cmd::CmPreviousProblem},
    };
    std::map<std::string, CommandId> bound;
    for (const Accelerator& accel : acceleratorTable())
        bound[std::string(accel.keyText)] = accel.command;
    // Comparing whole maps catches a missing key, an extra key and a key sent to the wrong command
    // in one check.
    EXPECT_EQ(bound, expected);
    // The map above has 35 distinct keys, so the count shows that the table has no row beyond
    // them.
    EXPECT_EQ(acceleratorTable().size(), 35u);

    // A label's key text must be the key that really sends the item's command; "Del" and "Alt+F4"
    // are handled outside the table.
    forEachCommandItem(menuBar(), [&](const MenuItem& item) {
        const std::string shown = splitLabel(item.label).key;
        if (shown.empty() || shown == "Del" || shown == "Alt+F4")
            return;
        // keyOf[] yields an empty text for a command with no key, so a label that shows a key for
        // an unbound command fails here.
        EXPECT_EQ(keyOf[item.sends], acceleratorSpelling(shown)) << item.label;
    });
}

TEST(Catalogue, ToolbarButtonsAndTheirTooltips)
{
    struct Expected {
        CommandId id;
        std::optional<std::string> tooltip;
    };
    // An id of 0 is a separator; it has no tooltip, hint or icon, and the loop skips it.
    const Expected expected[] = {
        {cmd::CmFileNew, "New"}, {cmd::CmFileOpen, "Open"}, {cmd::CmFileSave, "Save"}, {0, std::nullopt},
        {cmd::CmEditCut, "Cut"}, {cmd::CmEditCopy, "Copy"}, {cmd::CmEditPaste, "Paste"}, {0, std::nullopt},
        {cmd::CmEditUndo, "Undo"}, {0, std::nullopt}, {cmd::CmEditFind, "Find"},
        {cmd::CmEditFindNext, std::nullopt}, // carried by no menu item, so no tooltip
        {0, std::nullopt}, {cmd::CmFilePrint, "Print"},
    };
    const std::span<const ToolbarItem> items = toolbar();
    // The sizes must match before the loop, or the indexes into `expected` could run past its end.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, expected[i].id) << "position " << i + 1;
        if (items[i].id == 0)
            continue;
        EXPECT_EQ(toolbarTooltip(items[i].id), expected[i].tooltip) << "button " << items[i].id;
        EXPECT_FALSE(statusHint(items[i].id).empty()) << "button " << items[i].id << " has no hint";
        // themeIcon and the fallback picture checked in the next test are both needed for every
        // button.
        EXPECT_FALSE(items[i].themeIcon.empty());
    }
}

TEST(Catalogue, BundledToolbarPicturesExistAndAreListedInTheResourceFile)
{
    std::ifstream qrcFile(resourcesDir() / "scrivlet.qrc");
    ASSERT_TRUE(qrcFile) << resourcesDir();
    const std::string qrc{std::istreambuf_iterator<char>(qrcFile), {}};
    std::vector<std::string> pictures{"icons/scrivlet.svg"};
    for (const ToolbarItem& item : toolbar())
        if (item.id != 0) {
            const std::string prefix = ":/";
            // rfind at position 0 is a starts-with test; the part after ":/" is the path under the
            // resources folder and in the .qrc.
            ASSERT_EQ(std::string(item.fallback).rfind(prefix, 0), 0u) << item.fallback;
            pictures.push_back(std::string(item.fallback.substr(prefix.size())));
        }
    for (const std::string& picture : pictures) {
        EXPECT_TRUE(std::filesystem::is_regular_file(resourcesDir() / picture)) << picture;
        EXPECT_NE(qrc.find("<file>" + picture + "</file>"), std::string::npos) << picture << " not in scrivlet.qrc";
    }
}

TEST(Catalogue, TooltipRuleUsesTheItemIdAndCleansTheLabel)
{
    struct Row {
        const char* fault;
        CommandId id;
        std::optional<std::string> tooltip;
    };
    // A tooltip comes from the label of the menu item whose id equals the button's, searched in
    // every submenu, with trailing dots and the key text removed; an id with no such item has no
    // tooltip.
    const Row rows[] = {
        {"trailing dots kept", cmd::CmFileSaveAs, "Save As"},
        {"not cut at the tab", cmd::CmEditClear, "Clear All"},
        {"not cut at the backspace", cmd::CmNext, "Next"},
        {"searched only one level deep", cmd::CmAppletParams, "Applet Parameter"},
        {"found through the sent command instead of the item id", cmd::CmEditFindNext, std::nullopt},
        {"string-table text without a line feed used as tooltip", cmd::SC_CLOSE, std::nullopt},
        {"unknown id given a tooltip", 12345, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(toolbarTooltip(row.id), row.tooltip) << row.fault;
}

TEST(Catalogue, SplitLabelSeparatesTheKeyTextAtTabOrBackspace)
{
    EXPECT_EQ(splitLabel("&Next\bF3").text, "&Next");
    EXPECT_EQ(splitLabel("&Next\bF3").key, "F3");
    EXPECT_EQ(splitLabel("&Browser View\tCtrl+Alt+T").key, "Ctrl+Alt+T");
    // A label with neither a tab nor a backspace is all text, ampersand included, and has an empty
    // key.
    EXPECT_EQ(splitLabel("Pre&formated").text, "Pre&formated");
    EXPECT_EQ(splitLabel("Pre&formated").key, "");
}

TEST(Catalogue, MenuHintsIncludingTheBorrowedTexts)
{
    struct Row {
        const char* fault;
        CommandId itemId;
        std::string hint;
    };
    // An item's hint is looked up through hintId, which equals the item's id unless the item
    // borrows another entry's text.
    const Row rows[] = {
        {"SIZE not given the unused font-size text", cmd::CmFontSize, "Change Font Size"},
        {"FACE not given the unused typestyle text", cmd::CmFontFace, "Change Font Typestyle"},
        {"FRAME not given the unused frame text", cmd::CmFrame, "Define a Frame"},
        {"Arrange Icons not given the unused text", cmd::CmArrangeIcons, "Arrange Icons"},
        {"Next shows find next's hint though it has none", cmd::CmNext, ""},
        {"an item without text shows something", cmd::CmJavaScript, ""},
        {"odd wording normalised", cmd::CmPRightAlign, "Paragraph Right"},
        {"br and hr texts mixed up (case differs)", cmd::CmLineBreak, "Insert <br> tag"},
        {"hr text", cmd::CmRuledLine, "Insert <hr> Tag"},
    };
    for (const Row& row : rows) {
        const MenuItem* item = findMenuItem(row.itemId);
        ASSERT_NE(item, nullptr) << row.itemId;
        // statusHint gives an empty text where no entry exists, as for CmNext and CmJavaScript.
        EXPECT_EQ(statusHint(item->hintId), row.hint) << row.fault;
    }
    // Only items without a text of their own borrow another entry's.
    forEachCommandItem(menuBar(), [](const MenuItem& item) {
        if (item.hintId != item.id) {
            EXPECT_FALSE(stringTable(item.id).has_value()) << item.label << " hides its own hint";
            EXPECT_TRUE(stringTable(item.hintId).has_value()) << item.label << " borrows a missing text";
        }
    });
}

TEST(Catalogue, StringTableHasOneEntryPerIdAndTheSystemCommandTexts)
{
    std::set<CommandId> ids;
    // stringTableIds lists every entry, so a repeated id would mean two texts for one hint.
    for (const CommandId id : stringTableIds())
        EXPECT_TRUE(ids.insert(id).second) << "string " << id << " twice";
    EXPECT_EQ(statusHint(cmd::SC_MAXIMIZE), "Enlarges the window to it maximum size");
    EXPECT_EQ(statusHint(cmd::SC_CLOSE), "Closes the window");
    EXPECT_EQ(statusHint(cmd::HintFileMenu), "File/document operations");
    // An id with no entry gives an empty hint instead of failing.
    EXPECT_EQ(statusHint(1), "");
    for (const CommandId id : stringTableIds())
        EXPECT_EQ(stringTable(id)->find('\n'), std::string_view::npos) << id;
}
