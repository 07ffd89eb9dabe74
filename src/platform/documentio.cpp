#include "platform/documentio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include "core/atomicfile.h"
#include "core/binarycontent.h"
#include "core/charset.h"
#include "core/memorybudget.h"

// The document loader that SCI_CREATELOADER hands out: Scintilla's ILoader, whose header QScintilla
// does not install. The Scintilla bundled with QScintilla 2.13 declares it in the global namespace
// (its run-time type name is "7ILoader"); the name, namespace and the order and signatures of the
// functions are the same here, so the object QScintilla made is of this type.
class ILoader {
public:
    virtual int Release() = 0;
    // Appends bytes; returns SC_STATUS_OK (0) or a failure status.
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    // Ends loading; the result is the document, for SCI_SETDOCPOINTER, holding the loader's reference.
    virtual void* ConvertToDocument() = 0;
};

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

// Bytes moved per read and per write: large enough for full-speed I/O, small beside the document.
constexpr qint64 chunkSize = 1 << 20;

// Finds the first line end of a byte stream fed in pieces.
class LineEndSniffer {
public:
    void feed(const char* p, std::size_t n)
    {
        if (found_ || n == 0)
            return;
        if (pendingCr_) {
            decide(p[0] == '\n' ? Sci::SC_EOL_CRLF : Sci::SC_EOL_CR);
            return;
        }
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', lf ? std::size_t(lf - p) : n));
        if (!cr) {
            if (lf)
                decide(Sci::SC_EOL_LF);
        } else if (cr + 1 == p + n) {
            pendingCr_ = true; // the next piece tells CR from CRLF
        } else {
            decide(cr[1] == '\n' ? Sci::SC_EOL_CRLF : Sci::SC_EOL_CR);
        }
    }
    // The mode for the whole stream: a CR at its very end stands alone; no line end at all gives CRLF.
    int mode() const { return found_ ? mode_ : pendingCr_ ? int(Sci::SC_EOL_CR) : int(Sci::SC_EOL_CRLF); }

private:
    void decide(int mode)
    {
        found_ = true;
        mode_ = mode;
    }

    bool found_ = false;
    bool pendingCr_ = false;
    int mode_ = Sci::SC_EOL_CRLF;
};

// Settings that Scintilla keeps with the document rather than the view: a new document starts with
// its own defaults, so they are carried over from the document it replaces.
class DocumentSettings {
public:
    explicit DocumentSettings(const Sci& editor)
    {
        for (std::size_t i = 0; i < std::size(intSettings); ++i)
            values_[i] = editor.SendScintilla(intSettings[i].get);
        lexer_ = editor.SendScintilla(Sci::SCI_GETLEXER);
        const std::string names = fetch(editor, Sci::SCI_PROPERTYNAMES, nullptr);
        std::size_t from = 0;
        while (from < names.size()) {
            std::size_t to = names.find('\n', from);
            if (to == std::string::npos)
                to = names.size();
            std::string name = names.substr(from, to - from);
            if (!name.empty())
                properties_.emplace_back(name, fetch(editor, Sci::SCI_GETPROPERTY, name.c_str()));
            from = to + 1;
        }
    }

    void applyTo(Sci& editor) const
    {
        for (std::size_t i = 0; i < std::size(intSettings); ++i)
            editor.SendScintilla(intSettings[i].set, static_cast<unsigned long>(values_[i]));
        editor.SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(lexer_));
        // Keywords cannot be read back from Scintilla; the lexer object of the editor holds them.
        if (const auto* sci = dynamic_cast<const QsciScintilla*>(&editor); sci && sci->lexer()) {
            constexpr int keywordSets = 9;
            for (int set = 0; set < keywordSets; ++set) {
                const char* words = sci->lexer()->keywords(set + 1);
                editor.SendScintilla(Sci::SCI_SETKEYWORDS, static_cast<uintptr_t>(set), words ? words : "");
            }
        }
        for (const auto& [name, value] : properties_)
            editor.SendScintilla(Sci::SCI_SETPROPERTY, name.c_str(), value.c_str());
    }

