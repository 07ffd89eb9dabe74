// Big files through the program: opening a 300 MB page into a painted document window; a modified
// 100 MB document's Save beside the copy the recovery journal writes when the program is told to end
// (SIGTERM), and beside the same copy taken into memory first; and the recovery of that copy at the
// next start. Times are wall-clock and, in brackets, CPU time of the whole process (a loaded machine
// stretches the first, not the second). Files live in /tmp and are read from the page cache.
// Usage: bench_bigfiles [open-MB] [document-MB]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/recoverydialog.h"
#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "benchsupport.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/recoveryjournal.h"
#include "documents/scrivletedit.h"

namespace {

using namespace bench;
using scrivlet::TMDIScrivletChild;
using Sci = QsciScintillaBase;

// Answers the recovery question with Recover; no other dialog is expected.
class RecoverDialogs : public QuietDialogs {
public:
    int exec(QDialog&) override { return scrivlet::RecoveryDialog::Recover; }
};

struct Timing {
    double wallMs = 0, cpuMs = 0;
};

template <typename F>
Timing timed(F&& work)
{
    const double cpu = processCpuMs();
    const Stopwatch t;
    work();
    return {t.ms(), processCpuMs() - cpu};
}

void print(const char* what, const Timing& t)
{
    std::printf("  %-44s %8.0f ms (%6.0f ms CPU)\n", what, t.wallMs, t.cpuMs);
}

// The longest the event loop stayed away, in ms, while it ran for `forMs`: what the window holds
// still for, as a 1 ms timer sees it.
double longestHoldMs(int forMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    while (clock.elapsed() < forMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(longest) / 1e6;
}

void closeAll(scrivlet::TScrivletFrame& frame)
{
    for (TMDIScrivletChild* child : frame.documentArea()->children()) {
        child->setCloseConfirmed(true);
        child->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace

// The program's pictures live in the GUI library's resources, which must be registered by hand here.
static void initResources()
{
    Q_INIT_RESOURCE(scrivlet);
}

int main(int argc, char** argv)
{
    initResources();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivlet"));
    const qsizetype openBytes = qsizetype(argc > 1 ? std::atoll(argv[1]) : 300) << 20;
    const qsizetype documentBytes = qsizetype(argc > 2 ? std::atoll(argv[2]) : 100) << 20;
    RecoverDialogs dialogs;

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_bigfiles-XXXXXX"));
    QTemporaryDir startDir;
    QDir::setCurrent(startDir.path());
    const QString root = work.filePath(QStringLiteral("state/scrivlet/recovery"));
    const std::string settings = scrivlet::settingsFilePath(startDir.path().toStdString());
    auto journal = std::make_unique<scrivlet::RecoveryJournal>(root);
    scrivlet::TScrivletApp app(settings, scrivlet::readMRUSize(settings), dialogs);
    app.setRecoveryJournal(journal.get());
    app.InitMainWindow(false);
    app.mainWindow()->showMaximized();
    waitForIdle();
    scrivlet::TScrivletFrame& frame = *app.mainWindow();

    std::printf("%lld MB page of normal lines\n", static_cast<long long>(openBytes >> 20));
    {
        const QString path = work.filePath(QStringLiteral("open.htm"));
        if (!writeRepeated(path, htmlLine, openBytes))
            return 1;
        TMDIScrivletChild* child = nullptr;
        print("open to a painted window", timed([&] {
                  child = frame.documentArea()->OpenFile(QFile::encodeName(path).constData());
                  child->client->viewport()->grab();
              }));
        if (child->client->SendScintilla(Sci::SCI_GETLENGTH) != openBytes)
            std::fprintf(stderr, "opened the wrong length\n");
        closeAll(frame);
        QFile::remove(path);
    }

    std::printf("%lld MB modified document\n", static_cast<long long>(documentBytes >> 20));
    const QString path = work.filePath(QStringLiteral("document.htm"));
    if (!writeRepeated(path, htmlLine, documentBytes))
        return 1;
    TMDIScrivletChild* child = frame.documentArea()->OpenFile(QFile::encodeName(path).constData());
    scrivlet::TScrivletEdit& editor = *child->client;
    editor.viewport()->grab();
    // Twice each, alternating, so that neither gains from the disk's state after the other.
    for (int round = 0; round < 2; ++round) {
        keystrokeMs(editor);
        print("Save", timed([&] { editor.Save(); }));
        keystrokeMs(editor);
        // The copy after a pause in typing: the worker makes the room, the window moves the bytes.
        std::printf("  %-44s %8.1f ms\n", "pause copy: longest the window holds",
                    longestHoldMs(scrivlet::RecoveryJournal::PauseMs + 2000));
        keystrokeMs(editor);
        // The copy taken into memory at once, then written (the events run meanwhile).
        print("journal copy taken into memory, then written", timed([&] { journal->writeNow(editor, [] {}); }));
        print("copy at SIGTERM (flushAndKeep)", timed([&] { journal->flushAndKeep(); }));
    }

    // The next start: the copy is offered and recovered into a painted window.
    closeAll(frame);
    auto next = std::make_unique<scrivlet::RecoveryJournal>(root);
    app.setRecoveryJournal(next.get());
    journal.reset(); // the ended run's lock is let go
    print("recovery at start-up, painted", timed([&] {
              scrivlet::offerRecovery(app);
              for (TMDIScrivletChild* recovered : frame.documentArea()->children())
                  recovered->client->viewport()->grab();
          }));
    const auto children = frame.documentArea()->children();
    if (children.size() != 1 || children.front()->client->SendScintilla(Sci::SCI_GETLENGTH) != documentBytes + 4)
        std::fprintf(stderr, "recovered %d documents\n", int(children.size()));
    closeAll(frame);
    return dialogs.messages == 0 ? 0 : 1;
}
