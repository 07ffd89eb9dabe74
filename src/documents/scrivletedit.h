#pragma once

#include <QColor>
#include <optional>

#include "core/position.h"
#include "core/recoveryrecord.h"
#include "documents/diskwatch.h"
#include "documents/fileeditor.h"

class QsciLexerHTML;

namespace scrivlet {

class HtmlAssist;

// The document's editor: HTML source in a small fixed-pitch font with HTML colouring, starting with
// the single blank " ", the caret at its start and nothing to undo.
class TScrivletEdit : public FileEditor {
    Q_OBJECT
public:
    // `context` outlives the editor.
    explicit TScrivletEdit(const DocumentContext& context, QWidget* parent = nullptr);

    // Sets the font, the colouring and the editor's keys; runs once when the editor is made.
    void SetupWindow();
    // Colours the text for the palette's paper (QPalette::Base): plain text in the palette's text
    // colour, the markup in colours chosen for the paper's lightness, every style readable on its
    // paper, tinted bands (DOCTYPE, scripts) close to the page's paper. Runs again when the palette
    // changes; a background painted with SetBkgndColor stays.
    void applyPaletteColours();
    // Asks for a file name (HTML filter, ".htm" added to a bare name, a question before replacing a
    // file) and writes there; on success the name goes to the context's recent-files list.
    bool SaveAs() override;

    // Makes the present text where the document starts: there is nothing to undo, yet the document
    // counts as modified until it is written (a new document's skeleton is not an edit, but unsaved).
    void startUnsaved();
    // Makes the document the one `copy` kept: its bytes, how they are held (UTF-8 or 8-bit), its line
    // end, charset, file name and the version of that file it was made from, its caret; unsaved.
    // Built as a load is, with `progress`; false when it was not (the editor keeps its text), with the
    // result's reason.
    LoadResult restoreFrom(const RecoveryCopy& copy, const LoadProgress& progress);

    // Paints the background of every style in `color`, the text colours untouched.
    void SetBkgndColor(const QColor& color);

    // Notices when another program changes the document's file, and asks about it.
    DiskWatch& diskWatch() { return diskWatch_; }

    // The paper and plain-text colours now in use.
    QColor paperColour() const { return paper_; }
    QColor textColour() const { return text_; }

    // Documents larger than this are shown without colouring: the HTML lexer styles everything
    // before the caret, which freezes the window for seconds at the end of a 100 MB page.
    static constexpr Position ColouringLimit = Position(8) * 1024 * 1024;
    static constexpr Position LongLineLimit = 4096; // average bytes a line above which colouring stays

    // The commands of the editor's help with HTML come first, then the file editor's.
    bool dispatchCommand(CommandId id) override;
    bool dispatchEnabler(TCommandEnabler& tce) override;
    bool hasCommand(CommandId id) const override;

protected:
    bool mayOverwrite(const QString& path) override;
    void documentLoaded() override;
    void changeEvent(QEvent* event) override;
    // Keys go through the help with HTML (htmlassist.h), which adds what ">" and "</" add.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintPaper(const QColor& color);

    DiskWatch diskWatch_;
    QsciLexerHTML* lexer_ = nullptr;
    HtmlAssist* assist_ = nullptr; // a child of the editor
    QColor paper_;
    QColor text_;
    std::optional<QColor> bodyPaper_; // set by SetBkgndColor
};

} // namespace scrivlet
