#include "documents/htmlassist.h"

#include <QEvent>
#include <QKeyEvent>
#include <Qsci/qsciscintilla.h>

#include "core/htmlcompletion.h"
#include "core/tagclosing.h"
#include "documents/documentcontext.h"
#include "platform/editoradapter.h"
#include "platform/memoryguard.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

// How much of the page before the caret a key reads, and after it; a key also colours at most that
// much of what is not coloured yet (else it adds and offers nothing, as if in page text).
constexpr Position KeyWindow = 32 * 1024;
constexpr Position AfterWindow = 256;
// A list is not offered once this much was typed ahead of it.
constexpr Position TypedAheadLimit = 64;
constexpr int FoldMargin = 2;

const ResponseTable<HtmlAssist>& assistTable()
{
    using A = HtmlAssist;
    static const ResponseTable<A> table{
        Answerer::Editor,
        {
            {cmd::CmGoToMatchingTag, &A::CmGoToMatchingTag},
            {cmd::CmSelectToMatchingTag, &A::CmSelectToMatchingTag},
            {cmd::CmFoldAll, &A::CmFoldAll},
            {cmd::CmUnfoldAll, &A::CmUnfoldAll},
        },
        {
            {Enabling::TagsKnown, &A::CeTagsKnown},
            {Enabling::Folds, &A::CeFolds},
        }};
    return table;
}

} // namespace

HtmlAssist::HtmlAssist(QsciScintilla& editor, const DocumentContext& context)
    : QObject(&editor), editor_(editor), context_(context), page_(editor), matcher_(editor, page_)
{
    listTimer_.setSingleShot(true);
    listTimer_.setInterval(0);
    connect(&listTimer_, &QTimer::timeout, this, &HtmlAssist::showPendingList);
    editor_.installEventFilter(this);
    applyOptions();
}

bool HtmlAssist::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &editor_) {
        if (event->type() == QEvent::FocusIn)
            applyOptions();
        else if (event->type() == QEvent::PaletteChange && foldMargin_.value_or(false))
            colourFoldMargin();
    }
    return QObject::eventFilter(watched, event);
}

void HtmlAssist::applyOptions()
{
    const bool coloured = page_.coloured();
    matcher_.setEnabled(coloured && context_.matchTags());
    const bool fold = coloured && context_.foldElements();
    if (foldMargin_ == fold)
        return;
    foldMargin_ = fold;
    if (fold) {
        // Boxes on the lines that fold only: the tree style draws a mark on every line of a fold, which
        // made every repaint of the margin cost the typing up to a millisecond.
        editor_.setFolding(QsciScintilla::BoxedFoldStyle, FoldMargin);
        // The editing component folds on a click itself and shows what a changed fold would hide.
        editor_.SendScintilla(Sci::SCI_SETAUTOMATICFOLD,
                              Sci::SC_AUTOMATICFOLD_SHOW | Sci::SC_AUTOMATICFOLD_CLICK | Sci::SC_AUTOMATICFOLD_CHANGE);
        colourFoldMargin();
        return;
    }
    // Nothing may stay hidden behind a margin that is gone.
    if (!editor_.SendScintilla(Sci::SCI_GETALLLINESVISIBLE))
        editor_.SendScintilla(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_EXPAND);
    editor_.SendScintilla(Sci::SCI_SETAUTOMATICFOLD, 0L);
    editor_.setFolding(QsciScintilla::NoFoldStyle, FoldMargin);
}

void HtmlAssist::colourFoldMargin()
{
    const QColor paper = editor_.palette().color(QPalette::Active, QPalette::Base);
    const QColor text = editor_.palette().color(QPalette::Active, QPalette::Text);
    editor_.setFoldMarginColors(paper, paper);
    for (int marker = int(Sci::SC_MARKNUM_FOLDEREND); marker <= int(Sci::SC_MARKNUM_FOLDEROPEN); ++marker) {
        editor_.setMarkerForegroundColor(paper, marker);
        editor_.setMarkerBackgroundColor(text, marker);
    }
}

