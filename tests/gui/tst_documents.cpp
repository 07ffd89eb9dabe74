// Documents through the running program: new, start-up, open, save, save as, the save-changes prompt,
// shutdown, the byte round trip, and find.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include "app/scrivletapp.h"
#include "app/scrivletframe.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "documents/findreplacedialog.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// %1 is the file's path or, for an untitled document, "Document", as the tests below check.
const QString SavePrompt = QStringLiteral("The text in the %1 file has changed.\n\nDo you want to save the changes?");

// The text of the first recent-files menu entry. Tests compare it with a path, or with an empty
// string when nothing should be listed.
std::string mru0(TScrivletApp& app) { return app.recentFiles().GetMenuText(TRecentFiles::FirstCommandId); }

// Inserts at the caret through Scintilla without key events, so it needs no focus or shown window.
void typeText(TScrivletEdit& editor, const QByteArray& text)
{
    editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.constData());
}

// A folder whose entries cannot change, even for root; undone when it goes.
struct FrozenFolder {
    // An empty path freezes nothing and frozen stays false. This lets one object be declared in
    // every row.
    explicit FrozenFolder(const QString& path) : path(path)
    {
        if (!path.isEmpty())
            frozen = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    // Unfreezes only a folder this object froze, so cleanup can then remove the folder's entries.
    ~FrozenFolder()
    {
        if (frozen)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    }
    QString path;
    bool frozen = false;
};

// Only visible dialogs count, so a dismissed dialog that still exists as a child is left out.
QList<FindReplaceDialog*> searchDialogs(QWidget* window)
{
    QList<FindReplaceDialog*> open;
    for (FindReplaceDialog* dialog : window->findChildren<FindReplaceDialog*>())
        if (dialog->isVisible())
            open << dialog;
    return open;
}

} // namespace

// Every slot builds its own AppFixture, so each test starts from a freshly started program.
class TstDocuments : public QObject {
    Q_OBJECT

private slots:
    void newDocument_data();
    void newDocument();
    void startupDocument_data();
    void startupDocument();
    void newOpensMaximizedAfterMaximized();
    void horizontalScrollBarOnlyForWideLines_data();
    void horizontalScrollBarOnlyForWideLines();
    void openAndOpenFailure();
    void binaryFileAsksFirst_data();
    void binaryFileAsksFirst();
    void saveAndSaveAs();
    void saveAsCancelled();
    void saveFailure_data();
    void saveFailure();
    void savePrompt_data();
    void savePrompt();
    void closeMainWindowCancelKeepsAll();
    void closeMainWindowShowsEachDocumentAskedAbout();
    void settingsWrittenAtClose();
    void byteRoundTrip_data();
    void byteRoundTrip();
    void findDialog();
    void enterKeepsTheFilesLineEnd_data();
    void enterKeepsTheFilesLineEnd();
    void saveAsFromPromptRenamesItsOwnWindow();
    void recentEntryOfMissingFile();
    void sameFileTwice();
    void openFilterRemembered();
    void namedDocumentPromptAndIdleSave();
};

void TstDocuments::newDocument_data()
{
    // ini is the settings file the program starts with; an empty one gives the default options.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("skeleton");
    QTest::newRow("lower case (default): tags follow LCTag")
        << QByteArray() << QByteArray("<html>\r\n\r\n</html> ");
    QTest::newRow("upper case: tags kept as written")
        << QByteArray("[Options]\r\nLCaseTag=0\r\nBlankFile=0\r\n") << QByteArray("<HTML>\r\n\r\n</HTML> ");
}

void TstDocuments::newDocument()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, skeleton);
    AppFixture f(ini);
    // The window count before the command, so exactly one new window can be checked for.
    const int before = f.childCount();
    QVERIFY(f.frame->routeCommand(cmd::CmFileNew));
    QCOMPARE(f.childCount(), before + 1);
    QCOMPARE(documentBytes(*f.editor()), skeleton);
    QCOMPARE(caretOf(*f.editor()), long(skeleton.size() - 1)); // after the closing tag, before the blank
    QVERIFY(isModified(*f.editor()));
    QCOMPARE(f.child()->windowTitle(), QStringLiteral("New Document"));
    QVERIFY(f.editor()->FileName().isEmpty());

    // The skeleton is where the document starts: nothing to undo, by command or by key, and undoing
    // or redoing an edit made afterwards comes back to an unsaved skeleton.
    QVERIFY(!f.frame->isCommandEnabled(cmd::CmEditUndo));
    // Undo by command, Ctrl+Z and Ctrl+Y must each leave the skeleton unchanged and still
    // modified.
    f.frame->routeCommand(cmd::CmEditUndo);
    QTest::keyClick(f.editor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(documentBytes(*f.editor()), skeleton);
    QVERIFY(isModified(*f.editor()));
    QTest::keyClick(f.editor(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(documentBytes(*f.editor()), skeleton);
    QVERIFY(isModified(*f.editor()));
    // One typed character enables Undo. Undoing it returns to the skeleton, which still counts as
    // modified because no save point was ever set.
    typeText(*f.editor(), "x");
    QVERIFY(f.frame->isCommandEnabled(cmd::CmEditUndo));
    f.frame->routeCommand(cmd::CmEditUndo);
    QCOMPARE(documentBytes(*f.editor()), skeleton);
    QVERIFY2(isModified(*f.editor()), "undone back to the skeleton, which was never saved");
    // Save stays available for the never-saved skeleton.
    QVERIFY(f.frame->isCommandEnabled(cmd::CmFileSave));

    // The new document's editor takes the keyboard.
    QApplication::setActiveWindow(f.frame);
    // The main window must be active before focus can be checked. The editor of a second new
    // document must then take the focus.
    QVERIFY(QTest::qWaitForWindowActive(f.frame));
    f.frame->routeCommand(cmd::CmFileNew);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.editor()));
}

