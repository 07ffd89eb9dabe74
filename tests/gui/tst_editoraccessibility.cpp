// The editing component's accessibility while no assistive technology listens. Its accessibility layer
// turns byte positions into character offsets by counting characters from the document's start, so
// every edit or caret move that it follows costs time in proportion to its position: with nobody
// listening, edits and caret moves must leave it alone. Asked, it still tells the caret's offset.

#include <QAccessible>
#include <QKeySequence>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include "SciAccessibility.h" // the component's own accessible, watched below

namespace {

using Sci = QsciScintillaBase;

// The editor's own accessible, noting when Qt consults it: Qt does so for every accessibility event
// about the editor, listened to or not, and the component makes such an event for every edit or
// caret move it follows, with the character offset it counted.
class WatchedAccessible : public QsciAccessibleScintillaBase {
public:
    using QsciAccessibleScintillaBase::QsciAccessibleScintillaBase;
    bool isValid() const override
    {
        consulted = true;
        return QsciAccessibleScintillaBase::isValid();
    }
    static inline bool consulted = false;
};

// Makes a WatchedAccessible for every editor. Qt asks the factory installed last first.
QAccessibleInterface* watchingFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QsciScintillaBase") || !object || !object->isWidgetType())
        return nullptr;
    return new WatchedAccessible(static_cast<QWidget*>(object));
}

// A shown, focused UTF-8 editor holding a large document of many lines with non-ASCII text, the caret
// at its end.
struct Shown {
    QsciScintilla editor;
    Shown()
    {
        QByteArray text;
        while (text.size() < (4 << 20))
            text += "<p>Gr\xc3\xbc\xc3\x9f" "e, caf\xc3\xa9 \xe2\x82\xac 12</p>\n";
        editor.SendScintilla(Sci::SCI_SETCODEPAGE, long(Sci::SC_CP_UTF8));
        editor.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.constData());
        editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        editor.resize(600, 300);
        editor.show();
        editor.activateWindow();
        editor.setFocus();
        editor.SendScintilla(Sci::SCI_DOCUMENTEND);
        editor.viewport()->grab();
    }
    QByteArray tail(long length)
    {
        const long end = editor.SendScintilla(Sci::SCI_GETLENGTH);
        QByteArray bytes(length + 1, '\0'); // room for the terminating NUL that Scintilla writes
        editor.SendScintilla(Sci::SCI_GETTEXTRANGE, end - length, end, bytes.data());
        bytes.chop(1);
        return bytes;
    }
};

} // namespace

class TstEditorAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void editsAndCaretMovesMakeNoEvents_data();
    void editsAndCaretMovesMakeNoEvents();
};

void TstEditorAccessibility::initTestCase()
{
    QVERIFY2(!QAccessible::isActive(), "an assistive technology listens");
    {
        const QsciScintilla first; // installs the component's own factory
    }
    QAccessible::installFactory(watchingFactory);
}

void TstEditorAccessibility::editsAndCaretMovesMakeNoEvents_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QKeySequence>("keys"); // pressed after the typing
    QTest::addColumn<QByteArray>("tail");   // the document's last bytes afterwards
    QTest::addColumn<int>("caretFromEnd");  // characters between the caret and the end afterwards
    QTest::newRow("typing at the end") << "ab" << QKeySequence() << QByteArray(" 12</p>\nab") << 0;
    QTest::newRow("deleting at the end") << "" << QKeySequence(Qt::Key_Backspace) << QByteArray(" 12</p>") << 0;
    QTest::newRow("a new line at the end") << "" << QKeySequence(Qt::Key_Return) << QByteArray(" 12</p>\n\n") << 0;
    QTest::newRow("undoing the typing") << "x" << QKeySequence(Qt::CTRL | Qt::Key_Z) << QByteArray(" 12</p>\n") << 0;
    // To the start of the last line of text: 23 characters in 28 bytes of UTF-8, then its line end.
    QTest::newRow("moving the caret") << "" << QKeySequence(Qt::Key_Up, Qt::Key_End, Qt::Key_Home)
                                      << QByteArray(" 12</p>\n") << 24;
}

void TstEditorAccessibility::editsAndCaretMovesMakeNoEvents()
{
    QFETCH(QString, typed);
    QFETCH(QKeySequence, keys);
    QFETCH(QByteArray, tail);
    QFETCH(int, caretFromEnd);
    Shown shown;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&shown.editor);
    QVERIFY(dynamic_cast<WatchedAccessible*>(iface));
    WatchedAccessible::consulted = false;

    QTest::keyClicks(&shown.editor, typed);
    QTest::keySequence(&shown.editor, keys);
    shown.editor.viewport()->grab();
    QCOMPARE(shown.tail(tail.size()), tail);
    QVERIFY2(!WatchedAccessible::consulted, "the accessibility layer followed an edit or caret move");

    // An assistive technology that starts now is told where the caret is.
    const int characters = iface->textInterface()->characterCount();
    QCOMPARE(iface->textInterface()->cursorPosition(), characters - caretFromEnd);
}

QTEST_MAIN(TstEditorAccessibility)
#include "tst_editoraccessibility.moc"
