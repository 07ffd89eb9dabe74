// The live preview: from the last key of a burst to the new text painted in a headless Chromium, for a
// 100 KB and a 1 MB page (20 updates each; the typing pause of the preview is part of it, by design),
// measured by the page's own clock at its second animation frame; the keystroke in a 100 MB
// document that is previewed (beside the same keys before it is), with the page fetched in every pause as a
// browser would, beside the time that fetch takes; and the longest stall of the window's event loop
// (a 1 ms timer) while a 250 MB file of the page's folder is fetched three times and keys are typed.
// The browser goes through the launcher as the command starts it; the plain clients claim the session
// cookie as the claim page does.
// Usage: bench_livepreview [updates]

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "benchsupport.h"
#include "core/settings.h"
#include "documents/livepreview.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/webdriver.h"

namespace {

using namespace bench;
using scrivlet::TMDIScrivletChild;
using Sci = QsciScintillaBase;

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

void typeKey(QsciScintilla& editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
}

// A page of `size` bytes whose first paragraph, "m", is where the typing goes.
QByteArray page(qsizetype size)
{
    const QByteArray head = "<!DOCTYPE html><html><body><p id=m>v</p>\r\n";
    // The page notes when the browser painted it: two animation frames after it was parsed.
    const QByteArray tail =
        "<script>requestAnimationFrame(function(){requestAnimationFrame(function(){"
        "window.paintedAt=performance.timeOrigin+performance.now();});});</script>"
        "</body></html>\r\n";
    return head + repeatedText(htmlLine, size - head.size() - tail.size()) + tail;
}

// The session cookie ("name=value") got with the launcher's one-time key, as the claim page gets it.
QByteArray claimCookie(const QString& launcher)
{
    QFile file(QUrl(launcher).toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray page = file.readAll();
    const qsizetype at = page.indexOf("href=\"") + 6;
    const QUrl address(QString::fromLatin1(page.mid(at, page.indexOf('"', at) - at).replace("&amp;", "&")));
    const QByteArray fragment = address.fragment(QUrl::FullyEncoded).toLatin1();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(address.port()));
    socket.write("GET /scrivlet-claim HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Scrivlet-Key: "
                 + fragment.left(fragment.indexOf("&next=")) + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    const qsizetype cookie = answer.indexOf("Set-Cookie: ");
    if (cookie < 0)
        return {};
    return answer.mid(cookie + 12, answer.indexOf(';', cookie) - cookie - 12);
}

TMDIScrivletChild* openPage(scrivlet::TScrivletFrame& frame, const QString& path)
{
    TMDIScrivletChild* child = frame.documentArea()->OpenFile(QFile::encodeName(path).constData());
    waitForIdle();
    return child;
}

void browserUpdates(scrivlet::TScrivletApp& app, const QString& folder, qsizetype size, int updates)
{
    const QString path = folder + QStringLiteral("/page-%1.html").arg(size);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page(size)) != size)
        return;
    file.close();
    TMDIScrivletChild* child = openPage(*app.mainWindow(), path);
    scrivlet::TScrivletEdit& editor = *child->client;
    const QString launcher = app.documentContext().livePreview->launch(editor);
    const QString url = app.documentContext().livePreview->preview(editor);
    scrivlet::testing::HeadlessChromium browser;
    if (!browser.ok() || !browser.open(launcher)) {
        std::printf("live preview %lld KB: no headless browser\n", (long long)(size >> 10));
        return;
    }
    // The browser's own floor: the same page from its file, navigation start to painted.
    std::vector<double> floor;
    for (int i = 0; i < 5; ++i) {
        browser.open(QUrl::fromLocalFile(path).toString());
        QElapsedTimer waited;
        waited.start();
        double painted = 0;
        while ((painted = browser.run(QStringLiteral("return (window.paintedAt||0)-performance.timeOrigin")).toDouble())
                   <= 0
               && waited.elapsed() < 10000)
            scrivlet::testing::HeadlessChromium::spin(20);
        floor.push_back(painted);
    }
    browser.open(url);
    const scrivlet::Position caret = scrivlet::Position(page(size).indexOf("v</p>") + 1);
    editor.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(caret));
    QString expected = QStringLiteral("v");
    const QString read = QStringLiteral(
        "var m=document.getElementById('m'),n=performance.getEntriesByType('navigation')[0];"
        "return [m?m.textContent:'',window.paintedAt||0,performance.timeOrigin,"
        "performance.timeOrigin+n.requestStart,performance.timeOrigin+n.responseEnd,"
        "performance.timeOrigin+((performance.getEntriesByName('first-contentful-paint')[0]||{}).startTime||0)]");
    std::vector<double> ms;
    std::vector<double> firstPaint; // last key to the first paint of the new page (its top, new text)
    std::vector<double> toReload, toAnswered, toPainted; // the parts: last key to the reload's start, to
                                                         // the whole page received, to painted
    for (int i = 0; i < updates; ++i) {
        for (int key = 0; key < 3; ++key) { // a burst: three keys in quick succession
            scrivlet::testing::HeadlessChromium::spin(30);
            typeKey(editor);
            expected += 'a';
        }
        const double lastKey = double(QDateTime::currentMSecsSinceEpoch());
        QElapsedTimer waited;
        waited.start();
        double paintedAt = 0;
        while (waited.elapsed() < 10000) {
            const QJsonArray shown = browser.run(read).toArray();
            if (shown.at(0).toString() == expected && shown.at(1).toDouble() > 0) {
                paintedAt = shown.at(1).toDouble();
                toReload.push_back(shown.at(2).toDouble() - lastKey);
                toAnswered.push_back(shown.at(4).toDouble() - shown.at(2).toDouble());
                toPainted.push_back(paintedAt - shown.at(4).toDouble());
                firstPaint.push_back(shown.at(5).toDouble() - lastKey);
                break;
            }
            scrivlet::testing::HeadlessChromium::spin(20);
        }
        if (paintedAt == 0) {
            std::printf("live preview %lld KB: update %d never shown\n", (long long)(size >> 10), i);
            return;
        }
        ms.push_back(paintedAt - lastKey);
        scrivlet::testing::HeadlessChromium::spin(100);
    }
    std::printf(
        "live preview %lld KB: last key to the whole new page painted: median %.0f ms, p95 %.0f ms, max %.0f ms "
        "(%d updates, %d ms pause included)\n",
        (long long)(size >> 10), percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 1.0), updates,
        scrivlet::LivePreview::PauseMs);
    std::printf("  last key to the new page's first paint (the new text at its top): median %.0f ms, p95 %.0f ms\n",
                percentile(firstPaint, 0.5), percentile(firstPaint, 0.95));
    std::printf("  the same page loaded from its file, navigation to painted: median %.0f ms\n",
                percentile(floor, 0.5));
    std::printf("  medians: last key to the reload %.0f ms, reload to the page received %.0f ms, to painted %.0f ms\n",
                percentile(toReload, 0.5), percentile(toAnswered, 0.5), percentile(toPainted, 0.5));
    editor.setModified(false);
    child->close();
    waitForIdle();
}

