// A minified page: HTML that is one single long line (2 and 20 MiB), opened through the document area
// into a painted, coloured document window on the offscreen platform. Measures the open, Ctrl+End and
// Ctrl+Home, typed keys at the start, middle and end of the line, Find of a word near the end, the CPU
// used while the caret sits in the line and nobody types, and the process's peak memory.
// Usage: bench_longline [max-MB] [idle seconds]

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "benchsupport.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

namespace {

using namespace bench;
using scrivlet::TMDIScrivletChild;
using scrivlet::TScrivletApp;
using Sci = QsciScintillaBase;

// Process CPU time so far in ms: whole seconds times 1000 plus nanoseconds divided by a million,
// so two readings subtract to the CPU used between them.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Counts the viewport's paints and the time they take.
class PaintWatch : public QObject {
public:
    int paints = 0;
    double maxMs = 0;

protected:
    // Times each viewport paint by handling it here. The filter is taken off before the paint is
    // sent again, so the resent event goes straight to the widget instead of back into this
    // filter, and is put back afterwards. Returning true keeps the original event from being
    // painted a second time.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const Stopwatch t;
        static_cast<QWidget*>(watched)->removeEventFilter(this);
        QApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        ++paints;
        maxMs = std::max(maxMs, t.ms());
        return true;
    }
};

// Minified markup: tags, attributes, text and an inline script, no line end anywhere.
const QByteArray minifiedUnit("<div class=\"card\"><a href=\"/p/17.html\" title=\"Lorem\">Lorem ipsum</a> dolor "
                              "sit <b>amet</b>, consectetur<script>var x=1;</script> adipiscing elit.</div>");
// The word Find looks for, placed once in the page.
const QByteArray needle("zebrafish");

// The page: `size` bytes in one line, the needle once, 4 KiB before the end.
QByteArray minifiedPage(qsizetype size)
{
    // Exactly `size` bytes; the tail after the last whole unit is blanks.
    QByteArray page = repeatedText(minifiedUnit, size);
    // Overwrites needle.size() bytes in place, so the length stays `size`. For 2 MiB the word
    // starts at 2097152 - 4096 = 2093056. The page must be at least 4096 bytes.
    page.replace(size - 4096, needle.size(), needle);
    return page;
}

// One run's results: times in ms, the idle paint count, the peak in bytes and pass/fail checks.
struct Figures {
    double copyMs = 0, paintedMs = 0, openMs = 0, ctrlEndMs = 0, ctrlHomeMs = 0;
    double keyStartMs = 0, keyMidMs = 0, keyMidAgainMs = 0, keyEndMs = 0, keyEndAgainMs = 0, rightMs = 0;
    double recolourMs = 0, findMs = 0, idleCpuMs = 0, idleSeconds = 0, blinkPaintMaxMs = 0;
    int idlePaints = 0;
    long long peak = 0;
    bool found = false, colouredStart = false, colouredEnd = false, focused = false;
};

// Press and release, then a grab of the editor that forces a paint, so the time includes the
// repaint the key causes.
double sendKey(QWidget& editor, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    const Stopwatch t;
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
    editor.grab();
    return t.ms();
}

// Returns once the editor is idle: the colouring that goes on in the background (after a file is
// opened, or after an edit, for the rest of the line) has reached the end of the document.
void settle(scrivlet::TScrivletEdit& editor)
{
    const Stopwatch t;
    // Waits until Scintilla has styled up to the document length, giving up after 60 s, then
    // drains what is still posted.
    while (editor.SendScintilla(Sci::SCI_GETENDSTYLED) < editor.SendScintilla(Sci::SCI_GETLENGTH) && t.ms() < 60000)
        QApplication::processEvents();
    waitForIdle();
}

// One typed key at `pos`, from an idle editor with the caret's screen laid out.
double keystrokeAt(scrivlet::TScrivletEdit& editor, long pos)
{
    // The grab lays out the screen at the new caret and settle finishes its colouring, so neither
    // counts in the keystroke time.
    editor.SendScintilla(Sci::SCI_GOTOPOS, pos);
    editor.viewport()->grab();
    settle(editor);
    return keystrokeMs(editor);
}

bool styledAt(scrivlet::TScrivletEdit& editor, long pos)
{
    // Style 0 is the default, so a nonzero style means the lexer has coloured that position.
    return editor.SendScintilla(Sci::SCI_GETSTYLEAT, pos) != 0;
}

