// What a desktop user expects of the running program: files from the command line and from drops,
// the common keys beside the program's own accelerators, the caret and modified indicators of the
// status bar, and the folder the file dialogs start in.

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "app/documentindicators.h"
#include "app/filedrop.h"
#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "core/commands.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "documents/findreplacedialog.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// Settings text handed to AppFixture; with it the fixture starts with no document open, which the
// "none" rows of keys and the indicator test rely on.
const QByteArray NoDocument("[Options]\r\nBlankFile=0\r\n");

// Makes the document `text`, unmodified, nothing to undo, the caret at its start.
void setClean(TScrivletEdit& editor, const char* text)
{
    // The order matters: the text is replaced first, then the undo history is emptied so nothing
    // can undo back to the earlier text, then the save point marks this text as unmodified, and
    // last the caret goes to 0.
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text);
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
}

// Both return byte positions; the searched state of keys expects 0..2, 3..5 and 6..8 for the three
// "ab" of "ab ab ab".
long selectionStart(TScrivletEdit& e) { return e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }
long selectionEnd(TScrivletEdit& e) { return e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND); }

// Key clicks reach only the focused widget of the active window. The frame is therefore activated
// and focus goes to the editor, or to the frame when no document exists; the wait fails the check
// if the window never becomes active.
void activate(AppFixture& f)
{
    f.frame->activateWindow(); // back from a dialog that had the focus
    QApplication::setActiveWindow(f.frame);
    if (f.editor())
        f.editor()->setFocus();
    else
        f.frame->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.frame));
}

QStringList recentPaths(TScrivletApp& app)
{
    // Entries in the list's own order, which the tests expect newest first.
    QStringList paths;
    for (const TRecentFiles::Entry& entry : app.recentFiles().entries())
        paths << QString::fromStdString(entry.path);
    return paths;
}

// Sends a whole drag to `target`: enter, a move to `at`, the drop. True when the drop was taken.
bool dropOn(QWidget* target, const QMimeData& data, QPoint at = QPoint(2, 2))
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter ends the drag here, as a real drag would go no further, and reports false
    // without sending a move or a drop.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Settling lets any opening the drop started finish before the caller counts windows and
    // recent files.
    AppFixture::settle();
    return drop.isAccepted();
}

DocumentIndicators* indicatorsOf(TScrivletFrame& frame)
{
    // findChild searches the status bar's descendants recursively and returns the first
    // DocumentIndicators, or null, which the indicator test checks.
    return frame.statusBar()->findChild<DocumentIndicators*>();
}

// The label shows its whole text: its size hint fits the room the status bar gave it.
bool notClipped(const QLabel* label)
{
    // The height gets two pixels of slack, the width none, so a column number such as 123457 must
    // fit whole.
    return label->isVisible() && label->sizeHint().width() <= label->width()
           && label->sizeHint().height() <= label->height() + 2;
}

} // namespace

class TstDesktopUse : public QObject {
    Q_OBJECT

private slots:
    void commandLinePaths_data();
    void commandLinePaths();
    void commandLineOptionsAndNames_data();
    void commandLineOptionsAndNames();
    void filesOpenAsOpenDoes();
    void drops_data();
    void drops();
    void keys_data();
    void keys();
    void statusIndicatorsFollowTheCaretAndTheDocument();
    void statusHintsStillShow();
    void dialogsStartWhereTheUserWorks();
};

// The start folder is passed in as /w/start, so the rows hold for any working folder of the test
// process. For example, "./sub/../page.htm" is joined to it and resolves to /w/start/page.htm.
void TstDesktopUse::commandLinePaths_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("relative name taken from the current folder, not the program's")
        << QStringList{"page.htm"} << QStringList{"/w/start/page.htm"};
    QTest::newRow("dot segments resolved, so the caption and list show a clean path")
        << QStringList{"./sub/../page.htm"} << QStringList{"/w/start/page.htm"};
    QTest::newRow("absolute path kept") << QStringList{"/srv/x.htm"} << QStringList{"/srv/x.htm"};
    QTest::newRow("file URL read as its local path, escapes undone")
        << QStringList{"file:///tmp/my%20page.htm"} << QStringList{"/tmp/my page.htm"};
    QTest::newRow("a blank in a plain name is part of it")
        << QStringList{"my page.htm"} << QStringList{"/w/start/my page.htm"};
    QTest::newRow("several files keep their order, an empty argument names none")
        << QStringList{"b.htm", "", "/a.htm"} << QStringList{"/w/start/b.htm", "/a.htm"};
}

