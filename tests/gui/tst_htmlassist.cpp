// The editor's help with HTML, through real key events: closing tags and "</" in one undo step with
// their key, completion lists typed through and taken with Return or Tab, the matching tag's highlight
// and commands, folding, and each part switched off by its option.

#include <QApplication>
#include <QTest>
#include <Qsci/qsciscintillabase.h>

#include "core/commands.h"
#include "core/settings.h"
#include "documents/documentcontext.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

using namespace scrivlet;

namespace {

using Sci = QsciScintillaBase;

// An editor on its own, shown, with the options a test sets.
struct Editor {
    SettingsRecord options;
    DialogProvider dialogs;
    DocumentContext context{&options, &dialogs, {}};
    TScrivletEdit editor{context};
    Editor()
    {
        editor.resize(600, 300);
        editor.show();
    }
    void start(const QByteArray& text)
    {
        editor.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
        editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    }
    QByteArray text() { return editor.text().toUtf8(); }
    long caret() { return editor.SendScintilla(Sci::SCI_GETCURRENTPOS); }
    void type(const QString& keys) { QTest::keyClicks(&editor, keys); }
    void key(Qt::Key k) { QTest::keyClick(&editor, k); }
    bool listShown() { return editor.SendScintilla(Sci::SCI_AUTOCACTIVE) != 0; }
    // The indicators drawn at `pos`, one bit each.
    long marksAt(long pos) { return editor.SendScintilla(Sci::SCI_INDICATORALLONFOR, pos); }
    void run(CommandId id) { QVERIFY(editor.dispatchCommand(id)); }
};

// Lets the timers that run after a key (a list shown, the caret settled) fire.
void settle()
{
    QTest::qWait(400);
}

} // namespace

class TstHtmlAssist : public QObject {
    Q_OBJECT

private slots:
    void closingKeys_data();
    void closingKeys();
    void optionsSwitchTypingHelpOff();
    void keysDoNotColourFarAhead();
    void listsTypedThrough_data();
    void listsTypedThrough();
    void returnAndTabTakeTheEntry_data();
    void returnAndTabTakeTheEntry();
    void matchingTag();
    void foldAllAndUnfoldAll();
};

void TstHtmlAssist::closingKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("at"); // where the keys are typed; -1: at the end
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("caret");            // where the caret ends
    QTest::addColumn<QByteArray>("afterUndo"); // one undo later
    QTest::newRow("start tag closed") << QByteArray("<p>") << -1 << QStringLiteral("<div class=\"a\">")
                                      << QByteArray("<p><div class=\"a\"></div>") << 18
                                      << QByteArray("<p><div class=\"a\"");
    QTest::newRow("upper case kept") << QByteArray() << -1 << QStringLiteral("<DIV>") << QByteArray("<DIV></DIV>") << 5
                                     << QByteArray("<DIV");
    QTest::newRow("</ completes") << QByteArray("<ul><li>one") << -1 << QStringLiteral("</")
                                  << QByteArray("<ul><li>one</li>") << 16 << QByteArray("<ul><li>one<");
    QTest::newRow("</ after an element") << QByteArray("<UL><LI>one</LI>") << -1 << QStringLiteral("</")
                                         << QByteArray("<UL><LI>one</LI></UL>") << 21
                                         << QByteArray("<UL><LI>one</LI><");
    QTest::newRow("</ before the end tag > added")
        << QByteArray("<div>") << -1 << QStringLiteral("<p>x</") << QByteArray("<div><p>x</p>") << 13
        << QByteArray("<div><p>x<</p>");
    QTest::newRow("void element") << QByteArray("<p>") << -1 << QStringLiteral("<br>") << QByteArray("<p><br>") << 7
                                  << QByteArray("<p>");
    QTest::newRow("script") << QByteArray("<script>if (a ") << -1 << QStringLiteral("> b)")
                            << QByteArray("<script>if (a > b)") << 18 << QByteArray("<script>if (a ");
    QTest::newRow("comment") << QByteArray("<!-- <p") << -1 << QStringLiteral(">") << QByteArray("<!-- <p>") << 8
                             << QByteArray("<!-- <p");
    QTest::newRow("attribute value") << QByteArray("<a title=\"x") << -1 << QStringLiteral(">")
                                     << QByteArray("<a title=\"x>") << 12 << QByteArray("<a title=\"x");
    QTest::newRow("end tag follows") << QByteArray("<b</b>") << 2 << QStringLiteral(">") << QByteArray("<b></b>") << 3
                                     << QByteArray("<b</b>");
}

