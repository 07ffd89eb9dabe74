// The program's own start-up, open, keystroke and save, beside the floors measured in the same run: a
// bare Qt main window, reading the file, copying its bytes. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise; with a painted window (xcb under Xvfb) it also shows how long the
// program stays busy after an open, which the offscreen platform hides.
// Start-up runs in a fresh folder like a first start; documents are 1, 20 and 100 MB HTML files of normal
// lines and a 20 MB page of one line, in /tmp, opened through the document area into painted, editable
// document windows.
// Usage: bench_app [max-MB] [start-up runs]

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "benchsupport.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/recoveryjournal.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

namespace {

using namespace bench;
using scrivlet::TMDIScrivletChild;
using scrivlet::TScrivletApp;
using Sci = QsciScintillaBase;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct StartTimes {
    double idleMs = 0;    // to the first idle after show
    double paintedMs = 0; // the same, then the whole window painted once
};

StartTimes bareWindow()
{
    StartTimes s;
    const Stopwatch t;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Scrivlet"));
    window.showMaximized();
    waitForIdle();
    s.idleMs = t.ms();
    window.grab();
    s.paintedMs = t.ms();
    return s;
}

// From before the application object exists to the first idle after its main window is shown, in a
// folder without settings (a first start: the blank start-up document is made).
StartTimes appStart(scrivlet::DialogProvider& dialogs)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    StartTimes s;
    {
        const Stopwatch t;
        const std::string settings = scrivlet::settingsFilePath(dir.path().toStdString());
        scrivlet::RecoveryJournal journal(dir.filePath(QStringLiteral("state/scrivlet/recovery")));
        TScrivletApp app(settings, scrivlet::readMRUSize(settings), dialogs);
        app.setRecoveryJournal(&journal);
        app.InitMainWindow();
        app.mainWindow()->showMaximized();
        waitForIdle();
        s.idleMs = t.ms();
        app.mainWindow()->grab();
        s.paintedMs = t.ms();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(previous);
    return s;
}

struct Figures {
    double readMs = 0, copyMs = 0;
    double openMs = 0, quietMs = 0, keyEndMs = 0, keyAgainMs = 0, keyMiddleMs = 0, saveMs = 0;
    long long peak = 0, peakAdded = 0;
    bool saved = false;
};

// One typed "a" at `pos`, as the editor takes it from the keyboard, and the repaint it causes.
double keystroke(scrivlet::TScrivletEdit& editor, long pos)
{
    editor.SendScintilla(Sci::SCI_GOTOPOS, pos);
    editor.viewport()->grab(); // the caret's screen is laid out before the clock starts
    return keystrokeMs(editor);
}

Figures measureFile(scrivlet::TScrivletFrame& frame, const QString& path, qsizetype size)
{
    Figures f;
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const Stopwatch t;
        const QByteArray bytes = file.readAll();
        f.readMs = t.ms();
        char* copy = static_cast<char*>(std::malloc(std::size_t(bytes.size())));
        const Stopwatch c;
        std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
        f.copyMs = c.ms();
        volatile char sink = copy[bytes.size() - 1];
        (void)sink;
        std::free(copy);
    }

    resetPeak();
    const long long before = statusBytes("VmRSS:");
    const QByteArray local = QFile::encodeName(path);
    TMDIScrivletChild* child = nullptr;
    {
        const Stopwatch t;
        child = frame.documentArea()->OpenFile(local.constData());
        child->client->viewport()->grab();
        f.openMs = t.ms();
        f.quietMs = bench::quietAfterMs(t);
    }
    scrivlet::TScrivletEdit& editor = *child->client;
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    if (length != size)
        std::fprintf(stderr, "opened %ld bytes of %lld\n", length, static_cast<long long>(size));
    f.keyEndMs = keystroke(editor, length);
    // A second one at the same place: the cost of every keystroke, not of the first layout there.
    f.keyAgainMs = keystroke(editor, length + 1);
    f.keyMiddleMs = keystroke(editor, editor.SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                           editor.SendScintilla(Sci::SCI_GETLINECOUNT) / 2));
    {
        const Stopwatch t;
        f.saved = editor.Save();
        f.saveMs = t.ms();
    }
    f.peak = statusBytes("VmHWM:");
    f.peakAdded = f.peak - before;
    f.saved = f.saved && QFile(path).size() == size + 3;

    child->setCloseConfirmed(true);
    child->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return f;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