Figures measure(scrivlet::TScrivletFrame& frame, const QString& path, qsizetype size, int idleSeconds)
{
    Figures f;
    // Found while the page is still held; the page buffer is freed when the block below closes.
    long lastTag = 0;
    {
        const QByteArray page = minifiedPage(size);
        lastTag = long(page.lastIndexOf('<'));
        QFile file(path);
        // A failed open or a short write ends the whole run.
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != size)
            std::exit(1);
        f.copyMs = copyFloorMs(page.constData(), std::size_t(page.size()));
    }
    // The page buffer is already freed here, so the peak measures only the open and what follows
    // it.
    resetPeak();
    const QByteArray local = QFile::encodeName(path);
    TMDIScrivletChild* child = nullptr;
    {
        const Stopwatch t;
        // paintedMs stops at the first painted viewport; openMs also includes background colouring
        // to the end.
        child = frame.documentArea()->OpenFile(local.constData());
        child->client->viewport()->grab();
        f.paintedMs = t.ms();
        settle(*child->client);
        f.openMs = t.ms();
    }
    scrivlet::TScrivletEdit& editor = *child->client;
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    // A wrong length or more than one line is reported, but the run goes on.
    if (length != size || editor.SendScintilla(Sci::SCI_GETLINECOUNT) != 1)
        std::fprintf(stderr, "opened %ld bytes of %lld\n", length, static_cast<long long>(size));
    // Position 1 is inside the first tag, "<div".
    f.colouredStart = styledAt(editor, 1);

    settle(editor);
    f.ctrlEndMs = sendKey(editor, Qt::Key_End, Qt::ControlModifier);
    // The last tag's "<" (the page ends in blanks, which are plain text).
    f.colouredEnd = styledAt(editor, lastTag);
    settle(editor);
    f.ctrlHomeMs = sendKey(editor, Qt::Key_Home, Qt::ControlModifier);
    f.keyStartMs = keystrokeAt(editor, 0);
    // An insertion mid-line makes the rest of the line be coloured again, which the next block
    // times.
    f.keyMidMs = keystrokeAt(editor, length / 2);
    {
        // The rest of the line is coloured again in the background, in slices.
        const Stopwatch t;
        settle(editor);
        f.recolourMs = t.ms();
    }
    // Same caret, now that the recolouring is done.
    f.keyMidAgainMs = keystrokeMs(editor);
    settle(editor);
    f.rightMs = sendKey(editor, Qt::Key_Right, Qt::NoModifier);
    // Read again, because three "a"s have been typed since `length` was taken.
    const long end = editor.SendScintilla(Sci::SCI_GETLENGTH);
    f.keyEndMs = keystrokeAt(editor, end);
    f.keyEndAgainMs = keystrokeMs(editor);

    // Find must search from the start, across the whole line.
    editor.SendScintilla(Sci::SCI_GOTOPOS, 0L);
    editor.viewport()->grab();
    settle(editor);
    {
        const Stopwatch t;
        // Plain text, case-insensitive, whole word, forward from the caret.
        f.found = editor.findNext(QString::fromLatin1(needle), false, false, true);
        editor.viewport()->grab();
        f.findMs = t.ms();
    }
    // Counts as found only if the selection is the word and starts within the last 8192 bytes. The
    // word was put 4096 bytes before the end, shifted by three typed characters.
    f.found = f.found && editor.selectedText() == QString::fromLatin1(needle)
        && editor.SendScintilla(Sci::SCI_GETSELECTIONSTART) > editor.SendScintilla(Sci::SCI_GETLENGTH) - 8192;

    // Idle with the caret blinking one character before the end of the line.
    sendKey(editor, Qt::Key_End, Qt::ControlModifier);
    // Leaves the caret one character before the end, inside the line.
    sendKey(editor, Qt::Key_Left, Qt::NoModifier);
    settle(editor);
    // The frame is activated and the editor focused so the caret blinks while idle.
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    editor.setFocus();
    waitForIdle();
    f.focused = editor.hasFocus();
    PaintWatch watch;
    editor.viewport()->installEventFilter(&watch);
    {
        // CPU used across a real event loop that sleeps between events for `idleSeconds`.
        const double cpu = cpuMs();
        QEventLoop loop;
        QTimer::singleShot(idleSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        f.idleCpuMs = cpuMs() - cpu;
        f.idleSeconds = idleSeconds;
    }
    editor.viewport()->removeEventFilter(&watch);
    f.idlePaints = watch.paints;
    f.blinkPaintMaxMs = watch.maxMs;
    // Whole-process high-water mark since the reset before the open.
    f.peak = statusBytes("VmHWM:");

    child->setCloseConfirmed(true);
    child->close();
    // Runs the pending deferred deletes so the closed document is freed before the next size.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QFile::remove(path);
    return f;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

void row(const char* what, double figure, const char* unit, double target, bool met)
{
    // One result line: name, figure, unit, the target and "met" or "MISSED".
    std::printf("  %-34s %10.2f %-3s  target < %-8g %s\n", what, figure, unit, target, verdict(met));
}

} // namespace