void TstDocuments::startupDocument_data()
{
    // windows is the number of document windows expected right after start-up.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("windows");
    QTest::newRow("BlankFile=1: one maximized blank document") << QByteArray("[Options]\r\nBlankFile=1\r\n") << 1;
    QTest::newRow("BlankFile=0: empty document area") << QByteArray("[Options]\r\nBlankFile=0\r\n") << 0;
}

void TstDocuments::startupDocument()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, windows);
    AppFixture f(ini);
    // With BlankFile=0 there is no window, so nothing more is checked.
    QCOMPARE(f.childCount(), windows);
    if (!windows)
        return;
    QVERIFY(f.child()->isMaximized());
    // The start-up document holds a single space and is unmodified, unlike the skeleton that File
    // New gives.
    QCOMPARE(documentBytes(*f.editor()), QByteArray(" "));
    QVERIFY(!isModified(*f.editor()));
    QCOMPARE(f.child()->windowTitle(), QStringLiteral("New Document"));
    QVERIFY(!f.documentArea()->saveChild);
    // Closing it asks nothing.
    QPointer<TMDIScrivletChild> child = f.child();
    // The QPointer turns null once the window is deleted, which the check after settle() relies
    // on.
    child->close();
    AppFixture::settle();
    QVERIFY(!child);
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TstDocuments::newOpensMaximizedAfterMaximized()
{
    AppFixture f; // starts with the maximized blank document
    f.frame->routeCommand(cmd::CmFileNew);
    QVERIFY(f.child()->isMaximized());
    // Once the newest window is shown normal, the next new window opens normal too: a new window
    // opens maximized only when the window before it was.
    f.child()->showNormal();
    f.frame->routeCommand(cmd::CmFileNew);
    QVERIFY(!f.child()->isMaximized());
}

void TstDocuments::horizontalScrollBarOnlyForWideLines_data()
{
    // 0 is the start-up document, 1 a File New document, 2 an opened empty file.
    QTest::addColumn<int>("document");
    QTest::newRow("the start-up document") << 0;
    QTest::newRow("a new document") << 1;
    QTest::newRow("an empty file") << 2;
}

// A document whose lines all fit in the window shows no horizontal scroll bar; a wider line brings it.
void TstDocuments::horizontalScrollBarOnlyForWideLines()
{
    QFETCH(int, document);
    AppFixture f(QByteArray("[Options]\r\nBlankFile=1\r\n"));
    if (document == 1) {
        f.frame->routeCommand(cmd::CmFileNew);
    } else if (document == 2) {
        const QString empty = f.path(QStringLiteral("empty.htm"));
        QVERIFY(writeFile(empty, {}));
        // Opens the empty file directly through the document area, with no file dialog involved.
        f.documentArea()->OpenFile(QFile::encodeName(empty).constData());
    }
    TScrivletEdit& editor = *f.editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Repaints before the check, so the scroll bar state follows the lines actually painted.
    editor.viewport()->repaint();
    QTest::qWait(100); // the bar follows the painted lines shortly after
    QVERIFY(!editor.horizontalScrollBar()->isVisible());
    // Adds a line with as many characters as the editor is wide in pixels. Every character takes
    // at least one pixel, so the line is wider than the window.
    typeText(editor, QByteArray(editor.width(), 'x'));
    editor.viewport()->repaint();
    // Polls until the bar appears, since it follows the repaint with a delay.
    QTRY_VERIFY(editor.horizontalScrollBar()->isVisible());
}