// One GET of `url` as a browser sends it, with the session `cookie`; the ms until the whole answer is in.
double fetchMs(const QString& url, const QByteArray& cookie)
{
    const QUrl address(url);
    QTcpSocket socket;
    const Stopwatch t;
    socket.connectToHost(QHostAddress::LocalHost, quint16(address.port()));
    socket.write("GET " + address.path(QUrl::FullyEncoded).toUtf8()
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n");
    QByteArray data;
    qsizetype length = -1;
    while (t.ms() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        data += socket.readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end >= 0 && length < 0) {
            const qsizetype at = data.indexOf("Content-Length:");
            length = data.mid(at + 15, data.indexOf('\r', at) - at - 15).trimmed().toLongLong() + end + 4;
        }
        if (length >= 0 && data.size() >= length)
            break;
    }
    return t.ms();
}

void typingWhilePreviewed(scrivlet::TScrivletApp& app, const QString& folder)
{
    const QString path = folder + QStringLiteral("/page-100MB.html");
    if (!writeRepeated(path, htmlLine, qsizetype(100) << 20))
        return;
    TMDIScrivletChild* child = openPage(*app.mainWindow(), path);
    scrivlet::TScrivletEdit& editor = *child->client;
    editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    std::vector<double> unpreviewed; // the same keys before the preview: the machine's own noise
    for (int key = 0; key < 200; ++key)
        unpreviewed.push_back(keystrokeMs(editor));
    const QByteArray cookie = claimCookie(app.documentContext().livePreview->launch(editor));
    const QString url = app.documentContext().livePreview->preview(editor);
    std::vector<double> keys;
    std::vector<double> fetches;
    for (int burst = 0; burst < 10; ++burst) {
        for (int key = 0; key < 20; ++key)
            keys.push_back(keystrokeMs(editor));
        // The pause: the preview's counter moves on and the page is fetched, as the browser would.
        scrivlet::testing::HeadlessChromium::spin(scrivlet::LivePreview::PauseMs + 50);
        fetches.push_back(fetchMs(url, cookie));
    }
    std::printf(
        "live preview 100 MB: keystroke with the preview open: median %.2f ms, p95 %.2f ms, max %.2f ms "
        "(%zu keys); without it: median %.2f ms, p95 %.2f ms, max %.2f ms; page fetched in the pause: "
        "median %.0f ms\n",
        percentile(keys, 0.5), percentile(keys, 0.95), percentile(keys, 1.0), keys.size(), percentile(unpreviewed, 0.5),
        percentile(unpreviewed, 0.95), percentile(unpreviewed, 1.0), percentile(fetches, 0.5));
    editor.setModified(false);
    child->close();
    waitForIdle();
}

