// The Problems panel: Tools > Check Page, its rows, activating them, F8 and Shift+F8, the margin marks,
// a clean page, and a check that is cancelled while the user types.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include "app/problemspanel.h"
#include "app/scrivletframe.h"
#include "core/commands.h"
#include "documents/scrivletedit.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

using Sci = QsciScintillaBase;

// Two faults: an element never closed (line 8) and a stray end tag (line 10).
const char* const faultyPage = "<!DOCTYPE html>\n"
                               "<html lang=\"en\">\n"
                               "<head><title>Page</title></head>\n"
                               "<body>\n"
                               "<main>\n"
                               "<section>\n"
                               "<h1>Title</h1>\n"
                               "<div class=\"box\">\n"
                               "<p>Text.</p>\n"
                               "<p>More text.</span></p>\n"
                               "</section>\n"
                               "</main>\n"
                               "</body>\n"
                               "</html>\n";

// The page without faults: the video element with its attributes and end tag must pass, so a check
// gives no row, no margin mark and a "No problems found" status.
const char* const cleanPage = "<!DOCTYPE html>\n<html lang=\"en\">\n<head><title>Clean</title></head>\n"
                              "<body><main><video controls src=\"v.mp4\"></video><p>Fine.</p></main></body>\n</html>\n";

// The spy exists before the trigger, so a checkFinished sent at once is still caught; a ten-second
// timeout marks the test failed, though QVERIFY only returns from this helper and the caller goes
// on.
void runCheck(AppFixture& f)
{
    ProblemsPanel* panel = f.frame->problemsPanel();
    QSignalSpy finished(panel, &ProblemsPanel::checkFinished);
    f.frame->menuAction(cmd::CmCheckPage)->trigger();
    QVERIFY(finished.wait(10000));
}

// The keys reach the window's shortcuts only while it is the active window.
void activate(AppFixture& f)
{
    // Both the window system request and Qt's own active-window setting are made, then the wait
    // holds the test until the frame really is active, so that the F8 keys that follow reach its
    // shortcuts.
    f.frame->activateWindow();
    QApplication::setActiveWindow(f.frame);
    f.editor()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.frame));
}

int caretLine(TScrivletEdit& editor)
{
    int line = 0, index = 0;
    editor.getCursorPosition(&line, &index);
    return line + 1;
}

QList<int> markedLines(TScrivletEdit& editor)
{
    QList<int> lines;
    for (long line = editor.SendScintilla(Sci::SCI_MARKERNEXT, 0L, ~0L); line >= 0;
         line = editor.SendScintilla(Sci::SCI_MARKERNEXT, line + 1, ~0L))
        lines << int(line) + 1;
    return lines;
}

} // namespace

// Each slot builds its own AppFixture, so no document, option or panel state passes from one test
// to the next.
class TstPageCheck : public QObject {
    Q_OBJECT
private slots:
    void toolsMenuOffersTheCheckWithItsKeys();
    void problemsAreListedMarkedAndReachable();
    void cleanPageSaysSo();
    void checkCanBeCancelledWhileTyping();
    void checkWhileTypingFollowsTheOption();
    void deeplyNestedPagesAreSaidNotChecked();
};

void TstPageCheck::toolsMenuOffersTheCheckWithItsKeys()
{
    // BlankFile=0 is given because the last step expects the frame to have no document.
    AppFixture f(QByteArray("[Options]\r\nBlankFile=0\r\n"));
    QAction* check = f.frame->menuAction(cmd::CmCheckPage);
    QVERIFY(check);
    QMenu* tools = nullptr;
    QStringList titles;
    // Every top-level title is recorded so that the order of the menus can be checked, and the
    // menu that holds the Check Page action is found by searching each one's actions.
    for (QAction* top : f.frame->menuBar()->actions()) {
        titles << top->text();
        if (top->menu() && top->menu()->actions().contains(check))
            tools = top->menu();
    }
    QVERIFY(tools);
    QCOMPARE(tools->title(), QStringLiteral("&Tools"));
    // Tools must stand directly before Window: Tools' index plus one equals Window's index.
    QCOMPARE(titles.indexOf(QStringLiteral("&Tools")) + 1, titles.indexOf(QStringLiteral("&Window")));
    QCOMPARE(check->text(), QStringLiteral("&Check Page\tF7"));
    QCOMPARE(f.frame->menuAction(cmd::CmNextProblem)->text(), QStringLiteral("&Next Problem\tF8"));
    QCOMPARE(f.frame->menuAction(cmd::CmPreviousProblem)->text(), QStringLiteral("&Previous Problem\tShift+F8"));
    // Without a document there is nothing to check.
    emit tools->aboutToShow();
    // The enabled states are only read after aboutToShow has been emitted by hand, which stands in
    // for opening the menu.
    QVERIFY(!check->isEnabled());
}

