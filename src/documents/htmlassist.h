#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "documents/htmlpage.h"
#include "documents/tagmatcher.h"
#include "core/responsetable.h"

class QKeyEvent;
class QsciScintilla;

namespace scrivlet {

struct DocumentContext;

// The editor's help with HTML, each part switched by its option and all of it off while the document is
// shown uncoloured (then nothing here reads the document):
// - typing ">" after a start tag adds its end tag after the caret, and "</" completes the innermost
//   element still open, each in one undo step with the key that caused it;
// - "<" in page text, a blank in a start tag and "&" offer lists of element, attribute and character
//   reference names; typing goes on through a list unchanged, Return or Tab take its entry;
// - the tag at the caret and its partner are highlighted (TagMatcher), with commands to go to the
//   partner or select the element;
// - elements, comments and scripts fold in a margin, with commands to fold and unfold them all.
// Every rule reads a bounded stretch of the colouring around the caret, so no key costs more in a
// larger document.
class HtmlAssist : public QObject, public CommandTarget {
public:
    // `context` outlives the assist; the assist is a child of `editor`.
    HtmlAssist(QsciScintilla& editor, const DocumentContext& context);

    // Types the key of `event` by calling `type` (the editor's own handling of it) and adds what the
    // key adds.
    void keyPress(const QKeyEvent& event, const std::function<void()>& type);
    // Follows the options and the document's colouring: shows or hides the fold margin, starts or
    // stops the highlight. Runs when the editor gains the focus (after the Options dialog) and when a
    // document was loaded.
    void applyOptions();

    // The commands of the matching tag and of folding.
    void CmGoToMatchingTag();
    void CmSelectToMatchingTag();
    void CmFoldAll();
    void CmUnfoldAll();
    void CeTagsKnown(TCommandEnabler& tce);
    void CeFolds(TCommandEnabler& tce);

    bool dispatchCommand(CommandId id) override;
    bool dispatchEnabler(TCommandEnabler& tce) override;
    bool hasCommand(CommandId id) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingList {
        char key;
        Position at; // where the key went
    };

    bool caretAlone() const;
    bool mayAddAfter(char key, Position caret);
    void typeAndAdd(char key, const std::string& added, bool caretAfter, Position replacedAfter,
                    const std::function<void()>& type);
    void showPendingList();
    void colourFoldMargin();
    bool foldsShown() const;

    QsciScintilla& editor_;
    const DocumentContext& context_;
    HtmlPage page_;
    TagMatcher matcher_;
    std::optional<PendingList> pendingList_;
    QTimer listTimer_;
    std::optional<bool> foldMargin_; // as last applied
};

} // namespace scrivlet