struct JournalFigures {
    double longestStallMs = 0;  // the longest the event loop stood still from the pause to the copy on disk
    double keyMaxMs = 0;        // the slowest keystroke typed while the copy was being written
    int keysDuringWrite = 0;
    double writeMs = 0;         // the pause's end to the copy on disk
    double syncWriteMs = 0;     // the copy written from the editor's buffer, waited for
    double saveMs = 0;          // Save of the same document, for comparison
};

// A 100 MB document typed into with the recovery journal on: the copy is taken when the typing pauses
// and written on the worker thread while typing goes on.
JournalFigures measureJournal(scrivlet::TScrivletFrame& frame, scrivlet::RecoveryJournal& journal, const QString& path)
{
    JournalFigures j;
    TMDIScrivletChild* child = frame.documentArea()->OpenFile(QFile::encodeName(path).constData());
    scrivlet::TScrivletEdit& editor = *child->client;
    child->client->viewport()->grab();
    keystroke(editor, editor.SendScintilla(Sci::SCI_GETLENGTH));

    // The heartbeat sees every stall of the event loop until the pause has passed and the copy is queued.
    Stopwatch since;
    double last = 0;
    QEventLoop loop;
    QTimer beat;
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const double now = since.ms();
        j.longestStallMs = std::max(j.longestStallMs, now - last);
        last = now;
        if (now > scrivlet::RecoveryJournal::PauseMs + 5 && journal.isBusy())
            loop.quit();
        if (now > scrivlet::RecoveryJournal::PauseMs + 5000)
            loop.quit();
    });
    beat.start();
    loop.exec();
    beat.stop();
    // Typing goes on while the worker writes.
    while (journal.isBusy()) {
        j.keyMaxMs = std::max(j.keyMaxMs, keystroke(editor, editor.SendScintilla(Sci::SCI_GETLENGTH)));
        ++j.keysDuringWrite;
        QApplication::processEvents();
    }
    j.writeMs = since.ms() - scrivlet::RecoveryJournal::PauseMs;
    {
        const Stopwatch t;
        journal.writeNow(editor);
        j.syncWriteMs = t.ms();
    }
    {
        const Stopwatch t;
        editor.Save();
        j.saveMs = t.ms();
    }
    child->setCloseConfirmed(true);
    child->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return j;
}

} // namespace

// The program's pictures live in the GUI library's resources, which must be registered by hand here.
static void initResources() { Q_INIT_RESOURCE(scrivlet); }