void TstPageCheck::problemsAreListedMarkedAndReachable()
{
    AppFixture f;
    TScrivletEdit& editor = *f.editor();
    editor.setText(QString::fromUtf8(faultyPage));
    runCheck(f);
    ProblemsPanel* panel = f.frame->problemsPanel();
    QVERIFY(panel->isVisible());
    QTreeWidget* rows = panel->rows();
    QCOMPARE(rows->topLevelItemCount(), 2);
    QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("8"));
    QCOMPARE(rows->topLevelItem(0)->text(1), QStringLiteral("1"));
    QCOMPARE(rows->topLevelItem(0)->text(2), QStringLiteral("Error"));
    QCOMPARE(rows->topLevelItem(0)->text(3), QStringLiteral("<div> is opened here but never closed"));
    QCOMPARE(rows->topLevelItem(1)->text(0), QStringLiteral("10"));
    QVERIFY(rows->topLevelItem(1)->text(3).startsWith(QStringLiteral("Stray end tag </span>")));
    QVERIFY(panel->statusText().startsWith(QStringLiteral("2 problems")));
    // The margin marks sit on the same one-based lines as the rows.
    QCOMPARE(markedLines(editor), (QList<int>{8, 10}));

    // Return on a row puts the caret there.
    rows->setFocus();
    rows->setCurrentItem(rows->topLevelItem(1));
    // Return activates the current row, the second one.
    QTest::keyClick(rows, Qt::Key_Return);
    QCOMPARE(caretLine(editor), 10);
    int line = 0, index = 0;
    editor.getCursorPosition(&line, &index);
    // The row's column is one-based and the editor's index is zero-based.
    QCOMPARE(index + 1, rows->topLevelItem(1)->text(1).toInt());
    // So does a double-click.
    const QRect first = rows->visualItemRect(rows->topLevelItem(0));
    // As a user double-clicks: the press of the first click, then the double click.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(caretLine(editor), 8);

    // F8 and Shift+F8 go round the problems; the marks follow an edit above them.
    editor.setCursorPosition(0, 0);
    // Inserting one line at the top moves both marks down with the text, 8 to 9 and 10 to 11.
    editor.insert(QStringLiteral("<!-- a new first line -->\n"));
    QCOMPARE(markedLines(editor), (QList<int>{9, 11}));
    activate(f);
    QTest::keyClick(&editor, Qt::Key_F8);
    QCOMPARE(caretLine(editor), 11);
    QTest::keyClick(&editor, Qt::Key_F8);
    QCOMPARE(caretLine(editor), 9);
    QTest::keyClick(&editor, Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(caretLine(editor), 11);
    // The panel's current row follows each jump.
    QCOMPARE(rows->currentItem(), rows->topLevelItem(1));
}

void TstPageCheck::cleanPageSaysSo()
{
    AppFixture f;
    TScrivletEdit& editor = *f.editor();
    editor.setText(QString::fromUtf8(cleanPage));
    runCheck(f);
    ProblemsPanel* panel = f.frame->problemsPanel();
    QCOMPARE(panel->rows()->topLevelItemCount(), 0);
    // The status is printed on failure so that an unexpected text can be seen.
    QVERIFY2(panel->statusText().startsWith(QStringLiteral("No problems found")), qPrintable(panel->statusText()));
    QVERIFY(panel->statusText().contains(QStringLiteral("checked as HTML5")));
    QVERIFY(markedLines(editor).isEmpty());
    // F8 with nothing to go to leaves the caret alone.
    activate(f);
    editor.setCursorPosition(2, 3);
    QTest::keyClick(&editor, Qt::Key_F8);
    QCOMPARE(caretLine(editor), 3);
}

