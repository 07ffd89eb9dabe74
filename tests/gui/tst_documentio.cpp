// Loading and saving documents on the real QScintilla editor: bytes in, the same bytes out.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/documentio.h"
#include "platform/editoradapter.h"

using namespace scrivlet;

namespace {

using Sci = QsciScintillaBase;
// Row sizes are built from this value. For example, kChunk - 1 bytes followed by "\r\n" puts the
// CR at the last byte of one read and the LF at the first byte of the next.
constexpr int kChunk = 1 << 20; // the loader's read size: cases below straddle it

// Reads the document straight from Scintilla's buffer. The size comes from SCI_GETLENGTH rather
// than from a terminating NUL, so NUL bytes inside the text are kept and compared like any other
// byte.
QByteArray bytesOf(QsciScintilla& editor)
{
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    // SCI_GETCHARACTERPOINTER gives the text as one contiguous block, so a single copy of length
    // bytes is the whole document.
    return QByteArray(reinterpret_cast<const char*>(editor.SendScintilla(Sci::SCI_GETCHARACTERPOINTER)), length);
}

// A failed open or a short write is recorded by QVERIFY or QCOMPARE, which only return from this
// helper. The calling test goes on and fails later at its own comparisons.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as a marker text instead of as no bytes. A missing output
// file therefore never matches the expected bytes of an empty document.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Uses two calls. The first, with a null buffer, only returns the value's length; the second fills
// a buffer one byte longer. Example: for the value "1" the length is 1, the buffer holds "1\0",
// and the chop leaves "1".
QByteArray lexerProperty(const QsciScintilla& editor, const char* name)
{
    const long length = editor.SendScintilla(Sci::SCI_GETPROPERTY, name, static_cast<const char*>(nullptr));
    QByteArray value(length + 1, '\0'); // room for the terminating NUL that Scintilla writes
    editor.SendScintilla(Sci::SCI_GETPROPERTY, name, value.data());
    // Removes the NUL Scintilla wrote, so the result compares equal to a plain value.
    value.chop(1);
    return value;
}

// SCI_SETSAVEPOINT in init() makes this false at the start of every test; any change to the text
// after the save point makes it true.
bool modified(const QsciScintilla& editor) { return editor.SendScintilla(Sci::SCI_GETMODIFY) != 0; }

// Runs chattr; false when the file system or the tool does not allow it.
bool chattr(const QString& flag, const QString& path)
{
    // Only exit code 0 counts as success. A failure of chattr, and a tool that cannot be started
    // (QProcess::execute then returns a negative value), both read as not allowed.
    return QProcess::execute(QStringLiteral("chattr"), {flag, path}) == 0;
}

// Sets the immutable attribute on a path for the object's lifetime. The set field records whether
// chattr succeeded, so the destructor clears only a flag this object put on, and callers can skip
// where the attribute is unavailable.
struct Immutable {
    QString path;
    bool set;
    explicit Immutable(const QString& p) : path(p), set(chattr(QStringLiteral("+i"), p)) {}
    ~Immutable()
    {
        if (set)
            chattr(QStringLiteral("-i"), path);
    }
};

// A tmpfs of a few pages mounted over a folder, for writes that run out of space.
struct SmallDisk {
    QString path;
    // Mounting needs privileges. When it fails, the folder stays an ordinary directory and mounted
    // stays false, so the caller skips instead of testing a disk that never fills.
    bool mounted;
    explicit SmallDisk(const QString& p)
        : path(p), mounted(QProcess::execute(QStringLiteral("mount"),
                                             {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=64k"), QStringLiteral("tmpfs"), p}) == 0)
    {
    }
    // Unmounts only what this object mounted, and anything written onto the tmpfs goes with it.
    // The folder underneath is left as it was before the mount.
    ~SmallDisk()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {path});
    }
};

} // namespace

// init() gives each test slot a fresh editor and cleanup() drops it. The temporary folder dir
// lives as long as the test object, so files from earlier slots and data rows stay in it.
class TstDocumentIo : public QObject {
    Q_OBJECT

private slots:
    // Builds the editor every test starts from: an HTML lexer, UTF-8, CRLF line ends, and a
    // one-space text that is neither undoable nor counted as modified. Failed loads are undone
    // back to this space, and the line-end tests rely on CRLF being the mode before a load.
    void init()
    {
        editor = std::make_unique<QsciScintilla>();
        // The lexer is parented to the editor, so editor.reset() in cleanup() deletes it too.
        lexer = new QsciLexerHTML(editor.get());
        editor->setLexer(lexer);
        editor->setUtf8(true);
        editor->SendScintilla(Sci::SCI_SETEOLMODE, long(Sci::SC_EOL_CRLF));
        // The text is set first, then the undo buffer is emptied and the save point marked. Done
        // in this order, the space is neither an undo step nor a change.
        editor->SendScintilla(Sci::SCI_SETTEXT, 0UL, " ");
        editor->SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        editor->SendScintilla(Sci::SCI_SETSAVEPOINT);
    }
    void cleanup() { editor.reset(); }

