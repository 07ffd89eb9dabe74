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
#include <QTest>
#include <QUrl>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/commands.h"
#include "documents/livepreview.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"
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
            const qsizetype length = answer.header("Content-Length").toLongLong();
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

HttpAnswer get(quint16 port, const QByteArray& target, const QByteArray& host = "127.0.0.1")
{
    return exchange(QHostAddress::LocalHost, port,
                    "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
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
struct Site {
    explicit Site(const AppFixture& f) : folder(f.path(QStringLiteral("site"))), page(folder + "/page.html")
    {
        QDir().mkpath(folder + "/sub");
        writeFile(folder + "/pic.png", pngBytes());
        writeFile(folder + "/sub/style.css", "p{color:red}");
        writeFile(f.path(QStringLiteral("secret.txt")), "secret words");
        QFile::link(f.path(QStringLiteral("secret.txt")), folder + "/out.txt");
        QFile::link(f.dir.path(), folder + "/up");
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
    void servesUnsavedTextAndRefusesEverythingElse();
    void untitledAndOtherCharsetPages();
    void pageFollowsTypingInARealBrowser();
};

void TestLivePreview::servesUnsavedTextAndRefusesEverythingElse()
{
    AppFixture f;
    const Site site(f);
    // The command opens the page's address in the user's browser: here a recorder named by $BROWSER.
    const QString recorder = f.path(QStringLiteral("browser.sh"));
    const QString opened = f.path(QStringLiteral("opened.txt"));
    writeFile(recorder, "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + "'\n");
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("BROWSER", QFile::encodeName(recorder) + " %s");

    TMDIScrivletChild* child = f.documentArea()->OpenFile(QFile::encodeName(site.page).constData());
    QVERIFY(child);
    replaceText(*child->client, "<!DOCTYPE html><html><body><p>unsaved \xC3\xA9 text</p></body></html>");
    f.frame->routeCommand(cmd::CmLivePreview);
    QTRY_VERIFY(QFile::exists(opened));
    const QString url = QString::fromUtf8(readFile(opened));
    QVERIFY2(url.startsWith(QStringLiteral("http://127.0.0.1:")), qPrintable(url));
    QVERIFY(url.endsWith(QStringLiteral("/page.html")));
    // Again: the same address, the same server.
    QCOMPARE(f.app->documentContext().livePreview->preview(*child->client), url);

    const quint16 port = portOf(url);
    const QByteArray page = pathOf(url);
    const QByteArray base = page.left(page.lastIndexOf('/') + 1);
    const QByteArray token = page.mid(1, page.indexOf('/', 1) - 1);
    const QByteArray number = base.mid(token.size() + 2).chopped(1);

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

    struct Refusal {
        const char* what;
        QByteArray request;
        int status;
    };
    const QByteArray secretFile = QFile::encodeName(QFileInfo(f.path(QStringLiteral("secret.txt"))).fileName());
    const QByteArray wrongToken = QByteArray(token).replace(0, 1, token.startsWith('0') ? "1" : "0");
    const auto plain = [](const QByteArray& target, const QByteArray& host = "127.0.0.1") {
        return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    };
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
              405}}) {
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

    // The last previewed document closes: the server stops.
    child->client->setModified(false);
    QVERIFY(child->close());
    AppFixture::settle();
    QTRY_VERIFY(!f.app->documentContext().livePreview->isServing());
    QCOMPARE(get(port, page).status, 0);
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
    const QString url = f.app->documentContext().livePreview->preview(*untitled->client);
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
    const QString url = f.app->documentContext().livePreview->preview(editor);
    QVERIFY(!url.isEmpty());

    testing::HeadlessChromium browser;
    QVERIFY(browser.ok());
    QVERIFY(browser.open(url));
    QCOMPARE(browser.run("return document.getElementById('m').textContent").toString(), QString("first unsaved"));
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