private:
    struct IntSetting {
        unsigned get, set;
    };
    static constexpr IntSetting intSettings[] = {
        {Sci::SCI_GETTABWIDTH, Sci::SCI_SETTABWIDTH},
        {Sci::SCI_GETINDENT, Sci::SCI_SETINDENT},
        {Sci::SCI_GETUSETABS, Sci::SCI_SETUSETABS},
        {Sci::SCI_GETTABINDENTS, Sci::SCI_SETTABINDENTS},
        {Sci::SCI_GETBACKSPACEUNINDENTS, Sci::SCI_SETBACKSPACEUNINDENTS},
        {Sci::SCI_GETLINEENDTYPESALLOWED, Sci::SCI_SETLINEENDTYPESALLOWED},
        {Sci::SCI_GETREADONLY, Sci::SCI_SETREADONLY},
    };

    // A string answer of Scintilla: asked once for its length, once for the text.
    static std::string fetch(const Sci& editor, unsigned msg, const char* key)
    {
        const long length = editor.SendScintilla(msg, key, static_cast<const char*>(nullptr));
        if (length <= 0)
            return {};
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        editor.SendScintilla(msg, key, text.data());
        text.resize(static_cast<std::size_t>(length));
        return text;
    }

    long values_[std::size(intSettings)] = {};
    long lexer_ = 0;
    std::vector<std::pair<std::string, std::string>> properties_;
};

// A Scintilla document is its own loader, so releasing it through the loader interface drops one of
// its references with no editor at hand. The interface lies at the same place in every document; it
// is measured on a loader whose document is known.
ILoader* loaderInterfaceOf(void* document, const ILoader* someLoader, const void* itsDocument)
{
    const std::ptrdiff_t offset = reinterpret_cast<const char*>(someLoader) - static_cast<const char*>(itsDocument);
    return reinterpret_cast<ILoader*>(static_cast<char*>(document) + offset);
}

// A QsciScintilla remembers the document it was created with and names it again when documents are
// shared or swapped through its own API. That document is kept alive for the editor's lifetime, so
// such a use meets a valid document rather than a freed one. The reference is dropped when the editor
// is gone, whether or not another editor still lives.
void keepOriginalDocument(Sci& editor, const ILoader* someLoader, const void* itsDocument)
{
    static const char* const heldProperty = "scrivletOriginalDocumentHeld";
    if (!dynamic_cast<QsciScintilla*>(&editor) || editor.property(heldProperty).toBool())
        return;
    void* original = editor.SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
    editor.SendScintilla(Sci::SCI_ADDREFDOCUMENT, 0UL, original);
    editor.setProperty(heldProperty, true);
    ILoader* reference = loaderInterfaceOf(original, someLoader, itsDocument);
    QObject::connect(&editor, &QObject::destroyed, [reference] { reference->Release(); });
}

// Releases a loader that never became the editor's document.
struct LoaderRelease {
    void operator()(ILoader* loader) const { loader->Release(); }
};

} // namespace