void TstDesktopUse::commandLinePaths()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    // Nothing under /w/start exists, so a path is returned whether or not its file is there.
    QCOMPARE(commandLineFiles(arguments, QStringLiteral("/w/start")), expected);
}

// Arguments come as raw bytes. In "caf\xe9.html" the byte 0xE9 is not valid UTF-8, so the name
// goes to unusableNames with the byte escaped while b.htm still opens; in the UTF-8 row, 0xC3 0xA9
// decodes to é.
void TstDesktopUse::commandLineOptionsAndNames_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<bool>("newInstance");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("unusable");
    QTest::newRow("the option is no file")
        << QByteArrayList{"--new-instance", "a.htm"} << true << QStringList{"/w/start/a.htm"} << QStringList{};
    QTest::newRow("\"--\" ends the options and is no file itself")
        << QByteArrayList{"--", "--new-instance", "-x.htm"} << false
        << QStringList{"/w/start/--new-instance", "/w/start/-x.htm"} << QStringList{};
    QTest::newRow("a UTF-8 name keeps its characters")
        << QByteArrayList{"caf\xc3\xa9.html"} << false << QStringList{QStringLiteral("/w/start/caf\u00e9.html")}
        << QStringList{};
    QTest::newRow("a Latin-1 name is told apart, its bytes shown as they are")
        << QByteArrayList{"caf\xe9.html", "b.htm"} << false << QStringList{"/w/start/b.htm"}
        << QStringList{"caf\\xe9.html"};
}

void TstDesktopUse::commandLineOptionsAndNames()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(bool, newInstance);
    QFETCH(QStringList, files);
    QFETCH(QStringList, unusable);
    const CommandLine line = parseCommandLine(arguments, QStringLiteral("/w/start"));
    QCOMPARE(line.newInstance, newInstance);
    QCOMPARE(line.files, files);
    QCOMPARE(line.unusableNames, unusable);
}

void TstDesktopUse::filesOpenAsOpenDoes()
{
    // The missing file sits between two readable ones, to check that a failed read neither stops
    // the list nor drops its window; b has a blank in its name.
    AppFixture f(NoDocument);
    const QString a = f.path(QStringLiteral("a.htm"));
    const QString b = f.path(QStringLiteral("b b.htm"));
    const QString missing = f.path(QStringLiteral("gone.htm"));
    QVERIFY(writeFile(a, "<p>a</p>"));
    QVERIFY(writeFile(b, "<p>b</p>"));
    openDocumentFiles(*f.frame, f.app->documentContext(), {a, missing, b});
    AppFixture::settle();

    // One window per path, the missing one included, in the order the paths were given.
    const QList<TMDIScrivletChild*> children = f.documentArea()->children();
    QCOMPARE(children.size(), 3);
    QCOMPARE(children[0]->client->FileName(), a);
    QCOMPARE(documentBytes(*children[0]->client), QByteArray("<p>a</p>"));
    QVERIFY(!isModified(*children[0]->client));
    // The missing file: the read message, as for a recent file that is gone, and a window without name.
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Scrivlet"));
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Unable to read file %1 from disk.").arg(missing));
    QVERIFY(children[1]->client->FileName().isEmpty());
    QCOMPARE(children[2]->client->FileName(), b);
    QCOMPARE(f.child(), children[2]); // the last one named is in front
    // Each went to the top of the recent files, as Open puts it there (a failed read included).
    QCOMPARE(recentPaths(*f.app), (QStringList{b, missing, a}));
}

// Every row starts from the one start-up document. opened counts the windows the drop adds, and
// textAfter is that first document's text afterwards, so a files drop must leave "word" untouched.
void TstDesktopUse::drops_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("carried");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QByteArray>("textAfter");
    // The start-up document holds "word", the drop lands at its start.
    QTest::newRow("files dropped on the main window open") << "frame" << "files" << true << 2 << QByteArray("word");
    QTest::newRow("files dropped on the document area's free space open")
        << "area" << "files" << true << 2 << QByteArray("word");
    QTest::newRow("files dropped on an editor open instead of going in as their names")
        << "editor" << "files" << true << 2 << QByteArray("word");
    QTest::newRow("text dropped on an editor still goes in as text")
        << "editor" << "text" << true << 0 << QByteArray("<b>word");
    QTest::newRow("a web link is no file: the main window refuses it")
        << "frame" << "web" << false << 0 << QByteArray("word");
}

