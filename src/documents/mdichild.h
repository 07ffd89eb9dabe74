#pragma once

#include <QMdiSubWindow>
#include <memory>

#include "core/responsetable.h"

class QPrinter;

namespace scrivlet {

class DocumentPrinter;
struct DocumentContext;
struct TagTarget;
class TScrivletEdit;

// A document window: its editor fills it; the markup, print and preview commands act on it. The
// markup commands are the tags layer's; printing and preview have files of their own.
class TMDIScrivletChild : public QMdiSubWindow, public ForwardingCommandTarget<TMDIScrivletChild> {
    Q_OBJECT
public:
    // `title` is the stored caption ("New Document"), or null for none. `context` outlives the window.
    TMDIScrivletChild(const DocumentContext& context, const char* title, TScrivletEdit* editor);
    ~TMDIScrivletChild() override;

    TScrivletEdit* client;
    std::unique_ptr<QPrinter> Printer; // made on first need
    int Printing = 0;

    // Brings both texts into the tag case (in place) and wraps the editor's selection in them;
    // `closeTag` may be null. One undo step.
    void HTMLInsert(char* openTag, char* closeTag);

    // Lets the next close go ahead without asking the editor again (its answer is already known).
    void setCloseConfirmed(bool confirmed) { closeConfirmed_ = confirmed; }

    // Every markup command with fixed texts (Bold, Italic, the headings, ...): inserts the tag texts
    // of its catalogue row.
    void insertFixedTag(const Command& row);

    void CmFilePrint();
    void CmFilePrintSetup();
    void CmPrintEnable(TCommandEnabler& tce);
    void CmBrowserView();
    void CmLivePreview();
    void CmColorCode();
    void CmBGCOLOR();
    void CmFontColor();
    void CmIMG();
    void CmBackground();
    void CmApplet();
    void CmOtherTag();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateTitle();
    // What a markup command works on now: this window's editor, its dialogs and the tag case in force.
    TagTarget tagTarget();
    // The print commands on this window's printer and editor.
    DocumentPrinter printer();

    const DocumentContext& context_;
    QString storedCaption_;
    bool closeConfirmed_ = false;
};

} // namespace scrivlet
