#pragma once

// A headless Chromium driven through chromedriver's WebDriver HTTP interface, for tests and benchmarks
// that must see a page as a real browser renders it. Every wait spins the caller's event loop, so a
// server in the same process goes on answering the browser meanwhile.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

namespace scrivlet::testing {

class HeadlessChromium {
public:
    // Whether chromedriver and chromium are installed.
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty() && !chromiumPath().isEmpty();
    }

    static QString chromiumPath()
    {
        for (const QString& name : {QStringLiteral("chromium"), QStringLiteral("chromium-browser")})
            if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty())
                return path;
        return {};
    }

    // Starts chromedriver and a headless browser session; `ok()` tells whether it worked.
    HeadlessChromium()
    {
        QTcpServer probe; // a free port for chromedriver
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return;
        port_ = probe.serverPort();
        probe.close();
        driver_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver_.setStandardOutputFile(QProcess::nullDevice());
        driver_.start(QStandardPaths::findExecutable(QStringLiteral("chromedriver")),
                      {QStringLiteral("--port=%1").arg(port_)});
        if (!driver_.waitForStarted())
            return;
        QDeadlineTimer ready(10000);
        while (!ready.hasExpired() && !call("GET", "/status", {}).value("value").toObject().value("ready").toBool())
            spin(100);
        const QJsonObject options{
            {"binary", chromiumPath()},
            {"args", QJsonArray{"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                                "--no-first-run", "--window-size=1000,700", "--user-data-dir=" + profile()}}};
        const QJsonObject capabilities{
            {"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"goog:chromeOptions", options}}}}}};
        session_ = call("POST", "/session", capabilities).value("value").toObject().value("sessionId").toString();
    }

    ~HeadlessChromium()
    {
        if (!session_.isEmpty())
            call("DELETE", "/session/" + session_, {});
        driver_.terminate();
        if (!driver_.waitForFinished(5000))
            driver_.kill();
        driver_.waitForFinished();
    }

    bool ok() const { return !session_.isEmpty(); }

    // Loads `url` and waits until the page has loaded.
    bool open(const QString& url)
    {
        const QJsonValue value = call("POST", path("/url"), QJsonObject{{"url", url}}).value("value");
        return !value.toObject().contains("error");
    }

    // Runs `script` (a function body: "return ...") in the page and gives its result.
    QJsonValue run(const QString& script)
    {
        return call("POST", path("/execute/sync"), QJsonObject{{"script", script}, {"args", QJsonArray{}}})
            .value("value");
    }

    // Lets the event loop run for `ms`.
    static void spin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
    }

    // Runs `script` asynchronously: it ends by calling its last argument; waits for that.
    QJsonValue runAsync(const QString& script)
    {
        return call("POST", path("/execute/async"), QJsonObject{{"script", script}, {"args", QJsonArray{}}})
            .value("value");
    }

private:
    QString path(const QString& tail) const { return "/session/" + session_ + tail; }

    QString profile() const { return profile_.path(); }

    // One WebDriver call, waited for with the event loop running; an empty object on failure.
    QJsonObject call(const QByteArray& verb, const QString& tail, const QJsonObject& body)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(tail)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setTransferTimeout(60000);
        QNetworkReply* reply = network_.sendCustomRequest(
            request, verb, verb == "GET" || verb == "DELETE" ? QByteArray() : QJsonDocument(body).toJson());
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    QNetworkAccessManager network_;
    QProcess driver_;
    quint16 port_ = 0;
    QString session_;
    QTemporaryDir profile_; // the browser's own settings, gone afterwards
};

} // namespace scrivlet::testing