void TstDesktopUse::drops()
{
    QFETCH(QString, target);
    QFETCH(QString, carried);
    QFETCH(bool, taken);
    QFETCH(int, opened);
    QFETCH(QByteArray, textAfter);
    // The default fixture gives one start-up document, whose text becomes "word" with nothing to
    // undo.
    AppFixture f;
    TScrivletEdit& editor = *f.editor();
    setClean(editor, "word");
    const QString a = f.path(QStringLiteral("one.htm"));
    const QString b = f.path(QStringLiteral("two.htm"));
    QVERIFY(writeFile(a, "1"));
    QVERIFY(writeFile(b, "2"));

    QMimeData data;
    if (carried == QLatin1String("files")) {
        data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        data.setText(a + QLatin1Char('\n') + b); // file managers add the names as text too
    } else if (carried == QLatin1String("web")) {
        data.setUrls({QUrl(QStringLiteral("http://example.org/"))});
        data.setText(QStringLiteral("http://example.org/"));
    } else {
        data.setText(QStringLiteral("<b>"));
    }
    // The area target is its viewport and the editor target the editor's viewport, the widgets
    // that take drag events in a scroll area.
    QWidget* widget = target == QLatin1String("frame") ? static_cast<QWidget*>(f.frame)
                      : target == QLatin1String("area") ? f.documentArea()->viewport()
                                                        : editor.viewport();
    QCOMPARE(dropOn(widget, data), taken);

    // The start-up document plus the opened files. editor still names the first document, while
    // f.editor() below is the one in front.
    QCOMPARE(f.childCount(), 1 + opened);
    QCOMPARE(documentBytes(editor), textAfter);
    if (opened) {
        // The last file opened comes to the front and to the top of the recent list.
        QCOMPARE(f.editor()->FileName(), b);
        QCOMPARE(recentPaths(*f.app), (QStringList{b, a}));
    } else {
        QVERIFY(recentPaths(*f.app).isEmpty());
    }
}

// outcome names the check keys runs after the key. An outcome that matches no branch falls to the
// last one, which demands the text "nothing", so a misspelt outcome fails.
void TstDesktopUse::keys_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("state");   // none, clean, modified, searched ("ab ab ab", "ab" searched, middle one selected)
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Ctrl+N with no document makes a new one") << QKeySequence("Ctrl+N") << "none" << "new window";
    QTest::newRow("Ctrl+N beside a document") << QKeySequence("Ctrl+N") << "modified" << "new window";
    QTest::newRow("Ctrl+O asks for a file") << QKeySequence("Ctrl+O") << "none" << "open dialog";
    QTest::newRow("Ctrl+Shift+S asks for a new name") << QKeySequence("Ctrl+Shift+S") << "clean" << "save dialog";
    QTest::newRow("Ctrl+Shift+S with no document does nothing") << QKeySequence("Ctrl+Shift+S") << "none" << "nothing";
    QTest::newRow("Ctrl+W closes an unchanged document without asking") << QKeySequence("Ctrl+W") << "clean" << "closed";
    QTest::newRow("Ctrl+W asks before a change is lost; Cancel keeps it")
        << QKeySequence("Ctrl+W") << "modified" << "prompt, stays";
    QTest::newRow("Ctrl+W with no document does nothing") << QKeySequence("Ctrl+W") << "none" << "nothing";
    QTest::newRow("Ctrl+Q asks before a change is lost; Cancel keeps the program")
        << QKeySequence("Ctrl+Q") << "modified" << "prompt, stays";
    QTest::newRow("Ctrl+Q with nothing unsaved ends the program") << QKeySequence("Ctrl+Q") << "clean" << "exit";
    QTest::newRow("Ctrl+F opens Find") << QKeySequence("Ctrl+F") << "clean" << "find dialog";
    QTest::newRow("Ctrl+F with no document does nothing") << QKeySequence("Ctrl+F") << "none" << "nothing";
    QTest::newRow("Ctrl+P prints when Print is offered") << QKeySequence("Ctrl+P") << "clean" << "print dialog";
    QTest::newRow("Ctrl+P with no document does nothing") << QKeySequence("Ctrl+P") << "none" << "nothing";
    QTest::newRow("Ctrl+G finds the next match") << QKeySequence("Ctrl+G") << "searched" << "next match";
    QTest::newRow("F3 still finds the next match") << QKeySequence("F3") << "searched" << "next match";
    QTest::newRow("Shift+F3 finds the previous match") << QKeySequence("Shift+F3") << "searched"
                                                        << "previous match";
    QTest::newRow("Ctrl+G before any search does nothing") << QKeySequence("Ctrl+G") << "clean" << "nothing";
    QTest::newRow("Shift+F3 before any search does nothing") << QKeySequence("Shift+F3") << "clean" << "nothing";
    QTest::newRow("Ctrl+S still saves") << QKeySequence("Ctrl+S") << "modified" << "save dialog";
    QTest::newRow("Ctrl+A still centres") << QKeySequence("Ctrl+A") << "clean" << "centred";
}

