#pragma once

#include <string>

#include "core/htmltags.h"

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
    long length() const;
    long caret() const;

    struct Stretch {
        long from = 0;
        std::string text;
        std::string zones;
        bool coloured = true; // no byte is of zone::Unknown
        ZonedText view() const { return {text, zones}; }
        long to() const { return from + long(text.size()); }
    };
    // The bytes from `from` to `to` (kept inside the document) with their zones. What is not coloured
    // yet is coloured first, as a paint would (from the start of the line where the colouring stopped,
    // or far into a very long line, from where it stopped), when that is at most `colourBudget` bytes;
    // else those bytes are of zone::Unknown, and the editing component colours them in idle time.
    Stretch read(long from, long to, long colourBudget);
    // The bytes from `from` to `to`, kept inside the document.
    std::string bytes(long from, long to) const;

private:
    QsciScintillaBase& editor_;
};

} // namespace scrivlet
