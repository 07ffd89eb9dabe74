#include "documents/printing.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintillabase.h>
#include <array>
#include <utility>
#include <vector>

#include "core/position.h"
#include "platform/dialogprovider.h"

namespace scrivlet {

namespace {

const QString jobTitle = QStringLiteral("Document");

// The print dialog without the choice of pages: the whole document is always printed. The toolkit's
// dialog shows its page-range group ("Pages from ... to", "Pages", the page set) whenever it prints
// through CUPS, whatever the options say, so the group is hidden each time the dialog is shown.
class WholeDocumentPrintDialog : public QPrintDialog {
public:
    WholeDocumentPrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent)
    {
        setOption(QAbstractPrintDialog::PrintPageRange, false);
        setOption(QAbstractPrintDialog::PrintSelection, false);
        setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    }

    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible); // lays the page choices out afresh when shown
        if (visible)
            if (auto* range = findChild<QWidget*>(QStringLiteral("gbPrintRange")))
                range->hide();
    }
};

// The toolkit's page-setup dialog opens on the printer's default paper, whatever paper the printer
// holds, and its OK puts that paper on the printer. This shows the printer's own paper in it
// instead, so that the dialog opens on the window's current settings and OK without changes keeps
// them. (The orientation and margins the dialog takes from the printer itself.)
void showPaperIn(QPageSetupDialog& dialog, const QPageLayout& layout)
{
    auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (!sizes || !layout.isValid())
        return;
    const int listed = sizes->findData(QVariant::fromValue(layout.pageSize()));
    if (listed >= 0) {
        sizes->setCurrentIndex(listed);
        return;
    }
    // A size of the user's own: the entry without a listed size, with the page's width and height as
    // the page lies, in the dialog's unit.
    int custom = -1;
    for (int i = 0; i < sizes->count() && custom < 0; ++i)
        if (!sizes->itemData(i).isValid())
            custom = i;
    auto* units = dialog.findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* width = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    if (custom < 0 || !units || !width || !height)
        return;
    sizes->setCurrentIndex(custom);
    const QRectF page = layout.fullRect(qvariant_cast<QPageLayout::Unit>(units->currentData()));
    width->setValue(page.width());
    height->setValue(page.height());
}

// The "Printing" dialog: shows where the job goes and offers Cancel, which takes effect before the
// next page. Application-modal, so nothing else can change or close the document meanwhile.
class PrintProgress : public QDialog {
public:
    PrintProgress(QWidget* owner, const QPrinter& printer) : QDialog(owner ? owner->window() : nullptr)
    {
        setWindowTitle(QStringLiteral("Printing"));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        const QPrinterInfo info(printer);
        QString port = printer.outputFileName();
        if (port.isEmpty())
            port = info.location().isEmpty() ? info.description() : info.location();
        for (const QString& text : {QStringLiteral("Now printing"), QStringLiteral("'%1' on the").arg(jobTitle),
                                    QStringLiteral("%1 on %2").arg(printer.printerName(), port)}) {
            auto* label = new QLabel(text, this);
            label->setAlignment(Qt::AlignCenter);
            layout->addWidget(label);
        }
        cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
        layout->addWidget(cancel_, 0, Qt::AlignCenter);
        connect(cancel_, &QPushButton::clicked, this, [this] {
            cancel_->setEnabled(false);
            cancelled_ = true;
        });
    }

    bool cancelled() const { return cancelled_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void reject() override {} // Escape and the close button do not end the run; Cancel does

private:
    QPushButton* cancel_ = nullptr;
    bool cancelled_ = false;
};

// The text and paper colours of every style of an editor, as they are when taken.
class StyleColours {
public:
    explicit StyleColours(QsciScintillaBase& editor)
    {
        for (int style = 0; style < styleCount; ++style)
            colours_[std::size_t(style)] = {editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style),
                                            editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style)};
    }

    void applyTo(QsciScintillaBase& editor) const
    {
        for (int style = 0; style < styleCount; ++style) {
            const auto& [fore, back] = colours_[std::size_t(style)];
            editor.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, style, fore);
            editor.SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, style, back);
        }
    }

    // Whether the page's paper (the default style's background) is dark.
    bool darkPaper() const
    {
        const long back = colours_[std::size_t(QsciScintillaBase::STYLE_DEFAULT)].second; // 0xBBGGRR
        const long red = back & 0xff, green = (back >> 8) & 0xff, blue = (back >> 16) & 0xff;
        return 299 * red + 587 * green + 114 * blue < 128 * 1000;
    }

private:
    static constexpr int styleCount = QsciScintillaBase::STYLE_MAX + 1;
    std::array<std::pair<long, long>, styleCount> colours_{};
};

enum class PrintOutcome { Printed, Cancelled, Failed };

