// Find and replace over an editor's document, without the program around it: where the search starts,
// what matches, what goes in, in UTF-8 and 8-bit documents.

#include <QSignalSpy>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include "platform/textsearch.h"

using namespace scrivlet;

namespace {

using Sci = QsciScintillaBase;

// A document holding `bytes` as loaded: unmodified, nothing to undo, UTF-8 or 8-bit.
void load(QsciScintilla& editor, const QByteArray& bytes, bool utf8)
{
    // The code page is set before the text goes in, so the bytes are read as UTF-8 or, with 0, as
    // one byte per character.
    editor.SendScintilla(Sci::SCI_SETCODEPAGE, utf8 ? long(Sci::SC_CP_UTF8) : 0L);
    editor.SendScintilla(Sci::SCI_CLEARALL);
    editor.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    // Emptying the undo buffer and setting the save point makes the load neither undoable nor a
    // modification, so the later undo and modified() checks see only what the search did.
    editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    editor.SendScintilla(Sci::SCI_SETSAVEPOINT);
}

// Copies the raw document bytes, with SCI_GETLENGTH bounding the copy from the character pointer,
// so expected documents compare byte for byte.
QByteArray bytesOf(QsciScintilla& editor)
{
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    return QByteArray(reinterpret_cast<const char*>(editor.SendScintilla(Sci::SCI_GETCHARACTERPOINTER)), length);
}

// Positions are byte offsets, with start as anchor and end as caret; start == end leaves only a
// caret with nothing selected.
void select(QsciScintilla& editor, qlonglong start, qlonglong end)
{
    editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
}

// Reads the selection back as a SearchMatch so it can be compared with the same byte ranges the
// rows give.
SearchMatch selection(QsciScintilla& editor)
{
    return {editor.SendScintilla(Sci::SCI_GETSELECTIONSTART), editor.SendScintilla(Sci::SCI_GETSELECTIONEND)};
}

bool modified(QsciScintilla& editor) { return editor.SendScintilla(Sci::SCI_GETMODIFY) != 0; }

} // namespace

namespace QTest {
// Lets QCOMPARE show a SearchMatch as "start..end" when a comparison fails; QTest deletes the
// qstrdup copy.
template <>
char* toString(const SearchMatch& match)
{
    return qstrdup(QByteArray::number(match.start).append("..").append(QByteArray::number(match.end)).constData());
}
} // namespace QTest

class TstTextSearch : public QObject {
    Q_OBJECT

private slots:
    void findNext_data();
    void findNext();
    void replaceSelection_data();
    void replaceSelection();
    void replaceAll_data();
    void replaceAll();

private:
    // One editor serves every row; load() resets its code page, text, undo history and save point
    // each time, so rows do not carry over into one another.
    QsciScintilla editor;
};

void TstTextSearch::findNext_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<qlonglong>("selStart"); // the selection the search starts from
    QTest::addColumn<qlonglong>("selEnd");
    QTest::addColumn<qlonglong>("start"); // the match; -1: none
    QTest::addColumn<qlonglong>("end");
    // The caret at 1 is past the start of the first "ab" at 0..2, so the next match begins at 3.
    QTest::newRow("forward from the caret") << QByteArray("ab ab ab") << true << "ab" << false << false << true << 1LL << 1LL << 3LL << 5LL;
    // The selection 3..5 is itself a match; the search goes on from its end and finds 6..8 instead
    // of 3..5 again.
    QTest::newRow("forward past the selected match") << QByteArray("ab ab ab") << true << "ab" << false << false << true << 3LL << 5LL << 6LL << 8LL;
    // Backward from the caret at 5, the match ending at 5 counts, giving 3..5.
    QTest::newRow("backward from the caret") << QByteArray("ab ab ab") << true << "ab" << false << false << false << 5LL << 5LL << 3LL << 5LL;
    // Backward from the selected match 3..5, the search looks only before its start and finds
    // 0..2.
    QTest::newRow("backward past the selected match") << QByteArray("ab ab ab") << true << "ab" << false << false << false << 3LL << 5LL << 0LL << 2LL;
    // The only "ab" lies at 0..2, before the caret at 3; nothing is found rather than the search
    // coming round to the start.
    QTest::newRow("no match after the caret: no wrapping") << QByteArray("ab x") << true << "ab" << false << false << true << 3LL << 3LL << -1LL << -1LL;
    QTest::newRow("case ignored") << QByteArray("x ABC") << true << "abc" << false << false << true << 0LL << 0LL << 2LL << 5LL;
    QTest::newRow("case matched") << QByteArray("x ABC") << true << "abc" << true << false << true << 0LL << 0LL << -1LL << -1LL;
    // The "ab" inside "abc" is part of a word and is skipped, leaving the whole word at 4..6.
    QTest::newRow("whole word skips a part") << QByteArray("abc ab") << true << "ab" << false << true << true << 0LL << 0LL << 4LL << 6LL;
    // In UTF-8 "é" takes two bytes, so "café" spans five bytes, 2..7.
    QTest::newRow("UTF-8: non-ASCII text") << QByteArray("x caf\xc3\xa9!") << true << QStringLiteral("caf\u00e9") << false << false << true << 0LL << 0LL << 2LL << 7LL;
    // In the 8-bit document "é" is the single byte 0xE9, so "café" spans four bytes, 2..6.
    QTest::newRow("8-bit: non-ASCII text") << QByteArray("x caf\xe9!") << false << QStringLiteral("caf\u00e9") << false << false << true << 0LL << 0LL << 2LL << 6LL;
    // The euro sign has no 8-bit byte here, so the search looks for the seven-byte reference
    // "&#8364;", found at 2..9.
    QTest::newRow("8-bit: beyond Latin-1, the reference it went in as") << QByteArray("a &#8364; \xe9") << false << QStringLiteral("\u20ac") << false << false << true << 0LL << 0LL << 2LL << 9LL;
    // A character with no 8-bit byte must not be searched as "?", so the literal "?" in the
    // document is no match.
    QTest::newRow("8-bit: beyond Latin-1 is no \"?\"") << QByteArray("a ? b") << false << QStringLiteral("\u20ac") << false << false << true << 0LL << 0LL << -1LL << -1LL;
}

