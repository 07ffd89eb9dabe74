// A minified page of one very long line in the document editor: the editor lays out only the part that
// is shown and edited and colours the rest of the line in the background, yet places every character
// where a whole layout would, and colours the shown part exactly as if the whole line had been coloured
// at once.

#include <QTest>
#include <Qsci/qsciscintillabase.h>

#include <cmath>
#include <cstddef>
#include <string>


#include "core/settings.h"
#include "support/heapbytes.h"
#include "documents/documentcontext.h"
#include "documents/scrivletedit.h"
#include "platform/dialogprovider.h"

using namespace scrivlet;

namespace {

using Sci = QsciScintillaBase;

// Markup with tags, attributes, an entity and an inline script: the colouring of one unit is a fixed
// pattern, so every copy of it in a long line must be coloured the same.
const QByteArray
    unit("<div class=\"c\"><a href=\"/p.html\">Lorem &amp; ipsum</a> dolor<script>var x=1;</script> sit.</div>");

QByteArray repeated(qsizetype copies)
{
    QByteArray text;
    text.reserve(unit.size() * copies);
    for (qsizetype i = 0; i < copies; ++i)
        text += unit;
    return text;
}

QByteArray stylesOf(TScrivletEdit& editor, long from, long length)
{
    QByteArray styles;
    for (long pos = from; pos < from + length; ++pos)
        styles += char(editor.SendScintilla(Sci::SCI_GETSTYLEAT, pos));
    return styles;
}

struct Shown {
    // The editor asks nothing here; its context only has to exist.
    SettingsRecord options;
    DialogProvider dialogs;
    DocumentContext context{&options, &dialogs, {}};
    TScrivletEdit editor{context};
    explicit Shown(const QByteArray& text)
    {
        editor.resize(800, 300);
        editor.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
        editor.show();
        editor.viewport()->grab();
    }
    void goTo(long pos)
    {
        editor.SendScintilla(Sci::SCI_GOTOPOS, pos);
        editor.viewport()->grab();
    }
    double x(long pos) { return double(editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, pos)); }
};

// The advance of one character of the editor's fixed-pitch font, measured over many characters.
double advance(TScrivletEdit& editor)
{
    const QByteArray many(1000, 'x');
    return editor.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, many.constData()) / 1000.0;
}

} // namespace

class TestLongLine : public QObject {
    Q_OBJECT
private slots:
    void charactersStandWhereAWholeLayoutPutsThem_data();
    void charactersStandWhereAWholeLayoutPutsThem();
    void typingLaysOutOnlyAroundTheCaret();
    void inputMethodsSeeTheTextAroundTheCaret();
    void linesShownAfterALongLineAreColoured();
    void shownPartIsColouredAsAWholeLine_data();
    void shownPartIsColouredAsAWholeLine();
};

void TestLongLine::charactersStandWhereAWholeLayoutPutsThem_data()
{
    QTest::addColumn<double>("at"); // where the caret stands, as a share of the line
    QTest::addColumn<double>("probe");
    // Far columns of a 20 MB line lie beyond 100 million pixels, where single precision is 8 px coarse.
    QTest::newRow("start of the line: the part laid out whole") << 0.0 << 0.001;
    QTest::newRow("middle, caret there: positions from the window's origin") << 0.5 << 0.5;
    QTest::newRow("end, caret there: coarse coordinates would smear the glyphs") << 1.0 << 0.9999;
    QTest::newRow("middle, caret at the end: outside the window counts fixed-pitch") << 1.0 << 0.5;
}

void TestLongLine::charactersStandWhereAWholeLayoutPutsThem()
{
    QFETCH(double, at);
    QFETCH(double, probe);
    static Shown* shown = nullptr; // one 20 MB document for all rows
    if (!shown)
        shown = new Shown(repeated((20 << 20) / unit.size()));
    const long length = shown->editor.SendScintilla(Sci::SCI_GETLENGTH);
    shown->goTo(long(at * length));
    const double width = advance(shown->editor);
    const long pos = long(probe * length);
    const double origin = shown->x(0);
    // Every character of the fixed-pitch font is one advance wide: x follows from the column.
    QVERIFY2(std::abs(shown->x(pos) - origin - pos * width) < 0.5,
             qPrintable(QStringLiteral("x %1, expected %2").arg(shown->x(pos) - origin).arg(pos * width)));
    QCOMPARE(shown->x(pos + 1) - shown->x(pos), width);
    // And the way back: the point of a character names that character.
    const long y = shown->editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, pos);
    QCOMPARE(
        shown->editor.SendScintilla(Sci::SCI_CHARPOSITIONFROMPOINT, long(std::lround(shown->x(pos) + width / 2)), y),
        pos);
}

