// The live preview: what its web server answers to a plain HTTP client (the page from memory, the
// folder's files, and every refusal), and the page as a real headless browser shows it while the
// document is typed in.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <array>
#include <sys/resource.h>
#include <sys/stat.h>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/commands.h"
#include "documents/livepreview.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "platform/descriptorlimit.h"
#include "platform/previewserver.h"
#include "support/appfixture.h"
#include "support/heapbytes.h"
#include "support/webdriver.h"

using namespace scrivlet;

namespace {

struct HttpAnswer {
    int status = 0; // 0: no answer (refused connection, closed without one)
    QByteArray headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : headers.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// Sends `request` as it is, byte for byte, and reads one answer, with the event loop running (the
// server lives in this thread).
HttpAnswer exchange(const QHostAddress& address, quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    QElapsedTimer clock;
    clock.start();
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState
           && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    HttpAnswer answer;
    if (socket.state() != QAbstractSocket::ConnectedState)
        return answer;
    socket.write(request);
    QByteArray data;
    while (clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        data += socket.readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end >= 0) {
            answer.headers = data.left(end).replace("\r", "");
            const int status = data.mid(9, 3).toInt();
            const bool bodiless = request.startsWith("HEAD ") || status == 204 || status == 304;
            const qsizetype length = bodiless ? 0 : answer.header("Content-Length").toLongLong();
            if (data.size() - end - 4 >= length) {
                answer.body = data.mid(end + 4, length);
                answer.status = data.mid(9, 3).toInt();
                return answer;
            }
        }
        if (socket.state() == QAbstractSocket::UnconnectedState)
            break;
    }
    return answer;
}

// The session cookie ("name=value") the requests of get() and plainRequest() carry, as the browser's
// would once it has been through the launcher; empty: none.
QByteArray sessionCookie;

QByteArray plainRequest(const QByteArray& target, const QByteArray& host = "127.0.0.1", const QByteArray& extra = {})
{
    const QByteArray cookie = sessionCookie.isEmpty() ? QByteArray() : "Cookie: " + sessionCookie + "\r\n";
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + cookie + extra + "Connection: close\r\n\r\n";
}

HttpAnswer get(quint16 port, const QByteArray& target, const QByteArray& host = "127.0.0.1",
               const QByteArray& extra = {})
{
    return exchange(QHostAddress::LocalHost, port, plainRequest(target, host, extra));
}

// What a launcher file leads to: the server's port, the one-time key and the page's path.
struct Launch {
    quint16 port = 0;
    QByteArray key;
    QByteArray next;
};

// Reads the launcher file at `fileUrl` as a browser would follow it.
Launch readLauncher(const QString& fileUrl)
{
    const QByteArray page = readFile(QUrl(fileUrl).toLocalFile());
    const qsizetype at = page.indexOf("href=\"") + 6;
    const QUrl address(QString::fromLatin1(page.mid(at, page.indexOf('"', at) - at).replace("&amp;", "&")));
    const QByteArray fragment = address.fragment(QUrl::FullyEncoded).toLatin1();
    const qsizetype next = fragment.indexOf("&next=");
    return {quint16(address.port()), fragment.left(next), fragment.mid(next + 6)};
}

// Exchanges the launcher's key for the session cookie as the claim page does; the cookie
// ("name=value"), or empty when refused.
QByteArray claim(const Launch& launch)
{
    const HttpAnswer answer =
        exchange(QHostAddress::LocalHost, launch.port,
                 "GET /scrivlet-claim HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Scrivlet-Key: " + launch.key
                     + "\r\nConnection: close\r\n\r\n");
    if (answer.status != 204)
        return {};
    const QByteArray set = answer.header("Set-Cookie");
    return set.left(set.indexOf(';'));
}

// A small real picture, so that a browser that loads it knows its size.
QByteArray pngBytes()
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The folder of a previewed page: the page, a picture beside it, a subfolder, and a secret outside it
// reached by a link.
// Previews `editor`'s document as a browser does: through its launcher, whose one-time key is swapped
// for the session cookie (kept in sessionCookie, empty when the swap failed).
Launch launchAndClaim(AppFixture& f, TScrivletEdit& editor)
{
    const Launch launch = readLauncher(f.app->documentContext().livePreview->launch(editor));
    sessionCookie = claim(launch);
    return launch;
}

struct Site {
    explicit Site(const AppFixture& f) : folder(f.path(QStringLiteral("site"))), page(folder + "/page.html")
    {
        QDir().mkpath(folder + "/sub");
        writeFile(folder + "/pic.png", pngBytes());
        writeFile(folder + "/sub/style.css", "p{color:red}");
        writeFile(f.path(QStringLiteral("secret.txt")), "secret words");
        QFile::link(f.path(QStringLiteral("secret.txt")), folder + "/out.txt");
        QFile::link(f.dir.path(), folder + "/up");
        // Hidden files, and links inside the folder that lead to them or to a plain file.
        QDir().mkpath(folder + "/.git");
        writeFile(folder + "/.env", "secret env");
        writeFile(folder + "/.git/config", "secret config");
        QFile::link(QStringLiteral(".env"), folder + "/env.txt");
        QFile::link(QStringLiteral(".git/config"), folder + "/config.txt");
        QFile::link(QStringLiteral(".git"), folder + "/git");
        QFile::link(QStringLiteral("sub/style.css"), folder + "/style-link.css");
        writeFile(page, "<!DOCTYPE html><html><body><p>saved text</p></body></html>");
    }
    QString folder;
    QString page;
};

// Puts `text` in place of the document's text, as the user would (one undoable edit, not saved).
void replaceText(TScrivletEdit& editor, const QByteArray& text)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SELECTALL);
    editor.SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, text.constData());
}

