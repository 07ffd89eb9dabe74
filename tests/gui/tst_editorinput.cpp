// The editor's keys, and every way text goes into a document, down to the document's bytes.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QTest>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;
using Sci = QsciScintillaBase;

namespace {

// Replaces the whole document, then empties the undo buffer so no undo step can reach the earlier
// text.
void setText(TScrivletEdit& editor, const char* text)
{
    editor.SendScintilla(Sci::SCI_SETTEXT, 0UL, text);
    editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
}

// The start-up document, focused in the active main window.
void focusEditor(AppFixture& f)
{
    // Application shortcuts fire only in the active window, so the frame is activated as well as
    // the editor focused. The wait makes sure activation has happened before any key is sent.
    QApplication::setActiveWindow(f.frame);
    f.editor()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.frame));
}

} // namespace

class TstEditorInput : public QObject {
    Q_OBJECT

private slots:
    void chords_data();
    void chords();
    void ctrlTabSwitchesDocuments();
    void ctrlWheelZooms();
    void textInput_data();
    void textInput();
};

void TstEditorInput::chords_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("anchor"); // the caret is at 4, before "two"; the selection reaches from here
    QTest::addColumn<QString>("then"); // typed after the chord
    QTest::addColumn<QByteArray>("expected");
    // Kept as plain ints so modifiers combine with | and fit the int column.
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const int shift = Qt::ShiftModifier;
    const int keypad = Qt::KeypadModifier;
    const QString x = QStringLiteral("X");
    // The untouched text, expected from rows that type nothing after the chord. An anchor of 4
    // equals the caret, so those rows start with no selection.
    const QByteArray same("one two six\r\nten");
    // Keypad Enter is the accelerators' Enter key.
    QTest::newRow("Ctrl+keypad Enter gives a paragraph") << int(Qt::Key_Enter) << (ctrl | keypad) << 4 << x
                                                         << QByteArray("one <p>Xtwo six\r\nten");
    QTest::newRow("Alt+keypad Enter gives a line break") << int(Qt::Key_Enter) << (alt | keypad) << 4 << x
                                                         << QByteArray("one <br>Xtwo six\r\nten");
    QTest::newRow("keypad Enter alone ends the line") << int(Qt::Key_Enter) << keypad << 4 << x
                                                      << QByteArray("one \r\nXtwo six\r\nten");
    // A chord bound to nothing does nothing, typing included.
    QTest::newRow("Ctrl+0 types no 0") << int(Qt::Key_0) << ctrl << 4 << x << QByteArray("one Xtwo six\r\nten");
    // In these rows "one Xtwo six" is the plain result of typing X at 4. Any character the chord
    // typed, or any caret move, would change it.
    QTest::newRow("Ctrl+= types no =") << int(Qt::Key_Equal) << ctrl << 4 << x << QByteArray("one Xtwo six\r\nten");
    QTest::newRow("Ctrl+keypad 5 types no 5") << int(Qt::Key_5) << (ctrl | keypad) << 4 << x
                                              << QByteArray("one Xtwo six\r\nten");
    QTest::newRow("Alt+Q types no q") << int(Qt::Key_Q) << alt << 4 << x << QByteArray("one Xtwo six\r\nten");
    QTest::newRow("Alt+1 types no 1") << int(Qt::Key_1) << alt << 4 << x << QByteArray("one Xtwo six\r\nten");
    QTest::newRow("Ctrl+Tab types no tab") << int(Qt::Key_Tab) << ctrl << 4 << x << QByteArray("one Xtwo six\r\nten");
    // The editing component's own chords are gone.
    QTest::newRow("Ctrl+D duplicates nothing") << int(Qt::Key_D) << ctrl << 4 << QString() << same;
    // Anchor 7 selects "two" (bytes 4 to 7), so a duplicate, a case change or a cut would alter
    // the text.
    QTest::newRow("Ctrl+D with a selection duplicates nothing") << int(Qt::Key_D) << ctrl << 7 << QString() << same;
    QTest::newRow("Ctrl+Shift+U upper-cases nothing") << int(Qt::Key_U) << (ctrl | shift) << 7 << QString() << same;
    QTest::newRow("Ctrl+Shift+L deletes no line") << int(Qt::Key_L) << (ctrl | shift) << 4 << QString() << same;
    QTest::newRow("Ctrl+Shift+T copies no line") << int(Qt::Key_T) << (ctrl | shift) << 4 << QString() << same;
    QTest::newRow("Ctrl+Backspace deletes no word") << int(Qt::Key_Backspace) << ctrl << 4 << QString() << same;
    QTest::newRow("Ctrl+Shift+Backspace deletes nothing") << int(Qt::Key_Backspace) << (ctrl | shift) << 4 << QString()
                                                          << same;
    QTest::newRow("Ctrl+Shift+Del deletes nothing") << int(Qt::Key_Delete) << (ctrl | shift) << 4 << QString() << same;
    // A working cut would remove the selected "two" and change the clipboard, which chords() also
    // compares.
    QTest::newRow("Shift+Del cuts nothing") << int(Qt::Key_Delete) << shift << 7 << QString() << same;
    // The clipboard holds "clip" during every row, so a working paste would change same.
    QTest::newRow("Shift+Ins pastes nothing") << int(Qt::Key_Insert) << shift << 4 << QString() << same;
    QTest::newRow("Ctrl+Ins copies nothing") << int(Qt::Key_Insert) << ctrl << 7 << QString() << same;
    QTest::newRow("Ctrl+] moves to no paragraph") << int(Qt::Key_BracketRight) << ctrl << 4 << x
                                                  << QByteArray("one Xtwo six\r\nten");
    QTest::newRow("Ctrl+/ moves by no word part") << int(Qt::Key_Slash) << ctrl << 4 << x
                                                  << QByteArray("one Xtwo six\r\nten");
    QTest::newRow("Alt+End moves nowhere") << int(Qt::Key_End) << alt << 4 << x << QByteArray("one Xtwo six\r\nten");
    QTest::newRow("Alt+Shift+Right selects no column") << int(Qt::Key_Right) << (alt | shift) << 4 << x
                                                       << QByteArray("one Xtwo six\r\nten");
    // Zoom chords leave the text alone either way. chords() compares the zoom level before and
    // after.
    QTest::newRow("Ctrl++ does not zoom") << int(Qt::Key_Plus) << ctrl << 4 << QString() << same;
    QTest::newRow("Ctrl+- does not zoom") << int(Qt::Key_Minus) << ctrl << 4 << QString() << same;
    // The standard editing keys stay.
    QTest::newRow("Right moves") << int(Qt::Key_Right) << 0 << 4 << x << QByteArray("one tXwo six\r\nten");
    // Right alone puts the caret after "t", at 5. Shift+Right instead selects "t" (4 to 5), which
    // X replaces.
    QTest::newRow("Shift+Right selects") << int(Qt::Key_Right) << shift << 4 << x << QByteArray("one Xwo six\r\nten");
    // Word moves stop after the following space, so Ctrl+Right lands at 8, before "six".
    QTest::newRow("Ctrl+Right moves a word") << int(Qt::Key_Right) << ctrl << 4 << x
                                             << QByteArray("one two Xsix\r\nten");
    // Ctrl+Shift+Right selects "two " (4 to 8), and X replaces all four bytes.
    QTest::newRow("Ctrl+Shift+Right selects a word") << int(Qt::Key_Right) << (ctrl | shift) << 4 << x
                                                     << QByteArray("one Xsix\r\nten");
    QTest::newRow("Ctrl+Left moves a word back") << int(Qt::Key_Left) << ctrl << 4 << x
                                                 << QByteArray("Xone two six\r\nten");
    QTest::newRow("Down moves a line") << int(Qt::Key_Down) << 0 << 4 << x << QByteArray("one two six\r\ntenX");
    QTest::newRow("End moves to the line's end") << int(Qt::Key_End) << 0 << 4 << x
                                                 << QByteArray("one two sixX\r\nten");
    // Shift+Home selects 0 to 4, "one ", which X replaces.
    QTest::newRow("Shift+Home selects to the line's start") << int(Qt::Key_Home) << shift << 4 << x
                                                            << QByteArray("Xtwo six\r\nten");
    QTest::newRow("Ctrl+End moves to the end") << int(Qt::Key_End) << ctrl << 4 << x
                                               << QByteArray("one two six\r\ntenX");
    QTest::newRow("Ctrl+Shift+Home selects to the start") << int(Qt::Key_Home) << (ctrl | shift) << 4 << x
                                                          << QByteArray("Xtwo six\r\nten");
    // The text is shorter than a page, so PgDown reaches the end of the last line.
    QTest::newRow("PgDown moves down") << int(Qt::Key_PageDown) << 0 << 4 << x << QByteArray("one two six\r\ntenX");
    QTest::newRow("Shift+PgUp selects up") << int(Qt::Key_PageUp) << shift << 4 << x << QByteArray("Xtwo six\r\nten");
    QTest::newRow("Backspace deletes") << int(Qt::Key_Backspace) << 0 << 4 << x << QByteArray("oneXtwo six\r\nten");
    // Anchor 8 with the caret at 4 selects "two ", leaving "one six".
    QTest::newRow("Del deletes the selection") << int(Qt::Key_Delete) << 0 << 8 << QString()
                                               << QByteArray("one six\r\nten");
}