void TstTextSearch::findNext()
{
    QFETCH(QByteArray, doc);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, forward);
    QFETCH(qlonglong, selStart);
    QFETCH(qlonglong, selEnd);
    QFETCH(qlonglong, start);
    QFETCH(qlonglong, end);
    load(editor, doc, utf8);
    select(editor, selStart, selEnd);
    TextSearch search(editor, DocumentCharset{});
    const SearchQuery query{text, matchCase, wholeWord};

    // findNext only reports the match; the selection must be the same afterwards.
    const std::optional<SearchMatch> match = search.findNext(query, forward);
    QCOMPARE(match.has_value(), start >= 0);
    if (match)
        QCOMPARE(*match, (SearchMatch{start, end}));
    QCOMPARE(selection(editor), (SearchMatch{selStart, selEnd}));

    // Selecting it: the match, or the selection as it was.
    QCOMPARE(search.selectNext(query, forward), start >= 0);
    // selectNext moves the selection to the match, or leaves it as it was when there is none, and
    // neither call may change the bytes.
    QCOMPARE(selection(editor), (start >= 0 ? SearchMatch{start, end} : SearchMatch{selStart, selEnd}));
    QCOMPARE(bytesOf(editor), doc);
}

void TstTextSearch::replaceSelection_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<qlonglong>("selStart");
    QTest::addColumn<qlonglong>("selEnd");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QByteArray>("expected"); // the document afterwards; unchanged: nothing replaced
    // The selection 0..1 is exactly "x", so it becomes "yy".
    QTest::newRow("the selected match") << QByteArray("x1 x2") << true << 0LL << 1LL << "x" << false << "yy" << QByteArray("yy1 x2");
    // The selection "x1" holds a match but is not one, so nothing is replaced.
    QTest::newRow("a match in a longer selection") << QByteArray("x1 x2") << true << 0LL << 2LL << "x" << false << "yy" << QByteArray("x1 x2");
    QTest::newRow("a selection that is no match") << QByteArray("ab") << true << 0LL << 1LL << "b" << false << "y" << QByteArray("ab");
    // With only a caret there is no selected match, even though "x" follows it.
    QTest::newRow("nothing selected") << QByteArray("x") << true << 0LL << 0LL << "x" << false << "y" << QByteArray("x");
    // With case matched, the selected "X" is not the search text "x".
    QTest::newRow("case matched") << QByteArray("X") << true << 0LL << 1LL << "x" << true << "y" << QByteArray("X");
    // The selection 2..3 is "x"; the euro sign goes in as "&#8364;" and the 0xE9 byte before it
    // stays as it is.
    QTest::newRow("8-bit: beyond Latin-1 goes in as a reference") << QByteArray("\xe9 x") << false << 2LL << 3LL << "x" << false << QStringLiteral("\u20ac") << QByteArray("\xe9 &#8364;");
}