namespace {

LoadResult outOfMemory()
{
    LoadResult result;
    result.error = QStringLiteral("Not enough memory");
    result.outOfMemory = true;
    return result;
}

LoadResult cancelled()
{
    LoadResult result;
    result.cancelled = true;
    return result;
}

using LoaderPointer = std::unique_ptr<ILoader, LoaderRelease>;

// A loader for a document of `length` bytes, with room beyond it so that the first edits do not
// reallocate the whole document; null when Scintilla cannot make it.
LoaderPointer createLoader(QsciScintillaBase& editor, qint64 length)
{
    const qint64 room = std::min<qint64>(length / 16 + 4096, 16 << 20);
    const unsigned long options = length + room > INT_MAX ? Sci::SC_DOCUMENTOPTION_TEXT_LARGE : 0;
    return LoaderPointer(reinterpret_cast<ILoader*>(
        editor.SendScintilla(Sci::SCI_CREATELOADER, static_cast<unsigned long>(length + room), long(options))));
}

// Opens the file for loading and stamps the version about to be read; on failure `result` says why.
bool openForLoading(QFile& file, const QString& path, LoadResult& result)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        result.error = info.exists() ? QStringLiteral("Not a regular file") : QStringLiteral("No such file");
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return false;
    }
    // Before the first byte is read: a change made while a big file loads makes the file differ
    // from this stamp, so it is asked about rather than overwritten by the next save.
    result.stamp = stampOfOpenFile(file.handle());
    return true;
}

// Makes the loader's document the editor's, unmodified, with nothing to undo, the caret at the start.
void installDocument(QsciScintillaBase& editor, LoaderPointer loader, LoadResult& result)
{
    const DocumentSettings settings(editor);
    ILoader* const built = loader.release();
    void* document = built->ConvertToDocument();
    keepOriginalDocument(editor, built, document);
    editor.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
    editor.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, document); // the editor holds it now

    result.ok = true;
    settings.applyTo(editor);
    editor.SendScintilla(Sci::SCI_SETCODEPAGE, result.utf8 ? long(Sci::SC_CP_UTF8) : 0L);
    editor.SendScintilla(Sci::SCI_SETEOLMODE, long(result.eolMode));
    // The loader built the document without undo history; editing from here on is undoable.
    editor.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1L);
    editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    editor.SendScintilla(Sci::SCI_SETSAVEPOINT);
    // Caret and view to the start without asking for the caret to be shown: that would lay out the
    // whole first line, which takes seconds when the file is one long line of minified markup.
    editor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, 0UL);
    editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0UL);
    editor.SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
}

// Loads the bytes of the opened file from its start into `result` (which holds its stamp), a piece at
// a time, telling `progress` after each. With `onlyUtf8`, stops at the first byte that is not UTF-8 and
// leaves the editor untouched, setting `notUtf8`.
void loadFileBytes(QsciScintillaBase& editor, QFile& file, LoadResult& result, bool onlyUtf8, bool* notUtf8,
                   const LoadProgress& progress)
{
    if (!file.seek(0)) {
        result.error = file.errorString();
        return;
    }
    const qint64 size = file.size();
    if (!fitsInMemory(bytesToHoldDocument(static_cast<std::uint64_t>(size)), readMemoryState())) {
        result = outOfMemory();
        return;
    }
    LoaderPointer loader = createLoader(editor, size);
    if (!loader) {
        result = outOfMemory();
        return;
    }

    Utf8Validator utf8;
    LineEndSniffer lineEnds;
    std::vector<char> buffer(static_cast<std::size_t>(chunkSize));
    for (;;) {
        const qint64 n = file.read(buffer.data(), chunkSize);
        if (n < 0) {
            result.error = file.errorString();
            return;
        }
        if (n == 0)
            break;
        utf8.feed(std::string_view(buffer.data(), std::size_t(n)));
        if (onlyUtf8 && utf8.malformed()) {
            *notUtf8 = true;
            return;
        }
        if (loader->AddData(buffer.data(), n) != Sci::SC_STATUS_OK) {
            result = outOfMemory();
            return;
        }
        lineEnds.feed(buffer.data(), std::size_t(n));
        result.bytes += n;
        if (progress && !progress(result.bytes, std::max(size, result.bytes))) {
            result = cancelled();
            return;
        }
    }
    buffer = {};
    result.utf8 = utf8.valid();
    result.eolMode = lineEnds.mode();
    result.charset = DocumentCharset{Charset::Utf8, CharsetRule::Utf8, false, !result.utf8};
    installDocument(editor, std::move(loader), result);
}

