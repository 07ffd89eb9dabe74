// Browser preview with real programs: a recording "browser" started directly, the desktop's default
// web browser found in real desktop entries and mimeapps.list, and the file's handler through the real
// xdg-open.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/commands.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// A browser stand-in: writes its working folder and then each argument on a line of `record`.
QString makeRecorder(const QString& path, const QString& record)
{
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + record.toLocal8Bit()
                        + ".tmp'\nmv '" + record.toLocal8Bit() + ".tmp' '" + record.toLocal8Bit() + "'\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                    | QFileDevice::ExeOther);
    return path;
}

QStringList recorded(const QString& record)
{
    QString text = QString::fromLocal8Bit(readFile(record));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void replaceText(TScrivletEdit& editor, const char* text)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, text);
}

} // namespace

class TestBrowserView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Scrivlet")); }

    // The document is saved first, then the program gets its path as one argument, shell characters
    // and blanks untouched, and no shell runs the name.
    void externalBrowserGetsThePathAsOneWord()
    {
        AppFixture f;
        const QString record = f.path(QStringLiteral("record.txt"));
        f.app->settings().SysBrowser = false;
        f.app->settings().BrowserPath =
            QFile::encodeName(makeRecorder(f.path(QStringLiteral("my browser/view er")), record)).toStdString();
        const QString docDir = f.path(QStringLiteral("my docs"));
        QDir().mkpath(docDir);
        const QString doc = docDir + QStringLiteral("/a;touch pwned.htm");
        QVERIFY(writeFile(doc, "<p>old</p>\n"));
        f.client()->OpenFile(QFile::encodeName(doc).constData());
        replaceText(*f.editor(), "<p>new</p>\n");

        f.dialogs.messageAnswers = {QMessageBox::Yes};
        f.frame->routeCommand(cmd::CmBrowserView);

        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Scrivlet"));
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Save File Before Continuing?"));
        QCOMPARE(f.dialogs.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(f.dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(readFile(doc), QByteArray("<p>new</p>\n"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        const QStringList got = recorded(record);
        QCOMPARE(got.mid(1), QStringList{doc});
        QVERIFY(!QFile::exists(QDir(got.value(0)).filePath(QStringLiteral("pwned.htm"))));
        QVERIFY(!QFile::exists(docDir + QStringLiteral("/pwned.htm")));
        QVERIFY(f.child()->isVisible());
    }

    // An unchanged document is asked about too; No saves nothing and starts nothing.
    void noSavesNothingAndStartsNothing()
    {
        AppFixture f;
        const QString record = f.path(QStringLiteral("record.txt"));
        f.app->settings().SysBrowser = false;
        f.app->settings().BrowserPath = QFile::encodeName(makeRecorder(f.path(QStringLiteral("rec")), record)).toStdString();
        const QString doc = f.path(QStringLiteral("page.htm"));
        QVERIFY(writeFile(doc, "<p>old</p>\n"));
        f.client()->OpenFile(QFile::encodeName(doc).constData());
        replaceText(*f.editor(), "<p>changed</p>\n");

        f.dialogs.messageAnswers = {QMessageBox::No};
        f.frame->routeCommand(cmd::CmBrowserView);
        QCOMPARE(f.dialogs.messages.size(), 1);
        QTest::qWait(500); // give a wrongly started program time to show itself
        QVERIFY(!QFile::exists(record));
        QCOMPARE(readFile(doc), QByteArray("<p>old</p>\n"));
        QVERIFY(isModified(*f.editor()));
    }

    // A document that was never saved gets its name from the save-as dialog, and the browser that name.
    void untitledDocumentIsSavedUnderTheChosenName()
    {
        AppFixture f;
        const QString record = f.path(QStringLiteral("record.txt"));
        f.app->settings().SysBrowser = false;
        f.app->settings().BrowserPath = QFile::encodeName(makeRecorder(f.path(QStringLiteral("rec")), record)).toStdString();
        f.client()->OpenFile(nullptr);
        replaceText(*f.editor(), "<h1>fresh</h1>\n");
        const QString doc = f.path(QStringLiteral("fresh page.htm"));
        f.dialogs.saveAnswers = {doc};
        f.dialogs.messageAnswers = {QMessageBox::Yes};

        f.frame->routeCommand(cmd::CmBrowserView);
        QCOMPARE(f.dialogs.saveRequests.size(), 1);
        QCOMPARE(readFile(doc), QByteArray("<h1>fresh</h1>\n"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QCOMPARE(recorded(record).mid(1), QStringList{doc});
    }

    // A browser that cannot start is reported, and the document stays as saved.
    void browserThatCannotStartIsReported_data()
    {
        QTest::addColumn<bool>("sysBrowser");
        QTest::addColumn<QString>("browserPath");
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no such program (was silent)")
            << false << QStringLiteral("/nonexistent/browser") << false
            << QStringLiteral("Unable to start the browser /nonexistent/browser.");
        QTest::newRow("empty program (was silent)")
            << false << QString() << false
            << QStringLiteral("Unable to start the browser: no browser program is set in the options.");
        QTest::newRow("desktop browser, no file name (was silent)")
            << true << QString() << true
            << QStringLiteral("Unable to start the browser: the document has no file name.");
    }

    void browserThatCannotStartIsReported()
    {
        QFETCH(bool, sysBrowser);
        QFETCH(QString, browserPath);
        QFETCH(bool, untitled);
        QFETCH(QString, expected);
        AppFixture f;
        f.app->settings().SysBrowser = sysBrowser;
        f.app->settings().BrowserPath = QFile::encodeName(browserPath).toStdString();
        const QString doc = f.path(QStringLiteral("page.htm"));
        if (untitled) {
            f.client()->OpenFile(nullptr);
            f.dialogs.saveAnswers = {QString()}; // the save-as dialog is cancelled
            replaceText(*f.editor(), "<p>x</p>\n");
        } else {
            QVERIFY(writeFile(doc, "<p>x</p>\n"));
            f.client()->OpenFile(QFile::encodeName(doc).constData());
        }
        f.dialogs.messageAnswers = {QMessageBox::Yes};
        f.frame->routeCommand(cmd::CmBrowserView);

        QCOMPARE(f.dialogs.messages.size(), 2);
        QCOMPARE(f.dialogs.messages[1].caption, QStringLiteral("Scrivlet"));
        QCOMPARE(f.dialogs.messages[1].text, expected);
        if (!untitled) {
            QCOMPARE(readFile(doc), QByteArray("<p>x</p>\n"));
            QVERIFY(!isModified(*f.editor()));
        }
    }

    // The external browser's setting is a command line: the browser's own arguments come first, the
    // document's absolute path is always the last word, even for a relative recent-file entry that
    // looks like an option.
    void externalBrowserTakesItsOwnArguments_data()
    {
        QTest::addColumn<QString>("browserPath"); // "REC" stands for the recorder's quoted path
        QTest::addColumn<QString>("docName");     // opened relative to the start folder
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("arguments made part of the program name")
            << QStringLiteral("REC --private-window") << QStringLiteral("page.htm")
            << QStringList{QStringLiteral("--private-window")};
        QTest::newRow("quoted argument split, escaped quote kept")
            << QStringLiteral("REC \"a b\" 'c\"d' e\\ f") << QStringLiteral("page.htm")
            << QStringList{QStringLiteral("a b"), QStringLiteral("c\"d"), QStringLiteral("e f")};
        QTest::newRow("relative name handed over as an option")
            << QStringLiteral("REC") << QStringLiteral("--help.htm") << QStringList();
    }

    void externalBrowserTakesItsOwnArguments()
    {
        QFETCH(QString, browserPath);
        QFETCH(QString, docName);
        QFETCH(QStringList, arguments);
        AppFixture f;
        const QString record = f.path(QStringLiteral("record.txt"));
        const QString recorder = makeRecorder(f.path(QStringLiteral("my browser/rec")), record);
        f.app->settings().SysBrowser = false;
        f.app->settings().BrowserPath =
            QFile::encodeName(browserPath.replace(QStringLiteral("REC"), QLatin1Char('\'') + recorder + QLatin1Char('\'')))
                .toStdString();
        const QString doc = f.path(docName);
        QVERIFY(writeFile(doc, "<p>x</p>\n"));
        const QString before = QDir::currentPath();
        auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        QVERIFY(QDir::setCurrent(f.dir.path()));
        f.client()->OpenFile(QFile::encodeName(docName).constData()); // as a recent-file entry names it
        f.dialogs.messageAnswers = {QMessageBox::Yes};
        f.frame->routeCommand(cmd::CmBrowserView);

        QCOMPARE(f.dialogs.messages.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QCOMPARE(recorded(record).mid(1), arguments + QStringList{QFileInfo(doc).absoluteFilePath()});
    }

    // The system browser is the user's web browser, given the file's URL: $BROWSER when it names one,
    // else the desktop's default web browser (the handler of http links, whatever handles HTML files),
    // and the desktop's handler for the file only when no browser is known.
    void systemBrowserIsTheDefaultWebBrowser_data()
    {
        QTest::addColumn<QByteArray>("browserVariable"); // "REC" stands for the recorder's quoted path
        QTest::addColumn<bool>("httpHandler");
        QTest::addColumn<QString>("expected"); // first recorded word; "URL" or "PATH" of the document
        QTest::newRow("the HTML editor opened instead of the web browser")
            << QByteArray() << true << QStringLiteral("URL");
        QTest::newRow("$BROWSER ignored; its missing first entry taken")
            << QByteArray("/nonexistent/browser:REC --new-tab 'at %s'") << true << QStringLiteral("--new-tab");
        QTest::newRow("no web browser known: the file's handler not asked")
            << QByteArray() << false << QStringLiteral("PATH");
    }

    void systemBrowserIsTheDefaultWebBrowser()
    {
        QFETCH(QByteArray, browserVariable);
        QFETCH(bool, httpHandler);
        QFETCH(QString, expected);
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            QSKIP("xdg-open is not installed (xdg-utils)");
        // The desktop's folders are read once per process, as a session sets them before a program
        // starts: each row runs in a fresh process of this test, which sets them before the preview.
        if (!qEnvironmentVariableIsSet("SCRIVLET_TEST_ROW_PROCESS")) {
            QProcess row;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("SCRIVLET_TEST_ROW_PROCESS"), QStringLiteral("1"));
            row.setProcessEnvironment(environment);
            row.setProcessChannelMode(QProcess::MergedChannels);
            const QString function = QStringLiteral("systemBrowserIsTheDefaultWebBrowser");
            row.start(QCoreApplication::applicationFilePath(),
                      {function + QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag())});
            QVERIFY(row.waitForFinished(60000));
            const QByteArray output = row.readAll();
            QVERIFY2(row.exitStatus() == QProcess::NormalExit && row.exitCode() == 0, output.constData());
            QVERIFY2(output.contains("PASS   : TestBrowserView::" + function.toLatin1()), output.constData());
            return;
        }
        AppFixture f;
        const QString home = f.path(QStringLiteral("home"));
        // The browser's entry lies in a system data folder, where a distribution installs browsers.
        const QString data = f.path(QStringLiteral("sysdata"));
        const QString browserRecord = f.path(QStringLiteral("browser.txt"));
        const QString editorRecord = f.path(QStringLiteral("editor.txt"));
        const QString browser = makeRecorder(f.path(QStringLiteral("web browser/run")), browserRecord);
        const QString editor = makeRecorder(home + QStringLiteral("/bin/editor"), editorRecord);
        QDir().mkpath(home + QStringLiteral("/.config"));
        QDir().mkpath(home + QStringLiteral("/.local/share/applications"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        QVERIFY(writeFile(home + QStringLiteral("/.local/share/applications/editor.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + editor.toLocal8Bit()
                              + " %f\nMimeType=text/html;\n"));
        QByteArray defaults = "[Default Applications]\ntext/html=editor.desktop\n";
        if (httpHandler) {
            // Quoted per the desktop entry rules, with a field code that stands for nothing (no icon).
            QVERIFY(writeFile(data + QStringLiteral("/applications/web.desktop"),
                              "[Desktop Entry]\nType=Application\nName=Web\nExec=\""
                                  + browser.toLocal8Bit() + "\" %i %U\nMimeType=x-scheme-handler/http;\n"));
            defaults += "x-scheme-handler/http=web.desktop\n";
        }
        QVERIFY(writeFile(home + QStringLiteral("/.config/mimeapps.list"), defaults));

        const QByteArray keep[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                   "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER", "DISPLAY", "WAYLAND_DISPLAY"};
        QList<QPair<QByteArray, QByteArray>> saved;
        for (const QByteArray& name : keep)
            if (qEnvironmentVariableIsSet(name.constData()))
                saved.append({name, qgetenv(name.constData())});
        auto restore = qScopeGuard([&] {
            for (const QByteArray& name : keep)
                qunsetenv(name.constData());
            for (const auto& [name, value] : saved)
                qputenv(name.constData(), value);
        });
        for (const QByteArray& name : keep)
            qunsetenv(name.constData());
        qputenv("HOME", QFile::encodeName(home));
        qputenv("DISPLAY", ":0"); // xdg-open consults the desktop's handlers only for a graphical session
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data));
        if (!browserVariable.isEmpty())
            qputenv("BROWSER", browserVariable.replace("REC", "'" + QFile::encodeName(browser) + "'"));

        f.app->settings().SysBrowser = true;
        f.app->settings().BrowserPath = "/nonexistent/not-this-one";
        const QString doc = f.path(QStringLiteral("my page #1.htm"));
        QVERIFY(writeFile(doc, "<html><body>hi</body></html>\n"));
        f.client()->OpenFile(QFile::encodeName(doc).constData());
        f.dialogs.messageAnswers = {QMessageBox::Yes};
        f.frame->routeCommand(cmd::CmBrowserView);

        QCOMPARE(f.dialogs.messages.size(), 1);
        const QString url = QString::fromLatin1(QUrl::fromLocalFile(doc).toEncoded());
        QVERIFY(url.contains(QStringLiteral("my%20page%20%231.htm")));
        if (expected == QLatin1String("PATH")) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(editorRecord), 20000);
            QCOMPARE(recorded(editorRecord).mid(1), QStringList{doc});
            QVERIFY(!QFile::exists(browserRecord));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(browserRecord), 20000);
        const QStringList got = recorded(browserRecord).mid(1);
        if (expected == QLatin1String("URL")) // a launcher may hand a program a local file by its path
            QVERIFY2(got == QStringList{url} || got == QStringList{doc}, qPrintable(got.join(QLatin1Char('|'))));
        else
            QCOMPARE(got, (QStringList{expected, QStringLiteral("at ") + url}));
        QTest::qWait(300); // give a wrongly started handler time to show itself
        QVERIFY(!QFile::exists(editorRecord));
    }
};

QTEST_MAIN(TestBrowserView)
#include "tst_browserview.moc"