void TstDesktopUse::keys()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, state);
    QFETCH(QString, outcome);
    // An empty settings text gives the fixture its start-up document; NoDocument gives none.
    AppFixture f(state == QLatin1String("none") ? NoDocument : QByteArray());
    if (state != QLatin1String("none")) {
        TScrivletEdit& editor = *f.editor();
        setClean(editor, "ab ab ab");
        if (state == QLatin1String("modified")) {
            // The caret moves to 8, the end of "ab ab ab", before "!" is typed, so the document
            // reads "ab ab ab!" and is modified.
            editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 8L);
            QTest::keyClicks(&editor, QStringLiteral("!"));
            QVERIFY(isModified(editor));
        } else if (state == QLatin1String("searched")) {
            f.frame->routeCommand(cmd::CmEditFind);
            auto* dialog = f.frame->findChild<FindReplaceDialog*>();
            QVERIFY(dialog);
            // The dialog's first line edit is taken as its search field. findNextRequested is
            // emitted directly, and it selects the first "ab", at 0..2.
            dialog->findChildren<QLineEdit*>().value(0)->setText(QStringLiteral("ab"));
            emit dialog->findNextRequested();
            QCOMPARE(selectionStart(editor), 0);
            dialog->close();
            AppFixture::settle();
            // Selecting the middle match, 3..5, sets up the next and previous rows: the next match
            // is 6..8 and the previous one 0..2.
            selectBytes(editor, 3, 5);
        }
    }
    activate(f);
    const int before = f.childCount();
    const QByteArray textBefore = f.editor() ? documentBytes(*f.editor()) : QByteArray();
    // Cancel is queued before the key for the rows that ask about unsaved changes; for Ctrl+W and
    // Ctrl+Q it keeps the document and the program.
    f.dialogs.messageAnswers << QMessageBox::Cancel;

    // The key goes to the editor when a document exists and otherwise to the frame, matching where
    // activate put the focus.
    QWidget* focus = f.editor() ? static_cast<QWidget*>(f.editor()) : static_cast<QWidget*>(f.frame);
    // Only the first chord of the sequence is sent; every row's sequence has just one.
    const QKeyCombination combination = key[0];
    QTest::keyClick(focus, combination.key(), combination.keyboardModifiers());
    AppFixture::settle();

    // Only a visible dialog counts, because the searched state closes its Find dialog, which may
    // still be a child of the frame.
    auto findDialogShown = [&] {
        for (FindReplaceDialog* d : f.frame->findChildren<FindReplaceDialog*>())
            if (d->isVisible())
                return true;
        return false;
    };
    if (outcome == QLatin1String("new window")) {
        QCOMPARE(f.childCount(), before + 1);
        QCOMPARE(f.child()->windowTitle(), QStringLiteral("New Document"));
    } else if (outcome == QLatin1String("open dialog")) {
        QCOMPARE(f.dialogs.openRequests.size(), 1);
    } else if (outcome == QLatin1String("save dialog")) {
        QCOMPARE(f.dialogs.saveRequests.size(), 1);
    } else if (outcome == QLatin1String("closed")) {
        QCOMPARE(f.childCount(), before - 1);
        QVERIFY(f.dialogs.messages.isEmpty());
    } else if (outcome == QLatin1String("prompt, stays")) {
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages[0].text.startsWith(QStringLiteral("The text in the")));
        QCOMPARE(f.childCount(), before);
        QVERIFY(f.frame->isVisible());
    } else if (outcome == QLatin1String("exit")) {
        QVERIFY(!f.frame->isVisible());
        QVERIFY(f.dialogs.messages.isEmpty());
    } else if (outcome == QLatin1String("find dialog")) {
        QVERIFY(findDialogShown());
    } else if (outcome == QLatin1String("print dialog")) {
        // The key does what Print does at this moment: its dialog when offered, nothing when not.
        const bool offered = f.frame->isCommandEnabled(cmd::CmFilePrint);
        QCOMPARE(f.dialogs.execTitles.size(), offered ? 1 : 0);
    } else if (outcome == QLatin1String("next match")) {
        QCOMPARE(selectionStart(*f.editor()), 6);
        QCOMPARE(selectionEnd(*f.editor()), 8);
    } else if (outcome == QLatin1String("previous match")) {
        QCOMPARE(selectionStart(*f.editor()), 0);
        QCOMPARE(selectionEnd(*f.editor()), 2);
    } else if (outcome == QLatin1String("centred")) {
        QVERIFY(documentBytes(*f.editor()).startsWith("<center>"));
    } else {
        QCOMPARE(outcome, QStringLiteral("nothing"));
        QCOMPARE(f.childCount(), before);
        QVERIFY(f.dialogs.openRequests.isEmpty());
        QVERIFY(f.dialogs.saveRequests.isEmpty());
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(f.dialogs.execTitles.isEmpty());
        QVERIFY(!findDialogShown());
        QVERIFY(f.frame->isVisible());
        if (f.editor())
            QCOMPARE(documentBytes(*f.editor()), textBefore);
    }
}