void TstDocuments::openAndOpenFailure()
{
    AppFixture f;
    const QString file = f.path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(file, "<p>hi</p>\r\n"));
    // The file dialog is answered with this path.
    f.dialogs.openAnswers << file;
    f.frame->routeCommand(cmd::CmFileOpen);
    QCOMPARE(f.dialogs.openRequests.size(), 1);
    // The first filter offered must match .htm and longer extensions such as .html.
    QCOMPARE(f.dialogs.openRequests[0].filters.value(0).patterns, QStringLiteral("*.htm*"));
    QCOMPARE(f.child()->windowTitle(), file);
    QCOMPARE(f.editor()->FileName(), file);
    QCOMPARE(documentBytes(*f.editor()), QByteArray("<p>hi</p>\r\n"));
    QVERIFY(!isModified(*f.editor()));
    // A successful open puts the path at the top of the recent files.
    QCOMPARE(mru0(*f.app), file.toStdString());
    QVERIFY(f.dialogs.messages.isEmpty());

    // A missing file: the message, an untitled window, and the name in the list all the same.
    const QString missing = f.path(QStringLiteral("gone.htm"));
    // The path of a file that does not exist is given to the same open command.
    f.dialogs.openAnswers << missing;
    f.frame->routeCommand(cmd::CmFileOpen);
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Unable to read file %1 from disk.").arg(missing));
    QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Scrivlet"));
    QCOMPARE(f.dialogs.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The window opened for the missing file has an empty title, not "New Document", and holds no
    // file name.
    QCOMPARE(f.child()->windowTitle(), QString());
    QVERIFY(f.editor()->FileName().isEmpty());
    QVERIFY(!isModified(*f.editor()));
    QCOMPARE(mru0(*f.app), missing.toStdString());

    // Cancel: nothing happens.
    const int windows = f.childCount();
    // No path is given for this open, and the window count must not change.
    f.frame->routeCommand(cmd::CmFileOpen);
    QCOMPARE(f.childCount(), windows);
}

void TstDocuments::binaryFileAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes: the bytes open exactly") << int(QMessageBox::Yes);
    QTest::newRow("No: nothing opens, nothing is listed") << int(QMessageBox::No);
}

// A file with NUL bytes in its first block is asked about before it becomes a document.
void TstDocuments::binaryFileAsksFirst()
{
    QFETCH(int, answer);
    AppFixture f(QByteArray("[Options]\r\nBlankFile=0\r\n"));
    const QString file = f.path(QStringLiteral("picture.htm"));
    // 23 bytes given with an explicit length because of the NULs, which sit in the first bytes of
    // the file.
    const QByteArray bytes("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04\r\n", 23);
    QVERIFY(writeFile(file, bytes));
    f.dialogs.openAnswers << file;
    // The answer to the question about NUL bytes comes from the row.
    f.dialogs.messageAnswers << QMessageBox::StandardButton(answer);
    f.frame->routeCommand(cmd::CmFileOpen);
    QCOMPARE(f.dialogs.messages.size(), 1);
    const auto& asked = f.dialogs.messages.first();
    QCOMPARE(asked.caption, QStringLiteral("Scrivlet"));
    QCOMPARE(asked.text, QStringLiteral("The file %1 does not look like a text file: it contains NUL bytes.\n\n"
                                        "Open it anyway? Its bytes are kept exactly as they are.").arg(file));
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so just confirming the question refuses to open the file.
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        QCOMPARE(f.childCount(), 1);
        QCOMPARE(f.editor()->FileName(), file);
        QCOMPARE(documentBytes(*f.editor()), bytes);
        QVERIFY(!isModified(*f.editor()));
        QCOMPARE(mru0(*f.app), file.toStdString());
    } else {
        // With No, no window opens and the recent list stays empty.
        QCOMPARE(f.childCount(), 0);
        QCOMPARE(mru0(*f.app), std::string());
    }
}

void TstDocuments::saveAndSaveAs()
{
    AppFixture f;
    const QString file = f.path(QStringLiteral("a.htm"));
    QVERIFY(writeFile(file, "old"));
    f.dialogs.openAnswers << file;
    f.frame->routeCommand(cmd::CmFileOpen);
    // Moves to the end, so the typed "!" gives "old!".
    f.editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    typeText(*f.editor(), "!");
    QVERIFY(isModified(*f.editor()));
    QVERIFY(f.frame->routeCommand(cmd::CmFileSave));
    QCOMPARE(readFile(file), QByteArray("old!"));
    QVERIFY(!isModified(*f.editor()));
    QCOMPARE(f.child()->windowTitle(), file);

    // Save As of a new document: the caption loses "New Document", the path tops the list.
    f.frame->routeCommand(cmd::CmFileNew);
    // Save As of a new document: afterwards the window title and the top of the recent list must
    // show the path.
    const QString target = f.path(QStringLiteral("b.htm"));
    f.dialogs.saveAnswers << target;
    QVERIFY(f.frame->routeCommand(cmd::CmFileSaveAs));
    QCOMPARE(f.dialogs.saveRequests.size(), 1);
    // The save dialog adds "htm" to a name typed without an extension.
    QCOMPARE(f.dialogs.saveRequests[0].defaultSuffix, QStringLiteral("htm"));
    // The new document's skeleton is written exactly as it is held.
    QCOMPARE(readFile(target), QByteArray("<html>\r\n\r\n</html> "));
    QCOMPARE(f.child()->windowTitle(), target);
    QCOMPARE(f.editor()->FileName(), target);
    QVERIFY(!isModified(*f.editor()));
    QCOMPARE(mru0(*f.app), target.toStdString());
}

