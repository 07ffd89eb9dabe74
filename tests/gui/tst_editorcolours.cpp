// The editor's colours follow the desktop's palette: every style readable on its paper, light or dark.

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTest>
#include <Qsci/qscilexerhtml.h>

#include "core/contrast.h"
#include "documents/documentcontext.h"
#include "documents/scrivletedit.h"

using namespace scrivlet;
using Sci = QsciScintillaBase;

namespace {

// Scintilla hands colours back packed as 0xBBGGRR, so red is the low byte. For example, 0x302010
// unpacks to red 0x10, green 0x20 and blue 0x30.
Rgb fromBgr(long bgr) { return {int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff)}; }
// Drops alpha, so a QColor can be compared with a colour read back from Scintilla.
Rgb toRgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

// Starts from the application's palette and overrides only Base and Text, in the Active and
// Inactive groups. The Disabled group and every other role keep the application's colours.
QPalette paletteOf(const QColor& base, const QColor& text)
{
    QPalette palette = QApplication::palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Text, text);
    }
    return palette;
}

// A dark page with near-white text, shared by the tests that need a dark desktop.
const QPalette Dark = paletteOf(QColor(0x23, 0x26, 0x29), QColor(0xef, 0xf0, 0xf1));

// Packs a DOCTYPE, an attribute, an entity, a script with a string and a comment, and a PHP block
// onto CRLF lines. The rendered view therefore shows many of the HTML lexer's styles at once.
const char Page[] = "<!DOCTYPE html>\r\n<html><body class=\"x\"><p>Hello &amp; bye</p>\r\n"
                    "<script>var x = 'one'; // note\r\n</script><?php echo 1; ?></body></html>\r\n";

} // namespace

class TstEditorColours : public QObject {
    Q_OBJECT

    // The editor asks nothing here; its context only has to exist.
    SettingsRecord options_;
    DialogProvider dialogs_;
    // Declared after options_ and dialogs_, so both already exist when the context takes their
    // addresses, since members are built in declaration order.
    DocumentContext context{&options_, &dialogs_, {}};

private slots:
    void everyStyleReadableOnItsPaper_data()
    {
        QTest::addColumn<QPalette>("palette");
        // The four rows use white, dark, tinted and mid-grey paper. Mid-grey leaves the least room
        // for both light and dark ink.
        QTest::newRow("light: the lexer's own tints kept readable")
            << paletteOf(Qt::white, Qt::black);
        QTest::newRow("dark: light-theme text on a dark page (was 1.5:1), white DOCTYPE band") << Dark;
        QTest::newRow("tinted light page") << paletteOf(QColor(0xfd, 0xf6, 0xe3), QColor(0x65, 0x7b, 0x83));
        QTest::newRow("mid-grey page, the hardest paper") << paletteOf(QColor(0x76, 0x76, 0x76), QColor(0x20, 0x20, 0x20));
    }

    // Set after the editor exists: a palette change recolours it.
    void everyStyleReadableOnItsPaper()
    {
        QFETCH(QPalette, palette);
        TScrivletEdit editor(context);
        editor.setPalette(palette);
        const Rgb base = toRgb(palette.color(QPalette::Base));
        // The editor must report the palette's Base as its paper and also paint the lexer's
        // Default style with it.
        QCOMPARE(editor.paperColour(), palette.color(QPalette::Base));
        QCOMPARE(fromBgr(editor.SendScintilla(Sci::SCI_STYLEGETBACK, QsciLexerHTML::Default)), base);
        QVERIFY(editor.lexer());
        int checked = 0;
        // Walks Scintilla styles 0 to 127. A style the lexer gives no description is unused and
        // skipped.
        for (int style = 0; style < 128; ++style) {
            if (editor.lexer()->description(style).isEmpty())
                continue;
            ++checked;
            const Rgb fore = fromBgr(editor.SendScintilla(Sci::SCI_STYLEGETFORE, style));
            const Rgb back = fromBgr(editor.SendScintilla(Sci::SCI_STYLEGETBACK, style));
            const QByteArray what = editor.lexer()->description(style).toLatin1();
            // Each used style must reach ReadableContrast against its own background. On failure
            // the message names the style and prints the ratio to two decimals.
            QVERIFY2(contrastRatio(fore, back) >= ReadableContrast,
                     what + ": " + QByteArray::number(contrastRatio(fore, back), 'f', 2));
            // A background on the other side of light and dark from the page would show as a band,
            // even if its text were readable.
            QVERIFY2(isDark(back) == isDark(base), what + ": a band of the other lightness");
        }
        // Keeps the loop from passing while checking almost nothing, for example when the lexer
        // describes few styles.
        QVERIFY(checked > 90);
        // The caret takes the editor's text colour, so it shows on whatever paper the palette
        // gives.
        QCOMPARE(fromBgr(editor.SendScintilla(Sci::SCI_GETCARETFORE)), toRgb(editor.textColour()));
    }

