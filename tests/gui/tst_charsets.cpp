// The charset of a page where the user meets it: the page opened in its charset, the status bar,
// typing, the notice for a file kept as bytes, Reopen with Encoding and Save with Encoding.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <algorithm>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/charset.h"
#include "core/commands.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

QByteArray corpusPage(const char* folder, const char* name)
{
    return readFile(QStringLiteral(SCRIVLET_TESTS_DIR "/core/charsets/%1/%2.html")
                        .arg(QLatin1String(folder), QLatin1String(name)));
}

// The menu item of `charset` in the submenu whose first item sends `first`.
CommandId charsetItem(CommandId first, Charset charset)
{
    const auto offered = offeredCharsets();
    const auto at = std::find(offered.begin(), offered.end(), charset);
    return at == offered.end() ? 0 : CommandId(first + (at - offered.begin()));
}

QString shownCharset(AppFixture& f)
{
    AppFixture::settle();
    const auto* label = f.frame->findChild<QLabel*>(QStringLiteral("documentCharset"));
    return label ? label->text() : QStringLiteral("(no indicator)");
}

// Types `text` a character at a time, as a keyboard with those keys would.
void type(TScrivletEdit& editor, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&editor, &press);
    }
}

void open(AppFixture& f, const QString& path)
{
    f.dialogs.openAnswers << path;
    f.frame->routeCommand(cmd::CmFileOpen);
}

} // namespace

class TstCharsets : public QObject {
    Q_OBJECT
private slots:
    void pageOpensInItsCharsetAndTypingKeepsIt()
    {
        AppFixture f;
        const QString file = f.path(QStringLiteral("page.htm"));
        const QByteArray bytes = corpusPage("pages", "ru-windows-1251");
        QVERIFY(writeFile(file, bytes));
        open(f, file);
        QCOMPARE(documentBytes(*f.editor()), corpusPage("expected", "ru-windows-1251"));
        QCOMPARE(shownCharset(f), QStringLiteral("windows-1251"));
        QVERIFY(f.dialogs.messages.isEmpty());

        // Ж is in windows-1251 and is saved as its byte; the snowman is not and goes in as a reference.
        f.editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        type(*f.editor(), QStringLiteral("\u0416\u2603"));
        QVERIFY(documentBytes(*f.editor()).endsWith("\xD0\x96&#9731;"));
        QVERIFY(f.frame->routeCommand(cmd::CmFileSave));
        QCOMPARE(readFile(file), bytes + "\xC6&#9731;");
        // The version read was stamped: the save asked nothing about a change on disk.
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void fileThatWouldNotComeBackIsKeptAsBytesWithOneNotice()
    {
        AppFixture f;
        const QString file = f.path(QStringLiteral("page.htm"));
        const QByteArray bytes("<meta charset=shift_jis><p>\x93\xFA\xED\x40</p>");
        QVERIFY(writeFile(file, bytes));
        open(f, file);
        QCOMPARE(documentBytes(*f.editor()), bytes);
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages[0].text.contains(QStringLiteral("Shift_JIS")),
                 qPrintable(f.dialogs.messages[0].text));
        QCOMPARE(shownCharset(f), QStringLiteral("8-bit"));
        QVERIFY(!f.frame->isCommandEnabled(charsetItem(cmd::CmSaveCharset0, Charset::Windows1252)));
        QVERIFY(f.frame->isCommandEnabled(charsetItem(cmd::CmReopenCharset0, Charset::Windows1252)));
    }

    void reopenWithEncoding()
    {
        AppFixture f;
        const QString file = f.path(QStringLiteral("page.htm"));
        QVERIFY(writeFile(file, "<p>\xC6</p>"));
        open(f, file);
        QCOMPARE(documentBytes(*f.editor()), QByteArray("<p>\xC3\x86</p>")); // windows-1252: Æ

        // A modified document is asked about first; No keeps the changes.
        type(*f.editor(), QStringLiteral("x"));
        f.dialogs.messageAnswers << QMessageBox::No;
        f.frame->routeCommand(charsetItem(cmd::CmReopenCharset0, Charset::Koi8R));
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(documentBytes(*f.editor()), QByteArray("x<p>\xC3\x86</p>"));

        f.dialogs.messageAnswers << QMessageBox::Yes;
        f.frame->routeCommand(charsetItem(cmd::CmReopenCharset0, Charset::Koi8R));
        QCOMPARE(documentBytes(*f.editor()), QByteArray("<p>\xD1\x84</p>")); // KOI8-R: ф
        QVERIFY(!isModified(*f.editor()));
        QCOMPARE(shownCharset(f), QStringLiteral("KOI8-R"));

        // The chosen charset stays for saving.
        type(*f.editor(), QStringLiteral("\u0436"));
        QVERIFY(f.frame->routeCommand(cmd::CmFileSave));
        QCOMPARE(readFile(file), QByteArray("\xD6<p>\xC6</p>"));
    }

    void saveWithEncoding()
    {
        AppFixture f;
        const QString file = f.path(QStringLiteral("page.htm"));
        const QByteArray utf8("<meta charset=utf-8><p>\xD0\x96\xE2\x98\x83</p>");
        QVERIFY(writeFile(file, utf8));
        open(f, file);
        QCOMPARE(shownCharset(f), QStringLiteral("UTF-8"));

        // The snowman has no byte in windows-1251 and the page declares UTF-8: both are said first.
        const CommandId item = charsetItem(cmd::CmSaveCharset0, Charset::Windows1251);
        f.dialogs.messageAnswers << QMessageBox::No;
        f.frame->routeCommand(item);
        QCOMPARE(f.dialogs.messages.size(), 1);
        const QString warning = f.dialogs.messages[0].text;
        QVERIFY2(warning.contains(QStringLiteral("1 character")) && warning.contains(QStringLiteral("declares UTF-8")),
                 qPrintable(warning));
        QCOMPARE(readFile(file), utf8);
        QCOMPARE(shownCharset(f), QStringLiteral("UTF-8"));

        f.dialogs.messageAnswers << QMessageBox::Yes;
        f.frame->routeCommand(item);
        QCOMPARE(readFile(file), QByteArray("<meta charset=utf-8><p>\xC6&#9731;</p>"));
        QCOMPARE(shownCharset(f), QStringLiteral("windows-1251"));
        QVERIFY(!isModified(*f.editor()));
    }
};

QTEST_MAIN(TstCharsets)
#include "tst_charsets.moc"