static void initResources() { Q_INIT_RESOURCE(scrivlet); }

int main(int argc, char** argv)
{
    initResources();
    // Offscreen unless the environment already chooses a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    const long long maxMb = argc > 1 ? std::atoll(argv[1]) : 20;
    // Idle seconds are at least 1, so idleShare below never divides by zero.
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    bench::QuietDialogs dialogs;

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_longline-XXXXXX"));
    // Its path is both the current directory and where the settings file is looked for.
    QTemporaryDir startDir;
    QDir::setCurrent(startDir.path());
    const std::string settings = scrivlet::settingsFilePath(startDir.path().toStdString());
    TScrivletApp app(settings, scrivlet::readMRUSize(settings), dialogs);
    app.InitMainWindow();
    app.mainWindow()->showMaximized();
    waitForIdle();

    for (const qsizetype mb : {2, 20}) {
        // Sizes above the max-MB argument are skipped; 20 is measured only when max-MB is at least
        // 20.
        if (mb > maxMb)
            continue;
        // MiB to bytes: 20 << 20 = 20971520.
        const qsizetype bytes = mb << 20;
        const Figures f = measure(*app.mainWindow(), work.filePath(QStringLiteral("page.htm")), bytes, idleSeconds);
        // The slowest of the five timed keystrokes; the 2 MiB target is judged on it.
        const double keyMax = std::max({f.keyStartMs, f.keyMidMs, f.keyMidAgainMs, f.keyEndMs, f.keyEndAgainMs});
        // Idle CPU as a percent of one core: 30 ms over 3 s gives 100 * 30 / 3000 = 1 %.
        const double idleShare = 100 * f.idleCpuMs / (1000 * f.idleSeconds);
        std::printf("\n%lld MiB in one line (floor: copying its bytes %.1f ms)\n", static_cast<long long>(mb),
                    f.copyMs);
        if (mb == 20) {
            // Peak allowance: 2.5 times the page size plus 100, so 150 MB for 20 MiB.
            const double limit = 2.5 * mib(bytes) + 100;
            row("open to painted and idle", f.openMs, "ms", 1000, f.openMs < 1000);
            row("Ctrl+End", f.ctrlEndMs, "ms", 100, f.ctrlEndMs < 100);
            row("Ctrl+Home", f.ctrlHomeMs, "ms", 100, f.ctrlHomeMs < 100);
            row("key mid-line (first, again)", std::max(f.keyMidMs, f.keyMidAgainMs), "ms", 20,
                std::max(f.keyMidMs, f.keyMidAgainMs) < 20);
            row("key at the end (first, again)", std::max(f.keyEndMs, f.keyEndAgainMs), "ms", 10,
                std::max(f.keyEndMs, f.keyEndAgainMs) < 10);
            // Met only if the match was also found near the end.
            row("Find near the end", f.findMs, "ms", 500, f.findMs < 500 && f.found);
            row("peak memory (process)", mib(f.peak), "MB", limit, mib(f.peak) <= limit);
        } else {
            row("open to painted and idle", f.openMs, "ms", 1000, f.openMs < 1000);
            row("slowest keystroke", keyMax, "ms", 5, keyMax < 5);
        }
        std::printf("  open to the first paint %.1f ms; background colouring of the rest of the line after a "
                    "keystroke mid-line %.1f ms\n", f.paintedMs, f.recolourMs);
        std::printf("  keys ms: start %.2f, mid %.2f/%.2f, end %.2f/%.2f; Right arrow %.2f ms\n", f.keyStartMs,
                    f.keyMidMs, f.keyMidAgainMs, f.keyEndMs, f.keyEndAgainMs, f.rightMs);
        row("CPU while idle, caret in the line", idleShare, "%", 2, idleShare < 2);
        std::printf("  idle: %d paints in %.0f s, slowest %.2f ms, editor focused: %s; found: %s; "
                    "coloured at start/end: %s/%s\n",
                    f.idlePaints, f.idleSeconds, f.blinkPaintMaxMs, f.focused ? "yes" : "no", f.found ? "yes" : "NO",
                    f.colouredStart ? "yes" : "NO", f.colouredEnd ? "yes" : "NO");
    }
    std::printf("\nopen = OpenFile to a painted document window, coloured to the end in the background, and idle; key = one typed character "
                "and its repaint; Find = from the start to the selected match and its repaint; idle = CPU share "
                "over the idle seconds while the caret blinks; peak = whole process VmHWM\n");
    // Exits nonzero when any message box appeared.
    return dialogs.messages == 0 ? 0 : 1;
}