// The path part of `url`, as sent.
QByteArray pathOf(const QString& url)
{
    return QUrl(url).path(QUrl::FullyEncoded).toUtf8();
}

quint16 portOf(const QString& url)
{
    return quint16(QUrl(url).port());
}

} // namespace

class TestLivePreview : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { sessionCookie.clear(); }
    void servesUnsavedTextAndRefusesEverythingElse();
    void untitledAndOtherCharsetPages();
    void launcherGoesToAPrivateRuntimeFolderOnly();
    void holdsAgainstConnectionFloodsAndHugeRequests();
    void sendsBigFilesInPiecesWithRangesAndRevalidation();
    void pageFollowsTypingInARealBrowser();
};

void TestLivePreview::servesUnsavedTextAndRefusesEverythingElse()
{
    AppFixture f;
    const Site site(f);
    // The command opens a launcher in the user's browser: here a recorder named by $BROWSER, which
    // keeps the whole command line.
    const QString recorder = f.path(QStringLiteral("browser.sh"));
    const QString opened = f.path(QStringLiteral("opened.txt"));
    writeFile(recorder, "#!/bin/sh\nprintf '%s' \"$*\" > '" + QFile::encodeName(opened) + "'\n");
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("BROWSER", QFile::encodeName(recorder) + " %s");

    TMDIScrivletChild* child = f.documentArea()->OpenFile(QFile::encodeName(site.page).constData());
    QVERIFY(child);
    replaceText(*child->client, "<!DOCTYPE html><html><body><p>unsaved \xC3\xA9 text</p></body></html>");
    f.frame->routeCommand(cmd::CmLivePreview);
    QTRY_VERIFY(QFile::exists(opened));
    const QString commandLine = QString::fromUtf8(readFile(opened));
    QVERIFY2(commandLine.startsWith(QStringLiteral("file:///")), qPrintable(commandLine));
    // The launcher is the user's alone, from its first byte, in a folder that is the user's alone.
    const QString launcher = QUrl(commandLine).toLocalFile();
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(launcher).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(launcher).absolutePath()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 077, 0u);
    const Launch launch = readLauncher(commandLine);
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(launch.port) + QString::fromLatin1(launch.next);
    QVERIFY(url.endsWith(QStringLiteral("/page.html")));
    // Again: the same address, the same server.
    QCOMPARE(f.app->documentContext().livePreview->preview(*child->client), url);

    const quint16 port = portOf(url);
    const QByteArray page = pathOf(url);
    const QByteArray base = page.left(page.lastIndexOf('/') + 1);
    const QByteArray token = page.mid(1, page.indexOf('/', 1) - 1);
    const QByteArray number = base.mid(token.size() + 2).chopped(1);
    // No secret on the browser's command line, where every user can read it.
    QVERIFY(!commandLine.contains(QString::fromLatin1(token)));
    QVERIFY(!commandLine.contains(QString::fromLatin1(launch.key)));

    // The address alone, as another user could learn it, serves nothing of the user's.
    QCOMPARE(get(port, page).status, 403);
    QVERIFY(!get(port, page).body.contains("unsaved"));
    // The claim page needs no secret and holds none.
    const HttpAnswer claimPage = get(port, "/scrivlet-claim");
    QCOMPARE(claimPage.status, 200);
    QVERIFY(!claimPage.body.contains(token));
    // The key opens the session once.
    sessionCookie = claim(launch);
    QVERIFY(sessionCookie.startsWith("scrivlet-" + QByteArray::number(port) + '='));
    QVERIFY(claim(launch).isEmpty());
    // A new launch: a new launcher in place of the old one, whose cookie scripts cannot read.
    const QString relaunched = f.app->documentContext().livePreview->launch(*child->client);
    QVERIFY(!QFile::exists(launcher));
    const Launch again = readLauncher(relaunched);
    QCOMPARE(again.next, launch.next);
    const HttpAnswer claimed =
        exchange(QHostAddress::LocalHost, port,
                 "GET /scrivlet-claim HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Scrivlet-Key: " + again.key + "\r\n\r\n");
    QCOMPARE(claimed.status, 204);
    QCOMPARE(claimed.header("Set-Cookie"), sessionCookie + "; HttpOnly; SameSite=Strict; Path=/");

    const HttpAnswer served = get(port, page);
    QCOMPARE(served.status, 200);
    QCOMPARE(served.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
    QVERIFY(served.body.startsWith("<!DOCTYPE html><html><body><p>unsaved \xC3\xA9 text</p><script>"));
    QVERIFY(served.body.endsWith("</script></body></html>"));
    QCOMPARE(served.header("Referrer-Policy"), QByteArray("no-referrer"));
    // The script went into the answer only: the document and its file are as they were.
    QVERIFY(!documentBytes(*child->client).contains("<script>"));
    QVERIFY(readFile(site.page).contains("saved text"));

    const HttpAnswer picture = get(port, base + "pic.png");
    QCOMPARE(picture.status, 200);
    QCOMPARE(picture.header("Content-Type"), QByteArray("image/png"));
    QCOMPARE(picture.body, pngBytes());
    QCOMPARE(get(port, base + "sub/style.css").header("Content-Type"), QByteArray("text/css"));
    // A link inside the folder to a plain file inside it is followed.
    QCOMPARE(get(port, base + "style-link.css").body, QByteArray("p{color:red}"));

    struct Refusal {
        const char* what;
        QByteArray request;
        int status;
    };
    const QByteArray secretFile = QFile::encodeName(QFileInfo(f.path(QStringLiteral("secret.txt"))).fileName());
    const QByteArray wrongToken = QByteArray(token).replace(0, 1, token.startsWith('0') ? "1" : "0");
    const auto plain = [](const QByteArray& target, const QByteArray& host = "127.0.0.1") {
        return plainRequest(target, host);
    };
    const auto withCookie = [&page](const QByteArray& cookie) {
        return "GET " + page + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\nConnection: close\r\n\r\n";
    };
    const QByteArray session = sessionCookie.mid(sessionCookie.indexOf('=') + 1);
    for (const Refusal& r : std::initializer_list<Refusal>{
             {"dot-dot", plain(base + "../" + secretFile), 404},
             {"dot-dot deeper", plain(base + "sub/../../" + secretFile), 404},
             {"encoded dot-dot", plain(base + "%2e%2e/" + secretFile), 404},
             {"encoded dot-dot, capitals", plain(base + "sub/%2E%2E/%2E%2E/" + secretFile), 404},
             {"encoded slash", plain(base + "sub%2f..%2f..%2f" + secretFile), 404},
             {"link out of the folder", plain(base + "out.txt"), 404},
             {"folder link out of the folder", plain(base + "up/" + secretFile), 404},
             {"folder listing", plain(base + "sub/"), 404},
             {"folder without slash", plain(base + "sub"), 404},
             {"wrong token", plain("/" + wrongToken + "/" + number + "/page.html"), 404},
             {"no token", plain("/" + number + "/page.html"), 404},
             {"other document", plain("/" + token + "/999/page.html"), 404},
             {"foreign host", plain(page, "evil.example"), 421},
             {"foreign host at the port", plain(page, "evil.example:" + QByteArray::number(port)), 421},
             {"rebinding name of loopback", plain(page, "127.0.0.1.evil.example"), 421},
             {"no host", "GET " + page + " HTTP/1.0\r\n\r\n", 421},
             {"post", "POST " + page + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
              405},
             {"hidden file", plain(base + ".env"), 404},
             {"link to a hidden file", plain(base + "env.txt"), 404},
             {"link into a hidden folder", plain(base + "config.txt"), 404},
             {"folder link to a hidden folder", plain(base + "git/config"), 404},
             {"no session", withCookie("other=1"), 403},
             {"wrong session",
              withCookie("scrivlet-" + QByteArray::number(port) + "="
                         + QByteArray(session).replace(0, 1, session.startsWith('0') ? "1" : "0")),
              403},
             {"page of another port of this machine",
              "GET " + page + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + sessionCookie
                  + "\r\nSec-Fetch-Site: same-site\r\nConnection: close\r\n\r\n",
              403},
             {"session of another port", withCookie("scrivlet-" + QByteArray::number(port + 1) + "=" + session), 403},
             {"spent key",
              "GET /scrivlet-claim HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Scrivlet-Key: " + launch.key + "\r\n\r\n", 403},
             {"body of a terabyte", "POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1099511627776\r\n\r\n",
              413},
             {"chunked body", "POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
              400},
             {"body on a GET", "GET " + page + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello",
              413}}) {
        const HttpAnswer answer = exchange(QHostAddress::LocalHost, port, r.request);
        QVERIFY2(answer.status == r.status,
                 qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(r.what)).arg(answer.status)));
        QVERIFY2(!answer.body.contains("secret"), r.what);
        QVERIFY2(!answer.body.contains("pic.png"), r.what);
    }

    // Nothing listens on the machine's other addresses.
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (!address.isLoopback())
            QCOMPARE(exchange(address, port, plain(page)).status, 0);

    // The last previewed document closes: the server stops, and so do the connections it still has.
    std::array<QTcpSocket, 3> held;
    for (QTcpSocket& socket : held) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
    }
    held[0].write(plainRequest(page).replace("Connection: close", "Connection: keep-alive"));
    QTRY_VERIFY(held[0].bytesAvailable() > 0); // answered, and kept open for the next request
    child->client->setModified(false);
    QVERIFY(child->close());
    AppFixture::settle();
    QTRY_VERIFY(!f.app->documentContext().livePreview->isServing());
    QCOMPARE(get(port, page).status, 0);
    for (QTcpSocket& socket : held)
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!QFile::exists(QUrl(relaunched).toLocalFile())); // its launcher went with it
}

