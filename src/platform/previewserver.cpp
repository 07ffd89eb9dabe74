#include "platform/previewserver.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/httpmessage.h"
#include "core/livepreview.h"

namespace scrivlet {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string randomHex()
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    return livepreview::hexToken(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
}

std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

std::string stdString(const QByteArray& bytes)
{
    return bytes.toStdString();
}

const std::string* pointer(const std::optional<std::string>& value)
{
    return value ? &*value : nullptr;
}

} // namespace

// What the server's thread and the window's share: the keys on offer and the session they lead to.
struct PreviewServer::Access {
    std::mutex mutex;
    livepreview::ClaimKeys keys; // under `mutex`
    const std::string session = randomHex();
    std::string cookieName; // set before the server's thread answers anything, constant after
};

// Listens and keeps the connections, on the server's thread.
// Listens and keeps the connections, on the server's thread. The listening socket is its own rather
// than a QTcpServer's, which, out of descriptors, would be woken for the same waiting connection
// again and again, spinning a core.
class PreviewServer::Worker : public QObject {
public:
    static constexpr int RetryMs = 250;

    Worker(PreviewServer& owner, std::shared_ptr<Access> access) : owner_(owner), access_(std::move(access))
    {
        retry_.setSingleShot(true);
        retry_.setInterval(RetryMs);
        connect(&retry_, &QTimer::timeout, this, [this] { notifier_->setEnabled(true); });
    }
    // The connections go first: each takes itself out of connections_ as it goes, which must still be
    // there then (QObject would delete them as children only after this class's members are gone).
    ~Worker() override;

    // Listens on 127.0.0.1 at a port the system picks; the port, or 0.
    quint16 listen();
    // Has the window's thread answer `request` for connection `id`; the answer comes back here.
    void dispatch(quint64 id, PreviewServer::Request request);
    void forget(quint64 id) { connections_.remove(id); }
    Access& access() { return *access_; }

private:
    void acceptWaiting();

    PreviewServer& owner_; // only touched on the window's thread
    std::shared_ptr<Access> access_;
    fileio::FileDescriptor listener_;
    std::unique_ptr<QSocketNotifier> notifier_; // goes before listener_ closes
    QTimer retry_{this};                        // a child, so that it moves to the server's thread with this object
    QHash<quint64, Connection*> connections_;
    quint64 nextId_ = 1;
};

// One client's connection: reads a head at a time (never a body), answers it, then the next.
class PreviewServer::Connection : public QObject {
public:
    Connection(QTcpSocket* socket, Worker& worker, quint64 id);
    ~Connection() override { worker_.forget(id_); }

    // The window's answer to the request this connection waits for.
    void respond(const PreviewServer::Response& response);

private:
    enum class State { Reading, Waiting, Sending, Closing };

    void readHead();
    void answer(const http::RequestHead& head);
    bool hasSession(const http::RequestHead& head) const;
    void sendFile(const PreviewServer::Response& response);
    // Writes an answer's head and, unless the request was HEAD, its body; `headers` come after the
    // ones every answer has.
    void send(int status, const QByteArray& contentType, const QByteArray& body, Headers headers = {},
              bool cacheable = false, qint64 length = -1);
    void refuse(int status, Headers headers = {});
    void pump();
    void finishAnswer();
    void close();

    QTcpSocket* socket_;
    Worker& worker_;
    const quint64 id_;
    State state_ = State::Reading;
    QByteArray buffered_; // the start of the next head
    QTimer idle_;
    bool head_ = false;       // the request is HEAD: headers only
    bool closeAfter_ = false; // the connection ends with this answer
    // The request's headers that shape a file's answer, kept while the window answers.
    std::optional<std::string> ifNoneMatch_, ifModifiedSince_, range_, ifRange_;
    std::shared_ptr<fileio::FileDescriptor> file_; // the file being sent
    qint64 offset_ = 0;
    qint64 remaining_ = 0;
};

PreviewServer::Worker::~Worker()
{
    while (!connections_.isEmpty())
        delete *connections_.begin();
}

quint16 PreviewServer::Worker::listen()
{
    listener_ = fileio::FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (!listener_.isOpen() || ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_.get(), SOMAXCONN) != 0
        || ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    notifier_ = std::make_unique<QSocketNotifier>(listener_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &Worker::acceptWaiting);
    return ntohs(address.sin_port);
}

void PreviewServer::Worker::acceptWaiting()
{
    while (true) {
        const int descriptor = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the connection stays queued in the kernel, and the
                // listener is looked at again after a pause instead of at once and for ever.
                notifier_->setEnabled(false);
                retry_.start();
            }
            return;
        }
        if (connections_.size() >= MaxConnections) {
            ::close(descriptor); // accepted and closed at once: the descriptors stay bounded
            continue;
        }
        auto* socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(descriptor);
            continue;
        }
        const quint64 id = nextId_++;
        connections_.insert(id, new Connection(socket, *this, id));
    }
}

