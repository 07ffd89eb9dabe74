/*
 * Implements a document window in the MDI frame that holds one editor and answers document
 * commands through a static response table. Table rows send printing, preview, colour and image
 * commands to their handlers, and rows it does not list go to the fixed-tag inserter. Each tag or
 * print action builds a fresh helper from the editor and the shared document context, so it sees
 * the current options. The title combines a stored caption with the editor's file name, and
 * closing the window first asks the editor.
 */
#include "documents/mdichild.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QPrinter>

#include "documents/browserpreview.h"
#include "documents/documentcontext.h"
#include "documents/livepreview.h"
#include "documents/printing.h"
#include "documents/scrivletedit.h"
#include "tags/colourtags.h"
#include "tags/filereferencetags.h"
#include "tags/fixedtags.h"
#include "tags/freeformtag.h"
#include "tags/htmlinsert.h"

namespace scrivlet {

namespace {

// Built on first call and shared by every child window, so handlers are member pointers applied to
// the window that dispatches.
const ResponseTable<TMDIScrivletChild>& childTable()
{
    using C = TMDIScrivletChild;
    // Bold, the headings and every other row with tag texts go to the one markup handler.
    static const ResponseTable<C> table{
        Answerer::DocumentWindow,
        {
            {cmd::CmFilePrint, &C::CmFilePrint},
            {cmd::CmFilePrintSetup, &C::CmFilePrintSetup},
            {cmd::CmBrowserView, &C::CmBrowserView},
            {cmd::CmLivePreview, &C::CmLivePreview},
            {cmd::CmColorCode, &C::CmColorCode},
            {cmd::CmBGCOLOR, &C::CmBGCOLOR},
            {cmd::CmFontColor, &C::CmFontColor},
            {cmd::CmIMG, &C::CmIMG},
            {cmd::CmBackground, &C::CmBackground},
            {cmd::CmApplet, &C::CmApplet},
            {cmd::CmOtherTag, &C::CmOtherTag},
        },
        {{Enabling::PrinterReady, &C::CmPrintEnable}},
        &C::insertFixedTag};
    return table;
}

// The system menu's items show the hints of the window's system commands.
void setSystemMenuHints(QMenu* menu)
{
    // A window without a system menu gets no hints.
    if (!menu)
        return;
    // Items are matched by their visible English text, so a menu in another language gets no
    // hints.
    static const struct {
        const char* text;
        CommandId id;
    } systemCommands[] = {
        {"Restore", cmd::SC_RESTORE},   {"Move", cmd::SC_MOVE},         {"Size", cmd::SC_SIZE},
        {"Minimize", cmd::SC_MINIMIZE}, {"Maximize", cmd::SC_MAXIMIZE}, {"Close", cmd::SC_CLOSE},
    };
    for (QAction* action : menu->actions()) {
        // Drops mnemonic ampersands and any shortcut text after a tab, e.g. "&Close\tCtrl+F4"
        // becomes "Close".
        const QString text = action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        for (const auto& command : systemCommands)
            if (text == QLatin1String(command.text))
                action->setStatusTip(QString::fromStdString(statusHint(command.id)));
    }
}

} // namespace

// The editor becomes the window's widget and the target that commands not in the table are
// forwarded to.
TMDIScrivletChild::TMDIScrivletChild(const DocumentContext& context, const char* title, TScrivletEdit* editor)
    : ForwardingCommandTarget(childTable()), client(editor), context_(context)
{
    // Closing the window destroys it, and the editor with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/icons/scrivlet.svg")));
    setWidget(editor);
    // The frame's accelerators close (Ctrl+F4) and switch documents; the window menu's own keys would
    // make those keys ambiguous, so that neither acts.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    // A null title leaves the caption empty, so the window is titled by its file name alone.
    storedCaption_ = title ? QString::fromLatin1(title) : QString();
    setSystemMenuHints(systemMenu());
    connect(client, &FileEditor::fileNameChanged, this, [this] {
        // A document that takes a file name is known by its path alone.
        storedCaption_.clear();
        updateTitle();
    });
    updateTitle();
}

TMDIScrivletChild::~TMDIScrivletChild() = default;

// Caption "Page" with file "/a.html" gives "Page - /a.html"; with no caption, just the file; with
// no file, just the caption.
void TMDIScrivletChild::updateTitle()
{
    const QString& file = client->FileName();
    if (storedCaption_.isEmpty())
        setWindowTitle(file);
    else if (file.isEmpty())
        setWindowTitle(storedCaption_);
    else
        setWindowTitle(storedCaption_ + QStringLiteral(" - ") + file);
}

void TMDIScrivletChild::closeEvent(QCloseEvent* event)
{
    // closeConfirmed_ skips the editor's own check; otherwise a refusal from CanClose keeps the
    // window open.
    if (!closeConfirmed_ && !client->CanClose()) {
        event->ignore();
        return;
    }
    // The base class accepts the event, which with WA_DeleteOnClose deletes the window.
    QMdiSubWindow::closeEvent(event);
}

TagTarget TMDIScrivletChild::tagTarget()
{
    // Rebuilt on each call so the current lower-case option and charset apply.
    return {*client, this, context_.dialogProvider(), context_.lowerCaseTags(), client->charset()};
}

void TMDIScrivletChild::HTMLInsert(char* openTag, char* closeTag)
{
    htmlInsert(*client, openTag, closeTag, context_.lowerCaseTags());
}

void TMDIScrivletChild::insertFixedTag(const Command& row) { scrivlet::insertFixedTag(tagTarget(), row); }
void TMDIScrivletChild::CmColorCode() { insertColorCode(tagTarget()); }
void TMDIScrivletChild::CmFontColor() { insertFontColor(tagTarget()); }

void TMDIScrivletChild::CmBGCOLOR()
{
    // The editor's background follows only when a colour was actually chosen and the option asks
    // for it.
    const std::optional<QColor> color = insertBodyColor(tagTarget());
    if (color && context_.bodyColourPaintsEditor())
        client->SetBkgndColor(QColor(color->red(), color->green(), color->blue()));
}

void TMDIScrivletChild::CmIMG() { insertImageTag(tagTarget()); }
void TMDIScrivletChild::CmBackground() { insertBackgroundTag(tagTarget()); }
void TMDIScrivletChild::CmApplet() { insertAppletTag(tagTarget()); }
void TMDIScrivletChild::CmOtherTag() { insertOtherTag(tagTarget()); }

DocumentPrinter TMDIScrivletChild::printer()
{
    // Made per command from the window's stored printer and printing settings.
    return DocumentPrinter(*this, *client, context_.dialogProvider(), Printer, Printing);
}

void TMDIScrivletChild::CmFilePrint() { printer().print(); }
void TMDIScrivletChild::CmFilePrintSetup() { printer().setup(); }
void TMDIScrivletChild::CmPrintEnable(TCommandEnabler& tce) { tce.Enable(printer().isReady()); }

void TMDIScrivletChild::CmBrowserView()
{
    previewInBrowser(*this, *client, context_);
    // Shows this window again after the browser preview.
    show();
}

void TMDIScrivletChild::CmLivePreview()
{
    // Without a live preview in the context, the command does nothing.
    if (!context_.livePreview)
        return;
    // An empty URL means the server, the launcher folder or the launcher file could not be made.
    const QString url = context_.livePreview->launch(*client);
    if (url.isEmpty())
        context_.dialogProvider().message(this, QStringLiteral("Scrivlet"),
                                          QStringLiteral("The live preview could not start its web server."),
                                          QMessageBox::Warning, QMessageBox::Ok);
    else
        openUrlInBrowser(*this, url, context_);
}

} // namespace scrivlet