void TstDocuments::saveAsCancelled()
{
    AppFixture f;
    f.frame->routeCommand(cmd::CmFileNew);
    // An empty answer cancels the save dialog.
    f.dialogs.saveAnswers << QString();
    f.frame->routeCommand(cmd::CmFileSave); // no name yet: Save asks for one
    QCOMPARE(f.dialogs.saveRequests.size(), 1);
    QCOMPARE(f.child()->windowTitle(), QStringLiteral("New Document"));
    QVERIFY(isModified(*f.editor()));
    // Nothing may enter the recent list when no save took place.
    QVERIFY(f.app->recentFiles().entries().empty());
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TstDocuments::saveFailure_data()
{
    // Each row pairs a situation with the reason text that must follow the general failure
    // message.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("new file in a folder that refuses new entries")
        << "frozen" << "You have no permission to write in this folder.";
    QTest::newRow("folder that does not exist") << "missing" << "The folder does not exist.";
    QTest::newRow("a file the user made read-only")
        << "read-only" << "The file is read-only: you have no permission to change it.";
    QTest::newRow("a link another user planted in a shared folder")
        << "planted" << "The file is a link another user made in a shared folder: it is not followed.";
}

void TstDocuments::saveFailure()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    const bool frozenFolder = situation == QLatin1String("frozen");
    const bool readOnly = situation == QLatin1String("read-only");
    const bool planted = situation == QLatin1String("planted");
    // Both rows need root: they change owners to another user and switch the effective user.
    if ((readOnly || planted) && ::geteuid() != 0)
        QSKIP("needs root (as CI runs) to save as another user");
    AppFixture f;
    QDir(f.dir.path()).mkdir(QStringLiteral("sub"));
    // The "missing" row uses a folder that is never made; every other row uses "sub".
    const QString folder = f.path(situation == QLatin1String("missing") ? QStringLiteral("missing") : QStringLiteral("sub"));
    const QString file = folder + QStringLiteral("/b.htm"); // a new file: cannot be made there
    const QString existing = folder + QStringLiteral("/a.htm");
    // Only these rows need an existing a.htm in the folder.
    if (frozenFolder || readOnly)
        QVERIFY(writeFile(existing, "old"));
    // Declared in every row; with an empty path it does nothing.
    FrozenFolder freeze(frozenFolder ? folder : QString());
    // Skips where chattr is not available.
    if (frozenFolder && !freeze.frozen)
        QSKIP("chattr +i is not available here");

    if (planted) {
        // In a shared folder (sticky, anyone may write), another user's link to the user's own file.
        const QString own = f.path(QStringLiteral("own.htm"));
        QVERIFY(writeFile(own, "old"));
        // existing is made a link to the user's own file, owned by uid and gid 65534 through
        // lchown, inside a folder with mode 01777 (writable by anyone, sticky).
        QVERIFY(QFile::link(own, existing));
        QCOMPARE(::lchown(QFile::encodeName(existing).constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        f.dialogs.openAnswers << existing;
        f.frame->routeCommand(cmd::CmFileOpen);
        // Edits the document opened through the link, then saves it.
        typeText(*f.editor(), "new ");
        f.frame->routeCommand(cmd::CmFileSave);
        // The save must refuse to follow the link: one message with the reason, the document still
        // modified, and own unchanged.
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Unable to write file %1 to disk.\n\n%2").arg(existing, reason));
        QVERIFY(isModified(*f.editor()));
        QCOMPARE(readFile(own), QByteArray("old"));
        return;
    }
    if (readOnly) {
        // The user's own file, read-only to them, in a folder they may write; root may write
        // anything, so the user (nobody here) is who saves.
        const QByteArray name = QFile::encodeName(existing);
        // The file is given to uid 65534 and made 0444, so even its owner may not write it.
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(name.constData(), 0444), 0);
        // The folder is open to all, and mode 0711 on the test folder lets uid 65534 pass through
        // it without listing it.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(f.dir.path()).constData(), 0711), 0);
        f.dialogs.openAnswers << existing;
        f.frame->routeCommand(cmd::CmFileOpen);
        typeText(*f.editor(), "new ");
        // Only the save runs as uid 65534. The effective uid goes back to 0 right after, so the
        // checks and cleanup keep root's rights.
        QCOMPARE(::seteuid(65534), 0);
        f.frame->routeCommand(cmd::CmFileSave);
        QCOMPARE(::seteuid(0), 0);
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Unable to write file %1 to disk.\n\n%2").arg(existing, reason));
        QVERIFY(isModified(*f.editor()));
        QCOMPARE(readFile(existing), QByteArray("old"));
        // No temporary file may be left beside a.htm.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.htm")});
        return;
    }

    // The frozen and missing rows: Save As of a new document to b.htm must fail.
    f.frame->routeCommand(cmd::CmFileNew);
    f.dialogs.saveAnswers << file;
    f.frame->routeCommand(cmd::CmFileSaveAs);
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Unable to write file %1 to disk.\n\n%2").arg(file, reason));
    QVERIFY(isModified(*f.editor()));
    QCOMPARE(f.child()->windowTitle(), QStringLiteral("New Document"));
    // A failed Save As leaves the title unchanged and puts nothing in the recent list.
    QVERIFY(f.app->recentFiles().entries().empty());
    if (frozenFolder)
        QVERIFY(!QFileInfo::exists(file));

    // A file already in that folder is still saved: written in place, as no temporary file can be
    // made beside it.
    if (frozenFolder) {
        // Opens the file that was already in the frozen folder, to show that saving it still
        // works.
        f.dialogs.openAnswers << existing;
        f.frame->routeCommand(cmd::CmFileOpen);
        f.editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        typeText(*f.editor(), "x");
        // Clears the earlier messages, so only those from this save are counted.
        f.dialogs.messages.clear();
        f.frame->routeCommand(cmd::CmFileSave);
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(!isModified(*f.editor()));
        QCOMPARE(readFile(existing), QByteArray("oldx"));
    }
}

void TstDocuments::savePrompt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAnswer"); // "-" when the save dialog is not expected
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    // "x.htm" is the name for the save dialog; the file exists afterwards only in this row.
    QTest::newRow("Yes saves and closes") << int(QMessageBox::Yes) << "x.htm" << true << true;
    // An empty answer cancels the save dialog, which keeps the window open and writes nothing.
    QTest::newRow("Yes, save dialog cancelled, stays open") << int(QMessageBox::Yes) << "" << false << false;
    QTest::newRow("No drops the changes and closes") << int(QMessageBox::No) << "-" << true << false;
    QTest::newRow("Cancel keeps it open") << int(QMessageBox::Cancel) << "-" << false << false;
}

