// Charsets at open and save: a page in windows-1251 of 100 MB read, its charset chosen, decoded to
// UTF-8 with the byte-exact check and loaded into the editor, and encoded back; the time the charset
// rules take on
// 1, 20 and 100 MB pages in windows-1251 (declared and not) and UTF-8; the UTF-8 page loaded as today;
// a Shift_JIS page through the stream converter. CPU times beside wall times: the machine may be shared. Files live in /tmp and are read from the page
// cache.
// Usage: bench_charset [max-MB]

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchsupport.h"
#include "core/charset.h"
#include "platform/documentio.h"

namespace {

using namespace bench;
using scrivlet::Charset;

// A line of Russian prose in markup, CRLF-ended, in UTF-8.
const std::string russianLine =
    "    <p class=\"x\">Широкая электрификация южных губерний даст мощный толчок подъёму сельского "
    "хозяйства.</p>\r\n";
const std::string japaneseLine = "    <p class=\"x\">日本は東アジアに位置する島国で、首都は東京です。</p>\r\n";

QByteArray inCharset(const std::string& text, Charset charset)
{
    const std::string bytes = scrivlet::encodeText(text, charset).bytes;
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

std::string readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    std::string bytes(std::size_t(file.size()), '\0');
    if (file.read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        std::exit(1);
    return bytes;
}

bool writeAll(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// The best of a few runs of `work`, in ms.
template <typename Work>
double bestMs(int runs, Work work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const Stopwatch t;
        work();
        best = std::min(best, t.ms());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int maxMb = argc > 1 ? std::atoi(argv[1]) : 100;
    QTemporaryDir dir(QStringLiteral("/tmp/bench_charset-XXXXXX"));
    if (!dir.isValid())
        return 1;

    const QByteArray cyrillic = inCharset(russianLine, Charset::Windows1251);
    const QByteArray declaration = "<!DOCTYPE html>\r\n<meta charset=\"windows-1251\">\r\n";
    const QByteArray utf8 = QByteArray::fromStdString(russianLine);

    std::printf("Charset rules (best of 3, ms): BOM and declaration from the first 1024 bytes, UTF-8 check of the\n"
                "whole file, a guess over the first %zu KiB\n",
                scrivlet::charsetSampleSize / 1024);
    std::printf("%8s %24s %24s %24s\n", "MB", "windows-1251 undeclared", "windows-1251 declared", "UTF-8 (whole check)");
    for (const int mb : {1, 20, 100}) {
        if (mb > maxMb)
            break;
        const qsizetype size = qsizetype(mb) << 20;
        const QString plainPath = dir.filePath(QStringLiteral("plain.html"));
        const QString declaredPath = dir.filePath(QStringLiteral("declared.html"));
        const QString utf8Path = dir.filePath(QStringLiteral("utf8.html"));
        if (!writeRepeated(plainPath, cyrillic, size) || !writeRepeated(utf8Path, utf8, size))
            return 1;
        std::string declared = declaration.toStdString() + readAll(plainPath);
        declared.resize(std::size_t(size));
        const std::string plain = readAll(plainPath), text = readAll(utf8Path);
        double ms[3];
        const std::string* files[3] = {&plain, &declared, &text};
        for (int i = 0; i < 3; ++i)
            ms[i] = bestMs(3, [&] {
                volatile auto rule = scrivlet::chooseCharset(*files[i]).rule;
                (void)rule;
            });
        std::printf("%8d %24.2f %24.2f %24.2f\n", mb, ms[0], ms[1], ms[2]);
    }

    // The open of a large windows-1251 page, in the parts the program goes through: the file read a
    // piece at a time and each piece decoded (with the byte-exact check), then the editor's load of
    // that much UTF-8 text, measured on a file of it (which reads it once more, from the page cache).
    const int openMb = std::min(maxMb, 100);
    const qsizetype openSize = qsizetype(openMb) << 20;
    const QString pagePath = dir.filePath(QStringLiteral("page-1251.html"));
    const QString decodedPath = dir.filePath(QStringLiteral("page-utf8.html"));
    if (!writeRepeated(pagePath, cyrillic, openSize))
        return 1;
    QsciScintilla editor;
    editor.setLexer(new QsciLexerHTML(&editor));
    editor.resize(1000, 700);
    editor.show();
    QApplication::processEvents();

    std::size_t textBytes = 0;
    scrivlet::CharsetChoice choice;
    bool exact = false;
    Stopwatch t;
    double cpu = processCpuMs();
    {
        QFile file(pagePath);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        std::string piece(std::size_t(1) << 20, '\0'), text;
        qint64 n = file.read(piece.data(), qint64(piece.size()));
        choice = scrivlet::chooseCharset(std::string_view(piece.data(), std::size_t(n)), false);
        scrivlet::CharsetDecoder decoder(choice.charset);
        bool going = true;
        while (going && n > 0) {
            text.clear();
            going = decoder.feed(std::string_view(piece.data(), std::size_t(n)), text);
            textBytes += text.size();
            n = file.read(piece.data(), qint64(piece.size()));
        }
        text.clear();
        exact = going && decoder.finish(text);
    }
    const double streamMs = t.ms(), streamCpuMs = processCpuMs() - cpu;
    if (!exact || choice.charset != Charset::Windows1251)
        return 1;

    const std::string bytes = readAll(pagePath);
    const scrivlet::DecodedText decoded = scrivlet::decodeText(bytes, choice.charset);
    if (!writeAll(decodedPath, decoded.text))
        return 1;
    t = Stopwatch();
    cpu = processCpuMs();
    const std::string saved = scrivlet::encodeText(decoded.text, choice.charset).bytes;
    const double encodeMs = t.ms(), encodeCpuMs = processCpuMs() - cpu;
    const bool same = saved == bytes;

    t = Stopwatch();
    cpu = processCpuMs();
    if (!scrivlet::loadDocument(editor, decodedPath).ok)
        return 1;
    const double loadMs = t.ms(), loadCpuMs = processCpuMs() - cpu;
    // The open itself, as the program does it: rules, conversion and the editor's document at once.
    t = Stopwatch();
    cpu = processCpuMs();
    const scrivlet::LoadResult opened = scrivlet::loadDocumentInCharset(editor, pagePath);
    const double openMs = t.ms(), openCpuMs = processCpuMs() - cpu;
    if (!opened.ok || opened.charset.charset != Charset::Windows1251 || opened.charset.asBytes)
        return 1;
    std::printf("\nOpen of a %d MB windows-1251 page (%.0f MB of UTF-8 text), ms (CPU ms):\n", openMb,
                mib(qint64(textBytes)));
    std::printf("  read and decode with exact check, 1 MiB at a time: %.0f (%.0f)\n", streamMs, streamCpuMs);
    std::printf("  editor load of the UTF-8 text (reads it again): %.0f (%.0f)\n", loadMs, loadCpuMs);
    std::printf("  together: %.0f (%.0f)\n", streamMs + loadMs, streamCpuMs + loadCpuMs);
    std::printf("  the whole open (loadDocumentInCharset, the charset guessed): %.0f (%.0f)\n", openMs, openCpuMs);
    std::printf("  save: encode %.0f (%.0f), bytes identical: %s\n", encodeMs, encodeCpuMs, same ? "yes" : "NO");

    // The UTF-8 page as today: the loader alone.
    const QString utf8Page = dir.filePath(QStringLiteral("page-utf8-native.html"));
    if (!writeRepeated(utf8Page, utf8, openSize))
        return 1;
    t = Stopwatch();
    cpu = processCpuMs();
    if (!scrivlet::loadDocument(editor, utf8Page).ok)
        return 1;
    const double utf8LoadMs = t.ms(), utf8LoadCpuMs = processCpuMs() - cpu;
    t = Stopwatch();
    cpu = processCpuMs();
    if (!scrivlet::loadDocumentInCharset(editor, utf8Page).ok)
        return 1;
    const double utf8OpenMs = t.ms(), utf8OpenCpuMs = processCpuMs() - cpu;
    const std::string native = readAll(utf8Page);
    const double utf8RulesMs = bestMs(3, [&] {
        volatile auto rule = scrivlet::chooseCharset(native).rule;
        (void)rule;
    });
    std::printf("\n%d MB UTF-8 page: load as today %.0f ms (%.0f CPU ms); the charset rules on it %.1f ms (their UTF-8\n"
                "check is the one the loader already makes while reading)\n",
                openMb, utf8LoadMs, utf8LoadCpuMs, utf8RulesMs);
    std::printf("  opened in its charset (loadDocumentInCharset): %.0f ms (%.0f CPU ms)\n", utf8OpenMs, utf8OpenCpuMs);

    // A multi-byte charset goes through iconv as a stream, twice (decode and the exact check).
    const int jisMb = std::min(maxMb, 20);
    const std::string jisPage =
        repeatedText(inCharset(japaneseLine, Charset::ShiftJis), qsizetype(jisMb) << 20).toStdString();
    t = Stopwatch();
    cpu = processCpuMs();
    const scrivlet::DecodedText jisText = scrivlet::decodeText(jisPage, Charset::ShiftJis);
    const double jisMs = t.ms(), jisCpuMs = processCpuMs() - cpu;
    std::printf("\n%d MB Shift_JIS page: decode with exact check %.0f ms (%.0f CPU ms), %s\n", jisMb, jisMs, jisCpuMs,
                jisText.exact ? "exact" : "NOT exact");
    // Saved with a character on every line that Shift_JIS lacks: each becomes a reference.
    const std::string withEmoji =
        repeatedText(QByteArray::fromStdString("<p>\xF0\x9F\x98\x80" + japaneseLine), qsizetype(jisMb) << 20)
            .toStdString();
    t = Stopwatch();
    cpu = processCpuMs();
    const scrivlet::EncodedText jisSaved = scrivlet::encodeText(withEmoji, Charset::ShiftJis);
    const double jisSaveMs = t.ms(), jisSaveCpuMs = processCpuMs() - cpu;
    std::printf("%d MB of text saved as Shift_JIS with %zu references: %.0f ms (%.0f CPU ms)\n", jisMb,
                jisSaved.references, jisSaveMs, jisSaveCpuMs);
    return 0;
}