void TstEditorInput::chords()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, anchor);
    QFETCH(QString, then);
    QFETCH(QByteArray, expected);
    AppFixture f;
    focusEditor(f);
    TScrivletEdit& editor = *f.editor();
    setText(editor, "one two six\r\nten");
    // Selects from the anchor to the caret at 4. Equal values leave an empty selection at 4.
    selectBytes(editor, anchor, 4);
    // A known clipboard text lets the row see whether the chord copied, cut or pasted.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    const long zoom = editor.SendScintilla(Sci::SCI_GETZOOM);
    // The chord goes first. Text follows only where the row gives some.
    QTest::keyClick(&editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (!then.isEmpty())
        QTest::keyClicks(&editor, then);
    QCOMPARE(documentBytes(editor), expected);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clip"));
    // Together with the two checks above, this shows the chord touched neither the document, the
    // clipboard nor the zoom.
    QCOMPARE(editor.SendScintilla(Sci::SCI_GETZOOM), zoom);
    // Clears the text this row put on the clipboard.
    QApplication::clipboard()->clear();
}

void TstEditorInput::ctrlTabSwitchesDocuments()
{
    AppFixture f;
    focusEditor(f);
    // The active child before a second document is opened.
    TMDIScrivletChild* first = f.child();
    // The new document becomes the active child, which f.child() then returns.
    QVERIFY(f.frame->routeCommand(cmd::CmFileNew));
    TMDIScrivletChild* second = f.child();
    QVERIFY(second != first);
    const QByteArray before = documentBytes(*second->client);
    // Ctrl+Tab is sent to the new document's editor. It must switch to the other child rather than
    // insert a tab.
    QTest::keyClick(second->client, Qt::Key_Tab, Qt::ControlModifier);
    AppFixture::settle();
    QCOMPARE(f.child(), first);
    // The document that received the chord keeps its bytes, so no tab went in.
    QCOMPARE(documentBytes(*second->client), before);
}

