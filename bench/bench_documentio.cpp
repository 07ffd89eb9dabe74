// Loading and saving documents on the real editor (offscreen platform): 1, 20 and 100 MB HTML files
// and one 20 MB single-line minified file, beside the floors measured in the same run (reading the
// file, copying its bytes, writing them). Files live in /tmp and are read from the page cache.
// Usage: bench_documentio [max-MB]

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <cstdlib>

#include "benchsupport.h"
#include "platform/documentio.h"
#include "platform/editoradapter.h"

namespace {

using namespace bench;
using Sci = QsciScintillaBase;

// What the HTML is made of: CRLF lines of markup, or one line when `minified`.
QByteArray htmlUnit(bool minified)
{
    return minified ? QByteArray("<div class=\"c\"><a href=\"/x?id=1\">Lorem</a><span>ipsum dolor</span></div>")
                    : htmlLine;
}

// One table row: `label` is printed in the first column, `bytes` is the size the input file is
// written to, and `minified` chooses the unit it is repeated from.
struct Row {
    const char* label;
    qsizetype bytes;
    bool minified;
};

// The floors (read, copy, write) are measured on the same input as the editor's figures;
// `loadPeak` and `resident` are byte counts above the resident size taken just before the load,
// and `exact` is the round-trip check.
struct Figures {
    double readMs = 0, copyMs = 0, writeMs = 0;
    double loadMs = 0, paintMs = 0, keyMs = 0, quietKeyMs = 0, saveMs = 0;
    long long loadPeak = 0, resident = 0;
    bool exact = false;
};

// Measures in a fixed order: the floors, then a fresh editor's load, first paint, keystrokes and
// save to `out`, then the byte comparison of `out` with `in`. Any failed load or save ends the
// whole process with status 1.
Figures measure(const QString& in, const QString& out, const Row& row)
{
    Figures f;
    {
        QFile file(in);
        file.open(QIODevice::ReadOnly);
        const Stopwatch t;
        const QByteArray bytes = file.readAll();
        f.readMs = t.ms();
    }
    {
        // The copy and write floors use bytes rebuilt from the same unit and size, not those just
        // read; the read's buffer is gone at the end of the block above.
        const QByteArray source = repeatedText(htmlUnit(row.minified), row.bytes);
        f.copyMs = copyFloorMs(source.constData(), std::size_t(source.size()));

        QFile file(out);
        file.open(QIODevice::WriteOnly);
        const Stopwatch w;
        file.write(source);
        file.close();
        f.writeMs = w.ms();
        // The floor's file is removed, so the later save creates `out` anew.
        QFile::remove(out);
    }

    // A new editor for each row, destroyed when `measure` returns, so no row inherits another's
    // document or layout.
    QsciScintilla editor;
    editor.setLexer(new QsciLexerHTML(&editor));
    editor.resize(1000, 700);
    editor.show();
    QApplication::processEvents();

    resetPeak();
    const long long before = statusBytes("VmRSS:");
    {
        const Stopwatch t;
        if (!scrivlet::loadDocument(editor, in).ok)
            std::exit(1);
        f.loadMs = t.ms();
    }
    // The high-water mark minus the resident size before the load: the most the load added at any
    // moment, which can exceed what stays resident afterwards.
    f.loadPeak = statusBytes("VmHWM:") - before;
    f.resident = statusBytes("VmRSS:") - before;
    {
        const Stopwatch t;
        editor.viewport()->grab(); // the first painted screen: coloured, editable
        f.paintMs = t.ms();
    }
    {
        // One keystroke at the start of the document's middle line, painted: as the editor takes it,
        // and inside a QuietEdit.
        const long middle = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                 editor.SendScintilla(Sci::SCI_GETLINECOUNT) / 2);
        // The caret is placed and that screen painted before the clock starts, so the keystroke's
        // time excludes the first layout there.
        editor.SendScintilla(Sci::SCI_GOTOPOS, middle);
        editor.viewport()->grab();
        f.keyMs = keystrokeMs(editor);
        {
            // This time spans the QuietEdit's construction and destruction as well as the
            // keystroke, so it includes the guard's own cost.
            const Stopwatch t;
            {
                scrivlet::QuietEdit quiet(editor);
                keystrokeMs(editor);
            }
            f.quietKeyMs = t.ms();
        }
        {
            scrivlet::QuietEdit quiet(editor);
            editor.SendScintilla(Sci::SCI_UNDO);
        }
    }
    {
        const Stopwatch t;
        if (!scrivlet::saveDocument(editor, out, scrivlet::DocumentCharset{}))
            std::exit(1);
        f.saveMs = t.ms();
    }
    QFile a(in), b(out);
    // True only when both files open and their whole contents match.
    f.exact = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    QFile::remove(out);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The limit is in MB and shifted left by 20 to compare with row sizes: "20" gives 20971520, so
    // the 100 MB row is skipped.
    const long long maxMb = argc > 1 ? std::atoll(argv[1]) : 100;

    const Row rows[] = {
        {"1 MB", qsizetype(1) << 20, false},
        {"20 MB", qsizetype(20) << 20, false},
        {"100 MB", qsizetype(100) << 20, false},
        {"20 MB 1-line", qsizetype(20) << 20, true},
    };
    QTemporaryDir dir;

    std::printf("%-13s | %8s %8s %8s | %8s %9s %8s %9s %8s %9s %8s | %s\n", "file", "read ms", "copy ms",
                "write ms", "load ms", "load +MB", "doc MB", "paint ms", "key ms", "quiet key", "save ms",
                "round trip");
    for (const Row& row : rows) {
        // `continue`, not `break`: the 20 MB one-line row comes after the 100 MB row and may still
        // fit.
        if (row.bytes > (maxMb << 20))
            continue;
        // The same two names serve every row; `in` is removed after each row and `out` inside
        // `measure`.
        const QString in = dir.filePath(QStringLiteral("in.htm"));
        const QString out = dir.filePath(QStringLiteral("out.htm"));
        if (!writeRepeated(in, htmlUnit(row.minified), row.bytes))
            return 1;
        const Figures f = measure(in, out, row);
        std::printf("%-13s | %8.1f %8.1f %8.1f | %8.1f %9.1f %8.1f %9.1f %8.1f %9.1f %8.1f | %s\n", row.label,
                    f.readMs, f.copyMs, f.writeMs, f.loadMs, mib(f.loadPeak), mib(f.resident), f.paintMs, f.keyMs,
                    f.quietKeyMs, f.saveMs, f.exact ? "byte-exact" : "DIFFERS");
        QFile::remove(in);
    }
    std::printf("\nfloors: read = QFile::readAll, copy = malloc+memcpy, write = QFile::write; "
                "load +MB = peak added while loading, doc MB = resident added by the document; "
                "key = one keystroke in the middle line, painted; quiet key = the same inside a QuietEdit\n");
    return 0;
}