    // What the user sees with a dark palette: light text on a dark page, no light band on any line.
    void darkPaletteRendersLightTextOnDark()
    {
        TScrivletEdit editor(context);
        editor.setPalette(Dark);
        editor.SendScintilla(Sci::SCI_SETTEXT, Page);
        editor.resize(500, 160);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QImage image = editor.viewport()->grab().toImage();
        // Two pixels in from the bottom-right corner lies past the end of every line of Page in a
        // 500-pixel view, so the pixel there is bare paper.
        const QRgb corner = image.pixel(image.width() - 2, image.height() - 2);
        const Rgb paper{qRed(corner), qGreen(corner), qBlue(corner)};
        QVERIFY(isDark(paper));
        const int lineHeight = int(editor.SendScintilla(Sci::SCI_TEXTHEIGHT, 0L));
        // Page has three text lines and an empty fourth. Four line heights, clipped to the image,
        // cover all drawn text.
        const int textRows = std::min(image.height(), lineHeight * 4);
        double strongest = 1;
        for (int y = 0; y < textRows; ++y) {
            int light = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                const Rgb pixel{qRed(p), qGreen(p), qBlue(p)};
                // A pixel counts as light when it is lighter than the paper by a ratio of at least
                // 3, the kind of pixel a light band would fill a row with.
                if (relativeLuminance(pixel) > relativeLuminance(paper) && contrastRatio(pixel, paper) >= 3)
                    ++light;
                // Lighter pixels feed the strongest ratio seen. Darker pixels may be only slightly
                // darker, since dark ink on the dark page would be unreadable.
                if (relativeLuminance(pixel) > relativeLuminance(paper))
                    strongest = std::max(strongest, contrastRatio(pixel, paper));
                else
                    QVERIFY2(contrastRatio(pixel, paper) < 1.5, "dark ink on the dark page");
            }
            // A row more than half covered by light pixels is a band rather than glyphs.
            QVERIFY2(light < image.width() / 2, qPrintable(QStringLiteral("a light band on pixel row %1").arg(y)));
        }
        // At least one glyph pixel must reach ReadableContrast, which shows that text was drawn in
        // a readable colour.
        QVERIFY2(strongest >= ReadableContrast, qPrintable(QString::number(strongest)));
    }

    void plainLinesLieOnThePagesPaper_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::newRow("the desktop's palette dark when the editor is made") << 0;
        QTest::newRow("light again after dark") << 1;
    }

    // What the user sees behind markup and plain text: the page's own paper, no band of another shade.
    void plainLinesLieOnThePagesPaper()
    {
        QFETCH(int, scenario);
        const QPalette light = paletteOf(Qt::white, Qt::black);
        // Puts the application palette back in its destructor. Scenario 0's global change is then
        // undone even when a check returns early.
        struct RestorePalette {
            QPalette before = QApplication::palette();
            ~RestorePalette() { QApplication::setPalette(before); }
        } restore;
        // In scenario 0 the desktop is dark before the editor exists, so the editor must take the
        // palette at construction. In scenario 1 the palette changes twice on the editor, which
        // must end up on light paper.
        if (scenario == 0)
            QApplication::setPalette(Dark);
        TScrivletEdit editor(context);
        if (scenario == 1) {
            editor.setPalette(Dark);
            editor.setPalette(light);
        }
        const QColor paper = editor.paperColour();
        QCOMPARE(paper, (scenario == 1 ? light : Dark).color(QPalette::Base));
        editor.SendScintilla(Sci::SCI_SETTEXT, "<html><body>\r\n<p class=\"a\">Hello there, a line of text</p>\r\n"
                                               "and plain words &amp; more\r\n</body></html>\r\n");
        editor.resize(600, 160);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QImage image = editor.viewport()->grab().toImage();
        const int lineHeight = int(editor.SendScintilla(Sci::SCI_TEXTHEIGHT, 0L));
        for (int line = 0; line < 4; ++line) {
            const int from = int(editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL,
                                                      editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line)));
            const int to = int(editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL,
                                                    editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line)));
            QHash<QRgb, int> seen;
            // Each line covers one line height of pixel rows. The start column is clamped to 0,
            // both ends to the image, and alpha is masked off so pixels compare by colour alone.
            for (int y = line * lineHeight; y < (line + 1) * lineHeight && y < image.height(); ++y)
                for (int x = std::max(0, from); x < to && x < image.width(); ++x)
                    ++seen[image.pixel(x, y) & 0xffffff];
            // An empty count would leave max_element at the end iterator, which the next line
            // dereferences.
            QVERIFY(!seen.isEmpty());
            // Glyph pixels are outnumbered by background pixels on a text line, so the most
            // frequent colour is the paper under that line.
            const QRgb mostSeen = std::max_element(seen.constKeyValueBegin(), seen.constKeyValueEnd(),
                                                   [](const auto& a, const auto& b) { return a.second < b.second; })
                                      ->first;
            // paper.rgb() carries an opaque alpha byte, so it is masked the same way as the
            // pixels.
            QVERIFY2(mostSeen == (paper.rgb() & 0xffffff),
                     qPrintable(QStringLiteral("line %1 lies on #%2, the page is %3")
                                    .arg(line).arg(mostSeen, 6, 16, QLatin1Char('0')).arg(paper.name())));
        }
    }

    // A background painted from a BODY colour stays through a palette change; the text keeps its colours.
    void bodyPaperOutlivesPaletteChange()
    {
        TScrivletEdit editor(context);
        editor.setPalette(Dark);
        // Read after the dark palette applies, to show that SetBkgndColor changes backgrounds
        // only.
        const long foreBefore = editor.SendScintilla(Sci::SCI_STYLEGETFORE, QsciLexerHTML::Tag);
        editor.SetBkgndColor(QColor(0x10, 0x20, 0x30));
        // The braced Rgb is wrapped in parentheses because its commas would otherwise split the
        // macro's arguments.
        QCOMPARE(fromBgr(editor.SendScintilla(Sci::SCI_STYLEGETBACK, QsciLexerHTML::SGMLDefault)), (Rgb{0x10, 0x20, 0x30}));
        QCOMPARE(editor.SendScintilla(Sci::SCI_STYLEGETFORE, QsciLexerHTML::Tag), foreBefore);
        // A later palette change must not repaint backgrounds set from the BODY colour. Three HTML
        // default styles are checked.
        editor.setPalette(paletteOf(QColor(0x30, 0x30, 0x30), Qt::white));
        for (int style : {int(QsciLexerHTML::Default), int(QsciLexerHTML::SGMLDefault), int(QsciLexerHTML::JavaScriptDefault)})
            QCOMPARE(fromBgr(editor.SendScintilla(Sci::SCI_STYLEGETBACK, style)), (Rgb{0x10, 0x20, 0x30}));
    }
};

QTEST_MAIN(TstEditorColours)
#include "tst_editorcolours.moc"