bool HtmlAssist::foldsShown() const
{
    return foldMargin_.value_or(false) && page_.coloured();
}

bool HtmlAssist::caretAlone() const
{
    return editor_.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) && editor_.SendScintilla(Sci::SCI_GETSELECTIONS) == 1
           && !editor_.SendScintilla(Sci::SCI_GETOVERTYPE) && !editor_.SendScintilla(Sci::SCI_GETREADONLY);
}

void HtmlAssist::keyPress(const QKeyEvent& event, const std::function<void()>& type)
{
    const QString text = event.text();
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!plain || text.size() != 1 || text[0].unicode() > 0x7f || !page_.coloured() || !caretAlone()) {
        type();
        return;
    }
    const char key = char(text[0].unicode());
    const Position caret = page_.caret();
    if ((key == '>' || key == '/') && context_.closeTags() && mayAddAfter(key, caret)) {
        const HtmlPage::Stretch before = page_.read(caret - KeyWindow, caret, KeyWindow);
        const std::string after = page_.bytes(caret, caret + AfterWindow);
        if (key == '>') {
            typeAndAdd(key, endTagForGreaterThan(before.view(), after), false, 0, type);
        } else {
            const EndTagCompletion completion = endTagCompletionForSlash(before.view(), after);
            typeAndAdd(key, completion.added, true, completion.replacedAfter, type);
        }
        return;
    }
    type();
    if ((key == '<' || key == ' ' || key == '&') && context_.completeNames() && page_.caret() == caret + 1) {
        // Offered once the key is handled, so that it costs the key nothing; what is typed ahead of the
        // list is taken into it.
        pendingList_ = PendingList{key, caret};
        listTimer_.start();
    }
}

bool HtmlAssist::mayAddAfter(char key, Position caret)
{
    // A look at the byte before the caret first: most keys are typed far from any tag, and need not
    // read the stretch before it.
    const HtmlPage::Stretch last = page_.read(caret - 1, caret, KeyWindow);
    if (last.text.empty())
        return false;
    if (key == '/')
        return last.view().tagOpenAt(0);
    return last.zones[0] == zone::Tag || last.zones[0] == zone::Value;
}

void HtmlAssist::typeAndAdd(char key, const std::string& added, bool caretAfter, Position replacedAfter,
                            const std::function<void()>& type)
{
    if (added.empty()) {
        type();
        return;
    }
    const Position caret = page_.caret();
    editor_.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    type();
    // Only when the key went in as typed (an input method or a list may have taken it).
    if (page_.caret() == caret + 1 && page_.bytes(caret, caret + 1) == std::string(1, key)) {
        runGuarded(context_.dialogProvider(), &editor_, [&] {
            QuietEdit quiet(editor_);
            if (caretAfter) {
                editor_.SendScintilla(Sci::SCI_ADDTEXT, static_cast<unsigned long>(added.size()), added.c_str());
                if (replacedAfter > 0)
                    editor_.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(page_.caret()),
                                          static_cast<long>(replacedAfter));
            } else
                editor_.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(caret + 1), added.c_str());
        });
    }
    editor_.SendScintilla(Sci::SCI_ENDUNDOACTION);
}

