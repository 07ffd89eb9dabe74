// Tag insertion on the real QScintilla editor: the outcome table, undo, and the byte-level editor
// operations it is built on.

#include <QSignalSpy>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <optional>
#include <string>

#include "platform/editoradapter.h"
#include "tags/htmlinsert.h"

using namespace scrivlet;

namespace {

using Sci = QsciScintillaBase;

// Replaces the whole document with raw bytes. SCI_ADDTEXT is given the length, so embedded NULs
// and bytes that are not valid UTF-8 go in unchanged. The undo buffer is then emptied and a save
// point set, so every test starts unmodified with nothing to undo; the checks on modified() and
// isUndoAvailable() depend on this.
void setBytes(QsciScintilla& editor, const std::string& bytes)
{
    // SCI_ADDTEXT inserts at the caret, so the old text must be cleared first or the new bytes
    // would mix with it.
    editor.SendScintilla(Sci::SCI_CLEARALL);
    editor.SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.data());
    editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    editor.SendScintilla(Sci::SCI_SETSAVEPOINT);
}

// Reads the document through the character pointer with an explicit length rather than through
// text(), so NUL and lone high bytes come back exactly as stored for byte-for-byte comparison.
QByteArray bytesOf(QsciScintilla& editor)
{
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    return QByteArray(reinterpret_cast<const char*>(editor.SendScintilla(Sci::SCI_GETCHARACTERPOINTER)), length);
}

// Undo and redo of one step with the change notifications held back, as the program's editor does.
void quietUndo(QsciScintilla& editor)
{
    // The guard lives only for this scope, so exactly one undo step runs with notifications held
    // back; listenersHearOfEveryChangeOnce expects one textChanged for it.
    QuietEdit quiet(editor);
    editor.SendScintilla(Sci::SCI_UNDO);
}

void quietRedo(QsciScintilla& editor)
{
    QuietEdit quiet(editor);
    editor.SendScintilla(Sci::SCI_REDO);
}

// Converts to QByteArray so that QCOMPARE can print both sides on failure.
QByteArray b(const std::string& s) { return QByteArray::fromStdString(s); }
// An absent closing text prints as "(none)", so an absent text and an empty string never compare
// equal.
QByteArray b(const std::optional<std::string>& s) { return s ? b(*s) : QByteArray("(none)"); }

// Caret and anchor are byte positions; when they are equal, nothing is selected.
long caretOf(const QsciScintilla& editor) { return editor.SendScintilla(Sci::SCI_GETCURRENTPOS); }
long anchorOf(const QsciScintilla& editor) { return editor.SendScintilla(Sci::SCI_GETANCHOR); }
bool modified(const QsciScintilla& editor) { return editor.SendScintilla(Sci::SCI_GETMODIFY) != 0; }

// One row of the outcome table: the document and selection before the call, the tag texts passed
// in, and the expected document, caret and tag texts afterwards.
struct Case {
    std::string doc;
    long anchor, caret; // the selection as the user made it
    std::string open;
    std::optional<std::string> close;
    bool lower;
    std::string expectedDoc;
    long expectedCaret;
    // htmlInsert rewrites the caller's buffers in place to the converted case, e.g. "<B>" with
    // lower set becomes "<b>", so the buffers are checked as well as the document.
    std::string expectedOpen; // the caller's storage after the call
    std::optional<std::string> expectedClose;
};

} // namespace

// Needed so that QTest::addColumn<Case> can store the struct in a QVariant.
Q_DECLARE_METATYPE(Case)

class TstHtmlInsert : public QObject {
    Q_OBJECT

private slots:
    // A fresh editor for each test function, so no text, selection or undo history carries over
    // from one test to the next.
    void init()
    {
        editor = std::make_unique<QsciScintilla>();
        editor->setUtf8(true);
    }
    void cleanup() { editor.reset(); }