void TstDocuments::savePrompt()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAnswer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    AppFixture f;
    f.frame->routeCommand(cmd::CmFileNew);
    // An empty row value gives an empty target; with "-" the target is never given to the save
    // dialog.
    const QString target = saveAnswer.isEmpty() ? QString() : f.path(saveAnswer);
    f.dialogs.messageAnswers << QMessageBox::StandardButton(answer);
    if (saveAnswer != QStringLiteral("-"))
        f.dialogs.saveAnswers << target;
    QPointer<TMDIScrivletChild> child = f.child();
    // Closing the modified new document raises the save prompt, answered from the row.
    child->close();
    AppFixture::settle();
    QCOMPARE(f.dialogs.messages.size(), 1);
    // An untitled document is named "Document" in the prompt.
    QCOMPARE(f.dialogs.messages[0].text, SavePrompt.arg(QStringLiteral("Document")));
    QCOMPARE(f.dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(f.dialogs.messages[0].icon, QMessageBox::Question);
    QCOMPARE(f.dialogs.saveRequests.size(), saveAnswer == QStringLiteral("-") ? 0 : 1);
    // Whether the window is gone is read through the QPointer.
    QCOMPARE(child.isNull(), closed);
    QCOMPARE(QFile::exists(f.path(QStringLiteral("x.htm"))), written);
}

void TstDocuments::closeMainWindowCancelKeepsAll()
{
    AppFixture f(QByteArray("[Options]\r\nBlankFile=0\r\nLCaseTag=0\r\n"));
    // Removing the settings file means any file found later was written by this close.
    QFile::remove(f.iniPath());
    f.frame->routeCommand(cmd::CmFileNew);
    f.frame->routeCommand(cmd::CmFileNew);
    // Two modified documents give two prompts, answered No, then Cancel.
    f.dialogs.messageAnswers << QMessageBox::No << QMessageBox::Cancel;
    // Cancel on the second prompt stops the whole close, and the first document, answered No,
    // stays open too.
    QVERIFY(!f.frame->close());
    QCOMPARE(f.dialogs.messages.size(), 2);
    AppFixture::settle();
    QCOMPARE(f.childCount(), 2);
    QVERIFY(f.frame->isVisible());
    // The settings were written before anything was asked.
    QVERIFY(readFile(f.iniPath()).contains("LCaseTag=0"));

    // Closing again asks both again; No to both ends the program.
    f.dialogs.messages.clear();
    // Both prompts come back on the next close, and No to both lets the main window close.
    f.dialogs.messageAnswers << QMessageBox::No << QMessageBox::No;
    QVERIFY(f.frame->close());
    QCOMPARE(f.dialogs.messages.size(), 2);
}

