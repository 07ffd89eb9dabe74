/*
 * Builds the editor's menu tree once from the command catalogue and looks command items up in it.
 * Small constructors turn catalogue rows into command items and make separators and popups,
 * including charset popups whose items are added only while the program runs. buildMenuBar
 * arranges these into the top-level menus in display order. menuBar keeps the result in a
 * function-local static, so every caller shares one tree, and findMenuItem searches that tree
 * depth first by identifier.
 */
#include "core/menubar.h"

#include <initializer_list>

namespace scrivlet {

namespace {

// The item of a catalogue row: its label, the command it sends and the hint it shows.
MenuItem item(CommandId id)
{
    // commandRow must give a row for every id used here, since the result is dereferenced
    // unchecked. A row's sends or hintFrom of 0 means the item sends, or shows the hint of, its
    // own id.
    const Command& row = *commandRow(id);
    return MenuItem{MenuItem::Kind::Command, row.label, id, row.sends ? row.sends : id,
                    row.hintFrom ? row.hintFrom : id, {}};
}

// Every id field is 0; findIn passes over separators by their kind.
MenuItem separator()
{
    return MenuItem{MenuItem::Kind::Separator, {}, 0, 0, 0, {}};
}

MenuItem popup(std::string_view label, std::initializer_list<MenuItem> children)
{
    return MenuItem{MenuItem::Kind::Popup, label, 0, 0, 0, std::vector<MenuItem>(children)};
}

// No children here: the popup is identified by its first charset command and its items are made
// later, so findMenuItem never finds them.
MenuItem charsetPopup(std::string_view label, CommandId firstItem)
{
    return MenuItem{MenuItem::Kind::Popup, label, 0, 0, 0, {}, firstItem};
}

// Top-level popups appear in the order listed; each item call looks up its catalogue row at build
// time, which is the first menuBar call.
std::vector<MenuItem> buildMenuBar()
{
    using namespace cmd;
    return {
        popup("&File", {item(CmFileNew), item(CmFileOpen), separator(), item(CmFileSave), item(CmFileSaveAs),
                        separator(), charsetPopup("Reopen with &Encoding", CmReopenCharset0),
                        charsetPopup("Save with Encod&ing", CmSaveCharset0), separator(), item(CmFilePrint),
                        item(CmFilePrintSetup), separator(), item(CmBrowserView),
                        item(CmLivePreview), separator(), item(CmExit)}),
        separator(),
        popup("&Edit", {item(CmEditUndo), separator(), item(CmEditFind), item(CmEditReplace), item(CmNext),
                        separator(), item(CmEditCut), item(CmEditCopy), item(CmEditPaste), separator(),
                        item(CmEditClear), item(CmEditDelete), separator(), item(CmGoToMatchingTag),
                        item(CmSelectToMatchingTag), separator(), item(CmFoldAll), item(CmUnfoldAll), separator(),
                        item(CmOptions)}),
        popup("&Insert",
              {item(CmHREF), item(CmIMG), separator(),
               popup("&Table", {item(CmTable), separator(), item(CmTableRow), item(CmTableHeading),
                                item(CmTableData)}),
               popup("&List", {item(CmOList), item(CmUList), separator(), item(CmListItem)}),
               popup("&Applets/Scripting", {item(CmJavaScript), item(CmVBScript), separator(),
                                            popup("&Java Applet", {item(CmApplet), item(CmAppletParams)})}),
               separator(), item(CmColorCode), separator(), item(CmOtherTag)}),
        popup("&Style",
              {popup("&Headings", {item(CmHeading1), item(CmHeading2), item(CmHeading3), item(CmHeading4),
                                   item(CmHeading5), item(CmHeading6)}),
               separator(),
               popup("&Font", {item(CmFont), separator(), item(CmFontSize), item(CmFontFace), item(CmFontColor)}),
               separator(), item(CmBold), item(CmItalic), item(CmUnderline), separator(),
               popup("&Paragraph", {item(CmPLeftAlign), item(CmPRightAlign), item(CmPCenter), item(CmPJustify)}),
               separator(), item(CmPreformated), item(CmStrong)}),
        popup("&Breaks", {item(CmParagraph), item(CmLineBreak), item(CmRuledLine)}),
        popup("Str&ucture",
              {item(CmHTML), separator(),
               popup("&Body", {item(CmBody), separator(), item(CmBackground), item(CmBGCOLOR), item(CmTEXT),
                               item(CmLINK), item(CmVLINK)}),
               popup("&Frame", {item(CmRFrameset), item(CmCFrameset), separator(), item(CmFrame),
                                item(CmNoFrames)}),
               separator(), item(CmHEAD), item(CmCOMMENT), item(CmTITLE)}),
        popup("&Tools", {item(CmCheckPage), separator(), item(CmNextProblem), item(CmPreviousProblem)}),
        popup("&Window", {item(CmArrangeIcons), item(CmTileChildren), item(CmCascadeChildren)}),
        // Group boundaries: the edit group (Tools among it) ends here; the container, object and window groups are empty.
        separator(),
        separator(),
        separator(),
        separator(),
        popup("&Help", {item(CmHelpAbout)}),
    };
}

// Depth first in menu order, so if an id appears twice the first occurrence wins; only Command
// items match, and popups are searched through their children without being matched themselves.
const MenuItem* findIn(const std::vector<MenuItem>& items, CommandId id)
{
    for (const MenuItem& entry : items) {
        if (entry.kind == MenuItem::Kind::Command && entry.id == id)
            return &entry;
        if (entry.kind == MenuItem::Kind::Popup)
            if (const MenuItem* found = findIn(entry.children, id))
                return found;
    }
    return nullptr;
}

} // namespace

const std::vector<MenuItem>& menuBar()
{
    // Built on first use and never changed afterwards, so pointers from findMenuItem stay valid
    // for the rest of the run; the language runs this first initialisation once even with
    // concurrent callers.
    static const std::vector<MenuItem> bar = buildMenuBar();
    return bar;
}

const MenuItem* findMenuItem(CommandId id)
{
    // 0 is the id every separator and popup carries, so it is answered without a search.
    if (id == 0)
        return nullptr;
    return findIn(menuBar(), id);
}

} // namespace scrivlet
