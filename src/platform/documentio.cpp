#include "platform/documentio.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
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
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>

#include "core/atomicfile.h"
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

// Decides, a piece at a time, whether a byte stream is well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
class Utf8Check {
public:
    void feed(const unsigned char* p, std::size_t n)
    {
        std::size_t i = 0;
        while (valid_ && i < n) {
            if (need_ == 0) {
                // ASCII runs go eight bytes at a time.
                while (i + 8 <= n && isAscii8(p + i))
                    i += 8;
                if (i == n)
                    break;
                start(p[i++]);
            } else {
                const unsigned char c = p[i++];
                valid_ = c >= lo_ && c <= hi_;
                lo_ = 0x80;
                hi_ = 0xBF;
                --need_;
            }
        }
    }
    bool valid() const { return valid_ && need_ == 0; }

private:
    static bool isAscii8(const unsigned char* p)
    {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return (word & 0x8080808080808080ULL) == 0;
    }

    void start(unsigned char c)
    {
        struct Lead {
            unsigned char first, last;
            int need;
            unsigned char lo, hi; // allowed range of the byte after the lead
        };
        static constexpr Lead leads[] = {
            {0x00, 0x7F, 0, 0x80, 0xBF}, {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF},
            {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF},
            {0xF0, 0xF0, 3, 0x90, 0xBF}, {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
        };
        for (const Lead& lead : leads) {
            if (c >= lead.first && c <= lead.last) {
                need_ = lead.need;
                lo_ = lead.lo;
                hi_ = lead.hi;
                return;
            }
        }
        valid_ = false;
    }

    bool valid_ = true;
    int need_ = 0;
    unsigned char lo_ = 0x80;
    unsigned char hi_ = 0xBF;
};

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

// Builds a new document off screen, a piece at a time, through Scintilla's loader, and makes it the
// editor's when every byte is in. Scintilla allocates the document at its final size once (plus
// room for the first edits) and copies each piece into place.
class DocumentBuilder {
public:
    // Throws std::bad_alloc when the document cannot be allocated.
    DocumentBuilder(QsciScintillaBase& editor, qint64 size) : editor_(editor)
    {
        // Room beyond the size, so that the first edits do not reallocate the whole document.
        const qint64 room = std::min<qint64>(size / 16 + 4096, 16 << 20);
        const unsigned long options = size + room > INT_MAX ? Sci::SC_DOCUMENTOPTION_TEXT_LARGE : 0;
        loader_.reset(reinterpret_cast<ILoader*>(editor.SendScintilla(
            Sci::SCI_CREATELOADER, static_cast<unsigned long>(size + room), long(options))));
        if (!loader_)
            throw std::bad_alloc();
    }

    // Appends bytes; false when memory ran out.
    bool add(const char* data, std::size_t n)
    {
        if (loader_->AddData(data, std::ptrdiff_t(n)) != Sci::SC_STATUS_OK)
            return false;
        utf8_.feed(reinterpret_cast<const unsigned char*>(data), n);
        lineEnds_.feed(data, n);
        result_.bytes += qint64(n);
        return true;
    }

    // Makes the built document the editor's: settings carried over, code page and line end from the
    // bytes, unmodified, nothing to undo, caret and view at the start.
    LoadResult install()
    {
        QsciScintillaBase& editor = editor_;
        const DocumentSettings settings(editor);
        ILoader* const built = loader_.release();
        void* document = built->ConvertToDocument();
        keepOriginalDocument(editor, built, document);
        editor.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
        editor.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, document); // the editor holds it now

        result_.ok = true;
        result_.utf8 = utf8_.valid();
        result_.eolMode = lineEnds_.mode();
        settings.applyTo(editor);
        editor.SendScintilla(Sci::SCI_SETCODEPAGE, result_.utf8 ? long(Sci::SC_CP_UTF8) : 0L);
        editor.SendScintilla(Sci::SCI_SETEOLMODE, long(result_.eolMode));
        // The loader built the document without undo history; editing from here on is undoable.
        editor.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1L);
        editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        editor.SendScintilla(Sci::SCI_SETSAVEPOINT);
        // Caret and view to the start without asking for the caret to be shown: that would lay out the
        // whole first line, which takes seconds when the file is one long line of minified markup.
        editor.SendScintilla(Sci::SCI_SETEMPTYSELECTION, 0UL);
        editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0UL);
        editor.SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
        return result_;
    }

    LoadResult& result() { return result_; }

private:
    QsciScintillaBase& editor_;
    std::unique_ptr<ILoader, LoaderRelease> loader_;
    Utf8Check utf8_;
    LineEndSniffer lineEnds_;
    LoadResult result_;
};

LoadResult loadChecked(QsciScintillaBase& editor, const QString& path, const LoadProgress& progress);

} // namespace

LoadResult loadDocument(QsciScintillaBase& editor, const QString& path, const LoadProgress& progress)
{
    // Scintilla throws when it cannot allocate the document; every allocation happens before the
    // editor is given the new document, so the editor is untouched when this is caught.
    try {
        return loadChecked(editor, path, progress);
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
        DocumentBuilder builder(editor, size);
        // Pieces of the size a file is read in, so that progress is told as often.
        for (std::size_t from = 0; from < bytes.size(); from += std::size_t(chunkSize)) {
            const std::size_t n = std::min(bytes.size() - from, std::size_t(chunkSize));
            if (!builder.add(bytes.data() + from, n))
                return outOfMemory();
            if (progress && !progress(qint64(from + n), size))
                return cancelled();
        }
        return builder.install();
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

namespace {

LoadResult loadChecked(QsciScintillaBase& editor, const QString& path, const LoadProgress& progress)
{
    LoadResult result;
    const QFileInfo info(path);
    if (!info.isFile()) {
        result.error = info.exists() ? QStringLiteral("Not a regular file") : QStringLiteral("No such file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // Before the first byte is read: a change made while a big file loads makes the file differ
    // from this stamp, so it is asked about rather than overwritten by the next save.
    const FileStamp stamp = stampOfOpenFile(file.handle());

    const qint64 size = file.size();
    if (!fitsInMemory(bytesToHoldDocument(static_cast<std::uint64_t>(size)), readMemoryState()))
        return outOfMemory();
    DocumentBuilder builder(editor, size);
    builder.result().stamp = stamp;

    std::vector<char> buffer(static_cast<std::size_t>(chunkSize));
    for (;;) {
        const qint64 n = file.read(buffer.data(), chunkSize);
        if (n < 0) {
            result.error = file.errorString();
            return result;
        }
        if (n == 0)
            break;
        if (!builder.add(buffer.data(), std::size_t(n)))
            return outOfMemory();
        if (progress && !progress(builder.result().bytes, std::max(size, builder.result().bytes)))
            return cancelled();
    }
    buffer = {};
    return builder.install();
}

} // namespace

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

SaveResult saveDocument(QsciScintillaBase& editor, const QString& path)
{
    // Each run is written from where it lies: nothing is copied and the gap does not move.
    const DocumentRuns runs = documentRuns(editor);
    const std::string name = QFile::encodeName(path).toStdString();
    errno = 0;
    if (!fileio::writeFileSafely(name, runs))
        return {false, errno != 0 ? saveFailureReason(errno, name) : QString()};
    editor.SendScintilla(Sci::SCI_SETSAVEPOINT);
    return {true, {}};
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

} // namespace scrivlet
