/*
 * Finds the partner of the tag at the caret and marks both with indicators, or marks the caret's
 * tag alone when it has none. A caret or content update restarts the settle timer; when it fires,
 * settle clears the old marks and builds a Search with searchAtCaret, and stepInIdle then runs one
 * step per turn of the event loop until the step finds the partner, reaches the page's edge or
 * gives up. matchAtCaret runs the same steps in a loop, without waiting. idleSearch_ holds the
 * search between turns, and an edit that changes text drops it.
 */
#include "documents/tagmatcher.h"

#include <algorithm>

#include <Qsci/qsciscintilla.h>

#include "core/htmlelements.h"
#include "documents/htmlpage.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

// Only inserts and deletes and their advance notices count: style or marker changes leave a
// running search alone.
bool changesText(int modificationType)
{
    return modificationType
           & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT | Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE);
}

} // namespace

TagMatcher::TagMatcher(QsciScintilla& editor, HtmlPage& page) : editor_(editor), page_(page)
{
    // The settle timer restarts on every update, so a search starts only after SettleMs of rest;
    // the zero-interval step timer runs the next step on the next turn of the event loop.
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(SettleMs);
    stepTimer_.setSingleShot(true);
    stepTimer_.setInterval(0);
    connect(&settleTimer_, &QTimer::timeout, this, &TagMatcher::settle);
    connect(&stepTimer_, &QTimer::timeout, this, &TagMatcher::stepInIdle);
    // Whatever the caret or the text did, the highlight is found again once the caret rests.
    connect(&editor_, &Sci::SCN_UPDATEUI, this, [this](int updated) {
        if (enabled_ && (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT)))
            settleTimer_.start();
    });
    connect(&editor_, &Sci::SCN_MODIFIED, this, [this](int, int type) {
        // The search's positions no longer fit the text, so it is dropped rather than continued;
        // the content update that follows the edit restarts the settle timer.
        if (idleSearch_ && changesText(type)) {
            idleSearch_.reset();
            stepTimer_.stop();
        }
    });
}

void TagMatcher::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled) {
        // The indicators are defined on the first enable only; later switches reuse them.
        if (matchedIndicator_ < 0) {
            matchedIndicator_ = editor_.indicatorDefine(QsciScintilla::StraightBoxIndicator);
            unmatchedIndicator_ = editor_.indicatorDefine(QsciScintilla::StraightBoxIndicator);
            // Translucent boxes drawn under the text, so that the tags stay readable on any paper (the
            // colour's alpha is the box's).
            for (int indicator : {matchedIndicator_, unmatchedIndicator_}) {
                editor_.setIndicatorDrawUnder(true, indicator);
                editor_.SendScintilla(Sci::SCI_INDICSETOUTLINEALPHA, indicator, 160L);
            }
            editor_.setIndicatorForegroundColor(QColor(0x30, 0x80, 0xe0, 60), matchedIndicator_);
            editor_.setIndicatorForegroundColor(QColor(0xe0, 0x20, 0x20, 70), unmatchedIndicator_);
        }
        settleTimer_.start();
        return;
    }
    settleTimer_.stop();
    stepTimer_.stop();
    idleSearch_.reset();
    clear();
}

std::optional<TagMatcher::Search> TagMatcher::searchAtCaret()
{
    if (!page_.coloured())
        return std::nullopt;
    // One byte on each side of the caret is read first; the wider window is read only if either
    // byte lies in a tag or an attribute value.
    const Position caret = page_.caret();
    // The bytes beside the caret first: a caret in page text needs no more.
    const HtmlPage::Stretch beside = page_.read(caret - 1, caret + 1, CaretWindow);
    if (std::none_of(beside.zones.begin(), beside.zones.end(),
                     [](char z) { return z == zone::Tag || z == zone::Value; }))
        return std::nullopt;
    const HtmlPage::Stretch around = page_.read(caret - CaretWindow, caret + CaretWindow, 2 * CaretWindow);
    const std::optional<HtmlTag> tag = tagAtCaret(around.view(), std::size_t(caret - around.from));
    // Opening void tags have no partner, but a closing tag of a void element is still searched
    // for.
    if (!tag || !tag->complete || tag->selfClosing || (!tag->closing && isVoidElement(tag->name)))
        return std::nullopt;
    Search search{around.from + Position(tag->start), around.from + Position(tag->end), TagPartnerSearch(*tag)};
    // A forward search starts after the tag and a backward one ends at its start, so the tag
    // itself is not read as its own partner.
    search.next = search.partner.forward() ? search.tagEnd : search.tagStart;
    return search;
}