void TstHtmlAssist::closingKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(int, at);
    QFETCH(QString, keys);
    QFETCH(QByteArray, after);
    QFETCH(int, caret);
    QFETCH(QByteArray, afterUndo);
    Editor e;
    e.options.completeNames = false; // the lists have tests of their own
    e.start(before);
    if (at >= 0)
        e.editor.SendScintilla(Sci::SCI_GOTOPOS, long(at));
    e.type(keys);
    QCOMPARE(e.text(), after);
    QCOMPARE(e.caret(), long(caret));
    e.editor.undo();
    QCOMPARE(e.text(), afterUndo);
}

void TstHtmlAssist::optionsSwitchTypingHelpOff()
{
    Editor e;
    e.options.closeTags = false;
    e.options.completeNames = false;
    e.start("<ul><li>");
    e.type(QStringLiteral("<b>x</"));
    settle();
    QCOMPARE(e.text(), QByteArray("<ul><li><b>x</"));
    QVERIFY(!e.listShown());

    // A document shown uncoloured (too large to colour) gets no help at all, whatever the options.
    Editor big;
    big.editor.setLexer(nullptr);
    big.start("<ul><li>");
    big.type(QStringLiteral("<b>x</"));
    settle();
    QCOMPARE(big.text(), QByteArray("<ul><li><b>x</"));
    QVERIFY(!big.listShown());
}

void TstHtmlAssist::keysDoNotColourFarAhead()
{
    // A line of 2 MB not coloured yet (the editing component colours it in idle time): a key at its end
    // does not colour the line first, and gets no help until the colouring has come that far.
    Editor e;
    e.options.completeNames = false;
    e.start(QByteArray(2 << 20, 'a'));
    QVERIFY(e.editor.SendScintilla(Sci::SCI_GETENDSTYLED) < 1000);
    e.type(QStringLiteral("<b>"));
    QVERIFY(e.editor.SendScintilla(Sci::SCI_GETENDSTYLED) < 1000);
    QVERIFY(e.text().endsWith("a<b>"));
    e.editor.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    e.type(QStringLiteral("<i>"));
    QVERIFY(e.text().endsWith("a<b><i></i>"));
}

void TstHtmlAssist::listsTypedThrough_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("lowerCase");
    QTest::newRow("element") << QByteArray("<p>") << QStringLiteral("<") << QStringLiteral("table") << true;
    QTest::newRow("element, other case than the list")
        << QByteArray() << QStringLiteral("<") << QStringLiteral("Blockquote") << false;
    QTest::newRow("no such element") << QByteArray() << QStringLiteral("<") << QStringLiteral("xyz-q") << true;
    QTest::newRow("attribute") << QByteArray("<img") << QStringLiteral(" ") << QStringLiteral("src=\"a\"") << true;
    QTest::newRow("entity") << QByteArray("a ") << QStringLiteral("&") << QStringLiteral("amp;") << true;
    QTest::newRow("entity, past the list") << QByteArray() << QStringLiteral("&") << QStringLiteral("ampx y") << true;
}

void TstHtmlAssist::listsTypedThrough()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, trigger);
    QFETCH(QString, typed);
    QFETCH(bool, lowerCase);
    Editor e;
    e.options.closeTags = false;
    e.options.LCTag = lowerCase;
    e.start(before);
    e.type(trigger);
    settle();
    QVERIFY(e.listShown());
    // Exactly the typed characters, whatever the list holds and however it is spelt.
    e.type(typed);
    QCOMPARE(e.text(), before + (trigger + typed).toUtf8());
}

void TstHtmlAssist::returnAndTabTakeTheEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("Return takes an element")
        << QByteArray("<p>\r\n") << QStringLiteral("<blockq") << int(Qt::Key_Return) << true
        << QByteArray("<p>\r\n<blockquote");
    QTest::newRow("in the tag case") << QByteArray() << QStringLiteral("<blockq") << int(Qt::Key_Return) << false
                                     << QByteArray("<BLOCKQUOTE");
    QTest::newRow("Tab takes an attribute")
        << QByteArray("<a") << QStringLiteral(" hr") << int(Qt::Key_Tab) << true << QByteArray("<a href");
    QTest::newRow("the full form of a reference")
        << QByteArray("x ") << QStringLiteral("&nbs") << int(Qt::Key_Return) << false << QByteArray("x &nbsp;");
}