enum class Decoding { Loaded, NotExact, Failed };

// Loads the opened file converted from `charset` to UTF-8 text. NotExact, with the editor untouched,
// when the text would not give back the file's bytes; Failed when the file cannot be read or held.
// Cancelled by `progress` is Failed with the result saying so.
Decoding loadDecoded(QsciScintillaBase& editor, QFile& file, Charset charset, LoadResult& result,
                     const LoadProgress& progress)
{
    if (!file.seek(0)) {
        result.error = file.errorString();
        return Decoding::Failed;
    }
    const qint64 size = file.size();
    CharsetDecoder decoder(charset);
    LineEndSniffer lineEnds;
    // Large pieces: each is converted at once and handed to the loader in one call.
    constexpr qint64 pieceSize = 8 * chunkSize;
    std::vector<char> buffer(static_cast<std::size_t>(pieceSize));
    std::string text;
    LoaderPointer loader;
    for (;;) {
        const qint64 n = file.read(buffer.data(), pieceSize);
        if (n < 0) {
            result.error = file.errorString();
            return Decoding::Failed;
        }
        text.clear();
        if (n == 0 ? !decoder.finish(text) : !decoder.feed(std::string_view(buffer.data(), std::size_t(n)), text))
            return Decoding::NotExact;
        if (!loader) {
            // The text's length, estimated from how the first piece grew, sizes the document.
            const double growth = n > 0 ? double(text.size()) / double(n) : 1.0;
            const auto length = static_cast<qint64>(double(size) * growth * 1.01) + 4096;
            if (!fitsInMemory(bytesToHoldDocument(static_cast<std::uint64_t>(length)), readMemoryState())
                || !(loader = createLoader(editor, length))) {
                result = outOfMemory();
                return Decoding::Failed;
            }
        }
        if (!text.empty() && loader->AddData(text.data(), std::ptrdiff_t(text.size())) != Sci::SC_STATUS_OK) {
            result = outOfMemory();
            return Decoding::Failed;
        }
        lineEnds.feed(text.data(), text.size());
        result.bytes += qint64(text.size());
        if (n == 0)
            break;
        if (progress && !progress(file.pos(), std::max(size, file.pos()))) {
            result = cancelled();
            return Decoding::Failed;
        }
    }
    buffer = {};
    result.utf8 = true;
    result.eolMode = lineEnds.mode();
    result.charset.byteOrderMark = decoder.hadByteOrderMark();
    installDocument(editor, std::move(loader), result);
    return Decoding::Loaded;
}

// Loads the opened file as its bytes after a charset was chosen for it: kept as `choice` says, and
// marked as bytes when it is not UTF-8 text.
LoadResult loadAsBytesIn(QsciScintillaBase& editor, QFile& file, const FileStamp& stamp, CharsetChoice choice,
                         bool lossy, const LoadProgress& progress)
{
    LoadResult result;
    result.stamp = stamp;
    loadFileBytes(editor, file, result, false, nullptr, progress);
    if (result.ok) {
        result.charset = DocumentCharset{choice.charset, choice.rule, false, lossy || !result.utf8};
        result.lossy = lossy || !result.utf8;
    }
    return result;
}