// Position and state are the two labels of DocumentIndicators. With no document both are empty;
// after that they follow whichever document is in front.
void TstDesktopUse::statusIndicatorsFollowTheCaretAndTheDocument()
{
    AppFixture f(NoDocument);
    DocumentIndicators* indicators = indicatorsOf(*f.frame);
    QVERIFY(indicators);
    QLabel* position = indicators->position();
    QLabel* state = indicators->state();
    QCOMPARE(position->text(), QString());
    QCOMPARE(state->text(), QString());

    const QString file = f.path(QStringLiteral("p.htm"));
    QVERIFY(writeFile(file, "one\r\n\ttwo\r\n"));
    f.dialogs.openAnswers << file;
    f.frame->routeCommand(cmd::CmFileOpen);
    AppFixture::settle();
    TScrivletEdit* first = f.editor();
    QCOMPARE(position->text(), QStringLiteral("Ln 1, Col 1"));
    QCOMPARE(state->text(), QString());

    activate(f);
    // A tab counts as one column; typing moves the numbers and sets the state.
    QTest::keyClick(first, Qt::Key_Down);
    QTest::keyClick(first, Qt::Key_Right);
    AppFixture::settle();
    QCOMPARE(position->text(), QStringLiteral("Ln 2, Col 2"));
    QCOMPARE(state->text(), QString());
    QTest::keyClicks(first, QStringLiteral("xyz"));
    AppFixture::settle();
    QCOMPARE(position->text(), QStringLiteral("Ln 2, Col 5"));
    QCOMPARE(state->text(), QStringLiteral("Modified"));
    QVERIFY(notClipped(position));
    QVERIFY(notClipped(state));

    // A second document: the indicators show it, then the first again when it comes back in front.
    f.frame->routeCommand(cmd::CmFileNew);
    AppFixture::settle();
    TScrivletEdit* second = f.editor();
    QVERIFY(second != first);
    QCOMPARE(position->text(), QStringLiteral("Ln 3, Col 8")); // after "</HTML>" of the skeleton
    QCOMPARE(state->text(), QStringLiteral("Modified"));
    second->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
    AppFixture::settle();
    QCOMPARE(position->text(), QStringLiteral("Ln 1, Col 1"));
    // children().first() is the window of p.htm, opened before the new document, so bringing it to
    // the front restores its Ln 2, Col 5.
    f.documentArea()->setActiveSubWindow(f.documentArea()->children().first());
    AppFixture::settle();
    QCOMPARE(position->text(), QStringLiteral("Ln 2, Col 5"));

    // Saving clears the state; closing the last document blanks both.
    f.frame->routeCommand(cmd::CmFileSave);
    AppFixture::settle();
    QCOMPARE(state->text(), QString());
    // The save wrote "xyz" after the tab, where the caret stood.
    QCOMPARE(readFile(file), QByteArray("one\r\n\txyztwo\r\n"));
    // Only the new document is still modified. Its close prompt gets No, and childCount 0 below
    // shows both windows closed.
    f.dialogs.messageAnswers << QMessageBox::No;
    for (TMDIScrivletChild* child : f.documentArea()->children())
        child->close();
    AppFixture::settle();
    QCOMPARE(f.childCount(), 0);
    QCOMPARE(position->text(), QString());
    QCOMPARE(state->text(), QString());

    // A long line's column still fits its label.
    f.dialogs.openAnswers << file;
    QVERIFY(writeFile(file, QByteArray(123456, 'x')));
    f.frame->routeCommand(cmd::CmFileOpen);
    f.editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    AppFixture::settle();
    // Col is one-based: after 123456 characters, the caret at the end is in column 123457.
    QCOMPARE(position->text(), QStringLiteral("Ln 1, Col 123457"));
    QVERIFY(notClipped(position));
}