void TstHtmlAssist::returnAndTabTakeTheEntry()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, lowerCase);
    QFETCH(QByteArray, after);
    Editor e;
    e.options.LCTag = lowerCase;
    e.start(before);
    e.type(typed.left(1));
    settle();
    e.type(typed.mid(1));
    QVERIFY(e.listShown());
    e.key(Qt::Key(key));
    QVERIFY(!e.listShown());
    QCOMPARE(e.text(), after);
    QCOMPARE(e.caret(), long(after.size()));
}

void TstHtmlAssist::matchingTag()
{
    Editor e;
    // Offsets: outer <div> 0, inner <div> 5, </div> 11, <p> 17, </p> 21, outer </div> 25, <li> 31.
    e.start("<div><div>a</div><p>b</p></div><li>x");
    auto caretAt = [&](long pos) {
        e.editor.SendScintilla(Sci::SCI_GOTOPOS, pos);
        settle();
    };
    caretAt(7); // in the inner <div>
    const long matched = e.marksAt(5);
    QVERIFY(matched != 0);
    QCOMPARE(e.marksAt(11), matched); // its partner, not the outer </div>
    QCOMPARE(e.marksAt(25), 0L);
    QCOMPARE(e.marksAt(10), 0L);

    caretAt(33);                // in <li>, which nothing closes
    QCOMPARE(e.marksAt(5), 0L); // the old marks are gone
    const long unmatched = e.marksAt(31);
    QVERIFY(unmatched != 0 && unmatched != matched);

    caretAt(28); // the outer end tag: Go to Matching Tag jumps between the outer pair
    e.run(cmd::CmGoToMatchingTag);
    QCOMPARE(e.caret(), 0L);
    e.run(cmd::CmGoToMatchingTag);
    QCOMPARE(e.caret(), 25L);

    caretAt(6);
    e.run(cmd::CmSelectToMatchingTag);
    QCOMPARE(e.editor.selectedText(), QStringLiteral("<div>a</div>"));

    // Switched off, nothing is highlighted; the commands still work.
    e.options.matchTags = false;
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(&e.editor, &focus);
    caretAt(7);
    QCOMPARE(e.marksAt(5), 0L);
    e.run(cmd::CmGoToMatchingTag);
    QCOMPARE(e.caret(), 11L);
}

void TstHtmlAssist::foldAllAndUnfoldAll()
{
    Editor e;
    e.start("<html>\r\n<body>\r\n<!--\r\nnote\r\n-->\r\n<p>\r\nx\r\n</p>\r\n</body>\r\n</html>\r\n");
    QVERIFY(e.editor.SendScintilla(Sci::SCI_GETMARGINWIDTHN, 2L) > 0);
    e.run(cmd::CmFoldAll);
    QVERIFY(e.editor.SendScintilla(Sci::SCI_GETLINEVISIBLE, 0L));
    QVERIFY(!e.editor.SendScintilla(Sci::SCI_GETLINEVISIBLE, 1L));
    e.run(cmd::CmUnfoldAll);
    QVERIFY(e.editor.SendScintilla(Sci::SCI_GETALLLINESVISIBLE));
    // The body, the comment and the paragraph fold too, each on its own line.
    for (long line : {1L, 2L, 5L})
        QVERIFY2(e.editor.SendScintilla(Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELHEADERFLAG,
                 qPrintable(QString::number(line)));

    // Switched off: the margin goes and nothing stays hidden.
    e.run(cmd::CmFoldAll);
    e.options.foldElements = false;
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(&e.editor, &focus);
    QCOMPARE(e.editor.SendScintilla(Sci::SCI_GETMARGINWIDTHN, 2L), 0L);
    QVERIFY(e.editor.SendScintilla(Sci::SCI_GETALLLINESVISIBLE));
}

QTEST_MAIN(TstHtmlAssist)
#include "tst_htmlassist.moc"
