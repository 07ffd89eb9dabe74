// The page check: libtidy and the folding of its reports on a 1.2 MB page (clean, and with one
// unclosed element that cascades through the whole page); then in the program, what a check costs the
// user interface: the time the menu command holds it, keystrokes typed while the check runs beside
// keystrokes without one, and a 100 MB page checked to the end and checked then cancelled.
// Usage: bench_pagecheck [max-MB]   (100 by default; the large page is skipped below 100)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/problemspanel.h"
#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "benchsupport.h"
#include "core/commands.h"
#include "core/pagecheck.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"

using namespace bench;
using Sci = QsciScintillaBase;

namespace {

// A page of sections with links, lists, tables and entities, about `size` bytes; `fault` is put
// after the first paragraph.
std::string makePage(std::size_t size, const std::string& fault = {})
{
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Big</title>\n"
                       "</head>\n<body>\n<main>\n<p>start</p>\n" + fault;
    for (int i = 0; page.size() < size; ++i) {
        const std::string n = std::to_string(i);
        page += "<section id=\"s" + n + "\">\n<h2>Section " + n + "</h2>\n<p>Some text with <a href=\"page" + n +
                ".html\">a link</a>, <em>emphasis</em> &amp; an entity &copy;.</p>\n"
                "<ul><li>One</li><li>Two <b>bold</b></li></ul>\n<table><tr><th>H</th><td>D</td></tr></table>\n"
                "<div class=\"c\"><p>Paragraph in a div <span class=\"x\">span</span>.</p></div>\n</section>\n";
    }
    return page + "</main>\n</body>\n</html>\n";
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maxOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void setDocument(scrivlet::TScrivletEdit& editor, const std::string& page)
{
    editor.SendScintilla(Sci::SCI_SETTEXT, 0UL, page.c_str());
    editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    waitForIdle();
}

double typeAtEnd(scrivlet::TScrivletEdit& editor)
{
    editor.SendScintilla(Sci::SCI_GOTOPOS, editor.SendScintilla(Sci::SCI_GETLENGTH));
    return keystrokeMs(editor);
}

} // namespace

// Runs the event loop for `ms` as the program's own loop would: asleep between events.
static void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

static void initResources() { Q_INIT_RESOURCE(scrivlet); }

int main(int argc, char** argv)
{
    initResources();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const long long maxMb = argc > 1 ? std::atoll(argv[1]) : 100;

    // The library and the folding alone.
    const std::string clean = makePage(1200 * 1024);
    const std::string cascading = makePage(1200 * 1024, "<font color=red>\n");
    std::printf("1.2 MB page, checkPage alone (median of 5 runs)\n");
    for (const auto& [label, page] : {std::pair{"clean", &clean}, std::pair{"one unclosed <font>", &cascading}}) {
        std::vector<double> times;
        scrivlet::PageCheckResult result;
        for (int i = 0; i < 5; ++i) {
            const Stopwatch t;
            result = scrivlet::checkPage(*page);
            times.push_back(t.ms());
        }
        std::printf("  %-22s %7.1f ms   library reports %zu -> rows %zu   target < 500 ms: %s\n", label,
                    median(times), result.reportsSeen, result.problems.size(), median(times) < 500 ? "yes" : "NO");
    }

    // In the program.
    QuietDialogs dialogs;
    QTemporaryDir startDir;
    QDir::setCurrent(startDir.path());
    const std::string settings = scrivlet::settingsFilePath(startDir.path().toStdString());
    scrivlet::TScrivletApp app(settings, scrivlet::readMRUSize(settings), dialogs);
    app.InitMainWindow(true);
    scrivlet::TScrivletFrame& frame = *app.mainWindow();
    frame.showMaximized();
    waitForIdle();
    scrivlet::TScrivletEdit& editor = *frame.documentArea()->activeChild()->client;
    scrivlet::ProblemsPanel& panel = *frame.problemsPanel();

    setDocument(editor, cascading);
    std::vector<double> quiet;
    for (int i = 0; i < 30; ++i)
        quiet.push_back(typeAtEnd(editor));
    std::vector<double> during, checkMs, checkTypingMs, holdMs;
    for (int run = 0; run < 10; ++run) {
        // Even runs leave the UI idle; odd runs type at the end of the page all the time the check runs.
        const bool typing = run % 2 == 1;
        const Stopwatch t;
        app.CmCheckPage();
        holdMs.push_back(t.ms());
        while (panel.isChecking()) {
            if (typing)
                during.push_back(typeAtEnd(editor));
            idleFor(typing ? 20 : 5); // a fast typist: 50 keys a second
        }
        (typing ? checkTypingMs : checkMs).push_back(t.ms());
    }
    std::printf("\n1.2 MB page in the program (10 checks; keystrokes at the end of the page, 50 a second)\n"
                "  menu command holds the UI %.1f ms (median, max %.1f)\n"
                "  check to rows shown %.1f ms (median) target < 500 ms: %s; while typing all along %.1f ms\n"
                "  keystroke without a check %.2f ms median, %.2f max; during checks %.2f median, %.2f max (%zu typed)\n",
                median(holdMs), maxOf(holdMs), median(checkMs), median(checkMs) < 500 ? "yes" : "NO",
                median(checkTypingMs), median(quiet), maxOf(quiet), median(during), maxOf(during), during.size());

    if (maxMb >= 100) {
        // Opened as the user opens it, so the editor treats the large page as it always does.
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("huge.html"));
        {
            const std::string huge = makePage(std::size_t(100) * 1024 * 1024, "<font color=red>\n");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(huge.data(), qint64(huge.size())) != qint64(huge.size()))
                return 2;
        }
        scrivlet::TMDIScrivletChild* child = frame.documentArea()->OpenFile(QFile::encodeName(path).constData());
        scrivlet::TScrivletEdit& big = *child->client;
        waitForIdle();
        std::vector<double> bigQuiet;
        for (int i = 0; i < 20; ++i)
            bigQuiet.push_back(typeAtEnd(big));