void TstEditorInput::ctrlWheelZooms()
{
    AppFixture f;
    focusEditor(f);
    TScrivletEdit& editor = *f.editor();
    const long zoom = editor.SendScintilla(Sci::SCI_GETZOOM);
    const QPointF at(10, 10);
    // An angle delta of 120 is one standard wheel notch, here with Ctrl held. There is no pixel
    // delta and the direction is not inverted.
    QWheelEvent wheel(at, editor.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the viewport, where a scroll area receives its wheel events.
    QCoreApplication::sendEvent(editor.viewport(), &wheel);
    QVERIFY(editor.SendScintilla(Sci::SCI_GETZOOM) > zoom);
    // The start-up document holds a single space, and Ctrl+wheel must leave it as it was.
    QCOMPARE(documentBytes(editor), QByteArray(" "));
}

void TstEditorInput::textInput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // The document is the file, ending in "X", with the "X" selected; each path puts `text` there. A key
    // event carries one character of the keyboard's plane, so typing goes without the emoji.
    const QString all = QStringLiteral("\u00e9\u20ac\U0001F600");
    const QString typed = QStringLiteral("\u00e9\u20ac");
    // For each path: the text that goes in, and the bytes expected in each of the three kinds of
    // document.
    const struct {
        const char* path;
        QString text;
        QByteArray eightBit;   // the text in an 8-bit document
        QByteArray windows1252; // in a windows-1252 page, which the editor holds as UTF-8
        QByteArray utf8;
    } texts[] = {
        {"typing", typed, "\xe9&#8364;", "\xc3\xa9\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac"},
        {"input method", all, "\xe9&#8364;&#128512;", "\xc3\xa9\xe2\x82\xac&#128512;", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"paste", all, "\xe9&#8364;&#128512;", "\xc3\xa9\xe2\x82\xac&#128512;", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"free-form tag", all, "\xe9&#8364;&#128512;", "\xc3\xa9\xe2\x82\xac&#128512;",
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"image path", all, "\xe9&#8364;&#128512;", "\xc3\xa9\xe2\x82\xac&#128512;", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
    };
    enum Kind { EightBit, Windows1252, Utf8 };
    // Yields fifteen rows, one for each of the five paths in each of the three kinds of document.
    for (const Kind kind : {EightBit, Windows1252, Utf8}) {
        // A windows-1252 page with a byte that code page leaves undefined is kept as 8-bit bytes.
        const QByteArray file = kind == EightBit      ? QByteArray("<meta charset=windows-1252>\x81" "caf\xe9 X")
                                : kind == Windows1252 ? QByteArray("<meta charset=windows-1252>caf\xe9 X")
                                                      : QByteArray("caf\xc3\xa9 X");
        // head is the document as the editor holds it, minus the selected "X". It is unchanged for
        // the 8-bit and UTF-8 files, but in the windows-1252 page the é byte is held as its two
        // UTF-8 bytes.
        const QByteArray head = kind == EightBit      ? file.chopped(1)
                                : kind == Windows1252 ? QByteArray("<meta charset=windows-1252>caf\xc3\xa9 ")
                                                      : file.chopped(1);
        for (const auto& row : texts) {
            // In an 8-bit document é stays the one byte 0xe9, while characters beyond it go in as
            // references. U+20AC is 8364 in decimal, so € becomes "&#8364;".
            const QByteArray text = kind == EightBit ? row.eightBit : kind == Windows1252 ? row.windows1252 : row.utf8;
            // Typing, input method and paste replace the selected X, so the text ends the
            // document.
            QByteArray expected = head + text;
            // The tag and image paths insert before the selection and keep the X. textInput turns
            // LCTag on, so the typed <P Title=...> is expected in lower case, with the title text
            // kept as it was.
            if (QByteArray(row.path) == "free-form tag")
                expected = head + "<p title=\"" + text + "\">X";
            else if (QByteArray(row.path) == "image path")
                expected = head + "<img src=\"/" + text + ".gif\">X";
            const QByteArray label =
                QByteArray(row.path)
                + (kind == EightBit ? ", 8-bit document: held characters as bytes, others as references"
                   : kind == Windows1252
                       ? ", windows-1252 page: held characters in UTF-8, others as references"
                       : ", UTF-8 document: UTF-8 bytes");
            QTest::newRow(label.constData()) << QString::fromLatin1(row.path) << file << row.text << expected;
        }
    }
}

void TstEditorInput::textInput()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    AppFixture f;
    // Swaps in a dialog provider whose answers this function queues.
    AnsweringDialogs dialogs;
    f.app->setDialogProvider(dialogs);
    // Answers File Open with doc.htm, which is written just below, before the command runs.
    dialogs.openAnswers << f.path(QStringLiteral("doc.htm"));
    writeFile(f.path(QStringLiteral("doc.htm")), file);
    QVERIFY(f.frame->routeCommand(cmd::CmFileOpen));
    focusEditor(f);
    TScrivletEdit& editor = *f.editor();
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    // Selects the last byte, the "X" every file ends in.
    selectBytes(editor, length - 1, length);
    // Tags from dialogs go in lower case, which the expected bytes of the tag rows assume.
    f.app->settings().LCTag = true;
    if (path == QLatin1String("typing")) {
        for (const QChar c : text) {
            // Sends one key press per character, with key code 0 and only the text, so the editor
            // takes the character as typed text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&editor, &press);
        }
    } else if (path == QLatin1String("input method")) {
        // A commit string delivers the text the way an input method does when it finishes
        // composing.
        QInputMethodEvent compose;
        compose.setCommitString(text);
        QCoreApplication::sendEvent(&editor, &compose);
    } else if (path == QLatin1String("paste")) {
        // Goes in through the program's Paste command. The clipboard is cleared again afterwards.
        QApplication::clipboard()->setText(text);
        QVERIFY(f.frame->routeCommand(cmd::CmEditPaste));
        QApplication::clipboard()->clear();
    } else if (path == QLatin1String("free-form tag")) {
        // The free-form tag dialog is answered by filling its field named "open" with a tag that
        // carries the text, then accepting.
        dialogs.answer = [&](QDialog& dialog) {
            for (QLineEdit* field : dialog.findChildren<QLineEdit*>())
                if (field->objectName() == QLatin1String("open"))
                    field->setText(QStringLiteral("<P Title=\"") + text + QStringLiteral("\">"));
            return int(QDialog::Accepted);
        };
        QVERIFY(f.frame->routeCommand(cmd::CmOtherTag));
    } else if (path == QLatin1String("image path")) {
        // Queued after File Open has used up doc.htm, so this answers the image command's file
        // request. The slash and ".gif" make the text into a path.
        dialogs.openAnswers << QLatin1Char('/') + text + QStringLiteral(".gif");
        QVERIFY(f.frame->routeCommand(cmd::CmIMG));
    }
    QCOMPARE(documentBytes(editor), expected);
}

QTEST_MAIN(TstEditorInput)
#include "tst_editorinput.moc"