// With several modified documents, each save prompt is asked with its own document in front.
void TstDocuments::closeMainWindowShowsEachDocumentAskedAbout()
{
    // Records, for each prompt, whether its document is in front, then hands it on so the queued
    // answers still apply.
    struct FrontWatch : QueuedDialogs {
        TMDIScrivletClient* client = nullptr;
        QList<bool> inFront; // per message: its owner's window is the active one, on top of the others
        QMessageBox::StandardButton message(QWidget* parent, const QString& caption, const QString& text,
                                            QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override
        {
            TMDIScrivletChild* active = client->activeChild();
            const QList<QMdiSubWindow*> stack = client->subWindowList(QMdiArea::StackingOrder);
            // parent is the editor the prompt is about. The active window must hold that editor,
            // not be minimized, and be last in stacking order, that is on top.
            inFront << (active && active->client == parent && !active->isMinimized() && stack.last() == active);
            return QueuedDialogs::message(parent, caption, text, icon, buttons, defaultButton);
        }
    } dialogs;
    AppFixture f(QByteArray("[Options]\r\nBlankFile=0\r\n"));
    dialogs.client = f.documentArea();
    // Makes the program use this recorder for its dialogs.
    f.app->setDialogProvider(dialogs);
    const QString page = f.path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, "<p>page</p>\r\n"));
    // A named document modified by typing gives the first prompt.
    f.documentArea()->OpenFile(QFile::encodeName(page).constData());
    typeText(*f.editor(), "edited ");
    TMDIScrivletChild* pageWindow = f.child();
    f.documentArea()->OpenFile(nullptr); // modified from the start, untitled
    TMDIScrivletChild* untitled = f.child();
    f.documentArea()->OpenFile(nullptr);
    prepareWordSelection(*f.editor()); // unmodified: not asked about
    // The untitled window is minimized and another window made active, so it is in front of
    // neither.
    untitled->showMinimized();
    f.documentArea()->setActiveSubWindow(f.documentArea()->children().last());
    AppFixture::settle();
    // Neither window to be asked about is active before the close.
    QVERIFY(f.child() != pageWindow && f.child() != untitled);

    // No for the page, Cancel for the untitled document.
    dialogs.messageAnswers << QMessageBox::No << QMessageBox::Cancel;
    QVERIFY(!f.frame->close());
    QCOMPARE(dialogs.messages.size(), 2);
    // The prompts come in this order, the page first, and each finds its window active, restored
    // and on top.
    QCOMPARE(dialogs.messages[0].text, SavePrompt.arg(page));
    QCOMPARE(dialogs.messages[1].text, SavePrompt.arg(QStringLiteral("Document")));
    QCOMPARE(dialogs.inFront, QList<bool>({true, true}));
    QCOMPARE(f.child(), untitled); // the window of the Cancel stays in front
}

void TstDocuments::settingsWrittenAtClose()
{
    AppFixture f;
    // Removing the settings file means everything read back was written by this close.
    QFile::remove(f.iniPath());
    // A changed setting, which must appear in the written file.
    f.app->settings().BrowserPath = "/usr/bin/true";
    QVERIFY(f.frame->close());
    const QByteArray ini = readFile(f.iniPath());
    // The keys must follow "[Options]" in this order: each search starts at the previous match and
    // must land beyond it.
    const QList<QByteArray> keys = {"LCaseTag=", "BlankFile=", "SysBrowser=", "MRUSize=", "HColor=", "BrowserPath="};
    qsizetype at = ini.indexOf("[Options]");
    QVERIFY2(at >= 0, ini.constData());
    for (const QByteArray& key : keys) {
        const qsizetype next = ini.indexOf(key, at);
        QVERIFY2(next > at, (key + " out of order in:\n" + ini).constData());
        at = next;
    }
    QVERIFY(ini.contains("BrowserPath=/usr/bin/true"));
}

void TstDocuments::byteRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown"); // the document as the editor holds it
    // Where shown differs from bytes, the text was converted for display; the save must still
    // restore the original bytes.
    QTest::newRow("Latin-1 bytes shown as windows-1252, saved as single bytes")
        << QByteArray("<p>caf\xe9 \xa0\xff</p>\r\n") << QByteArray("<p>caf\xc3\xa9 \xc2\xa0\xc3\xbf</p>\r\n");
    QTest::newRow("NUL bytes survive (after Yes to the binary question)")
        << QByteArray("a\0b\0\0c", 6) << QByteArray("a\0b\0\0c", 6);
    QTest::newRow("mixed line ends kept") << QByteArray("1\r\n2\n3\r4\r\n\n") << QByteArray("1\r\n2\n3\r4\r\n\n");
    QTest::newRow("BOM and UTF-8, no final line end") << QByteArray("\xef\xbb\xbf<b>\xc3\xa9\xe2\x82\xac</b>")
                                                      << QByteArray("\xef\xbb\xbf<b>\xc3\xa9\xe2\x82\xac</b>");
    QTest::newRow("invalid UTF-8 shown as windows-1252") << QByteArray("\xc3\x28 \xe2\x82 ok")
                                                         << QByteArray("\xc3\x83( \xc3\xa2\xe2\x80\x9a ok");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void TstDocuments::byteRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    AppFixture f;
    const QString source = f.path(QStringLiteral("in.htm"));
    const QString target = f.path(QStringLiteral("out.htm"));
    QVERIFY(writeFile(source, bytes));
    const bool binary = bytes.contains('\0');
    f.dialogs.openAnswers << source;
    // Yes is queued in every row, but only the row with NUL bytes asks, as the message count below
    // checks.
    f.dialogs.messageAnswers << QMessageBox::Yes;
    f.frame->routeCommand(cmd::CmFileOpen);
    QCOMPARE(documentBytes(*f.editor()), shown);
    f.dialogs.saveAnswers << target;
    // Save As writes a second file, so the output is compared against untouched input.
    QVERIFY(f.frame->routeCommand(cmd::CmFileSaveAs));
    QCOMPARE(readFile(target), bytes);
    QCOMPARE(f.dialogs.messages.size(), binary ? 1 : 0);
}

