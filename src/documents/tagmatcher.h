#pragma once

#include <QObject>
#include <QTimer>
#include <optional>

#include "core/position.h"
#include "core/tagmatching.h"

class QsciScintilla;

namespace scrivlet {

class HtmlPage;

// The tag at the caret and its partner. Once the caret has settled (a short timer after it last moved,
// never while a key is handled), both tags are highlighted, or the caret's tag alone with a mark of its
// own when the page has no partner for it. The search reads the page in stretches, one per turn of the
// event loop, colouring each on the way, and gives up without a mark beyond a bounded distance or where
// the colouring is too far behind. The commands search at once, as far as that distance.
class TagMatcher : public QObject {
public:
    // `editor` and `page` outlive the matcher.
    TagMatcher(QsciScintilla& editor, HtmlPage& page);

    // Switches the highlight; off clears it and stops a search.
    void setEnabled(bool enabled);

    // Document positions of a tag and its partner.
    struct Match {
        Position tagStart = 0, tagEnd = 0;         // the tag at the caret
        Position partnerStart = 0, partnerEnd = 0; // its partner
        bool forward = true;                       // the partner follows the tag
    };
    // The tag at the caret and its partner, searched now; none when the caret is in no tag, the tag has
    // no partner (void or self-closed) or none is found within the bounded distance.
    std::optional<Match> matchAtCaret();

    // How far a search reads at one time, and how far it goes in all.
    static constexpr Position StretchLength = 256 * 1024;
    static constexpr Position SearchDistance = 8 * 1024 * 1024;
    // How far before and after the caret its tag is looked for.
    static constexpr Position CaretWindow = 32 * 1024;
    // How long the caret must rest before the highlight is searched for.
    static constexpr int SettleMs = 150;

private:
    struct Search {
        Position tagStart = 0, tagEnd = 0; // the caret's tag
        TagPartnerSearch partner;
        Position next = 0; // forward: where the next stretch starts; backward: where it ends
        Position length = StretchLength;
        Position read = 0; // bytes searched so far
    };
    enum class Progress { Found, Unmatched, GaveUp, Going };

    std::optional<Search> searchAtCaret();
    Progress step(Search& search, Match& match);
    void settle();
    void stepInIdle();
    void highlight(Position start, Position end, int indicator);
    void clear();

    QsciScintilla& editor_;
    HtmlPage& page_;
    bool enabled_ = false;
    int matchedIndicator_ = -1;
    int unmatchedIndicator_ = -1;
    QTimer settleTimer_;
    QTimer stepTimer_;
    std::optional<Search> idleSearch_;
    bool marked_ = false; // something is highlighted
};

} // namespace scrivlet
