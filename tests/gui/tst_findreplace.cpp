// Find and Replace through the program's dialogs, on UTF-8 and 8-bit documents.

#include <QLineEdit>
#include <QTest>

#include "app/scrivletframe.h"
#include "documents/mdichild.h"
#include "documents/mdiclient.h"
#include "documents/scrivletedit.h"
#include "documents/findreplacedialog.h"
#include "support/appfixture.h"

using namespace scrivlet;

namespace {

// A page that stays an 8-bit document: it declares windows-1252 and holds a byte that code page
// leaves undefined, so it cannot be converted and back.
const QByteArray eightBit("<meta charset=windows-1252>\x81");
// The prefix is 28 bytes: the 27-byte meta tag plus the one undefined byte. Match positions in the
// 8-bit rows are counted from here.
const long at = long(eightBit.size()); // where the rest of such a page starts

// Opens `bytes` as a file and the find (or replace) dialog of its editor with the given texts.
FindReplaceDialog* openDialog(AppFixture& f, const QByteArray& bytes, bool replace, const QString& find,
                              const QString& with = {})
{
    // The page is written to disk and opened through File Open, so it gets the same charset
    // handling as a user's file.
    const QString file = f.path(QStringLiteral("s.htm"));
    writeFile(file, bytes);
    f.dialogs.openAnswers << file;
    f.frame->routeCommand(cmd::CmFileOpen);
    f.dialogs.messages.clear(); // the notice of a file kept as 8-bit bytes, when it is one
    f.frame->routeCommand(replace ? cmd::CmEditReplace : cmd::CmEditFind);
    FindReplaceDialog* dialog = nullptr;
    // Several find dialogs can exist. The visible one with the requested title is taken, and the
    // last one found wins.
    for (FindReplaceDialog* d : f.frame->findChildren<FindReplaceDialog*>())
        if (d->isVisible() && d->windowTitle() == (replace ? QStringLiteral("Replace") : QStringLiteral("Find")))
            dialog = d;
    // A null return makes the caller's QVERIFY fail, rather than the helper.
    if (!dialog)
        return nullptr;
    // The first line edit takes the search text, and for Replace the second one takes the
    // replacement.
    const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
    fields.value(0)->setText(find);
    if (replace)
        fields.value(1)->setText(with);
    return dialog;
}

long selectionStart(TScrivletEdit& e) { return e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }
long selectionEnd(TScrivletEdit& e) { return e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND); }

} // namespace

class TstFindReplace : public QObject {
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void replaceAll_data();
    void replaceAll();
    void replaceOneThenNext();
    void replaceOneInEightBitDocument();
    void findNextKeyAfterDialogClosed();
    void dialogGoesWithItsDocument();
};

void TstFindReplace::find_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<long>("caret");
    QTest::addColumn<long>("start"); // -1: not found
    QTest::addColumn<long>("end");
    // From caret 1 the match at 0 has already begun, so the next match is 3 to 5.
    QTest::newRow("forward from the caret") << QByteArray("ab ab ab") << "ab" << false << false << true << 1L << 3L << 5L;
    // Searching backward from 5 finds the match that ends there, 3 to 5.
    QTest::newRow("backward from the caret") << QByteArray("ab ab ab") << "ab" << false << false << false << 5L << 3L << 5L;
    QTest::newRow("case ignored") << QByteArray("x ABC") << "abc" << false << false << true << 0L << 2L << 5L;
    QTest::newRow("case matched") << QByteArray("x ABC") << "abc" << true << false << true << 0L << -1L << -1L;
    // "ab" inside "abc" is not a whole word, so the match is at 4 to 6.
    QTest::newRow("whole word skips a part") << QByteArray("abc ab") << "ab" << false << true << true << 0L << 4L << 6L;
    // After the prefix come "x caf" and é as one byte, so the match runs from at+2 to at+6.
    QTest::newRow("8-bit document, non-ASCII needle") << eightBit + "x caf\xe9!" << QStringLiteral("caf\u00e9") << false
                                                      << false << true << 0L << at + 2 << at + 6;
    QTest::newRow("8-bit document: a needle beyond Latin-1 does not match \"?\"")
        << eightBit + "a ? b" << QStringLiteral("\u20ac") << false << false << true << 0L << -1L << -1L;
    // "&#8364;" is seven bytes long, so the match runs from at+2 to at+9.
    QTest::newRow("8-bit document: a needle beyond Latin-1 finds the reference it went in as")
        << eightBit + "a &#8364; \xe9" << QStringLiteral("\u20ac") << false << false << true << 0L << at + 2 << at + 9;
    // In UTF-8, é takes two bytes, so "café" spans 2 to 7.
    QTest::newRow("UTF-8 document, non-ASCII needle") << QByteArray("x caf\xc3\xa9!") << QStringLiteral("caf\u00e9")
                                                      << false << false << true << 0L << 2L << 7L;
}