void TstDocuments::findDialog()
{
    AppFixture f;
    f.frame->routeCommand(cmd::CmFileNew);
    TMDIScrivletChild* firstChild = f.child();
    TScrivletEdit* first = f.editor();
    QVERIFY(f.frame->isCommandEnabled(cmd::CmEditFind));
    QVERIFY(!f.frame->isCommandEnabled(cmd::CmEditFindNext)); // nothing searched yet
    f.frame->routeCommand(cmd::CmEditFind);
    QCOMPARE(searchDialogs(f.frame).size(), 1);
    FindReplaceDialog* dialog = searchDialogs(f.frame).value(0);
    // The dialog is not modal, so the editor stays usable while it is open.
    QVERIFY(!dialog->isModal());
    // Find is disabled while this editor's dialog is open.
    QVERIFY(!f.frame->isCommandEnabled(cmd::CmEditFind));
    f.frame->routeCommand(cmd::CmEditFind); // no second dialog for the same editor
    QCOMPARE(searchDialogs(f.frame).size(), 1);

    // A match is selected; a miss says so.
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("/html"));
    // Fills the first line edit of the dialog with the search text.
    dialog->setOptions(false, false, true);
    // The caret goes to 0, so the search starts at the top of the skeleton.
    first->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
    emit dialog->findNextRequested();
    // The skeleton holds "/html" once, in its closing tag, so the next search finds no further
    // match and shows the message.
    QCOMPARE(first->selectedText(), QStringLiteral("/html"));
    QVERIFY(f.frame->isCommandEnabled(cmd::CmEditFindNext));
    emit dialog->findNextRequested();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Cannot find \"/html\"."));
    QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Scrivlet"));

    // Another editor has its own.
    f.frame->routeCommand(cmd::CmFileNew);
    // A new editor has no open dialog, so Find is enabled again.
    QVERIFY(f.frame->isCommandEnabled(cmd::CmEditFind));
    f.frame->routeCommand(cmd::CmEditFind);
    QCOMPARE(searchDialogs(f.frame).size(), 2);

    // Dismissing the dialog offers Find again.
    f.documentArea()->setActiveSubWindow(firstChild);
    // The first editor is active again, so Find refers to its dialog.
    QCOMPARE(f.editor(), first);
    dialog->reject();
    AppFixture::settle();
    // Dismissing the dialog hides it and enables Find again.
    QVERIFY(f.frame->isCommandEnabled(cmd::CmEditFind));
    f.frame->routeCommand(cmd::CmEditFind);
    // The first editor's dialog shows again beside the second editor's, making two visible.
    QCOMPARE(searchDialogs(f.frame).size(), 2);
}

void TstDocuments::enterKeepsTheFilesLineEnd_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("LF file") << QByteArray("a\nb") << QByteArray("a\nb\n");
    QTest::newRow("CR file") << QByteArray("a\rb") << QByteArray("a\rb\r");
    QTest::newRow("CRLF file") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("no line end: CRLF") << QByteArray("ab") << QByteArray("ab\r\n");
}

void TstDocuments::enterKeepsTheFilesLineEnd()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    AppFixture f;
    const QString path = f.path(QStringLiteral("e.htm"));
    QVERIFY(writeFile(path, file));
    f.dialogs.openAnswers << path;
    f.frame->routeCommand(cmd::CmFileOpen);
    TScrivletEdit& editor = *f.editor();
    // The window is activated and the editor focused, so the key press reaches the editor.
    QApplication::setActiveWindow(f.frame);
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(f.frame));
    // Return is pressed at the document end, so exactly one line end is added there.
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(&editor, Qt::Key_Return);
    QCOMPARE(documentBytes(editor), expected);
}