void TstPageCheck::deeplyNestedPagesAreSaidNotChecked()
{
    // As a hostile page nests: deep enough to exhaust any ordinary thread's stack in the library.
    const char* const nestings[] = {"<div>", "<table><tr><td>", "<b>", "<ul><li>", "<q>"};
    AppFixture f;
    TScrivletEdit& editor = *f.editor();
    for (const char* unit : nestings) {
        QByteArray page("<!DOCTYPE html>\n<title>deep</title>\n");
        for (int i = 0; i < 120000; ++i)
            page += unit;
        editor.setText(QString::fromUtf8(page));
        runCheck(f);
        QTreeWidget* rows = f.frame->problemsPanel()->rows();
        QCOMPARE(rows->topLevelItemCount(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("3"));
        QVERIFY2(rows->topLevelItem(0)->text(3).contains(QStringLiteral("nest more than 10000 deep")),
                 qPrintable(rows->topLevelItem(0)->text(3)));
    }
}

void TstPageCheck::checkCanBeCancelledWhileTyping()
{
    AppFixture f;
    TScrivletEdit& editor = *f.editor();
    // The unclosed font element makes sure that a finished check would have given rows, so an
    // empty panel at the end shows that the cancelled result was dropped.
    QByteArray big("<!DOCTYPE html>\n<html><head><title>Big</title></head><body>\n<font color=red>\n");
    for (int i = 0; i < 200000; ++i)
        big += "<section><h2>Part</h2><p>Text <a href=\"x.html\">link</a>.</p></section>\n";
    editor.setText(QString::fromUtf8(big));
    ProblemsPanel* panel = f.frame->problemsPanel();
    QSignalSpy finished(panel, &ProblemsPanel::checkFinished);
    f.frame->menuAction(cmd::CmCheckPage)->trigger();
    // Straight after the trigger the check is still running, so it does not block the event loop.
    QVERIFY(panel->isChecking());
    QVERIFY(panel->statusText().startsWith(QStringLiteral("Checking")));
    // The editor takes keys while the check runs.
    editor.setCursorPosition(0, 0);
    QTest::keyClicks(editor.viewport(), QStringLiteral("typed"));
    QVERIFY(editor.text(0).startsWith(QStringLiteral("typed")));
    panel->cancelCheck();
    QVERIFY(!panel->isChecking());
    QCOMPARE(panel->statusText(), QStringLiteral("Check cancelled."));
    // Within 300 ms no checkFinished arrives after the cancel.
    QVERIFY(!finished.wait(300));
    QCOMPARE(panel->rows()->topLevelItemCount(), 0);
}

void TstPageCheck::checkWhileTypingFollowsTheOption()
{
    // The test runs once with CheckWhileTyping off and once with it on, each in a fresh fixture.
    for (const bool on : {false, true}) {
        // Tags typed as they stand: the stray end tag must reach the page, not be completed to "</p>".
        AppFixture f(QByteArray("[Options]\r\nCloseTags=0\r\n") + (on ? "CheckWhileTyping=1\r\n" : ""));
        TScrivletEdit& editor = *f.editor();
        ProblemsPanel* panel = f.frame->problemsPanel();
        QSignalSpy finished(panel, &ProblemsPanel::checkFinished);
        editor.setText(QString::fromUtf8(cleanPage));
        editor.setCursorPosition(3, 12); // after "<body><main>"
        QTest::keyClicks(editor.viewport(), QStringLiteral("<p>x</span>"));
        // The wait's result must equal the option: no signal arrives when it is off, and one
        // arrives within the typing pause plus slack when it is on.
        QCOMPARE(finished.wait(ProblemsPanel::typingPause + 3000), on);
        if (!on)
            continue;
        // The check ran by itself after the pause: the row and its mark, the panel left where it was.
        QCOMPARE(panel->rows()->topLevelItemCount(), 1);
        QCOMPARE(panel->rows()->topLevelItem(0)->text(0), QStringLiteral("4"));
        QVERIFY(panel->rows()->topLevelItem(0)->text(3).startsWith(QStringLiteral("Stray end tag </span>")));
        QCOMPARE(markedLines(editor), (QList<int>{4}));
        // A check started by typing does not show the panel, unlike Check Page from the menu.
        QVERIFY(!panel->isVisible());
    }
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstPageCheck)
#include "tst_pagecheck.moc"