// A menu action's status tip must still reach the status bar, and the indicators must stay beside
// it.
void TstDesktopUse::statusHintsStillShow()
{
    AppFixture f;
    QCOMPARE(indicatorsOf(*f.frame)->position()->text(), QStringLiteral("Ln 1, Col 1"));
    // menuAction returns the action of a command; Save's status tip is the hint expected below.
    QAction* save = f.frame->menuAction(cmd::CmFileSave);
    QVERIFY(save);
    save->showStatusText(f.frame);
    QCOMPARE(f.frame->statusBar()->currentMessage(), QStringLiteral("Saves the active document"));
    // The indicators stay beside the hint.
    QVERIFY(indicatorsOf(*f.frame)->position()->isVisible());
}

void TstDesktopUse::dialogsStartWhereTheUserWorks()
{
    AppFixture f(NoDocument);
    // A folder apart from the fixture's own, so the start folder each dialog gets tells which
    // folder was used.
    QTemporaryDir elsewhere;
    const QString chosen = QDir(elsewhere.path()).filePath(QStringLiteral("x.htm"));
    QVERIFY(writeFile(chosen, "x"));

    // No document and no choice yet: the start folder.
    f.dialogs.openAnswers << QString();
    f.frame->routeCommand(cmd::CmFileOpen);
    // openRequests records each Open dialog shown, with its start folder; the empty answer cancels
    // it.
    QCOMPARE(f.dialogs.openRequests.last().directory, QDir::currentPath());

    // A new document has no name: the start folder still; then a name chosen elsewhere.
    f.frame->routeCommand(cmd::CmFileNew);
    // The new document is saved as saved.htm in the fixture's folder. That makes it the named
    // active document when Open is next routed, which is why that Open starts in f.dir.
    f.dialogs.saveAnswers << f.path(QStringLiteral("saved.htm"));
    f.frame->routeCommand(cmd::CmFileSaveAs);
    QCOMPARE(f.dialogs.saveRequests.last().directory, QDir::currentPath());

    // The active document has a name: its folder, for Open and for Save As.
    f.dialogs.openAnswers << chosen;
    f.frame->routeCommand(cmd::CmFileOpen);
    QCOMPARE(f.dialogs.openRequests.last().directory, f.dir.path());
    AppFixture::settle();
    QCOMPARE(f.editor()->FileName(), chosen);
    f.dialogs.saveAnswers << QString();
    f.frame->routeCommand(cmd::CmFileSaveAs);
    // Opening x.htm made it the active document, so Save As starts in its folder, elsewhere.
    QCOMPARE(f.dialogs.saveRequests.last().directory, elsewhere.path());

    // A nameless document in front: the folder last chosen in this run.
    f.frame->routeCommand(cmd::CmFileNew);
    f.dialogs.openAnswers << QString();
    f.frame->routeCommand(cmd::CmFileOpen);
    // With a nameless document in front, the remembered folder is used: elsewhere, where x.htm was
    // chosen, not f.dir.
    QCOMPARE(f.dialogs.openRequests.last().directory, elsewhere.path());
    f.dialogs.saveAnswers << QString();
    f.frame->routeCommand(cmd::CmFileSaveAs);
    QCOMPARE(f.dialogs.saveRequests.last().directory, elsewhere.path());
    // A cancelled dialog leaves the memory as it was.
    QCOMPARE(f.app->documentContext().dialogFolder.startFolder(QString()), elsewhere.path());
}

QTEST_MAIN(TstDesktopUse)
#include "tst_desktopuse.moc"
