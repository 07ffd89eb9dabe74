// A document's file changed by another program: asked about when a window is activated (Reload or
// Keep, once per change) and before Save writes over it; a deleted file is mentioned once, by name,
// and written anew by Save.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// The path goes in through arg, and the tests compare the whole text, so any change in wording or
// punctuation here must match the program's question exactly.
const QString ChangedText = QStringLiteral("The file %1 has changed on disk. Reload it?");
const QString NotFoundText = QStringLiteral("The file %1 was not found on disk.\n\nIt may have been deleted, moved or "
                                            "renamed. The document still holds its text; saving it writes the file again.");
const QString DiscardNote = QStringLiteral("\n\nReloading replaces the changes made to the document since it was "
                                           "last saved; Undo brings them back.");

// sendEvent delivers WindowActivate to the frame synchronously, as if the user had come back to
// it, without relying on a window manager; settle then runs before the caller counts the recorded
// messages.
void activateMainWindow(AppFixture& f)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(f.frame, &activate);
    AppFixture::settle();
}

void typeText(TScrivletEdit& editor, const QByteArray& text)
{
    editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.constData());
}

} // namespace

class TstDiskChanges : public QObject {
    Q_OBJECT
private slots:
    void activationAsksOncePerChange_data();
    void activationAsksOncePerChange();
    void keyOnTheRealQuestion_data();
    void keyOnTheRealQuestion();
    void reloadKeepsCaretAndView_data();
    void reloadKeepsCaretAndView();
    void activatingTheDocumentWindowAsks();
    void saveAsksBeforeOverwritingAChangedFile();
    void deletedFileIsMentionedOnce_data();
    void deletedFileIsMentionedOnce();
};

void TstDiskChanges::activationAsksOncePerChange_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer"); // 0 Reload, 1 Keep
    QTest::newRow("unmodified, Reload: the document takes the new text") << false << 0;
    QTest::newRow("unmodified, Keep: the document stays, not asked again") << false << 1;
    QTest::newRow("modified, Reload: the warning names the lost changes; they go") << true << 0;
    QTest::newRow("modified, Keep: the changes stay") << true << 1;
}

// One change is asked about at most once: an unchanged file asks nothing, a write asks once, a
// second activation without another write stays silent, and the next write asks again.
void TstDiskChanges::activationAsksOncePerChange()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    AppFixture f;
    const QString page = f.path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, "<p>one</p>\r\n"));
    f.client()->OpenFile(QFile::encodeName(page).constData());
    TScrivletEdit& editor = *f.editor();
    if (modified)
        typeText(editor, "typed");
    const QByteArray before = documentBytes(editor);

    activateMainWindow(f);
    QCOMPARE(f.dialogs.messages.size(), 0); // unchanged file: nothing asked

    QVERIFY(writeFile(page, "<p>two, longer</p>\r\n"));
    // One queued answer for the one question this activation should raise.
    f.dialogs.choiceAnswers = {answer};
    activateMainWindow(f);
    QCOMPARE(f.dialogs.messages.size(), 1);
    const auto& asked = f.dialogs.messages.first();
    QCOMPARE(asked.caption, QStringLiteral("Scrivlet"));
    QCOMPARE(asked.text, ChangedText.arg(page) + (modified ? DiscardNote : QString()));
    QCOMPARE(asked.choices, QStringList({QStringLiteral("&Reload"), QStringLiteral("&Keep")}));
    // Keep is the default for a modified document, so Return alone cannot throw the typing away;
    // with no typing, Reload is the default.
    QCOMPARE(asked.defaultChoice, modified ? 1 : 0); // Return never throws typing away
    if (answer == 0) {
        QCOMPARE(documentBytes(editor), QByteArray("<p>two, longer</p>\r\n"));
        QVERIFY(!isModified(editor));
        // The reload must be a single undoable step: Ctrl+Z restores the typed text and its
        // unsaved state, and redo returns to the file's text and a saved state.
        if (modified) {
            // One undo brings the typing back; it is unsaved again.
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(documentBytes(editor), before);
            QVERIFY(isModified(editor));
            editor.redo();
            QCOMPARE(documentBytes(editor), QByteArray("<p>two, longer</p>\r\n"));
            QVERIFY(!isModified(editor));
        }
    } else {
        QCOMPARE(documentBytes(editor), before);
        QCOMPARE(isModified(editor), modified);
    }

    // Whichever way the question was answered, this activation has the same disk content and must
    // not ask again.
    activateMainWindow(f);
    QCOMPARE(f.dialogs.messages.size(), 1); // the same change is not asked about again

    QVERIFY(writeFile(page, "<p>three, longer still</p>\r\n"));
    activateMainWindow(f);
    QCOMPARE(f.dialogs.messages.size(), 2); // a new change is
}

void TstDiskChanges::keyOnTheRealQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("modified, Return: the typing stays") << true << int(Qt::Key_Return) << false;
    QTest::newRow("modified, Esc: the typing stays") << true << int(Qt::Key_Escape) << false;
    QTest::newRow("unmodified, Return: the file's new text comes in") << false << int(Qt::Key_Return) << true;
}