void TestLivePreview::untitledAndOtherCharsetPages()
{
    AppFixture f;
    // An untitled page's relative links resolve in the start folder, the program's current folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(f.dir.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    writeFile(f.path(QStringLiteral("start.png")), pngBytes());
    TMDIScrivletChild* untitled = f.documentArea()->OpenFile(nullptr);
    QVERIFY(untitled);
    replaceText(*untitled->client, "<p>new page</p><img src=start.png>");
    const Launch launch = launchAndClaim(f, *untitled->client);
    QVERIFY(!sessionCookie.isEmpty());
    const QString url = f.app->documentContext().livePreview->preview(*untitled->client);
    QCOMPARE(url, QStringLiteral("http://127.0.0.1:%1").arg(launch.port) + QString::fromLatin1(launch.next));
    QVERIFY2(url.endsWith(QStringLiteral("/untitled.html")), qPrintable(url));
    const QByteArray page = pathOf(url);
    const QByteArray base = page.left(page.lastIndexOf('/') + 1);
    const HttpAnswer served = get(portOf(url), page);
    QCOMPARE(served.status, 200);
    QVERIFY(served.body.startsWith("<p>new page</p><img src=start.png><script>"));
    QCOMPARE(get(portOf(url), base + "start.png").body, pngBytes());

    // A page in another charset is held as UTF-8 text, and goes out as that text, named UTF-8: the
    // header outranks the page's own declaration, which still names the charset of its file.
    const QString file = f.path(QStringLiteral("czech.html"));
    writeFile(file, "<meta charset=windows-1250><p>\xE8"
                    "esky</p>");
    TMDIScrivletChild* child = f.documentArea()->OpenFile(QFile::encodeName(file).constData());
    QVERIFY(child);
    const QString address = f.app->documentContext().livePreview->preview(*child->client);
    const HttpAnswer answer = get(portOf(address), pathOf(address));
    QCOMPARE(answer.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
    QVERIFY(answer.body.startsWith(QStringLiteral("<meta charset=windows-1250><p>\u010Desky</p><script>").toUtf8()));
}

void TestLivePreview::launcherGoesToAPrivateRuntimeFolderOnly()
{
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    const auto back = qScopeGuard([&] {
        if (previous.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previous);
    });
    struct Case {
        const char* what;
        QFile::Permissions permissions;
        bool used;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const Case& c : std::initializer_list<Case>{
             {"the user's alone", owner, true},
             {"others may read it", owner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther,
              false}}) {
        QString folder;
        const QTemporaryDir outside; // outlives the program, as a session's runtime folder does
        const QString runtime = outside.filePath(QStringLiteral("runtime"));
        {
            AppFixture f;
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(QFile::setPermissions(runtime, c.permissions));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            const QString page = f.path(QStringLiteral("page.html"));
            writeFile(page, "<p>x</p>");
            TMDIScrivletChild* child = f.documentArea()->OpenFile(QFile::encodeName(page).constData());
            QVERIFY(child);
            const QString launcher = QUrl(f.app->documentContext().livePreview->launch(*child->client)).toLocalFile();
            QVERIFY2(QFile::exists(launcher), c.what);
            folder = QFileInfo(launcher).absolutePath();
            QVERIFY2((folder == runtime) == c.used, qPrintable(folder));
            struct stat status {};
            QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
            QVERIFY2((status.st_mode & 077) == 0, c.what);
            if (!c.used)
                QVERIFY(!QFile::exists(runtime + '/' + QFileInfo(launcher).fileName()));
        }
        // The program is gone: so are the launcher and a folder it made.
        QVERIFY2(QFileInfo::exists(folder) == c.used, qPrintable(folder));
        if (c.used)
            QVERIFY(QDir(folder).entryList({QStringLiteral("scrivlet-preview-*")}, QDir::Files).isEmpty());
    }
}

void TestLivePreview::holdsAgainstConnectionFloodsAndHugeRequests()
{
    // The program starts by raising its descriptor limit as far as it may go.
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit lowered{std::min<rlim_t>(1024, limit.rlim_max), limit.rlim_max};
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    QCOMPARE(raiseDescriptorLimit(), static_cast<unsigned long long>(limit.rlim_max));
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
    QCOMPARE(limit.rlim_cur, limit.rlim_max);

    AppFixture f;
    const Site site(f);
    TMDIScrivletChild* child = f.documentArea()->OpenFile(QFile::encodeName(site.page).constData());
    QVERIFY(child);
    const Launch launch = launchAndClaim(f, *child->client);
    QVERIFY(!sessionCookie.isEmpty());
    const quint16 port = launch.port;

    // Another local user opens 1,100 connections and sends a byte on each, never a whole head: all but
    // MaxConnections are closed at once, and those after IdleMs; then the page is served again. (The
    // byte makes the kernel reset the connections that never left the full accept queue, which would
    // otherwise look open from this side only.)
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 1100; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket* socket = idle.back().get();
        connect(socket, &QTcpSocket::connected, socket, [socket] { socket->write("G"); });
        socket->connectToHost(QHostAddress::LocalHost, port);
    }
    const auto open = [&idle] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
            return socket->state() != QAbstractSocket::UnconnectedState;
        });
    };
    // Generous waits: a loaded machine may drop a first SYN or two, whose retries come seconds later.
    QTRY_VERIFY_WITH_TIMEOUT(open() <= PreviewServer::MaxConnections, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(open(), 0, PreviewServer::IdleMs + 60000);
    QCOMPARE(get(port, launch.next).status, 200);

    // Ten megabytes of header: refused (431) or cut off after the first bytes, never read whole.
    QTcpSocket flood;
    flood.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(flood.waitForConnected(5000));
    flood.write("GET " + launch.next + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX: " + QByteArray(10 << 20, 'a'));
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT((answer += flood.readAll(), flood.state() == QAbstractSocket::UnconnectedState), 20000);
    QVERIFY2(answer.isEmpty() || answer.startsWith("HTTP/1.1 431"), answer.left(40).constData());
    // A huge announced body is refused at its head, and the connection closed without reading it.
    const HttpAnswer huge = exchange(
        QHostAddress::LocalHost, port, "POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1099511627776\r\n\r\n");
    QCOMPARE(huge.status, 413);
    QCOMPARE(huge.header("Connection"), QByteArray("close"));
    QCOMPARE(get(port, launch.next).status, 200);
}

void TestLivePreview::sendsBigFilesInPiecesWithRangesAndRevalidation()
{
    AppFixture f;
    const Site site(f);
    // A big file of the folder, mostly a hole (quick to make), with known bytes at its end.
    const qint64 size = qint64(200) << 20;
    {
        QFile video(site.folder + "/video.mp4");
        QVERIFY(video.open(QIODevice::WriteOnly));
        QVERIFY(video.resize(size - 3));
        QVERIFY(video.seek(size - 3));
        QCOMPARE(video.write("END"), 3);
    }
    TMDIScrivletChild* child = f.documentArea()->OpenFile(QFile::encodeName(site.page).constData());
    QVERIFY(child);
    const Launch launch = launchAndClaim(f, *child->client);
    QVERIFY(!sessionCookie.isEmpty());
    const quint16 port = launch.port;
    const QByteArray base = launch.next.left(launch.next.lastIndexOf('/') + 1);

    // The whole file, read as it comes and dropped: the program never holds it (it grows by far
    // less than the file while sending it), and every byte arrives.
    const long long before = heapBytes();
    qint64 most = before;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(plainRequest(base + "video.mp4"));
    QByteArray head;
    QByteArray last;
    qint64 received = 0;
    qint64 length = -1;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000 && (length < 0 || received < length)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QByteArray data = socket.readAll();
        if (length < 0) {
            head += data;
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            data = head.mid(end + 4);
            head.truncate(end);
            const qsizetype at = head.indexOf("Content-Length: ") + 16;
            length = head.mid(at, head.indexOf('\r', at) - at).toLongLong();
        }
        received += data.size();
        last = (last + data).right(3);
        most = std::max(most, heapBytes());
        if (socket.state() == QAbstractSocket::UnconnectedState && socket.bytesAvailable() == 0)
            break;
    }
    QVERIFY2(head.startsWith("HTTP/1.1 200"), head.constData());
    QCOMPARE(length, size);
    QCOMPARE(received, size);
    QCOMPARE(last, QByteArray("END"));
    QVERIFY2(most - before < size / 4, qPrintable(QStringLiteral("grew by %1 KiB").arg((most - before) >> 10)));

    // Pieces of it, and answers a browser's cache can revalidate.
    const HttpAnswer tail = get(port, base + "video.mp4", "127.0.0.1", "Range: bytes=-3\r\n");
    QCOMPARE(tail.status, 206);
    QCOMPARE(tail.body, QByteArray("END"));
    QCOMPARE(tail.header("Content-Range"), "bytes " + QByteArray::number(size - 3) + '-' + QByteArray::number(size - 1)
                                               + '/' + QByteArray::number(size));
    const HttpAnswer start = get(port, base + "video.mp4", "127.0.0.1", "Range: bytes=0-9\r\n");
    QCOMPARE(start.status, 206);
    QCOMPARE(start.body, QByteArray(10, '\0'));
    const HttpAnswer beyond =
        get(port, base + "video.mp4", "127.0.0.1", "Range: bytes=" + QByteArray::number(size) + "-\r\n");
    QCOMPARE(beyond.status, 416);
    QCOMPARE(beyond.header("Content-Range"), "bytes */" + QByteArray::number(size));

    const HttpAnswer picture = get(port, base + "pic.png");
    QCOMPARE(picture.status, 200);
    const QByteArray tag = picture.header("ETag");
    const QByteArray modified = picture.header("Last-Modified");
    QVERIFY(!tag.isEmpty());
    QVERIFY(!modified.isEmpty());
    struct Revalidation {
        const char* what;
        QByteArray extra;
        int status;
    };
    for (const Revalidation& r : std::initializer_list<Revalidation>{
             {"same tag", "If-None-Match: " + tag + "\r\n", 304},
             {"same date", "If-Modified-Since: " + modified + "\r\n", 304},
             {"other tag", "If-None-Match: \"other\"\r\n", 200},
             {"older date", "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT\r\n", 200}}) {
        const HttpAnswer answer = get(port, base + "pic.png", "127.0.0.1", r.extra);
        QVERIFY2(answer.status == r.status, r.what);
        QCOMPARE(answer.body, r.status == 304 ? QByteArray() : pngBytes());
    }
    // HEAD: the headers of the answer, its length, and no body.
    const HttpAnswer headOnly =
        exchange(QHostAddress::LocalHost, port,
                 "HEAD " + base + "video.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + sessionCookie
                     + "\r\nConnection: close\r\n\r\n");
    QCOMPARE(headOnly.status, 200);
    QCOMPARE(headOnly.header("Content-Length"), QByteArray::number(size));
}