TagMatcher::Progress TagMatcher::step(Search& search, Match& match)
{
    const bool forward = search.partner.forward();
    const Position length = page_.length();
    // Backward, with next at 100000 and length 262144, from clamps to 0 and the stretch is 0 to
    // 100000.
    const Position from = forward ? search.next : std::max(Position(0), search.next - search.length);
    const Position to = forward ? std::min(length, search.next + search.length) : search.next;
    // Nothing is left on the search's side of the tag.
    if (from >= to)
        return Progress::Unmatched;
    const HtmlPage::Stretch stretch = page_.read(from, to, 2 * StretchLength);
    if (!stretch.coloured)
        return Progress::GaveUp; // the colouring is far behind: found again when the caret next rests
    const TagPartnerSearch::Step found = search.partner.search(stretch.view());
    if (found.partner) {
        match = {search.tagStart, search.tagEnd, from + Position(found.partner->start),
                 from + Position(found.partner->end), forward};
        return Progress::Found;
    }
    const bool atEdge = forward ? to == length : from == 0;
    if (atEdge)
        return Progress::Unmatched;
    const Position resume = Position(found.resume);
    // A resume point that did not move means a tag crosses the stretch's far side; for example, a
    // 300 KB tag makes the next stretch 512 KB instead of 256 KB.
    const bool noProgress = forward ? resume == 0 : resume == to - from;
    if (noProgress) {
        search.length *= 2; // a tag longer than the stretch: read it whole next time
    } else {
        search.next = from + resume;
        search.length = StretchLength;
    }
    // Re-read and doubled stretches count too, so even a search that keeps doubling reaches
    // SearchDistance and gives up.
    search.read += to - from;
    return search.read >= SearchDistance ? Progress::GaveUp : Progress::Going;
}

std::optional<TagMatcher::Match> TagMatcher::matchAtCaret()
{
    std::optional<Search> search = searchAtCaret();
    if (!search)
        return std::nullopt;
    Match match;
    for (;;) {
        switch (step(*search, match)) {
        case Progress::Found:
            return match;
        case Progress::Going:
            continue;
        default:
            return std::nullopt;
        }
    }
}

void TagMatcher::settle()
{
    // Stops any step of the previous search before it is replaced.
    stepTimer_.stop();
    clear();
    idleSearch_ = searchAtCaret();
    if (idleSearch_)
        stepInIdle();
}

void TagMatcher::stepInIdle()
{
    // A step may already be queued when disabling or an edit resets the search.
    if (!idleSearch_ || !enabled_)
        return;
    Match match;
    switch (step(*idleSearch_, match)) {
    case Progress::Found:
        highlight(match.tagStart, match.tagEnd, matchedIndicator_);
        highlight(match.partnerStart, match.partnerEnd, matchedIndicator_);
        break;
    case Progress::Unmatched:
        highlight(idleSearch_->tagStart, idleSearch_->tagEnd, unmatchedIndicator_);
        break;
    case Progress::GaveUp:
        break;
    case Progress::Going:
        // Returns before the reset so the search carries on at the next turn.
        stepTimer_.start();
        return;
    }
    idleSearch_.reset();
}

void TagMatcher::highlight(Position start, Position end, int indicator)
{
    marked_ = true;
    editor_.SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
    editor_.SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
}

void TagMatcher::clear()
{
    if (!marked_)
        return;
    marked_ = false;
    // The marks moved with every edit since they were made: each run of the two indicators is cleared
    // where it is now (there are a handful of runs).
    const Position length = page_.length();
    for (int indicator : {matchedIndicator_, unmatchedIndicator_}) {
        editor_.SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
        // SCI_INDICATOREND gives the end of the run holding pos, set or not, so only set runs are
        // cleared; an end that does not move past pos stops the walk.
        for (Position pos = 0; pos < length;) {
            const Position end = editor_.SendScintilla(Sci::SCI_INDICATOREND, indicator, pos);
            if (end <= pos)
                break;
            if (editor_.SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, pos))
                editor_.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(pos), end - pos);
            pos = end;
        }
    }
}

} // namespace scrivlet