    // Each row gives the file bytes and what the load must detect: whether the editor goes into
    // UTF-8 mode, and which line-end mode it takes.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<int>("eol");
        const int crlf = Sci::SC_EOL_CRLF, lf = Sci::SC_EOL_LF, cr = Sci::SC_EOL_CR;
        // One full read of filler bytes; the rows below combine parts of it with a few marked
        // bytes to place them at chosen offsets.
        const QByteArray big(kChunk, 'x');

        QTest::newRow("Latin-1 letters shown as 8-bit") << QByteArray("<p>caf\xe9 \xe0 \xff</p>\r\n") << false << crlf;
        QTest::newRow("valid UTF-8 shown as UTF-8") << QByteArray("<p>caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80</p>\n")
                                                    << true << lf;
        // Every row whose bytes are not valid UTF-8 must make the load pick the 8-bit code page,
        // while the bytes themselves stay as they are.
        QTest::newRow("invalid UTF-8: stray continuation byte") << QByteArray("a\x80z\n") << false << lf;
        QTest::newRow("invalid UTF-8: overlong slash") << QByteArray("\xc0\xaf\n") << false << lf;
        QTest::newRow("invalid UTF-8: encoded surrogate") << QByteArray("\xed\xa0\x80\n") << false << lf;
        QTest::newRow("invalid UTF-8: above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false << crlf;
        QTest::newRow("invalid UTF-8: sequence cut off at the end") << QByteArray("ok \xe2\x82") << false << crlf;
        // The length 8 is given explicitly because a plain char literal would end the QByteArray
        // at its first NUL. The row is valid UTF-8, so NUL bytes alone do not switch the editor to
        // 8-bit.
        QTest::newRow("NUL bytes kept, not cut") << QByteArray("a\0b\0\0c\r\n", 8) << true << crlf;
        QTest::newRow("CR line ends") << QByteArray("one\rtwo\r") << true << cr;
        QTest::newRow("LF line ends") << QByteArray("one\ntwo\n") << true << lf;
        QTest::newRow("CRLF line ends") << QByteArray("one\r\ntwo\r\n") << true << crlf;
        // Only the first line end decides the mode: here it is the LF after "a", although the text
        // goes on with a CRLF and a CR.
        QTest::newRow("mixed line ends: the first one counts") << QByteArray("a\nb\r\nc\rd") << true << lf;
        QTest::newRow("lone CR as the last byte") << QByteArray("abc\r") << true << cr;
        QTest::newRow("UTF-8 BOM kept") << QByteArray("\xef\xbb\xbf<html>\r\n") << true << crlf;
        QTest::newRow("no final line end") << QByteArray("<p>a</p>\n<p>b</p>") << true << lf;
        // With no line end to go by, the mode stays CRLF; the empty-file row below expects the
        // same.
        QTest::newRow("no line end at all: CRLF as for a new document") << QByteArray("<br>") << true << crlf;
        QTest::newRow("empty file") << QByteArray() << true << crlf;
        // The first read ends with kChunk - 1 x's and the CR, and the LF opens the second read.
        // The row still has to count as one CRLF, not as a CR followed by an LF.
        QTest::newRow("CRLF split between two reads") << big.left(kChunk - 1) + "\r\n" + big << true << crlf;
        // Here the byte after the CR arrives with the second read and is z, so the expected mode
        // is CR. The result only comes out right if the CR is judged together with the byte after
        // it.
        QTest::newRow("CR then other byte split between two reads") << big.left(kChunk - 1) + "\rz" << true << cr;
        // The three-byte character starts at the last byte of the first read, and its other two
        // bytes come with the second. Judging each read on its own would see a broken sequence and
        // pick 8-bit.
        QTest::newRow("UTF-8 character split between two reads")
            << big.left(kChunk - 1) + "\xe2\x82\xac" + big << true << crlf;
        // The only non-UTF-8 byte sits at offset 2 * kChunk, the first byte of the third read. The
        // code page must therefore follow from every read, not just from the first.
        QTest::newRow("8-bit byte deep in a large file") << big + big + "\xe9" + big << false << crlf;
    }

    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QFETCH(int, eol);
        const QString in = dir.filePath(QStringLiteral("in.htm"));
        const QString out = dir.filePath(QStringLiteral("out.htm"));
        writeFile(in, bytes);

