#include "documents/scrivletedit.h"

#include <algorithm>

#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerhtml.h>

#include "core/commands.h"
#include "core/contrast.h"
#include "documents/documentcontext.h"
#include "documents/htmlassist.h"
#include "documents/recoveryjournal.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

namespace {

QFont editorFont()
{
    // "courier" as asked; the style hint lets fontconfig substitute the installed monospace face.
    QFont font(QStringLiteral("courier"));
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    // 10 pixels high; the editor takes point sizes, so convert at the screen's 96 dpi.
    font.setPointSizeF(7.5);
    return font;
}

// The accelerators are the program's: the editor must not take their keys first.
void releaseAcceleratorKeys(QsciScintilla& editor)
{
    QsciCommandSet* commands = editor.standardCommands();
    for (const Accelerator& accel : acceleratorTable()) {
        const QKeySequence sequence(QString::fromLatin1(accel.keyText.data(), qsizetype(accel.keyText.size())));
        if (sequence.isEmpty())
            continue;
        const int key = sequence[0].toCombined();
        while (QsciCommand* command = commands->boundTo(key)) {
            if (command->key() == key)
                command->setKey(0);
            if (command->alternateKey() == key)
                command->setAlternateKey(0);
        }
    }
}

Rgb toRgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }
QColor toQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

// How the editor lays out text, chosen for minified pages whose markup is one line of megabytes: the
// layouts of the shown lines are kept, so the caret's blink repaints without laying a line out again.
// The editing component itself lays out and colours a very long line only around what is shown and
// edited, and colours the rest of it in the background (see third_party/qscintilla/README.md).
void tuneLayout(QsciScintilla& editor)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, QsciScintillaBase::SC_CACHE_PAGE);
}

// The horizontal scroll bar spans the widest line shown so far, and is there only when that line is
// wider than the window: an empty page, or a page of short lines, has none. (Left alone, the editing
// component scrolls a fixed 2000 pixels, so every document showed the bar.)
void fitHorizontalScrolling(QsciScintilla& editor)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1L);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1L);
}

} // namespace

TScrivletEdit::TScrivletEdit(const DocumentContext& context, QWidget* parent)
    : FileEditor(context, parent), diskWatch_(*this)
{
    SetupWindow();
    SendScintilla(SCI_SETEOLMODE, SC_EOL_CRLF);
    SendScintilla(SCI_SETTEXT, 0UL, " ");
    SendScintilla(SCI_GOTOPOS, 0L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    if (context.journal)
        context.journal->track(*this, diskWatch_);
    assist_ = new HtmlAssist(*this, context);
}

void TScrivletEdit::keyPressEvent(QKeyEvent* event)
{
    assist_->keyPress(*event, [this, event] { FileEditor::keyPressEvent(event); });
}

bool TScrivletEdit::dispatchCommand(CommandId id)
{
    return assist_->dispatchCommand(id) || FileEditor::dispatchCommand(id);
}

bool TScrivletEdit::dispatchEnabler(TCommandEnabler& tce)
{
    return assist_->dispatchEnabler(tce) || FileEditor::dispatchEnabler(tce);
}

bool TScrivletEdit::hasCommand(CommandId id) const
{
    return assist_->hasCommand(id) || FileEditor::hasCommand(id);
}

bool TScrivletEdit::mayOverwrite(const QString& path)
{
    return diskWatch_.mayOverwrite(path);
}

void TScrivletEdit::SetupWindow()
{
    const QFont font = editorFont();
    lexer_ = new QsciLexerHTML(this);
    lexer_->setDefaultFont(font);
    lexer_->setFont(font, -1);
    setLexer(lexer_);
    setFont(font);
    setMarginWidth(1, 0);
    setUtf8(true);
    tuneLayout(*this);
    fitHorizontalScrolling(*this);
    releaseAcceleratorKeys(*this);
    applyPaletteColours();
}

void TScrivletEdit::applyPaletteColours()
{
    const Rgb paper = toRgb(palette().color(QPalette::Active, QPalette::Base));
    const Rgb text = readableOn(toRgb(palette().color(QPalette::Active, QPalette::Text)), paper);
    paper_ = toQColor(paper);
    text_ = toQColor(text);
    // The lexer's own colours are made for black text on white paper; they are the starting point for
    // every palette. Its default paper and text colour are what it answers for every style that has
    // none of its own: they are put back to white and black first, because the lexer took them from
    // the desktop's palette when it was made and they hold the last palette's since. Left dark, every
    // style would read as a tinted band and get a paper of its own, lighter than the page's.
    const QColor white(Qt::white);
    lexer_->setDefaultPaper(white);
    lexer_->setDefaultColor(Qt::black);
    for (int style = 0; style < 128; ++style) {
        if (lexer_->description(style).isEmpty())
            continue;
        const QColor ownPaper = lexer_->defaultPaper(style);
        const Rgb stylePaper = ownPaper == white ? paper : bandPaperFor(toRgb(ownPaper), paper);
        const Rgb colour = style == QsciLexerHTML::Default ? readableOn(text, stylePaper)
                                                           : textColourFor(toRgb(lexer_->defaultColor(style)), stylePaper);
        lexer_->setPaper(toQColor(stylePaper), style);
        lexer_->setColor(toQColor(colour), style);
    }
    lexer_->setDefaultPaper(paper_);
    lexer_->setDefaultColor(text_);
    if (lexer() != lexer_) { // uncoloured large document: the default style carries the colours
        setPaper(paper_);
        setColor(text_);
    }
    setCaretForegroundColor(text_);
    if (bodyPaper_)
        paintPaper(*bodyPaper_);
    viewport()->update();
}

void TScrivletEdit::changeEvent(QEvent* event)
{
    FileEditor::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && lexer_)
        applyPaletteColours();
}

