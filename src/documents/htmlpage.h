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

    // Colours the document up to `pos` where it is not coloured yet, as a paint would: from the start
    // of the line where the colouring stopped, or far into a very long line, from where it stopped.
    void colourTo(long pos);

    struct Stretch {
        long from = 0;
        std::string text;
        std::string zones;
        ZonedText view() const { return {text, zones}; }
        long to() const { return from + long(text.size()); }
    };
    // The bytes from `from` to `to` (kept inside the document) with their zones; colours them first.
    Stretch read(long from, long to);
    // The bytes from `from` to `to`, kept inside the document.
    std::string bytes(long from, long to) const;

private:
    QsciScintillaBase& editor_;
};

} // namespace scrivlet
