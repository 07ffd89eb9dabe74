// Printing through a real CUPS scheduler with a PDF queue, checked on the PDF that the queue writes.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/commands.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

using namespace scrivlet;

namespace {

// What `dialog` shows: the text of each visible label and button (without its '&'), and
// "field:<name>" for each visible input field.
QStringList shownControls(QWidget& dialog)
{
    QStringList shown;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            shown << button->text().remove(QLatin1Char('&'));
        else if (auto* label = qobject_cast<QLabel*>(w))
            shown << label->text().remove(QLatin1Char('&'));
        else if (qobject_cast<QAbstractSpinBox*>(w)
                 || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
            shown << QStringLiteral("field:") + w->objectName();
    }
    return shown;
}

// The page-setup dialog's settings, as it shows them (lengths in the dialog's unit, millimetres here).
struct PageSetupView {
    QString paper;          // the paper list's entry, e.g. "A5"; "Custom" for a size of the user's own
    double width = 0;       // of the page as it lies
    double height = 0;
    bool landscape = false;
    double leftMargin = -1; // -1: left as shown (in a choice)
};

PageSetupView pageSetupShows(QDialog& dialog)
{
    PageSetupView view;
    const auto value = [&dialog](const char* name) {
        auto* box = dialog.findChild<QDoubleSpinBox*>(QLatin1String(name));
        return box ? box->value() : -2;
    };
    if (auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
        view.paper = sizes->currentText();
    view.width = value("pageWidth");
    view.height = value("pageHeight");
    view.leftMargin = value("leftMargin");
    if (auto* landscape = dialog.findChild<QRadioButton*>(QStringLiteral("landscape")))
        view.landscape = landscape->isChecked();
    return view;
}

// Makes the choices of `choice` in the page-setup dialog as a user does; an empty paper changes nothing.
bool choosePageSetup(QDialog& dialog, const PageSetupView& choice)
{
    if (choice.paper.isEmpty())
        return true;
    auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    const int index = sizes ? sizes->findText(choice.paper) : -1;
    if (index < 0)
        return false;
    sizes->setCurrentIndex(index);
    if (choice.paper == QLatin1String("Custom")) {
        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"))->setValue(choice.width);
        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"))->setValue(choice.height);
    }
    if (choice.landscape)
        dialog.findChild<QRadioButton*>(QStringLiteral("landscape"))->click();
    if (choice.leftMargin >= 0)
        dialog.findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))->setValue(choice.leftMargin);
    return true;
}

// Answers the print dialog with OK (the printer's settings as they are) and the page-setup dialog with
// `pageChoice`; records every message box.
class FakeDialogs : public DialogProvider {
public:
    struct Message {
        QString caption, text;
    };
    QList<Message> messages;
    int printDialogs = 0;
    PageSetupView pageChoice;               // what to choose in the page-setup dialog
    QList<PageSetupView> pageSetupShowed;   // what each page-setup dialog showed when it opened
    std::function<void()> whilePrinting;    // runs once the print run has started
    int printAnswer = QDialog::Accepted;

    QMessageBox::StandardButton message(QWidget*, const QString& caption, const QString& text, QMessageBox::Icon,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        messages.append({caption, text});
        return QMessageBox::Ok;
    }

    // Runs the real dialog and presses OK in it (after choosing `paper` in a page-setup dialog), so that
    // the dialog applies its choices to the printer as it does for a user.
    int exec(QDialog& dialog) override
    {
        if (qobject_cast<QPrintDialog*>(&dialog)) {
            ++printDialogs;
            if (printAnswer != QDialog::Accepted)
                return printAnswer;
            // Opens the dialog's "Options >>" part, as a user looking for the page choice would,
            // and notes what the whole dialog shows.
            QTimer::singleShot(0, &dialog, [this, &dialog] {
                for (auto* button : dialog.findChildren<QPushButton*>())
                    if (button->isVisible() && button->text() == QLatin1String("&Options >>"))
                        button->click();
                printDialogShows = shownControls(dialog);
                dialog.accept();
            });
            const int result = dialog.exec();
            if (whilePrinting)
                QTimer::singleShot(0, whilePrinting); // runs in the first event round of the print run
            return result;
        } else if (qobject_cast<QPageSetupDialog*>(&dialog)) {
            QTimer::singleShot(0, &dialog, [this, &dialog] {
                pageSetupShowed.append(pageSetupShows(dialog));
                if (choosePageSetup(dialog, pageChoice))
                    dialog.accept();
                else
                    dialog.reject();
            });
            return dialog.exec();
        }
        return QDialog::Rejected;
    }