void TScrivletEdit::documentLoaded()
{
    const Position length = SendScintilla(SCI_GETLENGTH);
    const Position lines = std::max<Position>(1, SendScintilla(SCI_GETLINECOUNT));
    // Documents of very long lines (minified pages) stay coloured: the editing component colours a
    // long line where it is shown and the rest in slices while idle, so no keystroke waits for it.
    if (length <= ColouringLimit || length / lines > LongLineLimit)
        return;
    // Without the lexer the default style carries the font and the colours for the whole text.
    setLexer(nullptr);
    setFont(lexer_->QsciLexer::defaultFont());
    setColor(text_);
    setPaper(bodyPaper_ ? *bodyPaper_ : paper_);
    assist_->applyOptions(); // uncoloured: no help with HTML
}

LoadResult TScrivletEdit::restoreFrom(const RecoveryCopy& copy, const LoadProgress& progress)
{
    LoadResult loaded = loadBytes(*this, copy.text, progress);
    if (!loaded.ok)
        return loaded;
    const bool utf8 = copy.info.codePage == SC_CP_UTF8;
    SendScintilla(SCI_SETCODEPAGE, utf8 ? long(SC_CP_UTF8) : 0L);
    SendScintilla(SCI_SETEOLMODE, long(copy.info.eolMode));
    // Saved back in the charset its file was in; a copy that names none holds UTF-8 or bytes, as its
    // code page says.
    if (copy.info.charset && utf8)
        document().setCharset(DocumentCharset{*copy.info.charset,
                                              copy.info.charsetChosen ? CharsetRule::User : CharsetRule::Default,
                                              copy.info.byteOrderMark, false});
    else
        document().setCharset(DocumentCharset{Charset::Utf8, CharsetRule::Utf8, false, !utf8});
    if (!copy.info.fileName.empty()) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(copy.info.fileName));
        SetFileName(path);
        diskWatch_.setKnown(path, copy.info.stamp);
    }
    startUnsaved();
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(copy.info.caret));
    return loaded;
}

void TScrivletEdit::startUnsaved()
{
    // The editor's modified flag is its save point, and emptying the history puts the save point at the
    // present text. A save point left behind by an undone step and passed by a new step can never be
    // reached again: two steps that change no text (container steps) build that, and undoing the second
    // leaves nothing to undo. What stays is a redo of a step that changes no text.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_ADDUNDOACTION, 0L, 0L);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_UNDO);
    SendScintilla(SCI_ADDUNDOACTION, 0L, 0L);
    SendScintilla(SCI_UNDO);
    emit commandStateChanged();
}

void TScrivletEdit::SetBkgndColor(const QColor& color)
{
    bodyPaper_ = color;
    paintPaper(color);
    viewport()->update();
}

void TScrivletEdit::paintPaper(const QColor& color)
{
    lexer_->setPaper(color, -1);
    lexer_->setDefaultPaper(color);
    setPaper(color);
}

bool TScrivletEdit::SaveAs()
{
    DialogProvider::FileRequest request;
    request.filters = {{QStringLiteral("HTML Files (*.htm, *.html)"), QStringLiteral("*.htm *.html")},
                       {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}};
    request.defaultSuffix = QStringLiteral("htm");
    request.directory = context().dialogFolder.startFolder(FileName());
    const QString path = context().dialogProvider().getSaveFileName(this, request);
    if (path.isEmpty())
        return false;
    context().dialogFolder.remember(path);
    if (!Write(path)) {
        showMessage(writeFailure(path), QMessageBox::Warning, QMessageBox::Ok);
        return false;
    }
    SetFileName(path);
    context().addRecentFile(QFile::encodeName(path).toStdString());
    return true;
}

} // namespace scrivlet