void HtmlAssist::showPendingList()
{
    if (!pendingList_)
        return;
    const PendingList pending = *pendingList_;
    pendingList_.reset();
    if (!context_.completeNames() || !page_.coloured() || !caretAlone() || editor_.SendScintilla(Sci::SCI_AUTOCACTIVE))
        return;
    const Position start = pending.at + 1;
    const Position caret = page_.caret();
    if (caret < start || caret - start > TypedAheadLimit
        || page_.bytes(pending.at, start) != std::string(1, pending.key))
        return;
    // The key's zone and the one before it first: a blank in page text, the commonest key, offers
    // nothing, and need not read the stretch before it.
    const HtmlPage::Stretch around = page_.read(pending.at - 1, start, KeyWindow);
    const char previousZone = around.zones.size() == 2 ? around.zones[0] : zone::Text;
    if (pending.key == ' ' && previousZone != zone::Tag && previousZone != zone::Value)
        return;
    const HtmlPage::Stretch before = page_.read(pending.at - KeyWindow, start, KeyWindow);
    const ZonedText withoutKey{std::string_view(before.text).substr(0, before.text.size() - 1),
                               std::string_view(before.zones).substr(0, before.zones.size() - 1)};
    const NameCompletion completion = completionAfter(pending.key, withoutKey, before.zones.back());
    const std::string typed = page_.bytes(start, caret);
    if (completion.kind == NameKind::None || !mayStartName(completion.kind, typed))
        return;
    std::string list;
    for (const std::string& name : completionNames(completion, context_.lowerCaseTags())) {
        if (!list.empty())
            list += ' ';
        list += name;
    }
    // Character references tell their names apart by case; element and attribute names do not.
    editor_.SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, completion.kind != NameKind::Entity);
    editor_.SendScintilla(Sci::SCI_AUTOCSETCASEINSENSITIVEBEHAVIOUR, Sci::SC_CASEINSENSITIVEBEHAVIOUR_IGNORECASE);
    editor_.SendScintilla(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_CUSTOM); // shown as given, the first fit taken
    editor_.SendScintilla(Sci::SCI_AUTOCSETSEPARATOR, long(' '));
    // Typing goes on through the list: no character takes an entry or closes the list unasked, the
    // list goes when nothing in it fits what is typed, and backing up within the name keeps it.
    editor_.SendScintilla(Sci::SCI_AUTOCSETFILLUPS, 0UL, "");
    editor_.SendScintilla(Sci::SCI_AUTOCSTOPS, 0UL, "");
    editor_.SendScintilla(Sci::SCI_AUTOCSETAUTOHIDE, true);
    editor_.SendScintilla(Sci::SCI_AUTOCSETCHOOSESINGLE, false);
    editor_.SendScintilla(Sci::SCI_AUTOCSETDROPRESTOFWORD, false);
    editor_.SendScintilla(Sci::SCI_AUTOCSETCANCELATSTART, false);
    editor_.SendScintilla(Sci::SCI_AUTOCSHOW, static_cast<unsigned long>(typed.size()), list.c_str());
}

void HtmlAssist::CmGoToMatchingTag()
{
    if (const std::optional<TagMatcher::Match> match = matcher_.matchAtCaret())
        editor_.SendScintilla(Sci::SCI_GOTOPOS, match->partnerStart);
}

void HtmlAssist::CmSelectToMatchingTag()
{
    const std::optional<TagMatcher::Match> match = matcher_.matchAtCaret();
    if (!match)
        return;
    // The element, from its start tag to its end tag; the caret goes to the partner's side.
    const Position start = std::min(match->tagStart, match->partnerStart);
    const Position end = std::max(match->tagEnd, match->partnerEnd);
    if (match->forward)
        editor_.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), end);
    else
        editor_.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(end), start);
}

void HtmlAssist::CmFoldAll()
{
    if (!foldsShown())
        return;
    // Every fold at every level, so that unfolding one shows its own folds folded.
    editor_.SendScintilla(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_CONTRACT);
    const long lines = editor_.SendScintilla(Sci::SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line)
        if (editor_.SendScintilla(Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELHEADERFLAG)
            editor_.SendScintilla(Sci::SCI_SETFOLDEXPANDED, static_cast<unsigned long>(line), 0L);
}

void HtmlAssist::CmUnfoldAll()
{
    if (foldsShown())
        editor_.SendScintilla(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_EXPAND);
}

void HtmlAssist::CeTagsKnown(TCommandEnabler& tce)
{
    tce.Enable(page_.coloured());
}

void HtmlAssist::CeFolds(TCommandEnabler& tce)
{
    tce.Enable(foldsShown());
}

bool HtmlAssist::dispatchCommand(CommandId id)
{
    return assistTable().dispatchCommand(this, id);
}

bool HtmlAssist::dispatchEnabler(TCommandEnabler& tce)
{
    return assistTable().dispatchEnabler(this, tce);
}

bool HtmlAssist::hasCommand(CommandId id) const
{
    return assistTable().hasCommand(id);
}

} // namespace scrivlet