        std::vector<double> typed;
        const long long rssBefore = statusBytes("VmRSS:");
        resetPeak();
        const Stopwatch t;
        app.CmCheckPage();
        const double hold = t.ms();
        while (panel.isChecking()) {
            typed.push_back(typeAtEnd(big));
            idleFor(20);
        }
        const double whole = t.ms();
        const long long peak = statusBytes("VmHWM:");
        const std::size_t slowest = std::size_t(std::max_element(typed.begin(), typed.end()) - typed.begin());
        std::printf("\n100 MB page (opened from a file) checked to the end\n"
                    "  menu command holds the UI %.1f ms (the copy of the text); check to rows shown %.0f ms; %d rows\n"
                    "  keystroke without a check %.2f ms median, %.2f max; during it %.2f median, %.2f max (%zu typed;"
                    " the slowest was key %zu)\n"
                    "  peak memory added %.0f MB\n",
                    hold, whole, panel.rows()->topLevelItemCount(), median(bigQuiet), maxOf(bigQuiet), median(typed),
                    maxOf(typed), typed.size(), slowest + 1, mib(peak - rssBefore));

        const Stopwatch c;
        app.CmCheckPage();
        const double holdAgain = c.ms();
        idleFor(2000);
        const QString progress = panel.statusText();
        const Stopwatch cancelling;
        panel.cancelCheck();
        const double cancelMs = cancelling.ms();
        const double keyAfter = typeAtEnd(big);
        std::printf("100 MB page checked again and cancelled 2 s later: command held the UI %.1f ms; the panel said\n"
                    "  \"%s\"; Cancel held the UI %.2f ms; the next keystroke %.2f ms\n",
                    holdAgain, qPrintable(progress), cancelMs, keyAfter);
    }
    return dialogs.messages == 0 ? 0 : 1;
}