// The question as the user meets it, in a real message box answered from the keyboard.
void TstDiskChanges::keyOnTheRealQuestion()
{
    QFETCH(bool, modified);
    QFETCH(int, key);
    QFETCH(bool, reloaded);
    AppFixture f;
    // A real DialogProvider shows a genuine modal QMessageBox, which runs its own event loop
    // inside activateMainWindow; the timer below answers it from within that loop.
    DialogProvider realDialogs;
    f.app->setDialogProvider(realDialogs);
    const QString page = f.path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, "<p>mine</p>\r\n"));
    f.client()->OpenFile(QFile::encodeName(page).constData());
    TScrivletEdit& editor = *f.editor();
    if (modified)
        typeText(editor, "typed ");
    const QByteArray before = documentBytes(editor);
    QVERIFY(writeFile(page, "<p>theirs, longer</p>\r\n"));

    QString asked;
    QTimer answer;
    answer.setInterval(10);
    // Polls every 10 ms until a message box is the active modal widget, then stops first so the
    // key is sent only once, records the text and presses the key.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answer.stop();
            asked = box->text();
            QTest::keyClick(box, Qt::Key(key));
        }
    });
    answer.start();
    activateMainWindow(f);
    // Stops the timer in case no box ever appeared, so it cannot fire after the test.
    answer.stop();
    // startsWith, since the modified case also carries DiscardNote after the question.
    QVERIFY2(asked.startsWith(ChangedText.arg(page)), qPrintable(asked));
    QCOMPARE(documentBytes(editor), reloaded ? QByteArray("<p>theirs, longer</p>\r\n") : before);
    // Neither key may change the modified flag: Return on an unmodified document reloads and
    // leaves it saved.
    QCOMPARE(isModified(editor), modified);
}

namespace {

// A page of `count` numbered lines; line `special` (when in range) reads `specialText` instead.
QByteArray numberedLines(int count, const char* format, int special = -1, const QByteArray& specialText = {})
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += (i == special ? specialText : QString::asprintf(format, i).toUtf8()) + "\r\n";
    return text;
}

} // namespace

void TstDiskChanges::reloadKeepsCaretAndView_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QByteArray>("newText");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretColumn");
    QTest::addColumn<bool>("sameView"); // else: the caret's line is in view
    const QByteArray rewritten = numberedLines(300, "LINE %03d OF THE PAGE, LONGER");
    QTest::newRow("unmodified, every line rewritten") << false << rewritten << 150 << 8 << true;
    QTest::newRow("modified, every line rewritten") << true << rewritten << 150 << 8 << true;
    QTest::newRow("the caret's line now shorter: its end") << false << numberedLines(300, "line %03d", 150, "ab") << 150 << 2 << true;
    // Bytes 7 and 8 of the special line form one two-byte UTF-8 character; column 8 falls inside
    // it, so the caret goes back to its start at column 7.
    QTest::newRow("the column inside a character now: its start")
        << false << numberedLines(300, "line %03d", 150, "1234567\xc3\xa9 more") << 150 << 7 << true;
    QTest::newRow("a shorter file: its last line") << false << numberedLines(100, "line %03d") << 100 << 0 << false;
}

// Reload leaves the caret and the view where the user was, as far as the new text allows.
void TstDiskChanges::reloadKeepsCaretAndView()
{
    QFETCH(bool, modified);
    QFETCH(QByteArray, newText);
    QFETCH(int, caretLine);
    QFETCH(int, caretColumn);
    QFETCH(bool, sameView);
    AppFixture f;
    const QString page = f.path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, numberedLines(300, "line %03d of the page")));
    f.client()->OpenFile(QFile::encodeName(page).constData());
    TScrivletEdit& editor = *f.editor();
    if (modified)
        typeText(editor, "typed ");
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, editor.SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, 150UL, 8L));
    editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 130UL);
    QVERIFY(writeFile(page, newText));
    f.dialogs.choiceAnswers = {0}; // Reload
    activateMainWindow(f);
    QCOMPARE(documentBytes(editor), newText);

    const long caret = caretOf(editor);
    const long line = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    QCOMPARE(int(line), caretLine);
    // The column is measured in bytes from the start of the caret's line.
    QCOMPARE(int(caret - editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line)), caretColumn);
    const long first = editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    if (sameView) {
        QCOMPARE(int(first), 130);
    } else {
        // When the view cannot stay, it is enough that the caret's line lies within the lines on
        // screen.
        const long shown = editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        QVERIFY2(first <= line && line < first + shown, qPrintable(QStringLiteral("lines %1 to %2").arg(first).arg(first + shown)));
    }
}