    QStringList printDialogShows; // the visible controls of the last print dialog, as shownControls
};

QStringList pdfsIn(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// The program's standard output; its error output goes to `errors` when asked for, else is dropped,
// so that a warning there is never read as a result.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr, QString* errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The queue script's PDF folder, from its "pdf-folder: " line; empty when it has none.
QString pdfFolderFrom(const QString& queueScriptOutput)
{
    static const QString key = QStringLiteral("pdf-folder: ");
    for (const QString& line : queueScriptOutput.split(QLatin1Char('\n')))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed();
    return {};
}

int jobCount()
{
    return run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")})
        .count(QLatin1Char('\n'));
}

// Page `page` of `pdf` as poppler draws it at 150 dpi; a null image when it could not be drawn.
QImage renderPage(const QString& pdf, int page, const QString& workDir)
{
    const QString prefix = QDir(workDir).filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    int code = -1;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), number,
                                     QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdf, prefix},
        &code);
    return code == 0 ? QImage(prefix + QStringLiteral(".ppm")) : QImage();
}

void setText(TMDIScrivletChild& child, const QByteArray& text)
{
    child.client->SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.constData());
}

// The visible "Printing" progress windows (one while a job is printed).
QList<QWidget*> printingWindows()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String("Printing"))
            windows << w;
    return windows;
}

