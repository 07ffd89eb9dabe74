#include "documents/livepreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <Qsci/qsciscintillabase.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fileio.h"
#include "core/livepreview.h"
#include "documents/fileeditor.h"
#include "platform/documentio.h"

namespace scrivlet {

namespace {

using Sci = QsciScintillaBase;

// The name the document's page is served under: its file's name, or one for an untitled document.
std::string servedName(const FileEditor& editor)
{
    const QString name = editor.FileName();
    if (name.isEmpty())
        return "untitled.html";
    return QFile::encodeName(QFileInfo(name).fileName()).toStdString();
}

// The folder the page's relative links resolve in: the document's, or the start folder.
std::string servedFolder(const FileEditor& editor)
{
    const QString name = editor.FileName();
    const QString folder = name.isEmpty() ? QDir::currentPath() : QFileInfo(name).absolutePath();
    return QFile::encodeName(folder).toStdString();
}

} // namespace

// A previewed document's served page, attached to the document: it ends with it.
class LivePreview::Entry : public QObject {
public:
    Entry(LivePreview& preview, FileEditor& editor, int number) : editor(editor), number(number), preview_(preview)
    {
        preview_.entries_[number] = this;
        pause_.setSingleShot(true);
        pause_.setInterval(PauseMs);
        connect(&pause_, &QTimer::timeout, this, [this] { ++version; });
        // Only a timer per change: the text is taken when the browser asks for it, and nothing the
        // last answer held is freed on a key's path.
        connect(&editor, &QsciScintilla::textChanged, &pause_, qOverload<>(&QTimer::start));
        connect(&editor, &FileEditor::fileSynced, this, [this] {
            pause_.stop();
            ++version;
        });
    }

    // The page as served now: the document's bytes with the reload script added, taken for this
    // answer only (a browser asks once for each update).
    PreviewServer::Response page() const
    {
        const DocumentRuns runs = documentRuns(editor);
        const std::string script = livepreview::reloadScript(version, PollMs);
        QByteArray bytes;
        bytes.reserve(qsizetype(runs[0].size() + runs[1].size() + script.size()));
        bytes.append(runs[0].data(), qsizetype(runs[0].size()));
        bytes.append(runs[1].data(), qsizetype(runs[1].size()));
        const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
        const std::size_t at = livepreview::scriptInsertionPoint(text);
        const QByteArray type =
            QByteArray::fromStdString(livepreview::documentContentType(editor.isUtf8(), text));
        bytes.insert(qsizetype(at), script.data(), qsizetype(script.size()));
        return {200, type, bytes, {}};
    }

    ~Entry() override { preview_.entryEnded(*this); }

    FileEditor& editor;
    const int number;
    unsigned long long version = 1;
    std::string launcher; // the name of its launcher file, if any

private:
    LivePreview& preview_;
    QTimer pause_;
};

LivePreview::LivePreview(QObject* parent) : QObject(parent)
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    token_ = livepreview::hexToken(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
}

LivePreview::~LivePreview()
{
    // Documents that outlive the preview stop being served; each entry removes its launcher.
    while (!entries_.empty())
        entries_.begin()->second->editor.document().detach<Entry>();
    if (ownLauncherFolder_) {
        launcherFolder_.close();
        ::rmdir(launcherFolderPath_.c_str());
    }
}

QString LivePreview::preview(FileEditor& editor)
{
    if (const Entry* entry = editor.document().attachment<Entry>())
        return urlOf(*entry);
    if (!server_) {
        auto server =
            std::make_unique<PreviewServer>([this](const PreviewServer::Request& request) { return answer(request); });
        if (!server->listen())
            return {};
        server_ = std::move(server);
    }
    const Entry& entry = editor.document().attach(std::make_unique<Entry>(*this, editor, nextNumber_++));
    return urlOf(entry);
}

void LivePreview::entryEnded(Entry& entry)
{
    removeLauncher(entry.launcher);
    entries_.erase(entry.number);
    if (entries_.empty())
        server_.reset(); // the last previewed document closed: nothing listens any more
}

QString LivePreview::launch(FileEditor& editor)
{
    const QString url = preview(editor);
    if (url.isEmpty() || !openLauncherFolder())
        return {};
    Entry* entry = editor.document().attachment<Entry>();
    removeLauncher(entry->launcher);
    // The key and the page's path go in the fragment, which the browser keeps to itself.
    const std::string address =
        "http://127.0.0.1:" + std::to_string(server_->port()) + std::string(livepreview::kClaimPath) + '#'
        + server_->newKey() + "&next=" + QUrl(url).path(QUrl::FullyEncoded).toStdString();
    quint32 random[2];
    QRandomGenerator::system()->fillRange(random);
    const std::string name =
        "scrivlet-preview-"
        + livepreview::hexToken(std::string_view(reinterpret_cast<const char*>(random), sizeof random)) + ".html";
    // Private from the first byte: made here, never an existing file or a link, and only the user's.
    const fileio::FileDescriptor file =
        fileio::openFileIn(launcherFolder_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (!file.isOpen())
        return {};
    entry->launcher = name;
    if (!fileio::writeAll(file, livepreview::launcherPage(address))) {
        removeLauncher(entry->launcher);
        return {};
    }
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(launcherFolderPath_ + '/' + name)))
        .toString(QUrl::FullyEncoded);
}