void TstDocuments::saveAsFromPromptRenamesItsOwnWindow()
{
    AppFixture f(QByteArray("[Options]\r\nBlankFile=0\r\n"));
    f.frame->routeCommand(cmd::CmFileNew);
    TMDIScrivletChild* first = f.child();
    f.frame->routeCommand(cmd::CmFileNew);
    TMDIScrivletChild* second = f.child();
    const QString target = f.path(QStringLiteral("first.htm"));
    // Yes to the first prompt opens the save dialog, answered with target; the second prompt is
    // cancelled.
    f.dialogs.messageAnswers << QMessageBox::Yes << QMessageBox::Cancel;
    f.dialogs.saveAnswers << target;
    QVERIFY(!f.frame->close());
    // The Yes saved the first window, whose title now shows the path. The cancelled second keeps
    // "New Document", stays in front, and both windows remain.
    QCOMPARE(first->windowTitle(), target);
    QCOMPARE(second->windowTitle(), QStringLiteral("New Document"));
    QCOMPARE(f.child(), second);
    QVERIFY(!isModified(*first->client));
    QCOMPARE(f.childCount(), 2);
}

void TstDocuments::recentEntryOfMissingFile()
{
    AppFixture f(QByteArray("[Options]\r\nBlankFile=0\r\n"));
    const QString missing = f.path(QStringLiteral("gone.htm"));
    // Adds the path of a file that does not exist to the recent list.
    f.app->recentFiles().SaveMenuChoice(missing.toStdString());
    QVERIFY(f.frame->routeCommand(TRecentFiles::FirstCommandId));
    // Opening the entry fails with the read message and leaves an untitled window holding a single
    // space.
    QCOMPARE(f.childCount(), 1);
    QCOMPARE(f.dialogs.messages.value(0).text, QStringLiteral("Unable to read file %1 from disk.").arg(missing));
    QCOMPARE(f.child()->windowTitle(), QString());
    QCOMPARE(documentBytes(*f.editor()), QByteArray(" "));
    // An entry that does not exist reads as an empty name.
    QVERIFY(f.frame->routeCommand(TRecentFiles::FirstCommandId + 5));
    // The requested entry does not exist, so the message shows an empty name.
    QCOMPARE(f.dialogs.messages.value(1).text, QStringLiteral("Unable to read file  from disk."));
}

void TstDocuments::sameFileTwice()
{
    AppFixture f;
    const QString path = f.path(QStringLiteral("twice.htm"));
    QVERIFY(writeFile(path, "x"));
    // The same path is given to both opens.
    f.dialogs.openAnswers << path << path;
    f.frame->routeCommand(cmd::CmFileOpen);
    TScrivletEdit* one = f.editor();
    f.frame->routeCommand(cmd::CmFileOpen);
    TScrivletEdit* two = f.editor();
    // Opening the same file twice gives two editors with separate documents, so an edit in one
    // leaves the other unchanged and unmodified.
    QVERIFY(one != two);
    one->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, "1");
    QCOMPARE(documentBytes(*two), QByteArray("x"));
    QVERIFY(!isModified(*two));
}

void TstDocuments::openFilterRemembered()
{
    // After the dialog is answered, records the second filter as the one the user picked.
    struct PickSecondFilter : QueuedDialogs {
        QString getOpenFileName(QWidget* parent, FileRequest& request) override
        {
            const QString answer = QueuedDialogs::getOpenFileName(parent, request);
            request.selectedFilter = 1;
            return answer;
        }
    } dialogs;
    AppFixture f;
    f.app->setDialogProvider(dialogs);
    // Two opens with no file given, only to see which filter each request starts from.
    f.frame->routeCommand(cmd::CmFileOpen);
    f.frame->routeCommand(cmd::CmFileOpen);
    // Sets the program back to the fixture's dialogs once the opens are done.
    f.app->setDialogProvider(f.dialogs);
    QCOMPARE(dialogs.openRequests.size(), 2);
    // The first request starts at filter 0; the second starts at 1, the filter picked the time
    // before.
    QCOMPARE(dialogs.openRequests[0].selectedFilter, 0);
    QCOMPARE(dialogs.openRequests[1].selectedFilter, 1);
}

void TstDocuments::namedDocumentPromptAndIdleSave()
{
    AppFixture f;
    const QString path = f.path(QStringLiteral("named.htm"));
    QVERIFY(writeFile(path, "n"));
    f.dialogs.openAnswers << path;
    f.frame->routeCommand(cmd::CmFileOpen);
    // Save with nothing changed writes nothing.
    QVERIFY(QFile::remove(path));
    // Save is called directly on the editor. With nothing changed, no file may appear at the
    // removed path.
    f.editor()->Save();
    QVERIFY(!QFile::exists(path));
    // The prompt names the file.
    typeText(*f.editor(), "x");
    // Cancel keeps the window open; only the prompt's text is checked.
    f.dialogs.messageAnswers << QMessageBox::Cancel;
    f.child()->close();
    // The prompt names the document by its path.
    QCOMPARE(f.dialogs.messages.value(0).text, SavePrompt.arg(path));
}

QTEST_MAIN(TstDocuments)
#include "tst_documents.moc"