void TestLongLine::typingLaysOutOnlyAroundTheCaret()
{
    Shown shown(repeated((20 << 20) / unit.size()));
    const long length = shown.editor.SendScintilla(Sci::SCI_GETLENGTH);
    // The first paint coloured what it shows and a slice more, not the whole line.
    QVERIFY(shown.editor.SendScintilla(Sci::SCI_GETENDSTYLED) < (1 << 20));
    shown.goTo(length / 2);
    const long long before = heapBytes();
    QTest::keyClick(&shown.editor, Qt::Key_A);
    shown.editor.viewport()->grab();
    QTest::keyClick(&shown.editor, Qt::Key_End, Qt::ControlModifier);
    shown.editor.viewport()->grab();
    // A whole layout of the line holds 10 bytes for each of its 20 million characters.
    QVERIFY2(heapBytes() - before < (16 << 20),
             qPrintable(QStringLiteral("grew by %1 MB").arg((heapBytes() - before) >> 20)));
    QCOMPARE(shown.editor.SendScintilla(Sci::SCI_GETCHARAT, length / 2), long('a'));
}

void TestLongLine::inputMethodsSeeTheTextAroundTheCaret()
{
    Shown shown(repeated((20 << 20) / unit.size()));
    const long length = shown.editor.SendScintilla(Sci::SCI_GETLENGTH);
    const long caret = length - 1000;
    shown.goTo(caret);
    const QString around = static_cast<QWidget&>(shown.editor).inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = static_cast<QWidget&>(shown.editor).inputMethodQuery(Qt::ImCursorPosition).toInt();
    // A few thousand characters, not the 20 million of the paragraph, with the caret where it stands
    // (asked as the platform asks, through QWidget).
    QVERIFY2(around.size() <= 2 * 4096, qPrintable(QString::number(around.size())));
    QByteArray after(20, '\0');
    shown.editor.SendScintilla(Sci::SCI_GETTEXTRANGE, caret, caret + 20, after.data());
    QCOMPARE(around.mid(at, 20), QString::fromLatin1(after));
    QVERIFY(at > 0);
}

void TestLongLine::linesShownAfterALongLineAreColoured()
{
    // A page with its markup in one long line and a closing line after it, all on screen.
    const QByteArray tail("\r\n<p>end</p>\r\n");
    Shown shown(repeated((2 << 20) / unit.size()) + tail);
    const long closing = shown.editor.SendScintilla(Sci::SCI_GETLENGTH) - tail.size() + 2;
    QCOMPARE(shown.editor.SendScintilla(Sci::SCI_GETCHARAT, closing), long('<'));
    QTRY_VERIFY_WITH_TIMEOUT(shown.editor.SendScintilla(Sci::SCI_GETSTYLEAT, closing) != 0, 20000);
}

void TestLongLine::shownPartIsColouredAsAWholeLine_data()
{
    QTest::addColumn<double>("edit"); // where a character is typed first, as a share of the line; < 0: none
    QTest::addColumn<double>("view"); // where the caret then goes
    QTest::newRow("end of the line, styling resumed far into it") << -1.0 << 1.0;
    QTest::newRow("typed inside a tag mid-line, styling restarts there") << 0.5 << 0.5;
    QTest::newRow("typed at the start, then the end shown") << 0.0 << 1.0;
}

void TestLongLine::shownPartIsColouredAsAWholeLine()
{
    QFETCH(double, edit);
    QFETCH(double, view);
    const qsizetype copies = (2 << 20) / unit.size();
    // The same text in a short document, coloured whole, gives the pattern of one unit.
    Shown reference(unit + unit);
    const QByteArray expected = stylesOf(reference.editor, unit.size(), unit.size());
    QVERIFY(expected.count(char(0)) < expected.size() / 2);

    Shown shown(repeated(copies));
    if (edit >= 0) {
        // Typed into the quoted class value of a unit: the colouring of the units after it is unchanged.
        const long unitStart = long(edit * copies) * unit.size();
        shown.goTo(unitStart + 12);
        QTest::keyClick(&shown.editor, Qt::Key_Z);
        shown.editor.SendScintilla(Sci::SCI_DELETEBACK);
        shown.editor.viewport()->grab();
    }
    const long length = shown.editor.SendScintilla(Sci::SCI_GETLENGTH);
    shown.goTo(long(view * length));
    const long unitIndex = std::min(long(view * copies), long(copies - 1));
    // A paint colours a slice; the colouring reaches what is shown in the background.
    QTRY_COMPARE_WITH_TIMEOUT(stylesOf(shown.editor, unitIndex * unit.size(), unit.size()), expected, 20000);
}

QTEST_MAIN(TestLongLine)
#include "tst_longline.moc"