        // The load must report the full byte count and put the exact bytes in the editor. It must
        // choose the code page and line ends the row gives, and leave an unmodified document with
        // nothing to undo and the caret and anchor at 0.
        const LoadResult loaded = loadDocument(*editor, in);
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QCOMPARE(loaded.bytes, qint64(bytes.size()));
        QCOMPARE(bytesOf(*editor), bytes);
        QCOMPARE(loaded.utf8, utf8);
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETCODEPAGE), utf8 ? long(Sci::SC_CP_UTF8) : 0L);
        QCOMPARE(loaded.eolMode, eol);
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETEOLMODE), long(eol));
        QVERIFY(!modified(*editor));
        QVERIFY(!editor->isUndoAvailable());
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETCURRENTPOS), 0L);
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETANCHOR), 0L);

        // Saved with the charset the load reported, the file must come back byte for byte.
        QVERIFY(saveDocument(*editor, out, loaded.charset));
        QCOMPARE(readFile(out), bytes);

        // The same bytes from memory (a recovered copy) make the same document.
        editor->SendScintilla(Sci::SCI_SETTEXT, 0UL, "other");
        // The text is replaced first, so a loadBytes that left the editor untouched would fail the
        // byte comparison below. The in-memory load must give the same code page, line ends, clean
        // flag and empty undo history as the file load.
        const LoadResult fromMemory = loadBytes(*editor, std::string_view(bytes.constData(), std::size_t(bytes.size())));
        QVERIFY(fromMemory.ok);
        QCOMPARE(bytesOf(*editor), bytes);
        QCOMPARE(fromMemory.utf8, utf8);
        QCOMPARE(fromMemory.eolMode, eol);
        QVERIFY(!modified(*editor));
        QVERIFY(!editor->isUndoAvailable());
    }

    // Stopped by its progress callback, from a file or from memory, a load leaves the editor's text,
    // modified flag and view as they were: every line still shown.
    void stoppedLoadLeavesTheEditorAsItWas()
    {
        // "<p>line</p>\r\n" is 13 bytes, repeated 3 * 1048576 / 13 + 1 = 241980 times, which gives
        // 3145740 bytes. That is three full reads of kChunk plus 12 bytes more, so a load reports
        // progress more than twice.
        const QByteArray big = QByteArray("<p>line</p>\r\n").repeated(3 * kChunk / 13 + 1);
        const QString in = dir.filePath(QStringLiteral("big.htm"));
        writeFile(in, big);
        QByteArray text;
        // Fifty short CRLF lines are the state the stopped loads must leave alone. After
        // SCI_SETTEXT below they also count as a change since the save point set in init().
        for (int line = 0; line < 50; ++line)
            text += "<p>" + QByteArray::number(line) + "</p>\r\n";
        editor->resize(600, 400);
        editor->show();
        editor->SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
        const long lastLine = editor->SendScintilla(Sci::SCI_GETLINECOUNT) - 1;
        // Each pass builds its own list and callback, so the counts of the second pass start from
        // empty.
        for (const bool fromFile : {true, false}) {
            QList<qint64> told;
            // Each call appends done and total. The first call leaves two entries and returns
            // true; the second leaves four and returns false, which stops the load after its
            // second read. The list is then kChunk, size, 2 * kChunk, size.
            const LoadProgress stopSecond = [&told](qint64 done, qint64 total) {
                told << done << total;
                return told.size() < 4;
            };
            const LoadResult result = fromFile
                ? loadDocument(*editor, in, stopSecond)
                : loadBytes(*editor, std::string_view(big.constData(), std::size_t(big.size())), stopSecond);
            // A stopped load reports cancelled and not ok. It must keep the earlier text and the
            // modified flag that SCI_SETTEXT caused.
            QVERIFY(!result.ok);
            QVERIFY(result.cancelled);
            QCOMPARE(told, (QList<qint64>{kChunk, big.size(), 2 * kChunk, big.size()}));
            QCOMPARE(bytesOf(*editor), text);
            QVERIFY(modified(*editor));
            // The last line's visible line equals its document line only when no line above it is
            // hidden, so this checks that every line is still shown after the stopped load.
            QCOMPARE(editor->SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lastLine)), lastLine);
        }
    }

    // A page in its charset: shown as the converted text, saved unedited as the very same bytes.
    void pageInItsCharset_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("chosen"); // -1: none
        QTest::addColumn<QString>("charset");
        // The rule column holds a CharsetRule as an int, so rows and results are compared as plain
        // numbers.
        QTest::addColumn<int>("rule");
        // Whether the text is held as the file's raw bytes in 8-bit mode instead of being
        // converted to UTF-8.
        QTest::addColumn<bool>("asBytes");
        QTest::addColumn<QByteArray>("text"); // the document as the editor holds it
        // page reads a fixture page as stored; shown reads the UTF-8 text the editor is expected
        // to hold for it. Both come from the tests folder of the source tree.
        const auto page = [](const char* name) {
            return readFile(QStringLiteral(SCRIVLET_TESTS_DIR "/core/charsets/pages/%1.html").arg(QLatin1String(name)));
        };
        const auto shown = [](const char* name) {
            return readFile(QStringLiteral(SCRIVLET_TESTS_DIR "/core/charsets/expected/%1.html").arg(QLatin1String(name)));
        };
        const int none = -1;
        // Appended after the Shift_JIS page, these kChunk bytes carry the file past one read.
        const QByteArray big(kChunk, 'x');
        QTest::newRow("declared windows-1251") << page("ru-windows-1251-declared") << none << "windows-1251"
                                               << int(CharsetRule::Declared) << false << shown("ru-windows-1251-declared");
        QTest::newRow("guessed KOI8-R") << page("ru-koi8-r") << none << "KOI8-R" << int(CharsetRule::Guessed) << false
                                        << shown("ru-koi8-r");
        QTest::newRow("Shift_JIS past the first read")
            << page("ja-shift_jis-declared") + big << none << "Shift_JIS" << int(CharsetRule::Declared) << false
            << shown("ja-shift_jis-declared") + big;
        QTest::newRow("UTF-16 with its mark written back") << page("de-utf-16le") << none << "UTF-16LE"
                                                           << int(CharsetRule::ByteOrderMark) << false << shown("de-utf-16le");
        // The expected text is the page file itself: nothing is converted and the byte order mark
        // stays in place.
        QTest::newRow("UTF-8 keeps its bytes, mark and all")
            << page("uk-utf-8") << none << "UTF-8" << int(CharsetRule::ByteOrderMark) << false << page("uk-utf-8");
        // A file another row expects as converted output is read here as a page, and must be
        // recognised as UTF-8 from its bytes.
        QTest::newRow("UTF-8 found by its bytes") << shown("ko-euc-kr") << none << "UTF-8" << int(CharsetRule::Utf8)
                                                  << false << shown("ko-euc-kr");
        // The user's chosen charset overrides anything the page itself says; the one byte becomes
        // the two-byte UTF-8 text listed.
        QTest::newRow("the user's charset wins") << QByteArray("<p>\xC6</p>") << int(Charset::Koi8R) << "KOI8-R"
                                                 << int(CharsetRule::User) << false << QByteArray("<p>\xD1\x84</p>");
        // When converting these bytes and converting back would not give the same bytes, the load
        // keeps the raw bytes. The row then has asBytes true and the 8-bit code page, so a save
        // stays byte-exact.
        QTest::newRow("Shift_JIS that would not come back: bytes kept")
            << QByteArray("<meta charset=shift_jis>\x93\xFA\xED\x40") << none << "Shift_JIS"
            << int(CharsetRule::Declared) << true << QByteArray("<meta charset=shift_jis>\x93\xFA\xED\x40");
        // Same case as above for a page that declares UTF-8 but holds a byte that is not valid
        // UTF-8.
        QTest::newRow("declared UTF-8 that is not: bytes kept")
            << QByteArray("<meta charset=utf-8><p>caf\xE9") << none << "UTF-8" << int(CharsetRule::Declared) << true
            << QByteArray("<meta charset=utf-8><p>caf\xE9");
    }

    void pageInItsCharset()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, chosen);
        QFETCH(QString, charset);
        QFETCH(int, rule);
        QFETCH(bool, asBytes);
        QFETCH(QByteArray, text);
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        const QString out = dir.filePath(QStringLiteral("out.htm"));
        writeFile(path, bytes);

        // A chosen value of -1 becomes nullopt, so the page's own rules decide the charset.
        const LoadResult loaded = loadDocumentInCharset(
            *editor, path, chosen < 0 ? std::nullopt : std::optional(static_cast<Charset>(chosen)));
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QCOMPARE(QString::fromLatin1(charsetName(loaded.charset.charset)), charset);
        QCOMPARE(int(loaded.charset.rule), rule);
        QCOMPARE(loaded.charset.asBytes, asBytes);
        QCOMPARE(bytesOf(*editor), text);
        // Converted text is held as UTF-8. Raw bytes need code page 0 so that Scintilla does not
        // read them as UTF-8.
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETCODEPAGE), asBytes ? 0L : long(Sci::SC_CP_UTF8));
        QVERIFY(!modified(*editor));
        QVERIFY(!editor->isUndoAvailable());

        // Saved unedited with the reported charset, the output must equal the input for every row,
        // including rows whose text was converted.
        QVERIFY(saveDocument(*editor, out, loaded.charset));
        QCOMPARE(readFile(out), bytes);
    }

    // What is typed that the page's charset lacks goes in, and out, as a reference; what it holds goes
    // out as the charset's own bytes.
    void typedTextInThePagesCharset()
    {
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        writeFile(path, "<meta charset=\"windows-1251\"><p>\xC6</p>");
        const LoadResult loaded = loadDocumentInCharset(*editor, path);
        QVERIFY(loaded.ok);
        // The expected reference for the second character is its code point written in decimal:
        // hexadecimal 2603 = 2·4096 + 6·256 + 3 = 9731.
        const QByteArray typed = encodeForDocument(*editor, loaded.charset, QStringLiteral("\u0416\u2603"));
        QCOMPARE(typed, QByteArray("\xD0\x96&#9731;"));
        editor->SendScintilla(Sci::SCI_DOCUMENTEND);
        // Adds the encoded bytes at the end of the document, after the page.
        editor->SendScintilla(Sci::SCI_ADDTEXT, static_cast<unsigned long>(typed.size()), typed.constData());
        QVERIFY(saveDocument(*editor, path, loaded.charset));
        // The typed character is written as the same single byte the page already held for it, and
        // the reference passes through as ASCII.
        QCOMPARE(readFile(path), QByteArray("<meta charset=\"windows-1251\"><p>\xC6</p>\xC6&#9731;"));

        // Saved in another charset, the text is written in it.
        QVERIFY(saveDocument(*editor, path, DocumentCharset{Charset::Koi8R, CharsetRule::User}));
        // Saving in another charset converts the held text again, so both characters get that
        // charset's byte. The meta tag, being ASCII, is written unchanged even though it names
        // another charset.
        QCOMPARE(readFile(path), QByteArray("<meta charset=\"windows-1251\"><p>\xF6</p>\xF6&#9731;"));
        // Counts characters of the held text that the given charset cannot encode; for this text
        // and windows-1252 the expected count is 2.
        QCOMPARE(charactersWithoutBytes(*editor, Charset::Windows1252), std::size_t(2));
    }

    void editsAfterLoadAreUndoableAndSaved()
    {
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        writeFile(path, "<p>x</p>\n");
        QVERIFY(loadDocument(*editor, path).ok);

        editor->show();
        // Position 3 is just after "<p>", so typing "ab" gives "<p>abx</p>\n".
        editor->SendScintilla(Sci::SCI_GOTOPOS, 3L);
        QTest::keyClicks(editor.get(), "ab");
        QVERIFY(modified(*editor));
        QCOMPARE(bytesOf(*editor), QByteArray("<p>abx</p>\n"));
        // One undo takes the typing back to the loaded text, and nothing earlier may remain to
        // undo.
        editor->undo();
        QCOMPARE(bytesOf(*editor), QByteArray("<p>x</p>\n"));
        QVERIFY2(!editor->isUndoAvailable(), "the load itself is not an undo step");
        // Redo puts "ab" back, so the save below writes the edited text and clears the modified
        // flag.
        editor->redo();

        QVERIFY(saveDocument(*editor, path, DocumentCharset{}));
        QVERIFY(!modified(*editor));
        QCOMPARE(readFile(path), QByteArray("<p>abx</p>\n"));
    }

    void enterInsertsTheDocumentsOwnLineEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LF file") << QByteArray("a\nb") << QByteArray("\n");
        QTest::newRow("CR file") << QByteArray("a\rb") << QByteArray("\r");
        QTest::newRow("CRLF file") << QByteArray("a\r\nb") << QByteArray("\r\n");
        QTest::newRow("no line end yet") << QByteArray("ab") << QByteArray("\r\n");
    }

    void enterInsertsTheDocumentsOwnLineEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, lineEnd);
        // The editor starts with the other mode, so a mode left over from before cannot pass.
        editor->SendScintilla(Sci::SCI_SETEOLMODE, long(lineEnd == "\n" ? Sci::SC_EOL_CR : Sci::SC_EOL_LF));
        const QString path = dir.filePath(QStringLiteral("eol.htm"));
        writeFile(path, bytes);
        // The load must set the mode from the file. Otherwise Enter would insert the opposite mode
        // set just above.
        QVERIFY(loadDocument(*editor, path).ok);
        editor->show();
        editor->SendScintilla(Sci::SCI_DOCUMENTEND);
        // Enter at the document end adds one line end in the editor's current mode, so the result
        // is the file plus that line end.
        QTest::keyClick(editor.get(), Qt::Key_Return);
        QCOMPARE(bytesOf(*editor), bytes + lineEnd);
    }

    void loadKeepsColouringAndDocumentSettings()
    {
        // Scintilla keeps the lexer, its keywords and properties, and the tab settings with the document.
        editor->SendScintilla(Sci::SCI_SETTABWIDTH, 3UL);
        // The tab width and tabs setting are moved away from their defaults, so a load that reset
        // them would show in the checks below.
        editor->SendScintilla(Sci::SCI_SETUSETABS, 0UL);
        // The HTML lexer's fold property, read before the load. It must be non-empty for the later
        // comparison to test anything.
        const QByteArray fold = lexerProperty(*editor, "fold");
        QVERIFY(!fold.isEmpty());
        const QString path = dir.filePath(QStringLiteral("styled.htm"));
        // "<b>" is a known HTML tag and "<zork>" is not, which gives the two styles checked below.
        writeFile(path, "<b>x</b><zork>y</zork>");
        QVERIFY(loadDocument(*editor, path).ok);

        QCOMPARE(editor->SendScintilla(Sci::SCI_GETLEXER), long(QsciScintillaBase::SCLEX_HTML));
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETTABWIDTH), 3L);
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETUSETABS), 0L);
        QCOMPARE(lexerProperty(*editor, "fold"), fold);
        // Colourises the whole document (end -1), so styles exist before they are read.
        editor->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
        // Offset 1 is the "b" of "<b>". Offset 9 is the "z" of "<zork>", which starts at offset 8,
        // just after the 8 bytes of "<b>x</b>".
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETSTYLEAT, 1UL), long(QsciLexerHTML::Tag));
        QCOMPARE(editor->SendScintilla(Sci::SCI_GETSTYLEAT, 9UL), long(QsciLexerHTML::UnknownTag));
    }

    void editorsOwnDocumentApiStaysSafeAfterLoads()
    {
        // QsciScintilla still names the document it was created with; swapping it out must not touch
        // freed memory (this shows under a memory checker).
        const QString path = dir.filePath(QStringLiteral("twice.htm"));
        writeFile(path, "<p>x</p>");
        // Two loads: the first swaps out the editor's creation document, the second swaps out a
        // loaded one.
        QVERIFY(loadDocument(*editor, path).ok);
        QVERIFY(loadDocument(*editor, path).ok);
        // (Shared while still shown: QScintilla itself never frees a document that stopped being shown
        // anywhere and is then shown again.)
        QsciScintilla other;
        // editor->document() still names the document from creation, which holds the one-space
        // text from init(). Showing it in a second editor keeps it alive past the first editor.
        other.setDocument(editor->document());
        QCOMPARE(other.SendScintilla(Sci::SCI_GETLENGTH), 1L); // the editor's first text, " "
        editor.reset(); // drops its hold on that document, which the other editor still shows
        // The length is read again after the first editor is gone, so the surviving editor must
        // still reach that document.
        QCOMPARE(other.SendScintilla(Sci::SCI_GETLENGTH), 1L);
    }

    void lastEditorThatLoadedAFileFreesItsDocuments()
    {
        // An editor that loaded a file gives back every document it held when it goes, also when no
        // other editor is left (each one used to leave its first document, some KB, behind). Heap
        // growth over many editors stays far below that; under AddressSanitizer the leak checker sees
        // it instead.
        editor.reset();
        // The fixture's editor is released first, so only the editors built below affect the heap
        // figures.
        const QString path = dir.filePath(QStringLiteral("small.htm"));
        writeFile(path, "<p>x</p>");
        // Each call builds an editor, loads the file into it and destroys it, so anything it does
        // not free adds to the heap.
        const auto useAnEditor = [&path] {
            QsciScintilla alone;
            QVERIFY(loadDocument(alone, path).ok);
        };
        for (int i = 0; i < 5; ++i) // the first editors fill caches that stay
            useAnEditor();
        constexpr int kEditors = 50;
        // mallinfo2().uordblks is glibc's count of bytes in allocated blocks. The difference over
        // kEditors editors is measured, and it counts as 0 if the heap shrank.
        const std::size_t before = mallinfo2().uordblks;
        for (int i = 0; i < kEditors; ++i)
            useAnEditor();
        const std::size_t after = mallinfo2().uordblks;
        const std::size_t grown = after > before ? after - before : 0;
        // The limit is 50 * 1024 = 51200 bytes, about 1 KB per editor.
        QVERIFY2(grown < kEditors * 1024, qPrintable(QStringLiteral("heap grew by %1 bytes").arg(grown)));
    }

    void failedLoadLeavesTheEditorAsItWas_data()
    {
        // Paths that cannot be read as a file; the empty name is passed on as it stands.
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << QStringLiteral("missing.htm");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a FIFO, which must not block") << QStringLiteral("fifo");
        QTest::newRow("empty name") << QString();
    }

    void failedLoadLeavesTheEditorAsItWas()
    {
        QFETCH(QString, name);
        // mkpath also succeeds when the folder already exists, and the FIFO is made only if it is
        // not there yet. dir is shared by every row, so both setup steps must be repeatable.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(fifo)) || mkfifo(fifo.constData(), 0600) == 0);

        editor->show();
        // Typing makes the editor modified, with an undo step above the space from init().
        QTest::keyClicks(editor.get(), "typed");
        const QByteArray before = bytesOf(*editor);
        // An empty name is passed unchanged, because dir.filePath of an empty name would give the
        // folder's own path.
        const LoadResult result = loadDocument(*editor, name.isEmpty() ? name : dir.filePath(name));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(bytesOf(*editor), before);
        // Text, modified flag and undo history must all survive the failure: one undo takes the
        // typing back to the space from init().
        QVERIFY(modified(*editor));
        editor->undo();
        QCOMPARE(bytesOf(*editor), QByteArray(" "));
    }

    void failedSaveKeepsTheOldFileAndTheModifiedFlag_data()
    {
        // Each row names a way for the save to fail while page.htm holds "old bytes".
        QTest::addColumn<QString>("where");
        QTest::newRow("folder does not exist") << QStringLiteral("nofolder");
        QTest::newRow("new file in a folder that takes no new files") << QStringLiteral("immutable-folder");
        QTest::newRow("file cannot be replaced") << QStringLiteral("immutable-file");
        QTest::newRow("disk full half way") << QStringLiteral("full-disk");
    }

    void failedSaveKeepsTheOldFileAndTheModifiedFlag()
    {
        QFETCH(QString, where);
        const QString folder = dir.filePath(where);
        // The folder is made in every row; in the "nofolder" row the save goes to another, absent
        // folder instead.
        QVERIFY(QDir(dir.path()).mkpath(where));
        std::unique_ptr<SmallDisk> disk;
        // The tmpfs is mounted over the folder before the old file is written, so page.htm itself
        // sits on the small disk.
        if (where == QLatin1String("full-disk")) {
            disk = std::make_unique<SmallDisk>(folder);
            if (!disk->mounted)
                QSKIP("cannot mount a small tmpfs here");
        }
        QString path = folder + QStringLiteral("/page.htm");
        writeFile(path, "old bytes");
        QVERIFY(loadDocument(*editor, path).ok);
        editor->SendScintilla(Sci::SCI_DOCUMENTEND);
        // 256 * 1024 bytes cannot fit on a 64k tmpfs, so the save runs out of space part way. The
        // other rows add only a few bytes.
        const QByteArray more = disk ? QByteArray(256 * 1024, 'x') : QByteArray(" new");
        editor->SendScintilla(Sci::SCI_ADDTEXT, static_cast<uintptr_t>(more.size()), more.constData());
        QVERIFY(modified(*editor));

        std::unique_ptr<Immutable> lock;
        // Only the save path changes here; the checks below still look at page.htm in the folder.
        if (where == QLatin1String("nofolder"))
            path = dir.filePath(QStringLiteral("absent/page.htm"));
        else if (where.startsWith(QLatin1String("immutable")))
            lock = std::make_unique<Immutable>(where == QLatin1String("immutable-file") ? path : folder);
        if (lock && !lock->set)
            QSKIP("chattr +i is not available here");
        // The new name makes the save create a file in the locked folder.
        if (where == QLatin1String("immutable-folder"))
            path = folder + QStringLiteral("/new.htm"); // the file already there would be written in place

        // The save must report failure and leave the document modified.
        QVERIFY(!saveDocument(*editor, path, DocumentCharset{}));
        QVERIFY(modified(*editor));
        // Clears the immutable flag before the checks, so the temporary folder can be removed
        // afterwards.
        lock.reset();
        QCOMPARE(readFile(folder + QStringLiteral("/page.htm")), QByteArray("old bytes"));
        // Hidden files are listed too, so any file left beside page.htm, dot-named or not, fails
        // the check.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.htm")});
    }

    void saveKeepsPermissionsAndWritesThroughALink()
    {
        const QString target = dir.filePath(QStringLiteral("target.htm"));
        const QString link = dir.filePath(QStringLiteral("link.htm"));
        writeFile(target, "old");
        // Owner read and write plus group read, that is mode 0640, set so the save can be seen to
        // keep it.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(target, link));
        QVERIFY(loadDocument(*editor, link).ok);
        // The caret is at 0 after a load, so "new " goes in front of "old".
        editor->SendScintilla(Sci::SCI_ADDTEXT, 4UL, "new ");

        QVERIFY(saveDocument(*editor, link, DocumentCharset{}));
        // The save through the link must change the target's bytes and leave the link itself a
        // symbolic link.
        QVERIFY2(QFileInfo(link).isSymLink(), "the link stays a link");
        QCOMPARE(readFile(target), QByteArray("new old"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // Masking with 07777 compares the permission bits together with the setuid, setgid and
        // sticky bits.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
    }

private:
    // One temporary folder for all slots and rows, removed when the test object goes.
    QTemporaryDir dir;
    std::unique_ptr<QsciScintilla> editor;
    // Owned by the editor, which deletes it.
    QsciLexerHTML* lexer = nullptr;
};

QTEST_MAIN(TstDocumentIo)
#include "tst_documentio.moc"
