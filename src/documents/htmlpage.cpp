/*
 * Reads bounded stretches of an editor's document through Scintilla messages and gives each byte a
 * zone by looking its HTML lexer style up in a table built once. A read first colours any pending
 * text up to its end, the way a paint would, but only when the work fits a caller's budget; bytes
 * past the coloured end are marked unknown instead. Plain byte reads skip styles altogether.
 */
#include "documents/htmlpage.h"

#include <algorithm>
#include <array>

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintillabase.h>

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;
using L = QsciLexerHTML;

// The zone of each style of the HTML lexer.
const std::array<char, 256>& zoneOfStyle()
{
    // Built on first use by an immediately invoked lambda; C++ makes that initialisation
    // thread-safe.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        // Any style not listed below, including ones this table does not name, counts as page
        // text.
        t.fill(zone::Text);
        for (int s : {L::Tag, L::UnknownTag, L::Attribute, L::UnknownAttribute, L::HTMLNumber, L::OtherInTag,
                      L::XMLTagEnd, L::HTMLValue})
            t[s] = zone::Tag;
        for (int s : {L::HTMLDoubleQuotedString, L::HTMLSingleQuotedString})
            t[s] = zone::Value;
        for (int s : {L::HTMLComment, L::ASPXCComment})
            t[s] = zone::Comment;
        for (int s : {L::XMLStart, L::XMLEnd, L::CDATA})
            t[s] = zone::Other;
        // Every style from the SGML default through the SGML block default is a declaration zone,
        // so the range relies on the lexer numbering them consecutively.
        for (int s = L::SGMLDefault; s <= L::SGMLBlockDefault; ++s)
            t[s] = zone::Other;
        // Scripts in the page and server-side code: JavaScript, VBScript, Python, PHP, ASP.
        for (int s : {L::Script, L::ASPAtStart, L::ASPStart, L::PHPStart})
            t[s] = zone::Script;
        // Same reliance on consecutive numbering: every embedded and server-side script style up
        // to the PHP operator counts as script.
        for (int s = L::JavaScriptStart; s <= L::PHPOperator; ++s)
            t[s] = zone::Script;
        return t;
    }();
    return table;
}

// Far into a line longer than this, the editing component colours on from where it stopped instead of
// from the line's start (third_party/qscintilla/README.md, patch 0003).
constexpr Position LongLineLength = 16384;

} // namespace

bool HtmlPage::coloured() const
{
    return editor_.SendScintilla(Sci::SCI_GETLEXER) == Sci::SCLEX_HTML;
}

Position HtmlPage::length() const
{
    return editor_.SendScintilla(Sci::SCI_GETLENGTH);
}

Position HtmlPage::caret() const
{
    return editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
}

HtmlPage::Stretch HtmlPage::read(Position from, Position to, Position colourBudget)
{
    Stretch stretch;
    // Out-of-range requests are cut to the document; a `to` before `from` becomes an empty stretch
    // starting at `from`.
    from = std::clamp(from, Position(0), length());
    to = std::clamp(to, from, length());
    stretch.from = from;
    if (to == from)
        return stretch;
    // Everything before this position already has its final style.
    Position styled = editor_.SendScintilla(Sci::SCI_GETENDSTYLED);
    if (to > styled && coloured()) {
        const long line = editor_.SendScintilla(Sci::SCI_LINEFROMPOSITION, styled);
        Position start = editor_.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
        // Only when the colouring stopped more than LongLineLength bytes into its line does it
        // restart from the stop point rather than the line's start.
        if (styled - start > LongLineLength)
            start = styled;
        // The budget counts from the restart point, not from `from`: with start 0, to 5000 and a
        // budget of 4096, nothing is coloured now, even if the caller asked for only 10 bytes.
        if (to - start <= colourBudget) {
            editor_.SendScintilla(Sci::SCI_COLOURISE, static_cast<unsigned long>(start), to);
            // Read again because colouring may stop at a different point than `to`.
            styled = editor_.SendScintilla(Sci::SCI_GETENDSTYLED);
        }
    }
    // Byte and style in turn, and two NULs.
    std::string styledText(std::size_t(2 * (to - from) + 2), '\0');
    // Fills two bytes per character, text then style, plus two terminating NULs, which is why the
    // buffer holds 2 * size + 2.
    editor_.SendScintilla(Sci::SCI_GETSTYLEDTEXT, from, to, styledText.data());
    const std::array<char, 256>& zones = zoneOfStyle();
    const std::size_t size = std::size_t(to - from);
    // Example: from 100, to 200, styled 150 gives 50, so bytes 100 to 149 get zones and 150 to 199
    // are zone::Unknown.
    const std::size_t colouredSize = std::size_t(std::clamp(styled - from, Position(0), to - from));
    stretch.text.resize(size);
    stretch.zones.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        stretch.text[i] = styledText[2 * i];
        // The style byte is cast to unsigned char so styles above 127 index the table instead of
        // going negative.
        stretch.zones[i] = i < colouredSize ? zones[static_cast<unsigned char>(styledText[2 * i + 1])] : zone::Unknown;
    }
    stretch.coloured = colouredSize == size;
    return stretch;
}

std::string HtmlPage::bytes(Position from, Position to) const
{
    from = std::clamp(from, Position(0), length());
    to = std::clamp(to, from, length());
    // One extra byte for the NUL the message writes; the resize below drops it.
    std::string text(std::size_t(to - from) + 1, '\0');
    editor_.SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, text.data());
    text.resize(std::size_t(to - from));
    return text;
}

} // namespace scrivlet
