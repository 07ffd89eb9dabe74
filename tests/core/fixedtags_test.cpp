/*
 * Checks the command table's markup rows against the document window: which rows count as fixed
 * tags, how they are routed, the exact bytes of the hardest tag texts, and that each closing text
 * names the element its opening text starts. fixedTags walks commands() afresh on each call, and
 * elementName with lowered pulls a case-blind element name out of a tag text, so "<CENTER>" and
 * "</CENTER>" both give "center". The tests share no state.
 */
#include "core/commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

using namespace scrivlet;

namespace {

std::string lowered(std::string_view text)
{
    // Lowers a copy byte by byte; the cast to unsigned char keeps bytes above 0x7f from reaching
    // tolower as negative values.
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The element name right after the first "<" (or "</"), in lower case.
std::string elementName(std::string_view text)
{
    // Only the first "<" counts: "</FRAMESET>" skips "<" and "/" and reads "FRAMESET", while text
    // with no "<" gives the empty name.
    std::size_t at = text.find('<');
    if (at == std::string_view::npos)
        return {};
    ++at;
    if (at < text.size() && text[at] == '/')
        ++at;
    std::size_t end = at;
    // Stops at the first byte that is neither letter nor digit, so "<h3>" gives "h3" and "<!--"
    // gives the empty name.
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
        ++end;
    return lowered(text.substr(at, end - at));
}

// The markup commands with fixed texts: the rows that carry tag texts.
std::vector<const Command*> fixedTags()
{
    // A row is a fixed tag exactly when its opening text is non-empty; pointers into the table are
    // kept, so commandRow results can be compared by address.
    std::vector<const Command*> out;
    for (const Command& row : commands())
        if (!row.tags.open.empty())
            out.push_back(&row);
    return out;
}

} // namespace

TEST(FixedTags, FortyFourCommandsEachAnsweredByTheDocumentWindow)
{
    // Ids must be unique (insert reports false on a repeat), and commandRow must return the very
    // same row, not an equal one.
    EXPECT_EQ(fixedTags().size(), 44u);
    std::set<CommandId> tagIds;
    for (const Command* tag : fixedTags()) {
        EXPECT_TRUE(tagIds.insert(tag->id).second) << tag->label << " twice";
        EXPECT_EQ(tag->answeredBy, Answerer::DocumentWindow) << tag->label;
        EXPECT_EQ(tag->enabledWhen, Enabling::DocumentOpen) << tag->label;
        EXPECT_EQ(commandRow(tag->id), tag) << tag->label;
    }
    // The document window's other commands open a dialog, print or preview; none of them may be
    // taken for a fixed tag, and no fixed tag may be missing from the window's commands.
    const std::set<CommandId> notFixed{cmd::CmFilePrint, cmd::CmFilePrintSetup, cmd::CmBrowserView,
                                       cmd::CmLivePreview, cmd::CmIMG,        cmd::CmColorCode,
                                       cmd::CmOtherTag,    cmd::CmFontColor,  cmd::CmBackground,
                                       cmd::CmBGCOLOR,     cmd::CmApplet};
    // The window's commands minus the listed non-tag ones; equality with tagIds checks both ways,
    // that no such command lacks a tag text and no tag row is routed elsewhere.
    std::set<CommandId> childIds;
    for (const Command& row : commands())
        if (row.answeredBy == Answerer::DocumentWindow && !notFixed.count(row.id))
            childIds.insert(row.id);
    EXPECT_EQ(tagIds, childIds);
    // The image command is listed in notFixed, and this also pins that it has no opening text, so
    // it is not counted among the 44.
    EXPECT_TRUE(commandRow(cmd::CmIMG)->tags.open.empty());
}

TEST(FixedTags, TrickiestTextsByteForByte)
{
    struct Row {
        const char* fault;
        CommandId id;
        std::string open;
        std::optional<std::string> close;
    };
    // Each row gives a raw command id and the exact opening and closing bytes, with std::nullopt
    // where the command must have no closing text; line ends are CR LF and blanks are counted one
    // by one.
    const Row rows[] = {
        {"script blocks swapped or line ends lost", 51735, "<Script Language=\"JavaScript\">\r\n<!--\r\n\r\n",
         "\r\n//-->\r\n</script>"},
        {"VBScript closing without //-->", 51736, "<Script Language=\"VBScript\">\r\n<!--\r\n\r\n",
         "\r\n//-->\r\n</script>"},
        {"frame values quoted or blanks dropped", 51725,
         "<FRAME SRC=\" \" NAME=\" \" SCROLLING=AUTO FRAMEBORDER=1>", std::nullopt},
        {"columns frameset closing without two line breaks", 51724, "<FRAMESET COLS=\"20%,*\">",
         "\r\n\r\n</FRAMESET>"},
        {"rows frameset", 51726, "<FRAMESET ROWS=\"20%,*\">", "\r\n\r\n</FRAMESET>"},
        {"applet parameter blanks", 51739, "<Param name=\"  \" value=\"  \">", std::nullopt},
        {"BODY TEXT value not four blanks", 51703, "<BODY TEXT=\"    \">", "</BODY>"},
        {"VLINK value not four blanks", 51705, "<BODY VLINK=\"    \">", "</BODY>"},
        {"HREF value not two blanks", 51710, "<A HREF=\"  \">", "</A>"},
        {"table opening without line breaks", 51728, "<TABLE>\r\n\r\n", "</TABLE>"},
        {"unordered list", 51720, "<ul>\r\n\r\n", "</ul>"},
        {"centre not the CENTER element", 51701, "<CENTER>", "</CENTER>"},
        {"justify", 51698, "<p align=\"justify\">", "</p>"},
        {"heading 3 on the wrong id (ids descend from 3 on)", 51689, "<h3>", "</h3>"},
        {"heading 6 on the wrong id", 51686, "<h6>", "</h6>"},
        {"line break given a closing text", 18874, "<br>", std::nullopt},
    };
    for (const Row& row : rows) {
        const Command* command = commandRow(row.id);
        ASSERT_NE(command, nullptr) << row.fault;
        const Tags& tag = command->tags;
        EXPECT_EQ(tag.open, row.open) << row.fault;
        // Presence is compared first, so a missing close and an empty close stay different; the
        // texts are compared only when both exist.
        EXPECT_EQ(tag.close.has_value(), row.close.has_value()) << row.fault;
        if (tag.close && row.close) {
            EXPECT_EQ(*tag.close, *row.close) << row.fault;
        }
    }
}

TEST(FixedTags, EveryClosingTextClosesItsOwnElement)
{
    // Catches a row whose closing text was copied from its neighbour ("<h3>" ... "</h4>").
    int unclosed = 0;
    for (const Command* row : fixedTags()) {
        const Tags& tag = row->tags;
        // front() is defined here because fixedTags keeps only rows whose opening text is
        // non-empty.
        EXPECT_EQ(tag.open.front(), '<') << row->label;
        EXPECT_EQ(tag.open.find('\0'), std::string_view::npos) << row->label;
        if (!tag.close) {
            ++unclosed;
            continue;
        }
        // A close such as "\r\n//-->\r\n</script>" still matches "<Script Language=..." because
        // elementName skips to the first "<" and lowers the name.
        EXPECT_EQ(elementName(*tag.close), elementName(tag.open)) << row->label;
        // An opening copied into the close slot would pass the name check, as "<h3>" also gives
        // "h3"; requiring "</" catches it.
        EXPECT_NE(tag.close->find("</"), std::string_view::npos) << row->label;
    }
    // Rows without a closing text are counted here instead of failing the name check.
    EXPECT_EQ(unclosed, 5); // paragraph, line break, ruled line, frame, applet parameter
}