    // Worked example for the first row: the selection [4, 7) holds "Two"; "<b>" (3 bytes) goes in
    // at 4 and "</b>" (4) after the word, so the caret ends at 4 + 3 + 3 + 4 = 14.
    void outcomeTable_data()
    {
        QTest::addColumn<Case>("c");
        // "one Two three": "Two" is [4, 7).
        const std::string doc = "one Two three";
        QTest::newRow("selection + closing text: caret after the closing text; the word keeps its case")
            << Case{doc, 4, 7, "<B>", "</b>", true, "one <b>Two</b> three", 14, "<b>", "</b>"};
        QTest::newRow("upper case: both tags upper, the mixed-case word untouched")
            << Case{doc, 4, 7, "<b>", "</B>", false, "one <B>Two</B> three", 14, "<B>", "</B>"};
        QTest::newRow("selection, no closing text: the word stays, caret after the word")
            << Case{doc, 4, 7, "<br>", std::nullopt, true, "one <br>Two three", 11, "<br>", std::nullopt};
        QTest::newRow("no selection + closing text: both at the caret, caret after the closing text")
            << Case{doc, 4, 4, "<h1>", "</h1>", true, "one <h1></h1>Two three", 13, "<h1>", "</h1>"};
        QTest::newRow("no selection, no closing text: caret after the opening text")
            << Case{doc, 4, 4, "<HR>", std::nullopt, true, "one <hr>Two three", 8, "<hr>", std::nullopt};
        QTest::newRow("selection made backwards reads as the same range")
            << Case{doc, 7, 4, "<i>", "</i>", true, "one <i>Two</i> three", 14, "<i>", "</i>"};
        QTest::newRow("whole document between the tags")
            << Case{doc, 0, 13, "<p>", "</p>", true, "<p>one Two three</p>", 20, "<p>", "</p>"};
        // Bytes 1..7 cover "\r\nb\nc\r"; the caret ends at 1 + 5 (open) + 6 (selection) + 6
        // (close) = 18.
        QTest::newRow("multi-line selection re-inserted exactly, line breaks included")
            << Case{"a\r\nb\nc\rd", 1, 7, "<pre>", "</pre>", true, "a<pre>\r\nb\nc\r</pre>d", 18, "<pre>",
                    "</pre>"};
        // With nothing to insert, the caret moves to the selection's end (7), and the document
        // stays unmodified.
        QTest::newRow("empty opening text: text unchanged, selection becomes a caret after it")
            << Case{doc, 4, 7, "", std::nullopt, true, doc, 7, "", std::nullopt};
        // The converted open text is 23 bytes long, so the caret ends at 4 + 23 = 27.
        QTest::newRow("tag texts: only ASCII letters change, 0x80-0xFF and punctuation stay")
            << Case{doc, 4, 4, "<IMG SRC=\"Caf\xe9 1%.gif\">", std::nullopt, true,
                    "one <img src=\"caf\xe9 1%.gif\">Two three", 27, "<img src=\"caf\xe9 1%.gif\">", std::nullopt};
        // The two characters before the space take two bytes each, so "mot" is bytes [5, 8); the
        // caret ends at 5 + 3 + 3 + 4 = 15.
        QTest::newRow("positions are bytes: multi-byte characters before the selection")
            << Case{"\xc3\xa7\xc3\xa0 mot", 5, 8, "<u>", "</u>", false, "\xc3\xa7\xc3\xa0 <U>mot</U>", 15, "<U>",
                    "</U>"};
        // The open text is 10 bytes and the close text 7, so the caret ends at 17, before the
        // original blank.
        QTest::newRow("skeleton of a new document at the caret before the initial blank")
            << Case{" ", 0, 0, "<HTML>\r\n\r\n", "</HTML>", true, "<html>\r\n\r\n</html> ", 17, "<html>\r\n\r\n",
                    "</html>"};
    }

    void outcomeTable()
    {
        QFETCH(Case, c);
        setBytes(*editor, c.doc);
        // The anchor is set separately from the caret, so a row can describe a selection made
        // backwards.
        editor->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(c.anchor), c.caret);

        // Local copies are needed because htmlInsert takes mutable char pointers and writes the
        // converted case back into them; a missing close text is passed as nullptr.
        std::string open = c.open;
        std::optional<std::string> close = c.close;
        htmlInsert(*editor, open.data(), close ? close->data() : nullptr, c.lower);