void TstTextSearch::replaceSelection()
{
    QFETCH(QByteArray, doc);
    QFETCH(bool, utf8);
    QFETCH(qlonglong, selStart);
    QFETCH(qlonglong, selEnd);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(QString, replacement);
    QFETCH(QByteArray, expected);
    load(editor, doc, utf8);
    select(editor, selStart, selEnd);
    // A row counts as replacing exactly when its expected document differs from the loaded one, so
    // each replacing row must change the bytes.
    const bool replaced = expected != doc;

    // Whole-word matching is off for all of these rows.
    QCOMPARE(TextSearch(editor, DocumentCharset{}).replaceSelection({text, matchCase, false}, replacement), replaced);
    QCOMPARE(bytesOf(editor), expected);
    // When nothing is replaced, both the selection and the unmodified state must survive.
    if (!replaced) {
        QCOMPARE(selection(editor), (SearchMatch{selStart, selEnd}));
        QVERIFY(!modified(editor));
        return;
    }
    // What went in is selected, and one undo step takes it back.
    const qlonglong inserted = expected.size() - doc.size() + (selEnd - selStart);
    QCOMPARE(selection(editor), (SearchMatch{selStart, selStart + inserted}));
    // A single undo must restore the loaded bytes, so the replacement is one undo step.
    editor.SendScintilla(Sci::SCI_UNDO);
    QCOMPARE(bytesOf(editor), doc);
}

void TstTextSearch::replaceAll_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("replaced");
    // With case matched, each of the three "B" becomes "b".
    QTest::newRow("every match") << QByteArray("<B>x</B><B>") << true << "B" << true << false << "b" << QByteArray("<b>x</b><b>") << 3;
    // Only the two original "a" count: the search goes on after each inserted "aa" rather than
    // inside it.
    QTest::newRow("what went in is not searched again") << QByteArray("a a") << true << "a" << false << false << "aa" << QByteArray("aa aa") << 2;
    // An empty replacement deletes each match: two dashes removed.
    QTest::newRow("an empty replacement removes") << QByteArray("a-b-c") << true << "-" << false << false << "" << QByteArray("abc") << 2;
    QTest::newRow("case ignored") << QByteArray("Ab ab") << true << "ab" << false << false << "x" << QByteArray("x x") << 2;
    // The "ab" inside "abc" is part of a word and is kept.
    QTest::newRow("whole words only") << QByteArray("ab abc ab") << true << "ab" << false << true << "x" << QByteArray("x abc x") << 2;
    QTest::newRow("no match") << QByteArray("abc") << true << "x" << false << false << "y" << QByteArray("abc") << 0;
    // An empty search text replaces nothing and reports 0.
    QTest::newRow("an empty search text") << QByteArray("abc") << true << "" << false << false << "y" << QByteArray("abc") << 0;
    // In UTF-8 the euro sign goes in as its three bytes, E2 82 AC.
    QTest::newRow("UTF-8: a replacement beyond Latin-1")
        << QByteArray("\xc3\xa9-") << true << "-" << false << false << QStringLiteral("\u20ac") << QByteArray("\xc3\xa9\xe2\x82\xac") << 1;
    // "è" fits in 8 bits and goes in as one byte; the euro sign and U+1F600 go in as decimal
    // references, the latter as one reference for the whole code point.
    QTest::newRow("8-bit: a replacement beyond Latin-1 as references")
        << QByteArray("\xe9-\xe9") << false << "-" << false << false << QStringLiteral("\u00e8\u20ac\U0001F600")
        << QByteArray("\xe9\xe8&#8364;&#128512;\xe9") << 1;
    // A search text with no 8-bit form must not turn into "?" and replace the literal "?".
    QTest::newRow("8-bit: a search text beyond Latin-1 replaces no \"?\"")
        << QByteArray("\xe9?") << false << QStringLiteral("\u20ac") << false << false << "x" << QByteArray("\xe9?") << 0;
}

void TstTextSearch::replaceAll()
{
    QFETCH(QByteArray, doc);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QString, replacement);
    QFETCH(QByteArray, expected);
    QFETCH(int, replaced);
    load(editor, doc, utf8);
    // The spy is set up after load(), so only signals from replaceAll are counted.
    QSignalSpy changed(&editor, &QsciScintilla::textChanged);

    const ReplaceAllResult result = TextSearch(editor, DocumentCharset{}).replaceAll({text, matchCase, wholeWord}, replacement);
    QCOMPARE(result.replaced, replaced);
    QVERIFY(!result.outOfMemory);
    QCOMPARE(bytesOf(editor), expected);
    // The document is modified only when something was replaced; with 0 replaced the save point
    // still holds.
    QCOMPARE(modified(editor), replaced > 0);
    // Listeners hear of all of it once; one undo step takes it all back.
    QCOMPARE(changed.count(), replaced > 0 ? 1 : 0);
    // For rows with nothing replaced, the undo has nothing to take back because load() emptied the
    // buffer, and the bytes stay as loaded.
    editor.SendScintilla(Sci::SCI_UNDO);
    QCOMPARE(bytesOf(editor), doc);
}

QTEST_MAIN(TstTextSearch)
#include "tst_textsearch.moc"