LoadResult loadInCharset(QsciScintillaBase& editor, const QString& path, std::optional<Charset> chosen,
                         const LoadProgress& progress)
{
    // One descriptor for the whole load: the head that decides the charset and the bytes loaded are
    // of the version stamped.
    LoadResult opened;
    QFile file;
    if (!openForLoading(file, path, opened))
        return opened;
    std::string head(charsetSampleSize, '\0');
    const qint64 n = file.read(head.data(), qint64(head.size()));
    if (n < 0) {
        opened.error = file.errorString();
        return opened;
    }
    head.resize(std::size_t(n));

    // The head decides when it has a byte-order mark or a declaration; the user's choice comes first.
    std::optional<CharsetChoice> decided;
    if (chosen)
        decided = CharsetChoice{*chosen, CharsetRule::User};
    else
        decided = charsetFromHead(head);

    // A binary file is opened for its bytes: it has no charset to show it in.
    if (!decided && looksBinary(std::string_view(head).substr(0, BinaryProbeBytes))) {
        LoadResult result = opened;
        loadFileBytes(editor, file, result, false, nullptr, progress);
        if (result.ok && !result.utf8)
            result.charset = DocumentCharset{Charset::Windows1252, CharsetRule::Default, false, true};
        return result;
    }

    // A head that is already not UTF-8 goes straight to the other rules, without a load of the file's
    // bytes that would be dropped at its first non-UTF-8 byte.
    Utf8Validator headUtf8;
    if (!decided)
        headUtf8.feed(head);
    CharsetChoice choice;
    if (!decided && headUtf8.malformed()) {
        choice = chooseCharset(head, false);
    } else if (!decided || decided->charset == Charset::Utf8 || !isConvertible(decided->charset)) {
        // UTF-8 is loaded as its bytes, as it always was; a file of undecided charset too, until a
        // byte shows that it is not UTF-8.
        bool notUtf8 = false;
        LoadResult result = opened;
        loadFileBytes(editor, file, result, !decided, &notUtf8, progress);
        if (!notUtf8) {
            if (result.ok && decided) {
                result.charset = DocumentCharset{decided->charset, decided->rule, false, !result.utf8};
                result.lossy = !result.utf8;
            }
            return result;
        }
        choice = chooseCharset(head, false);
    } else {
        choice = *decided;
    }

    LoadResult result = opened;
    result.charset = DocumentCharset{choice.charset, choice.rule};
    switch (loadDecoded(editor, file, choice.charset, result, progress)) {
    case Decoding::Loaded:
    case Decoding::Failed:
        return result;
    case Decoding::NotExact:
        break;
    }
    return loadAsBytesIn(editor, file, opened.stamp, choice, true, progress);
}

} // namespace

