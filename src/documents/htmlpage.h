#pragma once

#include <string>

#include "core/htmltags.h"
#include "core/position.h"

class QsciScintillaBase;

namespace scrivlet {

// An editor's document as its HTML colouring sees it: bounded stretches of its bytes with the zone of
// each byte (core/htmltags.h). A large document is shown uncoloured and has no zones: every reader
// asks `coloured()` first and leaves such a document alone.
class HtmlPage {
public:
    explicit HtmlPage(QsciScintillaBase& editor) : editor_(editor) {}

    // True while the editor colours the document as HTML.
    bool coloured() const;
    Position length() const;
    Position caret() const;

    struct Stretch {
        Position from = 0;
        std::string text;
        std::string zones;
        bool coloured = true; // no byte is of zone::Unknown
        ZonedText view() const { return {text, zones}; }
        Position to() const { return from + Position(text.size()); }
    };
    // The bytes from `from` to `to` (kept inside the document) with their zones. What is not coloured
    // yet is coloured first, as a paint would (from the start of the line where the colouring stopped,
    // or far into a very long line, from where it stopped), when that is at most `colourBudget` bytes;
    // else those bytes are of zone::Unknown, and the editing component colours them in idle time.
    Stretch read(Position from, Position to, Position colourBudget);
    // The bytes from `from` to `to`, kept inside the document.
    std::string bytes(Position from, Position to) const;

private:
    QsciScintillaBase& editor_;
};

} // namespace scrivlet