int main(int argc, char** argv)
{
    initResources();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    const long long maxMb = argc > 1 ? std::atoll(argv[1]) : 100;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    bench::QuietDialogs dialogs;

    // Start-up: the two kinds of window alternate so that neither profits from warm caches alone.
    std::vector<double> bare, start, barePainted, startPainted;
    for (int i = 0; i < runs; ++i) {
        const StartTimes b = bareWindow();
        const StartTimes a = appStart(dialogs);
        bare.push_back(b.idleMs);
        barePainted.push_back(b.paintedMs);
        start.push_back(a.idleMs);
        startPainted.push_back(a.paintedMs);
    }
    const double bareMs = median(bare), startMs = median(start);
    const double barePaintedMs = median(barePainted), startPaintedMs = median(startPainted);
    std::printf("start-up (median of %d runs; the first run, with cold caches, in brackets)\n", runs);
    std::printf("                       to first idle          idle + one full paint\n");
    std::printf("  bare QMainWindow     %8.1f ms (%6.1f)   %8.1f ms (%6.1f)\n", bareMs, bare.front(), barePaintedMs,
                barePainted.front());
    std::printf("  Scrivlet             %8.1f ms (%6.1f)   %8.1f ms (%6.1f)\n", startMs, start.front(),
                startPaintedMs, startPainted.front());
    std::printf("  ratio                %8.2fx                 %8.2fx          target < 1.5x: %s\n\n",
                startMs / bareMs, startPaintedMs / barePaintedMs, verdict(startMs < 1.5 * bareMs));

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_app-XXXXXX"));
    QTemporaryDir startDir;
    QDir::setCurrent(startDir.path());
    const std::string settings = scrivlet::settingsFilePath(startDir.path().toStdString());
    scrivlet::RecoveryJournal journal(work.filePath(QStringLiteral("state/scrivlet/recovery")));
    TScrivletApp app(settings, scrivlet::readMRUSize(settings), dialogs);
    app.setRecoveryJournal(&journal);
    app.InitMainWindow();
    app.mainWindow()->showMaximized();
    waitForIdle();

    struct Row {
        const char* label;
        qsizetype bytes;
        bool oneLine = false;
    };
    const Row rows[] = {{"1 MB", qsizetype(1) << 20},
                        {"20 MB", qsizetype(20) << 20},
                        {"20 MB/1", qsizetype(20) << 20, true},
                        {"100 MB", qsizetype(100) << 20}};
    std::printf("%-7s | %8s %8s | %8s %8s %8s %8s %8s %8s | %8s %9s %9s | %s\n", "file", "read ms", "copy ms",
                "open ms", "quiet ms", "key end", "again", "key mid", "save ms", "peak MB", "added MB", "limit MB",
                "saved");
    Figures last;
    qsizetype lastBytes = 0;
    for (const Row& row : rows) {
        if (row.bytes > (maxMb << 20))
            continue;
        const QString path = work.filePath(QStringLiteral("page.htm"));
        const QByteArray unit = row.oneLine ? htmlLine.left(htmlLine.size() - 2) : htmlLine;
        if (!writeRepeated(path, unit, row.bytes))
            return 1;
        const Figures f = measureFile(*app.mainWindow(), path, row.bytes);
        const double limit = 2.5 * mib(row.bytes) + 100;
        std::printf("%-7s | %8.1f %8.1f | %8.1f %8.0f %8.2f %8.2f %8.2f %8.1f | %8.1f %9.1f %9.1f | %s\n", row.label,
                    f.readMs, f.copyMs, f.openMs, f.quietMs, f.keyEndMs, f.keyAgainMs, f.keyMiddleMs, f.saveMs, mib(f.peak),
                    mib(f.peakAdded), limit, f.saved ? "yes" : "NO");
        QFile::remove(path);
        if (row.oneLine)
            continue;
        last = f;
        lastBytes = row.bytes;
    }
    if (lastBytes == (qsizetype(100) << 20)) {
        const double limit = 2.5 * mib(lastBytes) + 100;
        std::printf("\ntargets for 100 MB: open %.0f ms < 1000: %s; save %.0f ms < 1000: %s; "
                    "peak %.0f MB < %.0f: %s; keystroke %.2f/%.2f/%.2f ms < 5: %s\n",
                    last.openMs, verdict(last.openMs < 1000), last.saveMs, verdict(last.saveMs < 1000),
                    mib(last.peak), limit, verdict(mib(last.peak) < limit),
                    last.keyEndMs, last.keyAgainMs, last.keyMiddleMs, verdict(std::max({last.keyEndMs, last.keyAgainMs, last.keyMiddleMs}) < 5));
    }
    if (maxMb >= 100) {
        const QString path = work.filePath(QStringLiteral("journal.htm"));
        if (!writeRepeated(path, htmlLine, qsizetype(100) << 20))
            return 1;
        const JournalFigures j = measureJournal(*app.mainWindow(), journal, path);
        std::printf("\nrecovery journal, 100 MB document: longest UI stall from the pause to the copy queued "
                    "%.1f ms; copy on disk %.0f ms after the pause; %d keystrokes typed while it was written, "
                    "slowest %.2f ms < 5: %s; copy written at once, waited for: %.0f ms; Save: %.0f ms\n",
                    j.longestStallMs, j.writeMs, j.keysDuringWrite, j.keyMaxMs, verdict(j.keyMaxMs < 5),
                    j.syncWriteMs, j.saveMs);
        QFile::remove(path);
    }
    std::printf("\nopen = OpenFile to a painted document window; quiet = OpenFile to the first half second "
                "the program uses under 1 %% of a core (-1: not within a minute; only meaningful with a painted "
                "window, QT_QPA_PLATFORM=xcb); 20 MB/1 = one line of 20 MB; key = one typed character and its repaint; "
                "save = Save after the keystrokes; peak = whole process VmHWM from before the open to after "
                "the save, added = above the resident size before the open; floors: read = QFile::readAll, "
                "copy = memcpy\n");

    return dialogs.messages == 0 ? 0 : 1;
}