void TstFindReplace::find()
{
    QFETCH(QByteArray, doc);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, forward);
    QFETCH(long, caret);
    QFETCH(long, start);
    QFETCH(long, end);
    AppFixture f;
    FindReplaceDialog* dialog = openDialog(f, doc, false, needle);
    QVERIFY(dialog);
    dialog->setOptions(matchCase, wholeWord, forward);
    // Moving the caret also sets the anchor there, so the search starts from the caret with
    // nothing selected.
    f.editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret);
    // Emitting the signal does what the dialog's Find Next button would.
    emit dialog->findNextRequested();
    if (start < 0) {
        // A miss is reported as a warning that names the needle.
        QCOMPARE(f.dialogs.messages.value(0).text, QStringLiteral("Cannot find \"%1\".").arg(needle));
        QCOMPARE(f.dialogs.messages.value(0).icon, QMessageBox::Warning);
        return;
    }
    QVERIFY(f.dialogs.messages.isEmpty());
    QCOMPARE(selectionStart(*f.editor()), start);
    QCOMPARE(selectionEnd(*f.editor()), end);
    // Finding never changes the text.
    QCOMPARE(documentBytes(*f.editor()), doc);
}

void TstFindReplace::replaceAll_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("with");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("every match") << QByteArray("<B>x</B><B>") << "B" << "b" << QByteArray("<b>x</b><b>");
    // The search resumes after the inserted text, so the "a" inside each "aa" is not replaced
    // again.
    QTest::newRow("replacement holding the needle ends") << QByteArray("a a") << "a" << "aa" << QByteArray("aa aa");
    QTest::newRow("empty replacement removes") << QByteArray("a-b-c") << "-" << "" << QByteArray("abc");
    QTest::newRow("8-bit document: a needle beyond Latin-1 replaces no \"?\"")
        << eightBit + "\xe9?" << QStringLiteral("\u20ac") << "x" << eightBit + "\xe9?";
    QTest::newRow("8-bit document: a replacement beyond Latin-1 goes in as references, not \"?\"")
        << eightBit + "\xe9+\xe9" << "+" << QStringLiteral("\u00e8\u20ac\U0001F600")
        << eightBit + "\xe9\xe8&#8364;&#128512;\xe9";
    QTest::newRow("UTF-8 document: a replacement beyond Latin-1 in UTF-8")
        << QByteArray("\xc3\xa9-") << "-" << QStringLiteral("\u20ac") << QByteArray("\xc3\xa9\xe2\x82\xac");
    QTest::newRow("8-bit bytes stay 8-bit") << eightBit + "\xe9t\xe9" << QStringLiteral("\u00e9") << QStringLiteral("\u00e8")
                                            << eightBit + "\xe8t\xe8";
}