void TstDiskChanges::activatingTheDocumentWindowAsks()
{
    AppFixture f;
    const QString page = f.path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, "one"));
    f.client()->OpenFile(QFile::encodeName(page).constData());
    // A second, untitled document is opened so the changed file's window is in the background and
    // activating it is a real switch.
    TMDIScrivletChild* first = f.child();
    f.client()->OpenFile(nullptr);
    QVERIFY(f.child() != first);
    QVERIFY(writeFile(page, "changed"));
    f.dialogs.choiceAnswers = {0};
    f.client()->setActiveSubWindow(first);
    AppFixture::settle();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages.first().text, ChangedText.arg(page));
    // The reload goes into the first window's own editor, not into the untitled document that was
    // active before.
    QCOMPARE(documentBytes(*first->client), QByteArray("changed"));
}

void TstDiskChanges::saveAsksBeforeOverwritingAChangedFile()
{
    AppFixture f;
    const QString page = f.path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, "one"));
    f.client()->OpenFile(QFile::encodeName(page).constData());
    TScrivletEdit& editor = *f.editor();
    typeText(editor, "mine ");
    QVERIFY(writeFile(page, "theirs"));

    // Here choice 1 is Cancel: Save returns false, the other program's text stays on disk and the
    // typing stays unsaved.
    f.dialogs.choiceAnswers = {1}; // Cancel
    QVERIFY(!editor.Save());
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages.last().text,
             QStringLiteral("The file %1 has changed on disk since it was read. Overwrite it?").arg(page));
    QCOMPARE(f.dialogs.messages.last().choices, QStringList({QStringLiteral("&Overwrite"), QStringLiteral("Cancel")}));
    QCOMPARE(readFile(page), QByteArray("theirs"));
    QVERIFY(isModified(editor));
    // The window becomes active again as the box goes: that change was asked about, once is enough.
    activateMainWindow(f);
    // Still one message: the question asked during Save counts for this change.
    QCOMPARE(f.dialogs.messages.size(), 1);

    f.dialogs.choiceAnswers = {0}; // Overwrite
    QVERIFY(editor.Save());
    QCOMPARE(readFile(page), QByteArray("mine one"));
    QVERIFY(!isModified(editor));

    // Written by the program itself: the next save and activation ask nothing.
    typeText(editor, "x");
    QVERIFY(editor.Save());
    activateMainWindow(f);
    // Only the Overwrite question was added; the program's own write raises neither the Overwrite
    // question nor a change question.
    QCOMPARE(f.dialogs.messages.size(), 2);
}

void TstDiskChanges::deletedFileIsMentionedOnce_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("modified: told once, then Save writes the file again") << true;
    QTest::newRow("unmodified: told once all the same") << false;
}

void TstDiskChanges::deletedFileIsMentionedOnce()
{
    QFETCH(bool, modified);
    AppFixture f;
    const QString page = f.path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, "one"));
    // OpenFile returns the document's window, kept so it can be brought back to the front later.
    TMDIScrivletChild* pageWindow = f.client()->OpenFile(QFile::encodeName(page).constData());
    TScrivletEdit& editor = *f.editor();
    if (modified)
        typeText(editor, "two ");
    QVERIFY(QFile::remove(page));
    activateMainWindow(f);
    QCOMPARE(f.dialogs.messages.size(), 1);
    const auto& told = f.dialogs.messages.first();
    QCOMPARE(told.caption, QStringLiteral("Scrivlet"));
    QCOMPARE(told.text, NotFoundText.arg(page));
    QCOMPARE(told.icon, QMessageBox::Warning);
    QCOMPARE(told.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The deletion only warns; the document keeps its text, typed part included.
    QCOMPARE(documentBytes(editor), modified ? QByteArray("two one") : QByteArray("one"));

    // Activating the frame again, then switching to a new document and back, must not repeat the
    // warning.
    activateMainWindow(f);
    f.client()->OpenFile(nullptr);
    f.client()->setActiveSubWindow(pageWindow);
    AppFixture::settle();
    QCOMPARE(f.dialogs.messages.size(), 1); // once, however often the document comes back to the front

    if (modified) {
        QVERIFY(editor.Save());
        QCOMPARE(readFile(page), QByteArray("two one"));
        QCOMPARE(f.dialogs.messages.size(), 1);
    } else {
        // Written again by someone else: a version of its own, asked about as a change.
        QVERIFY(writeFile(page, "one again"));
        activateMainWindow(f);
        QCOMPARE(f.dialogs.messages.size(), 2);
        QCOMPARE(f.dialogs.messages.last().text, ChangedText.arg(page));
    }
    // Back on disk and gone again: a new disappearance is told again.
    QVERIFY(QFile::remove(page));
    activateMainWindow(f);
    // Modified: the first warning plus this one makes 2. Unmodified: the first warning, the change
    // question and this one make 3.
    QCOMPARE(f.dialogs.messages.size(), modified ? 2 : 3);
    QCOMPARE(f.dialogs.messages.last().text, NotFoundText.arg(page));
}

QTEST_MAIN(TstDiskChanges)
#include "tst_diskchanges.moc"