bool LivePreview::openLauncherFolder()
{
    if (launcherFolder_.isOpen())
        return true;
    // The session's runtime folder when it is the user's alone; else a folder of this run's own.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && livepreview::isPrivateFolder(runtime.toStdString())) {
        launcherFolderPath_ = runtime.toStdString();
        launcherFolder_ = fileio::openFolder(launcherFolderPath_);
        return launcherFolder_.isOpen();
    }
    std::string pattern = QFile::encodeName(QDir::tempPath()).toStdString() + "/scrivlet-preview-XXXXXX";
    if (!::mkdtemp(pattern.data())) // 0700
        return false;
    launcherFolderPath_ = pattern;
    ownLauncherFolder_ = true;
    launcherFolder_ = fileio::openFolder(launcherFolderPath_);
    return launcherFolder_.isOpen();
}

void LivePreview::removeLauncher(std::string& name)
{
    if (!name.empty() && launcherFolder_.isOpen())
        fileio::removeFileIn(launcherFolder_, name);
    name.clear();
}

unsigned long long LivePreview::version(const FileEditor& editor) const
{
    const Entry* entry = editor.document().attachment<Entry>();
    return entry ? entry->version : 0;
}

QString LivePreview::urlOf(const Entry& entry) const
{
    const QByteArray name = QUrl::toPercentEncoding(QByteArray::fromStdString(servedName(entry.editor)));
    return QStringLiteral("http://127.0.0.1:%1/%2/%3/%4")
        .arg(server_->port())
        .arg(QString::fromStdString(token_))
        .arg(entry.number)
        .arg(QString::fromLatin1(name));
}

PreviewServer::Response LivePreview::answer(const PreviewServer::Request& request)
{
    std::string name;
    const livepreview::Target target = livepreview::resolveTarget(
        token_, request.path.toStdString(), request.query.toStdString(),
        [this, &name](int number) -> const std::string* {
            const auto found = entries_.find(number);
            if (found == entries_.end())
                return nullptr;
            name = servedName(found->second->editor);
            return &name;
        });
    if (target.kind == livepreview::Target::Kind::Refused)
        return {target.status, "text/plain; charset=utf-8", {}, {}};
    Entry& entry = *entries_.at(target.document);
    if (target.kind == livepreview::Target::Kind::Document) {
        if (target.versionQuery)
            return {200, "text/plain; charset=utf-8", QByteArray::number(entry.version), {}};
        try {
            return entry.page();
        } catch (const std::bad_alloc&) { // no room for a copy of the text now; the next update tries again
            return {503, "text/plain; charset=utf-8", {}, {}};
        }
    }
    // Only opened here; the server reads it on its own thread, in pieces.
    const fileio::FileDescriptor folder = fileio::openFolder(servedFolder(entry.editor));
    auto file = std::make_shared<fileio::FileDescriptor>(
        folder.isOpen() ? livepreview::openFileBeneath(folder, target.path) : fileio::FileDescriptor());
    if (!file->isOpen())
        return {404, "text/plain; charset=utf-8", {}, {}};
    const std::string_view type = livepreview::mediaType(target.path);
    return {200, QByteArray(type.data(), qsizetype(type.size())), {}, std::move(file)};
}

} // namespace scrivlet