LoadResult loadDocument(QsciScintillaBase& editor, const QString& path, const LoadProgress& progress)
{
    // Scintilla throws when it cannot allocate the document; every allocation happens before the
    // editor is given the new document, so the editor is untouched when this is caught.
    try {
        LoadResult result;
        QFile file;
        if (openForLoading(file, path, result))
            loadFileBytes(editor, file, result, false, nullptr, progress);
        return result;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

LoadResult loadBytes(QsciScintillaBase& editor, std::string_view bytes, const LoadProgress& progress)
{
    try {
        const qint64 size = qint64(bytes.size());
        if (!fitsInMemory(bytesToHoldDocument(static_cast<std::uint64_t>(size)), readMemoryState()))
            return outOfMemory();
        LoaderPointer loader = createLoader(editor, size);
        if (!loader)
            return outOfMemory();
        LoadResult result;
        Utf8Validator utf8;
        LineEndSniffer lineEnds;
        // Pieces of the size a file is read in, so that progress is told as often.
        for (std::size_t from = 0; from < bytes.size(); from += std::size_t(chunkSize)) {
            const std::string_view piece = bytes.substr(from, std::size_t(chunkSize));
            if (loader->AddData(piece.data(), std::ptrdiff_t(piece.size())) != Sci::SC_STATUS_OK)
                return outOfMemory();
            utf8.feed(piece);
            lineEnds.feed(piece.data(), piece.size());
            result.bytes += qint64(piece.size());
            if (progress && !progress(result.bytes, size))
                return cancelled();
        }
        result.utf8 = utf8.valid();
        result.eolMode = lineEnds.mode();
        result.charset = DocumentCharset{Charset::Utf8, CharsetRule::Utf8, false, !result.utf8};
        installDocument(editor, std::move(loader), result);
        return result;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

LoadResult loadDocumentInCharset(QsciScintillaBase& editor, const QString& path, std::optional<Charset> chosen,
                                 const LoadProgress& progress)
{
    try {
        return loadInCharset(editor, path, chosen, progress);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

bool isConvertedOnSave(const DocumentCharset& charset)
{
    return !charset.asBytes && charset.charset != Charset::Utf8 && isConvertible(charset.charset);
}

namespace {

// The reason a save failed with `error`, in the user's words.
QString saveFailureReason(int error, const std::string& path)
{
    switch (error) {
    case EACCES:
    case EPERM: {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid != ::geteuid())
            return QStringLiteral("The file is a link another user made in a shared folder: it is not followed.");
        if (::stat(path.c_str(), &st) == 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return QStringLiteral("The file is read-only: you have no permission to change it.");
        return QStringLiteral("You have no permission to write in this folder.");
    }
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("There is not enough room on the disk.");
    case EROFS:
        return QStringLiteral("The disk is read-only.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("The folder does not exist.");
    default:
        return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
    }
}

} // namespace

SaveResult saveDocument(QsciScintillaBase& editor, const QString& path, const DocumentCharset& charset)
{
    const std::string name = QFile::encodeName(path).toStdString();
    std::string converted;
    if (isConvertedOnSave(charset)) {
        try {
            CharsetEncoder encoder(charset.charset, charset.byteOrderMark);
            for (const std::string_view run : documentRuns(editor))
                encoder.feed(run, converted);
            encoder.finish(converted);
        } catch (const std::bad_alloc&) {
            return {false, QStringLiteral("There is not enough memory to convert the document.")};
        }
    }
    errno = 0;
    // A document kept as its bytes is written from where its runs lie: nothing is copied and the gap
    // does not move.
    const bool written = isConvertedOnSave(charset)
                             ? fileio::writeFileSafely(name, std::string_view(converted))
                             : fileio::writeFileSafely(name, documentRuns(editor));
    if (!written)
        return {false, errno != 0 ? saveFailureReason(errno, name) : QString()};
    editor.SendScintilla(Sci::SCI_SETSAVEPOINT);
    return {true, {}};
}

std::size_t charactersWithoutBytes(const QsciScintillaBase& editor, Charset charset)
{
    // Converted a run at a time into a scratch that is emptied as it goes, so that counting holds no
    // copy of the document.
    CharsetEncoder encoder(charset, false);
    std::string scratch;
    constexpr std::size_t piece = 1 << 20;
    for (const std::string_view run : documentRuns(editor)) {
        for (std::size_t from = 0; from < run.size(); from += piece) {
            scratch.clear();
            encoder.feed(run.substr(from, piece), scratch);
        }
    }
    scratch.clear();
    encoder.finish(scratch);
    return encoder.references();
}

DocumentRuns documentRuns(const QsciScintillaBase& editor)
{
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    const long gap = editor.SendScintilla(Sci::SCI_GETGAPPOSITION);
    DocumentRuns runs;
    const std::pair<long, long> bounds[] = {{0, gap}, {gap, length}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto [from, to] = bounds[i];
        // A range that does not cross the gap is pointed at where it lies (the gap stays put).
        if (to > from)
            runs[i] = std::string_view(reinterpret_cast<const char*>(editor.SendScintilla(
                                           Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from)),
                                       static_cast<std::size_t>(to - from));
    }
    return runs;
}

void copyRuns(const DocumentRuns& runs, std::string& text)
{
    const std::size_t length = runs[0].size() + runs[1].size();
    if (length > text.size())
        text.resize(length);
    // An empty run may have no bytes at all (a null pointer), which memcpy must never be given.
    if (!runs[0].empty())
        std::memcpy(text.data(), runs[0].data(), runs[0].size());
    if (!runs[1].empty())
        std::memcpy(text.data() + runs[0].size(), runs[1].data(), runs[1].size());
    text.resize(length);
}

} // namespace scrivlet