// Lays the editor's whole text out page by page for `printer`, in the editor's fonts and in `shown`
// colours, over the printer's printable area, and prints it; between pages the waiting events are
// handled and `progress` is asked whether to go on. The pages are recorded first and spooled only
// when all are ready, so a cancelled run prints nothing. An empty document sends no page.
//
// `shown` are the colours the editor shows while it is enabled: the editor is disabled for the run,
// and a disabled editor paints every style in the disabled colours (grey on grey). They are put in
// only while a page is laid out, so that the disabled window keeps its disabled look on screen.
PrintOutcome printPages(QsciScintillaBase& editor, const StyleColours& shown, QPrinter& printer,
                        PrintProgress& progress)
{
    const Position length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (length == 0)
        return PrintOutcome::Printed;
    editor.SendScintilla(QsciScintillaBase::SCI_SETPRINTMAGNIFICATION, 0);
    // Paper is white: the colours of a light page print as shown; those chosen for a dark page would
    // be pale on white, so such a page prints black on white.
    editor.SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE,
                         shown.darkPaper() ? QsciScintillaBase::SC_PRINT_BLACKONWHITE
                                           : QsciScintillaBase::SC_PRINT_NORMAL);
    editor.SendScintilla(QsciScintillaBase::SCI_SETPRINTWRAPMODE, QsciScintillaBase::SC_WRAP_WORD);

    // Recorded pages use the recording's resolution; the printer's painter scales them to its own.
    const QPicture probe;
    const qreal scaleX = qreal(printer.logicalDpiX()) / probe.logicalDpiX();
    const qreal scaleY = qreal(printer.logicalDpiY()) / probe.logicalDpiY();
    const QRect area(0, 0, int(printer.width() / scaleX), int(printer.height() / scaleY));

    std::vector<QPicture> pages;
    for (Position pos = 0; pos < length;) {
        QApplication::processEvents();
        if (progress.cancelled())
            return PrintOutcome::Cancelled;
        QPicture page;
        QPainter recorder(&page);
        const StyleColours onScreen(editor);
        shown.applyTo(editor);
        const Position next = editor.SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, 1, &recorder, area, pos, length);
        onScreen.applyTo(editor);
        recorder.end();
        if (next <= pos) // nothing fitted on a page: stop rather than loop for ever
            return PrintOutcome::Failed;
        pages.push_back(page);
        pos = next;
    }
    QApplication::processEvents();
    if (progress.cancelled())
        return PrintOutcome::Cancelled;

    QPainter painter;
    if (!painter.begin(&printer))
        return PrintOutcome::Failed;
    painter.scale(scaleX, scaleY);
    PrintOutcome outcome = PrintOutcome::Printed;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            outcome = PrintOutcome::Failed;
            break;
        }
        painter.drawPicture(0, 0, pages[i]);
    }
    painter.end();
    if (outcome == PrintOutcome::Printed && printer.printerState() == QPrinter::Error)
        outcome = PrintOutcome::Failed;
    return outcome;
}

} // namespace

// The window's printer, made for the default printer on first need. Null while the system has no
// default printer: the next request looks again.
QPrinter* DocumentPrinter::printer()
{
    if (!printer_) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return nullptr;
        // Screen resolution: the pages are recorded at that resolution and replayed unscaled, and the
        // spooled pages hold text and vectors, so nothing is lost on paper.
        printer_ = std::make_unique<QPrinter>(info, QPrinter::ScreenResolution);
    }
    return printer_.get();
}

void DocumentPrinter::print()
{
    QPrinter* printer = this->printer();
    if (!printer)
        return;
    printer->setDocName(jobTitle);
    printer->setPrintRange(QPrinter::AllPages);
    printer->setFromTo(0, 0);
    const QString printerBefore = printer->printerName();
    const QPageLayout layoutBefore = printer->pageLayout();
    {
        WholeDocumentPrintDialog dialog(printer, &window_);
        if (dialogs_.exec(dialog) != QDialog::Accepted)
            return;
    }
    printer->setPrintRange(QPrinter::AllPages);
    // The toolkit's print dialog puts the printer's default paper back when it closes; the paper
    // chosen in Print Setup for this window stays unless another printer or paper was chosen.
    const QPageSize defaultPaper = QPrinterInfo(*printer).defaultPageSize();
    if (printer->printerName() == printerBefore && !layoutBefore.pageSize().isEquivalentTo(defaultPaper)
        && printer->pageLayout().pageSize().isEquivalentTo(defaultPaper))
        printer->setPageLayout(layoutBefore);

    ++printing_;
    QPointer<QWidget> window(&window_);
    const StyleColours shown(editor_);
    window_.setEnabled(false);
    PrintOutcome outcome;
    {
        PrintProgress progress(&window_, *printer);
        progress.show();
        outcome = printPages(editor_, shown, *printer, progress);
    }
    if (!window) // the window, and the state this refers to, went during the run
        return;
    window_.setEnabled(true);
    --printing_;

    if (outcome == PrintOutcome::Printed)
        return;
    const QString reason = outcome == PrintOutcome::Cancelled ? QStringLiteral("Printing canceled")
                                                              : QStringLiteral("Error encountered during print");
    dialogs_.message(&window_, QStringLiteral("Print Error"), QStringLiteral("'%1' not printed. %2.").arg(jobTitle, reason),
                     QMessageBox::Critical, QMessageBox::Ok);
}

void DocumentPrinter::setup()
{
    QPrinter* printer = this->printer();
    if (!printer)
        return;
    QPageSetupDialog dialog(printer, &window_);
    showPaperIn(dialog, printer->pageLayout());
    dialogs_.exec(dialog);
}

bool DocumentPrinter::isReady() { return printer() != nullptr; }

} // namespace scrivlet
