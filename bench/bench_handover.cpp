// A file opened from outside while the editor runs, beside a cold start of the program with it.
// Hand-over: this process is the running editor (the program's own application object and instance
// socket, on a real X display); the real program is started with a file, and the clock runs from
// that start until the file's document has been painted here. Cold start: the real program started
// with "--new-instance" and the same file, until its main window is mapped (its document is painted
// after that, so this is the least a cold start takes). Needs an X display (xcb, e.g. under Xvfb)
// and xdotool.
// Usage: bench_handover /path/to/scrivlet [runs]

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <vector>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "app/singleinstance.h"
#include "benchsupport.h"
#include "core/settings.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"

namespace {

using scrivlet::TMDIScrivletChild;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Notes the first paint of the document of `path` in the running editor.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QString path) : path_(std::move(path)) { qApp->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint) {
            for (QObject* o = watched; o; o = o->parent())
                if (auto* child = qobject_cast<TMDIScrivletChild*>(o)) {
                    if (child->client->FileName() == path_) {
                        painted = true;
                        QTimer::singleShot(0, qApp, [] {}); // wakes the waiting loop
                    }
                    break;
                }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString path_;
};

bool runUntil(const std::function<bool()>& done, int giveUpMs)
{
    bench::Stopwatch t;
    while (!done()) {
        if (t.ms() > giveUpMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

static void initResources() { Q_INIT_RESOURCE(scrivlet); }

int main(int argc, char** argv)
{
    // The running editor's socket goes into a private folder of its own.
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication qapp(argc, argv);
    initResources();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "usage: bench_handover /path/to/scrivlet [runs]  (on an X display)\n");
        return 2;
    }
    const QString program = QFileInfo(arguments.at(1)).absoluteFilePath();
    const int runs = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 7;

    QTemporaryDir dir;
    const std::string settings = scrivlet::settingsFilePath(dir.path().toStdString());
    bench::QuietDialogs dialogs;
    scrivlet::TScrivletApp app(settings, scrivlet::readMRUSize(settings), dialogs);
    app.InitMainWindow(false);
    app.mainWindow()->showMaximized();
    scrivlet::InstanceClaim claim = scrivlet::claimInstance({});
    if (!claim.server) {
        std::fprintf(stderr, "could not become the running editor\n");
        return 1;
    }
    QObject::connect(claim.server.get(), &scrivlet::InstanceServer::filesReceived, &app,
                     &scrivlet::TScrivletApp::openFromOutside);
    bench::waitForIdle();
    runUntil([] { return false; }, 500);

    const QByteArray page = bench::repeatedText(bench::htmlLine, 20 * 1024);
    std::vector<double> handOver, secondEnds, cold;
    for (int i = 0; i < runs; ++i) {
        const QString path = dir.filePath(QStringLiteral("page%1.htm").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size())
            return 1;
        file.close();

        PaintWatch watch(path);
        QProcess second;
        second.setWorkingDirectory(dir.path());
        const bench::Stopwatch t;
        second.start(program, {path});
        double ended = -1;
        QObject::connect(&second, &QProcess::finished, [&] { ended = t.ms(); });
        if (!runUntil([&] { return watch.painted; }, 20000)) {
            std::fprintf(stderr, "run %d: the document was not painted\n", i);
            return 1;
        }
        handOver.push_back(t.ms());
        runUntil([&] { return ended >= 0; }, 20000);
        secondEnds.push_back(ended);
        if (second.exitCode() != 0)
            std::fprintf(stderr, "run %d: the second start ended with %d\n", i, second.exitCode());
        app.mainWindow()->documentArea()->closeAllSubWindows();
        runUntil([] { return false; }, 200);
    }

    for (int i = 0; i < runs; ++i) {
        QProcess own;
        own.setWorkingDirectory(dir.path());
        const bench::Stopwatch t;
        own.start(program, {QStringLiteral("--new-instance"), dir.filePath(QStringLiteral("page0.htm"))});
        own.waitForStarted();
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                  QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                  QString::number(own.processId()), QStringLiteral("--name"),
                                                  QStringLiteral("^Scrivlet")});
        search.waitForFinished(20000);
        cold.push_back(t.ms());
        own.terminate();
        own.waitForFinished(5000);
    }

    std::printf("%-58s %8s\n", "median of runs, ms", "");
    std::printf("%-58s %8.1f\n", "hand-over: second start to the document painted here", median(handOver));
    std::printf("%-58s %8.1f\n", "hand-over: second start to its exit", median(secondEnds));
    std::printf("%-58s %8.1f\n", "cold start (--new-instance) to its window mapped", median(cold));
    std::printf("(%d runs each, a 20 KB page)\n", runs);
    return 0;
}