void PreviewServer::Worker::dispatch(quint64 id, PreviewServer::Request request)
{
    // The owner and this worker are alive while the lambda runs: the owner is destroyed on the
    // window's thread, which is running it, and destroys the worker's thread first.
    QMetaObject::invokeMethod(
        &owner_,
        [this, id, request = std::move(request)] {
            PreviewServer::Response response = owner_.handler_(request);
            QMetaObject::invokeMethod(
                this,
                [this, id, response = std::move(response)] {
                    if (Connection* connection = connections_.value(id))
                        connection->respond(response);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

PreviewServer::Connection::Connection(QTcpSocket* socket, Worker& worker, quint64 id)
    : QObject(&worker), socket_(socket), worker_(worker), id_(id)
{
    socket_->setParent(this);
    // Qt reads no further ahead than one head: whatever a client sends beyond it waits in the kernel.
    socket_->setReadBufferSize(qint64(http::kMaxHeadBytes));
    idle_.setSingleShot(true);
    idle_.setInterval(IdleMs);
    connect(&idle_, &QTimer::timeout, this, [this] {
        socket_->abort();
        deleteLater();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &Connection::readHead);
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
        idle_.start(); // a reader that takes the answer is not idle
        if (state_ == State::Sending)
            pump();
    });
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            deleteLater();
    });
    idle_.start();
    if (!socket_->peerAddress().isLoopback())
        refuse(403);
}

void PreviewServer::Connection::readHead()
{
    if (state_ != State::Reading)
        return; // the next request waits until this one is answered
    const qint64 room = qint64(http::kMaxHeadBytes) - buffered_.size();
    if (room > 0)
        buffered_ += socket_->read(room);
    const std::size_t length = http::headLength(viewOf(buffered_));
    if (length == 0) {
        if (buffered_.size() >= qsizetype(http::kMaxHeadBytes))
            refuse(431);
        return;
    }
    const http::RequestHead head = http::parseRequestHead(viewOf(buffered_).substr(0, length));
    buffered_.remove(0, qsizetype(length));
    answer(head);
}

bool PreviewServer::Connection::hasSession(const http::RequestHead& head) const
{
    const Access& access = worker_.access();
    bool found = false;
    for (const auto& [name, value] : head.headers) {
        std::string_view cookie;
        if (name == "cookie" && http::cookieValue(value, access.cookieName, cookie)
            && http::sameSecret(access.session, cookie))
            found = true;
    }
    return found;
}

void PreviewServer::Connection::answer(const http::RequestHead& head)
{
    head_ = head.method == "HEAD";
    closeAfter_ = !head.keepAlive;
    if (head.refusal != 0)
        return refuse(head.refusal);
    const std::string* host = head.header("host");
    if (!host || !livepreview::isLoopbackHost(*host))
        return refuse(421);
    if (head.method != "GET" && !head_)
        return refuse(405, {{"Allow", "GET, HEAD"}});

    if (head.path == livepreview::kClaimPath) {
        Access& access = worker_.access();
        const std::string* key = head.header(livepreview::kKeyHeader);
        if (!key)
            return send(200, "text/html; charset=utf-8", QByteArray::fromStdString(livepreview::claimPage()));
        bool claimed;
        {
            const std::lock_guard lock(access.mutex);
            claimed = access.keys.claim(*key, livepreview::ClaimKeys::Clock::now());
        }
        if (!claimed)
            return refuse(403);
        return send(204, {}, {},
                    {{"Set-Cookie", access.cookieName + '=' + access.session + "; HttpOnly; SameSite=Strict; Path=/"}});
    }
    if (!hasSession(head) || !livepreview::isOwnFetch(head.header("sec-fetch-site")))
        return send(403, "text/plain; charset=utf-8", "403: open this page with File > Live Preview in Scrivlet.\n");

    const auto keep = [&head](const char* name) {
        const std::string* value = head.header(name);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    ifNoneMatch_ = keep("if-none-match");
    ifModifiedSince_ = keep("if-modified-since");
    range_ = keep("range");
    ifRange_ = keep("if-range");
    state_ = State::Waiting;
    idle_.stop(); // the window answers; its pace is not the client's idleness
    worker_.dispatch(id_, {QByteArray::fromStdString(head.path), QByteArray::fromStdString(head.query)});
}

void PreviewServer::Connection::respond(const PreviewServer::Response& response)
{
    if (state_ != State::Waiting)
        return;
    if (response.file && response.file->isOpen() && response.status == 200)
        return sendFile(response);
    if (response.status != 200)
        return send(response.status, "text/plain; charset=utf-8", QByteArray::number(response.status) + '\n');
    send(200, response.contentType, response.body);
}

void PreviewServer::Connection::sendFile(const PreviewServer::Response& response)
{
    struct stat status {};
    if (fstat(response.file->get(), &status) != 0 || !S_ISREG(status.st_mode))
        return send(404, "text/plain; charset=utf-8", "404\n");
    const auto size = std::uint64_t(status.st_size);
    const std::string tag =
        http::entityTag(status.st_dev, status.st_ino, size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    Headers headers{
        {"ETag", tag}, {"Last-Modified", http::formatHttpDate(status.st_mtim.tv_sec)}, {"Accept-Ranges", "bytes"}};
    if (http::notModified(pointer(ifNoneMatch_), pointer(ifModifiedSince_), tag, status.st_mtim.tv_sec)) {
        head_ = true; // a 304 has no body
        return send(304, {}, {}, std::move(headers), true, -2);
    }
    const http::ByteRange range = http::byteRange(pointer(range_), pointer(ifRange_), tag, size);
    if (range.kind == http::ByteRange::Kind::Unsatisfiable) {
        headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return send(416, "text/plain; charset=utf-8", "416\n", std::move(headers), true);
    }
    int code = 200;
    offset_ = 0;
    remaining_ = qint64(size);
    if (range.kind == http::ByteRange::Kind::Part) {
        code = 206;
        offset_ = qint64(range.first);
        remaining_ = qint64(range.last - range.first + 1);
        headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + '-' + std::to_string(range.last)
                                                  + '/' + std::to_string(size));
    }
    const qint64 length = remaining_;
    file_ = head_ ? nullptr : response.file;
    if (head_)
        remaining_ = 0;
    send(code, response.contentType, {}, std::move(headers), true, length);
}

void PreviewServer::Connection::send(int status, const QByteArray& contentType, const QByteArray& body, Headers headers,
                                     bool cacheable, qint64 length)
{
    Headers all;
    if (!contentType.isEmpty())
        all.emplace_back("Content-Type", stdString(contentType));
    if (length != -2 && status != 204)
        all.emplace_back("Content-Length", std::to_string(length >= 0 ? length : body.size()));
    // A file may be kept but must be checked again (its tag makes that cheap); nothing else is kept.
    all.emplace_back("Cache-Control", cacheable ? "no-cache" : "no-store");
    all.emplace_back("X-Content-Type-Options", "nosniff");
    all.emplace_back("Referrer-Policy", "no-referrer");
    for (auto& header : headers)
        all.push_back(std::move(header));
    if (closeAfter_)
        all.emplace_back("Connection", "close");
    state_ = State::Sending;
    if (!file_)
        remaining_ = 0;
    socket_->write(QByteArray::fromStdString(http::responseHead(status, all)));
    if (!head_ && !body.isEmpty())
        socket_->write(body);
    pump();
}

void PreviewServer::Connection::refuse(int status, Headers headers)
{
    closeAfter_ = true; // after a refusal the rest of the stream cannot be trusted to be framed
    file_.reset();
    send(status, "text/plain; charset=utf-8", QByteArray::number(status) + '\n', std::move(headers));
}

void PreviewServer::Connection::pump()
{
    // Keeps about two pieces queued: enough to keep the socket busy, never the whole file.
    while (file_ && remaining_ > 0 && socket_->bytesToWrite() < 2 * PieceBytes) {
        QByteArray piece(qsizetype(std::min(remaining_, PieceBytes)), Qt::Uninitialized);
        ssize_t got;
        do
            got = ::pread(file_->get(), piece.data(), std::size_t(piece.size()), off_t(offset_));
        while (got < 0 && errno == EINTR);
        if (got <= 0) { // the file shrank or failed: the promised length cannot be kept
            socket_->abort();
            deleteLater();
            return;
        }
        piece.truncate(qsizetype(got));
        socket_->write(piece);
        offset_ += got;
        remaining_ -= got;
    }
    if (remaining_ <= 0 && socket_->bytesToWrite() == 0)
        finishAnswer();
}

void PreviewServer::Connection::finishAnswer()
{
    file_.reset();
    remaining_ = 0;
    if (closeAfter_)
        return close();
    state_ = State::Reading;
    idle_.start();
    readHead(); // a request sent meanwhile may be waiting
}

void PreviewServer::Connection::close()
{
    state_ = State::Closing;
    socket_->disconnectFromHost();
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}

PreviewServer::PreviewServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), access_(std::make_shared<Access>())
{
    thread_.setObjectName(QStringLiteral("preview server"));
    worker_ = new Worker(*this, access_);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

PreviewServer::~PreviewServer()
{
    thread_.quit();
    thread_.wait();
}

bool PreviewServer::listen()
{
    quint16 port = 0;
    // The server's thread does nothing else yet and never waits for this one: no deadlock.
    QMetaObject::invokeMethod(
        worker_,
        [this, &port] {
            port = worker_->listen();
            if (port != 0)
                access_->cookieName = "scrivlet-" + std::to_string(port);
        },
        Qt::BlockingQueuedConnection);
    port_ = port;
    return port_ != 0;
}

std::string PreviewServer::newKey()
{
    std::string key = randomHex();
    const std::lock_guard lock(access_->mutex);
    access_->keys.add(key, livepreview::ClaimKeys::Clock::now());
    return key;
}

QByteArray PreviewServer::cookieName() const
{
    return QByteArray::fromStdString(access_->cookieName);
}

} // namespace scrivlet