// GETs `path` from the server at `port` `times` times, each answer read whole and dropped, on a
// thread of its own, as another program would; the bytes received.
long long fetchElsewhere(quint16 port, const QByteArray& path, const QByteArray& cookie, int times)
{
    long long total = 0;
    for (int i = 0; i < times; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0)
                ::close(fd);
            break;
        }
        const QByteArray request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\nConnection: close\r\n\r\n";
        if (::write(fd, request.constData(), std::size_t(request.size())) == request.size()) {
            static char buffer[1 << 16];
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
                total += got;
        }
        ::close(fd);
    }
    return total;
}

// The longest gap between the ticks of a 1 ms timer on the window's thread while `work` runs and a
// key is typed every 20 ms; `done` tells when the work is over.
double longestStallMs(QsciScintilla& editor, const std::function<bool()>& done)
{
    double longest = 0;
    Stopwatch sinceTick;
    Stopwatch sinceKey;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.ms());
        sinceTick = Stopwatch();
        if (sinceKey.ms() >= 20) {
            typeKey(editor);
            sinceKey = Stopwatch();
        }
    });
    tick.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return longest;
}

void bigFileWhileTyping(scrivlet::TScrivletApp& app, const QString& folder)
{
    const qsizetype size = qsizetype(250) << 20;
    if (!writeRepeated(folder + QStringLiteral("/video.mp4"), QByteArray("0123456789abcdef").repeated(4096), size))
        return;
    const QString path = folder + QStringLiteral("/page-video.html");
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly) || page.write("<!DOCTYPE html><p>video</p><video src=video.mp4></video>") < 0)
        return;
    page.close();
    TMDIScrivletChild* child = openPage(*app.mainWindow(), path);
    scrivlet::TScrivletEdit& editor = *child->client;
    editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    const QByteArray cookie = claimCookie(app.documentContext().livePreview->launch(editor));
    const QUrl url(app.documentContext().livePreview->preview(editor));
    const QByteArray video = url.path(QUrl::FullyEncoded).toUtf8().replace("page-video.html", "video.mp4");
    // The machine's own noise: the same keys and timer, nothing fetched.
    Stopwatch quiet;
    const double idle = longestStallMs(editor, [&] { return quiet.ms() > 3000; });
    std::atomic<long long> received{-1};
    const Stopwatch fetch;
    std::thread client([&] { received = fetchElsewhere(quint16(url.port()), video, cookie, 3); });
    const double busy = longestStallMs(editor, [&] { return received >= 0; });
    const double fetchMsTotal = fetch.ms();
    client.join();
    std::printf("live preview 250 MB file fetched 3 times (%lld bytes, %.0f ms) while typing: longest stall of the "
                "window %.1f ms; without the fetch %.1f ms\n",
                received.load(), fetchMsTotal, busy, idle);
    editor.setModified(false);
    child->close();
    waitForIdle();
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
    QApplication application(argc, argv);
    const int updates = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QuietDialogs dialogs;
    const std::string settings = scrivlet::settingsFilePath(dir.path().toStdString());
    scrivlet::TScrivletApp app(settings, scrivlet::readMRUSize(settings), dialogs);
    app.InitMainWindow(false);
    app.mainWindow()->showMaximized();
    waitForIdle();
    if (scrivlet::testing::HeadlessChromium::available()) {
        browserUpdates(app, dir.path(), qsizetype(100) << 10, updates);
        browserUpdates(app, dir.path(), qsizetype(1) << 20, updates);
    } else {
        std::printf("live preview: chromium and chromedriver are not installed\n");
    }
    typingWhilePreviewed(app, dir.path());
    bigFileWhileTyping(app, dir.path());
    return dialogs.messages == 0 ? 0 : 1;
}
