// The editor's help with HTML, what it costs a key: ">" after a start tag, "</", "<" and letters typed
// in the middle of an 8 MB page of normal lines (coloured, every part of the help at work), a 100 MB
// page (shown uncoloured, so the help stands aside) and a 20 MB page of one line, with every option on
// and with every option off; and Go to Matching Tag across an element of 1 MB.
// Usage: bench_htmlassist [max-MB] [rounds]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <tuple>
#include <vector>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "benchsupport.h"
#include "core/commands.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"

namespace {

using namespace bench;
using scrivlet::Position;
using scrivlet::TMDIScrivletChild;
using scrivlet::TScrivletApp;
using scrivlet::TScrivletEdit;
using Sci = QsciScintillaBase;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The CPU time this thread has used so far, in ms: on a machine shared with other work, the time a key
// costs the program itself, which the wall clock hides behind the others' work.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

// One typed key carrying `text`, as the editor takes it from the keyboard, and the repaint it causes.
Cost typeKey(TScrivletEdit& editor, int key, const QString& text)
{
    const Qt::KeyboardModifiers modifiers = text == QLatin1String(">") || text == QLatin1String("<")
                                                ? Qt::ShiftModifier
                                                : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    const Stopwatch t;
    const double cpu = threadCpuMs();
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
    editor.viewport()->grab();
    return {t.ms(), threadCpuMs() - cpu};
}

// The keys typed at each place: a start tag, a letter, an end tag's "</"; what each one measures.
struct Key {
    const char* label;
    int key;
    const char* text;
};
const Key Keys[] = {
    {"<", Qt::Key_Less, "<"},    {"b", Qt::Key_B, "b"},     {">", Qt::Key_Greater, ">"},
    {"x", Qt::Key_X, "x"},       {"<", Qt::Key_Less, "<"},  {"/", Qt::Key_Slash, "/"},
    {"y", Qt::Key_Y, "y"},
};
constexpr int KeyCount = int(std::size(Keys));

struct KeyTimes {
    std::vector<double> wallMs[KeyCount];
    std::vector<double> cpuMs[KeyCount];
    QByteArray typed; // what the keys left at the last place
};

// Returns once the editor's colouring in idle time has stopped: after an open or an edit it colours the
// rest of a long line in slices, which would be counted to the next key.
void settle(TScrivletEdit& editor)
{
    const Stopwatch t;
    Position styled = -1;
    while (editor.SendScintilla(Sci::SCI_GETENDSTYLED) != styled && t.ms() < 60000) {
        styled = editor.SendScintilla(Sci::SCI_GETENDSTYLED);
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void setHelp(TScrivletApp& app, TScrivletEdit& editor, bool on)
{
    scrivlet::SettingsRecord& options = app.settings();
    options.closeTags = options.completeNames = options.matchTags = options.foldElements = on;
    QFocusEvent focus(QEvent::FocusIn); // the editor follows the options when it gains the focus
    QApplication::sendEvent(&editor, &focus);
}

// In page text in the middle of the page, a different place for each round: the start of a line, or
// in the one-line page just after a link's end tag.
Position placeFor(TScrivletEdit& editor, bool oneLine, int round)
{
    if (!oneLine)
        return editor.SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                    editor.SendScintilla(Sci::SCI_GETLINECOUNT) / 2 + 50L * round);
    const Position from = editor.SendScintilla(Sci::SCI_GETLENGTH) / 2 + Position(4096) * round;
    QByteArray probe(4097, '\0');
    editor.SendScintilla(Sci::SCI_GETTEXTRANGE, from, from + 4096, probe.data());
    return from + Position(probe.indexOf("</a>")) + 4;
}

// Types the keys at `rounds` places, from an idle editor each time.
KeyTimes typeAt(TScrivletEdit& editor, bool oneLine, int rounds)
{
    KeyTimes times;
    for (int round = 0; round < rounds; ++round) {
        const Position at = placeFor(editor, oneLine, round);
        editor.SendScintilla(Sci::SCI_GOTOPOS, at);
        editor.viewport()->grab();
        settle(editor);
        for (int k = 0; k < KeyCount; ++k) {
            const Cost cost = typeKey(editor, Keys[k].key, QString::fromLatin1(Keys[k].text));
            times.wallMs[k].push_back(cost.wallMs);
            times.cpuMs[k].push_back(cost.cpuMs);
            // What a key leaves for later (a list to show, a long line coloured again) runs between keys.
            settle(editor);
        }
        editor.SendScintilla(Sci::SCI_AUTOCCANCEL);
        const Position end = editor.SendScintilla(Sci::SCI_GETCURRENTPOS) + 8;
        QByteArray typed(int(end - at) + 1, '\0');
        editor.SendScintilla(Sci::SCI_GETTEXTRANGE, at, end, typed.data());
        times.typed = typed.left(int(end - at));
    }
    return times;
}

TMDIScrivletChild* open(scrivlet::TScrivletFrame& frame, const QString& path)
{
    TMDIScrivletChild* child = frame.documentArea()->OpenFile(QFile::encodeName(path).constData());
    child->client->viewport()->grab();
    waitForIdle();
    return child;
}

void closeDocument(TMDIScrivletChild* child)
{
    child->setCloseConfirmed(true);
    child->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// Markup of one line, the kind the pages are made of, without its line end for the one-line page.
const QByteArray minifiedUnit("<div class=\"card\"><a href=\"/p/17.html\" title=\"Lorem\">Lorem ipsum</a> dolor "
                              "sit <b>amet</b>, consectetur<script>var x=1;</script> adipiscing elit.</div>");

} // namespace

static void initResources() { Q_INIT_RESOURCE(scrivlet); }

int main(int argc, char** argv)
{
    initResources();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    const long long maxMb = argc > 1 ? std::atoll(argv[1]) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;

    QuietDialogs dialogs;
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_htmlassist-XXXXXX"));
    QTemporaryDir startDir;
    QDir::setCurrent(startDir.path());
    const std::string settings = scrivlet::settingsFilePath(startDir.path().toStdString());
    TScrivletApp app(settings, scrivlet::readMRUSize(settings), dialogs);
    app.InitMainWindow();
    app.mainWindow()->showMaximized();
    waitForIdle();
    scrivlet::TScrivletFrame& frame = *app.mainWindow();

    struct Page {
        const char* label;
        qsizetype bytes;
        bool oneLine;
    };
    const Page pages[] = {{"8 MB", qsizetype(8) << 20, false},
                          {"100 MB", qsizetype(100) << 20, false},
                          {"20 MB/1", qsizetype(20) << 20, true}};
    std::printf("a key in the middle of the page, the help on / off: the CPU ms it costs, the repaint included\n"
                "(median of %d places), and the wall-clock median in brackets\n",
                rounds);
    std::printf("%-8s %-4s", "page", "help");
    for (const Key& key : Keys)
        std::printf(" %13s", key.label);
    std::printf("   typed at the last place\n");
    double worstSlower = 0, worstOn = 0;
    for (const Page& page : pages) {
        if (page.bytes > (maxMb << 20))
            continue;
        const QString path = work.filePath(QStringLiteral("page.htm"));
        if (!writeRepeated(path, page.oneLine ? minifiedUnit : htmlLine, page.bytes))
            return 1;
        double on[KeyCount] = {}, off[KeyCount] = {};
        for (const bool help : {true, false}) {
            TMDIScrivletChild* child = open(frame, path);
            TScrivletEdit& editor = *child->client;
            setHelp(app, editor, help);
            const KeyTimes times = typeAt(editor, page.oneLine, rounds);
            std::printf("%-8s %-4s", page.label, help ? "on" : "off");
            for (int k = 0; k < KeyCount; ++k) {
                (help ? on : off)[k] = median(times.cpuMs[k]);
                std::printf(" %5.2f (%5.2f)", median(times.cpuMs[k]), median(times.wallMs[k]));
            }
            std::printf("   %s\n", times.typed.constData());
            closeDocument(child);
        }
        for (int k = 0; k < KeyCount; ++k) {
            worstSlower = std::max(worstSlower, on[k] - off[k]);
            worstOn = std::max(worstOn, on[k]);
        }
        QFile::remove(path);
    }
    std::printf("targets: at most 1 ms slower with the help on (worst %.2f ms): %s; under 5 ms (worst %.2f ms): %s\n\n",
                worstSlower, verdict(worstSlower <= 1), worstOn, verdict(worstOn < 5));

    // Go to Matching Tag across an element of 1 MB of lines, in a page shown coloured.
    {
        const QString path = work.filePath(QStringLiteral("element.htm"));
        QByteArray page("<html><body>\r\n<div class=\"outer\">\r\n");
        page += repeatedText(htmlLine, qsizetype(1) << 20);
        const Position endTag = Position(page.size());
        page += "</div>\r\n</body></html>\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size())
            return 1;
        file.close();
        TMDIScrivletChild* child = open(frame, path);
        TScrivletEdit& editor = *child->client;
        setHelp(app, editor, true);
        const Position startTag = Position(page.indexOf("<div"));
        auto jump = [&](Position from) {
            editor.SendScintilla(Sci::SCI_GOTOPOS, from);
            editor.viewport()->grab();
            waitForIdle();
            const Stopwatch t;
            const double cpu = threadCpuMs();
            frame.routeCommand(scrivlet::cmd::CmGoToMatchingTag);
            editor.viewport()->grab();
            return std::tuple(threadCpuMs() - cpu, t.ms(), editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
        };
        const auto [firstMs, firstWall, firstTo] = jump(startTag + 1); // the page after the caret not yet coloured
        const auto [backMs, backWall, backTo] = jump(endTag + 1);
        const auto [againMs, againWall, againTo] = jump(startTag + 1);
        const bool right = firstTo == endTag && backTo == startTag && againTo == endTag;
        std::printf("Go to Matching Tag across 1 MB, CPU ms (wall ms): forward %.1f (%.1f), colouring the way; "
                    "back %.1f (%.1f); forward again %.1f (%.1f); lands on the partner: %s; under 50 ms: %s\n",
                    firstMs, firstWall, backMs, backWall, againMs, againWall, right ? "yes" : "NO",
                    verdict(std::max({firstMs, backMs, againMs}) < 50));
        closeDocument(child);
        QFile::remove(path);
    }
    return dialogs.messages == 0 ? 0 : 1;
}