// Presses Cancel on the progress window, as the user would.
void cancelPrinting()
{
    for (QWidget* w : printingWindows())
        if (auto* cancel = w->findChild<QPushButton*>())
            cancel->click();
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString pdfDir_;
    QString queueProblem_;
    std::unique_ptr<TScrivletApp> app_;
    FakeDialogs dialogs_;

    TMDIScrivletChild* newDocument()
    {
        auto* client = app_->mainWindow()->documentArea();
        TMDIScrivletChild* child = client->OpenFile(nullptr);
        client->setActiveSubWindow(child);
        return child;
    }

    // Prints the active document with the print dialog answered OK; `made` is the new PDF's path.
    void printActive(QString& made)
    {
        const QStringList before = pdfsIn(pdfDir_);
        app_->mainWindow()->routeCommand(cmd::CmFilePrint);
        made.clear();
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                for (const QString& name : pdfsIn(pdfDir_))
                    if (!before.contains(name))
                        made = QDir(pdfDir_).filePath(name);
                return !made.isEmpty() && QFileInfo(made).size() > 0;
            }(),
            "no PDF arrived from the queue", 30000);
        // cups-pdf writes the file in place: the job is done when the queue is empty.
        QTRY_VERIFY_WITH_TIMEOUT(
            run(QStringLiteral("lpstat"), {QStringLiteral("-o"), QStringLiteral("ScrivletPDF")}).trimmed().isEmpty(),
            30000);
    }

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Scrivlet"));
        if (qEnvironmentVariableIsSet("SCRIVLET_TEST_NO_PRINTER"))
            return; // the child run of noDefaultPrinter: CUPS is unreachable on purpose
        const QString script = QStringLiteral(SCRIVLET_TESTS_DIR "/e2e/cups-pdf-queue.sh");
        QVERIFY2(QFileInfo::exists(script), qPrintable(script));
        int code = -1;
        QString errors;
        const QString out = run(QStringLiteral("bash"), {script}, &code, &errors);
        if (code != 0) {
            queueProblem_ = (errors + out).trimmed();
            return;
        }
        pdfDir_ = pdfFolderFrom(out);
        QVERIFY2(!pdfDir_.isEmpty() && QFileInfo(pdfDir_).isAbsolute(),
                 qPrintable(QStringLiteral("the queue script named no PDF folder: ") + out + errors));
    }

    void init()
    {
        dialogs_ = FakeDialogs();
        const std::string settings = settingsFilePath(home_.path().toStdString());
        app_ = std::make_unique<TScrivletApp>(settings, readMRUSize(settings), dialogs_);
        app_->InitMainWindow();
        app_->mainWindow()->show();
    }

    void cleanup()
    {
        for (auto* child : app_->mainWindow()->documentArea()->children())
            child->client->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
        app_.reset();
    }

    void printsWholeTextAsDocument()
    {
        if (!queueProblem_.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS PDF queue: ") + queueProblem_));
        TMDIScrivletChild* child = newDocument();
        QVERIFY(app_->mainWindow()->isCommandEnabled(cmd::CmFilePrint));
        QVERIFY(app_->mainWindow()->isCommandEnabled(cmd::CmFilePrintSetup));

        // Enough lines for several pages, so that every page after the first is laid out and sent.
        QByteArray text = "<html>first-line-marker\n";
        for (int i = 0; i < 400; ++i)
            text += "<p>line " + QByteArray::number(i) + "</p>\n";
        text += "last-line-marker</html>\n";
        setText(*child, text);

        QStringList seen;
        bool disabledMeanwhile = false;
        dialogs_.whilePrinting = [&] {
            for (QWidget* w : printingWindows())
                for (auto* label : w->findChildren<QLabel*>())
                    seen << label->text();
            disabledMeanwhile = !child->isEnabled();
        };
        QString pdf;
        printActive(pdf);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(dialogs_.messages.isEmpty());
        QCOMPARE(dialogs_.printDialogs, 1);
        // The whole document is always printed: the dialog offers no choice of pages.
        const QStringList& shown = dialogs_.printDialogShows;
        QVERIFY2(shown.contains(QStringLiteral("Copies:")), qPrintable(shown.join('|'))); // the options are open
        const struct {
            const char* control;
            const char* fault;
        } pageChoices[] = {
            {"Pages from", "offers a range of pages"},
            {"to", "offers the end of a page range"},
            {"Pages", "offers a list of pages"},
            {"field:from", "shows the first page of a range"},
            {"field:to", "shows the last page of a range"},
            {"field:pagesLineEdit", "shows a list of pages"},
            {"Selection", "offers the selection"},
            {"Current Page", "offers the current page"},
            {"Page Set:", "offers odd or even pages"},
        };
        for (const auto& choice : pageChoices)
            QVERIFY2(!shown.contains(QLatin1String(choice.control)),
                     qPrintable(QStringLiteral("the print dialog %1: %2").arg(choice.fault, shown.join('|'))));
        QVERIFY(child->isEnabled());
        QCOMPARE(child->Printing, 0);
        QVERIFY2(seen.contains(QStringLiteral("Now printing")), qPrintable(seen.join('|')));
        QVERIFY(seen.contains(QStringLiteral("'Document' on the")));
        QVERIFY(seen.contains(QStringLiteral("ScrivletPDF on "), Qt::CaseSensitive) || [&] {
            for (const QString& s : seen)
                if (s.startsWith(QStringLiteral("ScrivletPDF on ")))
                    return true;
            return false;
        }());
        QVERIFY(disabledMeanwhile);

        // cups-pdf names its file after the job title.
        QVERIFY2(QFileInfo(pdf).fileName().startsWith(QStringLiteral("Document")), qPrintable(pdf));
        const QString body = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(body.contains(QStringLiteral("first-line-marker")), qPrintable(body.left(400)));
        QVERIFY(body.contains(QStringLiteral("<p>line 200</p>")));
        QVERIFY(body.contains(QStringLiteral("last-line-marker")));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        const int pages = info.section(QStringLiteral("Pages:"), 1).trimmed().section(QLatin1Char('\n'), 0, 0).toInt();
        QVERIFY2(pages >= 2, qPrintable(info));
    }

    // The document window is disabled while it prints; the pages still show the text as the enabled
    // editor does: dark text on white paper, not the disabled look (grey text on grey bands).
    void printedPageIsDarkTextOnWhitePaper_data()
    {
        QTest::addColumn<bool>("darkDesktop");
        QTest::newRow("light desktop: the page prints as the enabled editor shows it") << false;
        QTest::newRow("dark desktop: pale text for dark paper would vanish on white") << true;
    }

    void printedPageIsDarkTextOnWhitePaper()
    {
        QFETCH(bool, darkDesktop);
        if (!queueProblem_.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS PDF queue: ") + queueProblem_));
        TMDIScrivletChild* child = newDocument();
        if (darkDesktop) {
            QPalette dark = child->client->palette();
            dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
            child->client->setPalette(dark);
            QVERIFY(child->client->paperColour().lightness() < 64);
        }
        QByteArray text;
        for (int i = 0; i < 30; ++i)
            text += "<p>Plain words between tags, line " + QByteArray::number(i) + "</p>\r\n";
        setText(*child, text);
        QString pdf;
        printActive(pdf);
        if (QTest::currentTestFailed())
            return;

        const QImage page = renderPage(pdf, 1, home_.path());
        QVERIFY2(!page.isNull(), "pdftoppm drew no page");
        QHash<QRgb, int> counts;
        int darkest = 255;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb pixel = page.pixel(x, y);
                ++counts[pixel];
                darkest = std::min(darkest, qGray(pixel));
            }
        QRgb paper = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(paper))
                paper = it.key();
        QVERIFY2(darkest < 80, qPrintable(QStringLiteral("the darkest text is grey %1").arg(darkest)));
        QVERIFY2(qRed(paper) >= 250 && qGreen(paper) >= 250 && qBlue(paper) >= 250,
                 qPrintable(QStringLiteral("the paper is %1").arg(QColor(paper).name())));
        // The lines of text lie on the paper, not on bands of another colour: where the text is, the
        // paper still shows between the strokes of the letters.
        QRect inked;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != paper)
                    inked |= QRect(x, y, 1, 1);
        qint64 paperInText = 0;
        for (int y = inked.top(); y <= inked.bottom(); ++y)
            for (int x = inked.left(); x <= inked.right(); ++x)
                paperInText += page.pixel(x, y) == paper;
        QVERIFY2(paperInText * 2 > qint64(inked.width()) * inked.height(),
                 qPrintable(QStringLiteral("the text stands on a band: %1 of %2 pixels are paper")
                                .arg(paperInText)
                                .arg(qint64(inked.width()) * inked.height())));
        for (int y = 0; y < page.height(); ++y)
            QVERIFY2(page.pixel(page.width() - 2, y) == paper,
                     qPrintable(QStringLiteral("row %1 ends in %2 beside the text")
                                    .arg(y)
                                    .arg(QColor(page.pixel(page.width() - 2, y)).name())));
    }

    void cancelPrintsNothingAndSaysSo()
    {
        if (!queueProblem_.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS PDF queue: ") + queueProblem_));
        TMDIScrivletChild* child = newDocument();
        setText(*child, "<p>never printed</p>\n");
        dialogs_.whilePrinting = [] { cancelPrinting(); };
        const int jobsBefore = jobCount();
        app_->mainWindow()->routeCommand(cmd::CmFilePrint);

        QCOMPARE(dialogs_.messages.size(), 1);
        QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Print Error"));
        QCOMPARE(dialogs_.messages[0].text, QStringLiteral("'Document' not printed. Printing canceled."));
        QCOMPARE(jobCount(), jobsBefore);
        QVERIFY(child->isEnabled());
    }

    // Cancel between pages: the pages drawn so far are not printed either.
    void cancelAfterFirstPagePrintsNothing()
    {
        if (!queueProblem_.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS PDF queue: ") + queueProblem_));
        QByteArray text;
        for (int i = 0; i < 400; ++i)
            text += "<p>line " + QByteArray::number(i) + "</p>\n";
        setText(*newDocument(), text);
        dialogs_.whilePrinting = [] {
            QTimer::singleShot(0, [] { cancelPrinting(); }); // the next event round: after the first page
        };
        const int jobsBefore = jobCount();
        app_->mainWindow()->routeCommand(cmd::CmFilePrint);
        QCOMPARE(dialogs_.messages.size(), 1);
        QCOMPARE(dialogs_.messages[0].text, QStringLiteral("'Document' not printed. Printing canceled."));
        QCOMPARE(jobCount(), jobsBefore);
    }

    void printDialogCancelledDoesNothing()
    {
        if (!queueProblem_.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS PDF queue: ") + queueProblem_));
        setText(*newDocument(), "<p>x</p>\n");
        dialogs_.printAnswer = QDialog::Rejected;
        const int jobsBefore = jobCount();
        app_->mainWindow()->routeCommand(cmd::CmFilePrint);
        QVERIFY(dialogs_.messages.isEmpty());
        QCOMPARE(jobCount(), jobsBefore);
    }

    void windowsKeepTheirOwnPaper()
    {
        if (!queueProblem_.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS PDF queue: ") + queueProblem_));
        auto* client = app_->mainWindow()->documentArea();
        TMDIScrivletChild* first = newDocument();
        dialogs_.pageChoice.paper = QStringLiteral("A5");
        app_->mainWindow()->routeCommand(cmd::CmFilePrintSetup);
        TMDIScrivletChild* second = newDocument();
        dialogs_.pageChoice.paper = QStringLiteral("A3");
        app_->mainWindow()->routeCommand(cmd::CmFilePrintSetup);

        QVERIFY(first->Printer && second->Printer);
        QCOMPARE(first->Printer->pageLayout().pageSize().id(), QPageSize::A5);
        QCOMPARE(second->Printer->pageLayout().pageSize().id(), QPageSize::A3);

        // Reopened and left with OK, the dialog shows the window's paper and keeps it; the choice
        // governs the window's next print run.
        client->setActiveSubWindow(first);
        dialogs_.pageChoice = {};
        app_->mainWindow()->routeCommand(cmd::CmFilePrintSetup);
        QCOMPARE(dialogs_.pageSetupShowed.size(), 3);
        QCOMPARE(dialogs_.pageSetupShowed.last().paper, QStringLiteral("A5"));
        setText(*first, "<p>on A5</p>\n");
        QString pdf;
        printActive(pdf);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(first->Printer->pageLayout().pageSize().id(), QPageSize::A5);
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QStringLiteral("(A5)")), qPrintable(info));
    }

    // Print Setup opens on the window's current page settings, and OK without changes keeps them.
    void printSetupReopensOnWindowsSettings_data()
    {
        QTest::addColumn<PageSetupView>("choice");
        QTest::newRow("listed paper, not the printer's default") << PageSetupView{"A5", 0, 0, false, -1};
        QTest::newRow("orientation and margin kept with the paper") << PageSetupView{"A5", 0, 0, true, 20};
        QTest::newRow("a paper size of the user's own") << PageSetupView{"Custom", 100, 150, false, -1};
    }

    void printSetupReopensOnWindowsSettings()
    {
        if (!queueProblem_.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no CUPS PDF queue: ") + queueProblem_));
        QFETCH(PageSetupView, choice);
        TMDIScrivletChild* child = newDocument();
        dialogs_.pageChoice = choice;
        app_->mainWindow()->routeCommand(cmd::CmFilePrintSetup);
        QVERIFY(child->Printer);
        const QPageLayout chosen = child->Printer->pageLayout();
        QCOMPARE(chosen.orientation(), choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

        dialogs_.pageChoice = {};
        app_->mainWindow()->routeCommand(cmd::CmFilePrintSetup);
        QCOMPARE(dialogs_.pageSetupShowed.size(), 2);
        const PageSetupView first = dialogs_.pageSetupShowed[0];
        const PageSetupView again = dialogs_.pageSetupShowed[1];
        QCOMPARE(again.paper, choice.paper);
        QCOMPARE(again.landscape, choice.landscape);
        if (choice.paper == QLatin1String("Custom")) {
            QCOMPARE(again.width, choice.width);
            QCOMPARE(again.height, choice.height);
        }
        QCOMPARE(again.leftMargin, choice.leftMargin >= 0 ? choice.leftMargin : first.leftMargin);

        const QPageLayout kept = child->Printer->pageLayout();
        QVERIFY2(kept.pageSize().isEquivalentTo(chosen.pageSize()), qPrintable(kept.pageSize().name()));
        QCOMPARE(kept.orientation(), chosen.orientation());
        QCOMPARE(kept.margins(QPageLayout::Millimeter), chosen.margins(QPageLayout::Millimeter));
    }

    // Without a reachable CUPS there is no default printer: Print and Print Setup stay disabled.
    // The CUPS library keeps its server for the life of the process, so this runs in a child process.
    void noDefaultPrinter()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SCRIVLET_TEST_NO_PRINTER"), QStringLiteral("1"));
        env.insert(QStringLiteral("CUPS_SERVER"), home_.filePath(QStringLiteral("no-such-cups.sock")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("noDefaultPrinterChild")});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAll() + child.readAllStandardError());
        QVERIFY2(child.exitCode() == 0 && out.contains(QStringLiteral("PASS   : TestPrinting::noDefaultPrinterChild")),
                 qPrintable(out));
    }

    void noDefaultPrinterChild()
    {
        if (!qEnvironmentVariableIsSet("SCRIVLET_TEST_NO_PRINTER"))
            QSKIP("runs only as the child process of noDefaultPrinter");
        TMDIScrivletChild* child = newDocument();
        QVERIFY(!app_->mainWindow()->isCommandEnabled(cmd::CmFilePrint));
        QVERIFY(!app_->mainWindow()->isCommandEnabled(cmd::CmFilePrintSetup));
        // Reached anyway (by a stale shortcut), the commands do nothing and say nothing.
        child->CmFilePrint();
        child->CmFilePrintSetup();
        QVERIFY(dialogs_.messages.isEmpty());
        QCOMPARE(dialogs_.printDialogs, 0);
        QVERIFY(!child->Printer);
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