void TestLivePreview::pageFollowsTypingInARealBrowser()
{
    if (!testing::HeadlessChromium::available())
        QSKIP("chromium and chromedriver are not installed");
    AppFixture f;
    const Site site(f);
    TMDIScrivletChild* child = f.documentArea()->OpenFile(QFile::encodeName(site.page).constData());
    QVERIFY(child);
    TScrivletEdit& editor = *child->client;
    // A tall page, so that it can be scrolled, with a picture beside it.
    const QByteArray tall = "<div style=\"height:5000px\">tall</div>";
    replaceText(editor,
                "<!DOCTYPE html><html><body><p id=m>first unsaved</p><img src=\"pic.png\">" + tall + "</body></html>");
    // The browser starts at the launcher, as the command starts it, and goes on to the page.
    const QString launcher = f.app->documentContext().livePreview->launch(editor);
    QVERIFY(launcher.startsWith(QStringLiteral("file:///")));
    const QString url = f.app->documentContext().livePreview->preview(editor);

    testing::HeadlessChromium browser;
    QVERIFY(browser.ok());
    QVERIFY(browser.open(launcher));
    QTRY_COMPARE_WITH_TIMEOUT(browser.run("return location.href").toString(), url, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(browser.run("var m=document.getElementById('m');return m?m.textContent:''").toString(),
                              QString("first unsaved"), 30000);
    // The page's scripts cannot read the session.
    QCOMPARE(browser.run("return document.cookie").toString(), QString());
    QTRY_COMPARE(browser.run("var i=document.images[0];return i.complete?i.naturalWidth:-1").toInt(), 7);
    QCOMPARE(browser.run("window.scrollTo(0,1500);return window.scrollY").toInt(), 1500);

    // Typing, not saved: the page follows without anyone reloading it, at the same place.
    editor.setFocus();
    const Position at = Position(documentBytes(editor).indexOf("first unsaved") + 5);
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at));
    QTest::keyClicks(&editor, QStringLiteral(" typed"));
    const auto shown = [&] {
        return browser.run("var m=document.getElementById('m');return m?m.textContent:''").toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QString("first typed unsaved"), 5000);
    QTRY_COMPARE(browser.run("return window.scrollY").toInt(), 1500);
    QVERIFY(isModified(editor));

    // A save updates it too.
    const unsigned long long before = f.app->documentContext().livePreview->version(editor);
    f.frame->routeCommand(cmd::CmFileSave);
    QVERIFY(!isModified(editor));
    QCOMPARE(f.app->documentContext().livePreview->version(editor), before + 1);
    QTRY_COMPARE(browser.run("return document.documentElement.outerHTML.split('<script>').length").toInt(), 2);
}

QTEST_MAIN(TestLivePreview)
#include "tst_livepreview.moc"