void TstFindReplace::replaceAll()
{
    QFETCH(QByteArray, doc);
    QFETCH(QString, needle);
    QFETCH(QString, with);
    QFETCH(QByteArray, expected);
    AppFixture f;
    FindReplaceDialog* dialog = openDialog(f, doc, true, needle, with);
    QVERIFY(dialog);
    // Match case on, whole word off, searching forward.
    dialog->setOptions(true, false, true);
    emit dialog->replaceAllRequested();
    QCOMPARE(documentBytes(*f.editor()), expected);
    // An unchanged document means nothing matched: a "Cannot find" message appears and the
    // document is not marked modified.
    if (expected == doc) {
        QCOMPARE(f.dialogs.messages.value(0).text, QStringLiteral("Cannot find \"%1\".").arg(needle));
        QVERIFY(!isModified(*f.editor()));
        return;
    }
    QVERIFY(isModified(*f.editor()));
    // One undo step takes it all back.
    f.frame->routeCommand(cmd::CmEditUndo);
    QCOMPARE(documentBytes(*f.editor()), doc);
}

void TstFindReplace::replaceOneThenNext()
{
    AppFixture f;
    FindReplaceDialog* dialog = openDialog(f, "x1 x2 x3", true, QStringLiteral("x"), QStringLiteral("yy"));
    QVERIFY(dialog);
    emit dialog->replaceRequested(); // nothing selected: finds the first
    QCOMPARE(documentBytes(*f.editor()), QByteArray("x1 x2 x3"));
    QCOMPARE(selectionStart(*f.editor()), 0L);
    emit dialog->replaceRequested(); // replaces it, selects the next
    QCOMPARE(documentBytes(*f.editor()), QByteArray("yy1 x2 x3"));
    // In "yy1 x2 x3" the second x now sits at 4 to 5.
    QCOMPARE(selectionStart(*f.editor()), 4L);
    QCOMPARE(selectionEnd(*f.editor()), 5L);
}

void TstFindReplace::replaceOneInEightBitDocument()
{
    AppFixture f;
    FindReplaceDialog* dialog = openDialog(f, eightBit + "\xe9 x x", true, QStringLiteral("x"), QStringLiteral("\u20ac"));
    QVERIFY(dialog);
    emit dialog->replaceRequested(); // finds the first
    emit dialog->replaceRequested(); // replaces it with the reference, selects the next match
    QCOMPARE(documentBytes(*f.editor()), eightBit + "\xe9 &#8364; x");
    // After the prefix come é, a space, the seven-byte reference (at+2 to at+9), a space, and then
    // the next x at at+10.
    QCOMPARE(selectionStart(*f.editor()), at + 10);
    QCOMPARE(selectionEnd(*f.editor()), at + 11);
}

void TstFindReplace::findNextKeyAfterDialogClosed()
{
    AppFixture f;
    FindReplaceDialog* dialog = openDialog(f, "a x a x", false, QStringLiteral("x"));
    QVERIFY(dialog);
    emit dialog->findNextRequested();
    QCOMPARE(selectionStart(*f.editor()), 2L);
    // Closing the dialog destroys it. The check below finds no find dialog left.
    dialog->close();
    AppFixture::settle();
    QVERIFY(f.frame->findChildren<FindReplaceDialog*>().isEmpty());
    QVERIFY(f.frame->isCommandEnabled(cmd::CmEditFind));
    QVERIFY(f.frame->isCommandEnabled(cmd::CmEditFindNext));
    // With no dialog open, Find Next still works. It continues past the selection with the
    // remembered text and finds the second x at 6.
    QVERIFY(f.frame->routeCommand(cmd::CmEditFindNext));
    QCOMPARE(selectionStart(*f.editor()), 6L);
}

void TstFindReplace::dialogGoesWithItsDocument()
{
    AppFixture f;
    // The QPointer turns null once the dialog is destroyed.
    QPointer<FindReplaceDialog> dialog = openDialog(f, "abc", false, QStringLiteral("b"));
    QVERIFY(dialog);
    // Closing the document's window must take its find dialog with it.
    f.child()->close();
    AppFixture::settle();
    QVERIFY(!dialog);
}

QTEST_MAIN(TstFindReplace)
#include "tst_findreplace.moc"