        QCOMPARE(bytesOf(*editor), b(c.expectedDoc));
        QCOMPARE(caretOf(*editor), c.expectedCaret);
        QCOMPARE(anchorOf(*editor), c.expectedCaret); // nothing selected
        QCOMPARE(b(open), b(c.expectedOpen));
        QCOMPARE(b(close), b(c.expectedClose));
        // The document counts as modified only when its bytes actually changed, as in the
        // empty-open row.
        QCOMPARE(modified(*editor), c.expectedDoc != c.doc);
    }

    void emptyTextsAtACaretLeaveTheDocumentAsItWas()
    {
        setBytes(*editor, "abc");
        editor->SendScintilla(Sci::SCI_GOTOPOS, 1L);
        char open[] = "";
        // An empty open text with no close text must neither change the document nor leave an undo
        // step.
        htmlInsert(*editor, open, nullptr, true);
        QCOMPARE(bytesOf(*editor), QByteArray("abc"));
        QCOMPARE(caretOf(*editor), 1L);
        QVERIFY(!modified(*editor));
        QVERIFY(!editor->isUndoAvailable());
    }

    void sameStorageFollowsTheCaseSettingOfEachCall()
    {
        // A fixed command's text keeps the case of its last use; the next use converts it again.
        setBytes(*editor, "");
        std::string open = "<Table Border=1>";
        std::string close = "</Table>";
        // The lowered result is written back into open and close, and the second call raises those
        // same buffers. Since the caret sits after "</table>", the second pair is appended right
        // after it.
        htmlInsert(*editor, open.data(), close.data(), true);
        htmlInsert(*editor, open.data(), close.data(), false);
        QCOMPARE(bytesOf(*editor), QByteArray("<table border=1></table><TABLE BORDER=1></TABLE>"));
    }

    void textsGoInByteForByteWithoutConversion()
    {
        // The unconverted form must keep the case and every byte, NUL included.
        setBytes(*editor, "xy");
        editor->SendScintilla(Sci::SCI_SETSEL, 1UL, 1L);
        // The string_view form without a case flag inserts the text unconverted. The 5-byte view
        // keeps the NUL, and the caret ends at 1 + 5 + 4 = 10.
        htmlInsert(*editor, std::string_view("<A\0\xff>", 5), std::string_view("</A>"));
        QCOMPARE(bytesOf(*editor), QByteArray("x<A\0\xff></A>y", 11));
        QCOMPARE(caretOf(*editor), 10L);
    }

    // The typing is done with real key events, so it builds genuine undo history before the
    // insertion.
    void undoRemovesBothTagsThenTheTypingBefore()
    {
        editor->show();
        QTest::keyClicks(editor.get(), "say hello");
        QCOMPARE(bytesOf(*editor), QByteArray("say hello"));
        editor->SendScintilla(Sci::SCI_SETSEL, 4UL, 9L);

        char open[] = "<b>";
        char close[] = "</b>";
        htmlInsert(*editor, open, close, true);
        QCOMPARE(bytesOf(*editor), QByteArray("say <b>hello</b>"));

        // A single undo removes both tags, which shows that the two insertions form one undo step.
        editor->undo();
        QCOMPARE(bytesOf(*editor), QByteArray("say hello"));
        QVERIFY2(editor->isUndoAvailable(), "the typing before the insertion is still undoable");
        while (editor->isUndoAvailable())
            editor->undo();
        QCOMPARE(bytesOf(*editor), QByteArray());

        // Redoing everything must rebuild both the typing and the tagged result.
        editor->redo();
        while (editor->isRedoAvailable())
            editor->redo();
        QCOMPARE(bytesOf(*editor), QByteArray("say <b>hello</b>"));
    }

    void insertionRightAfterTypingIsItsOwnUndoStep()
    {
        // Typing is coalesced into one undo action; an insertion at the caret must not join it.
        editor->show();
        // Typed characters merge into one undo action; the undo below must remove only "<br>".
        QTest::keyClicks(editor.get(), "abc");
        char open[] = "<br>";
        htmlInsert(*editor, open, nullptr, true);
        QCOMPARE(bytesOf(*editor), QByteArray("abc<br>"));
        editor->undo();
        QCOMPARE(bytesOf(*editor), QByteArray("abc"));
    }

    void adapterReadsAndReplacesBytes()
    {
        setBytes(*editor, std::string("a\0b\xe9 tail", 9));
        EditorAdapter adapter(*editor);
        // Anchor 4 and caret 0; selection() must report them in order, start 0 and end 4, as
        // 64-bit values.
        editor->SendScintilla(Sci::SCI_SETSEL, 4UL, 0L); // made backwards
        const EditorAdapter::Selection sel = adapter.selection();
        QCOMPARE(sel.start, 0LL);
        QCOMPARE(sel.end, 4LL);
        QCOMPARE(bytesOf(*editor).mid(sel.start, sel.end - sel.start), QByteArray("a\0b\xe9", 4));

        // The replaced range holds 4 bytes and the replacement 3, including a NUL. Caret and
        // anchor both land after the new bytes, at 0 + 3 = 3.
        adapter.replaceSelection(std::string_view("X\0Y", 3));
        QCOMPARE(bytesOf(*editor), QByteArray("X\0Y tail", 8));
        QCOMPARE(caretOf(*editor), 3L);
        QCOMPARE(anchorOf(*editor), 3L);
        QVERIFY(modified(*editor));
        editor->undo();
        QCOMPARE(bytesOf(*editor), QByteArray("a\0b\xe9 tail", 9));
    }

    void listenersHearOfEveryChangeOnce()
    {
        // Per-change notifications are held back during an insertion; the editor's change signals,
        // which the command enabling listens to, must still come, once per operation.
        setBytes(*editor, "word");
        // These spies count the QScintilla signals that must still fire once per operation while
        // the per-change notifications are held back.
        QSignalSpy text(editor.get(), &QsciScintilla::textChanged);
        QSignalSpy lines(editor.get(), &QsciScintilla::linesChanged);
        QSignalSpy modification(editor.get(), &QsciScintilla::modificationChanged);
        editor->SendScintilla(Sci::SCI_SETSEL, 0UL, 4L);
        htmlInsert(*editor, std::string_view("<p>\r\n"), std::string_view("\r\n</p>"));
        QCOMPARE(text.count(), 1);
        QCOMPARE(lines.count(), 1);
        QCOMPARE(modification.count(), 1);

        // The undo runs inside QuietEdit, yet textChanged still rises by exactly one, and the
        // document returns to its save point.
        quietUndo(*editor);
        QCOMPARE(bytesOf(*editor), QByteArray("word"));
        QCOMPARE(text.count(), 2);
        QVERIFY(!modified(*editor));
        quietRedo(*editor);
        QCOMPARE(bytesOf(*editor), QByteArray("<p>\r\nword\r\n</p>"));
        QCOMPARE(text.count(), 3);

        EditorAdapter(*editor).replaceSelection("x");
        QCOMPARE(text.count(), 4);
        QCOMPARE(lines.count(), 3);

        // An empty insertion changes nothing, so no signal may come.
        htmlInsert(*editor, std::string_view());
        QCOMPARE(text.count(), 4); // nothing inserted, nothing to hear

        {
            // A change of the same length with undo already available still counts.
            QuietEdit quiet(*editor);
            // The replacement has the same length, so only the content differs, and the test
            // expects that to be reported.
            editor->SendScintilla(Sci::SCI_SETTARGETRANGE, 0UL, 1L);
            editor->SendScintilla(Sci::SCI_REPLACETARGET, 1UL, "P");
        }
        QCOMPARE(text.count(), 5);
        QCOMPARE(bytesOf(*editor).left(1), QByteArray("P"));
        {
            // A QuietEdit scope with no change inside it must emit nothing.
            QuietEdit quiet(*editor);
        }
        QCOMPARE(text.count(), 5);
    }

private:
    // Created in init and released in cleanup, so each test function owns its own editor.
    std::unique_ptr<QsciScintilla> editor;
};

QTEST_MAIN(TstHtmlInsert)
#include "tst_htmlinsert.moc"
