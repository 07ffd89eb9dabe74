#include "app/singleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

#include "core/instancename.h"

namespace scrivlet {

namespace {

// The hand-over: the start writes one block (a marker, then the list of paths), the running editor
// answers one byte once it has taken them.
constexpr quint32 handOverMarker = 0x53637231; // "Scr1"
constexpr char handOverTaken = 'k';
// A request larger than this is no start's list of files.
constexpr qint64 largestRequest = 4 * 1024 * 1024;

// The user's runtime folder, when it is a real folder of the user that no one else can enter.
QString privateRuntimeFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !folder.startsWith('/'))
        return {};
    struct stat facts {};
    if (::lstat(folder.constData(), &facts) != 0)
        return {};
    const FolderFacts seen{S_ISDIR(facts.st_mode), unsigned(facts.st_uid), unsigned(facts.st_mode & 07777)};
    if (!isPrivateFolder(seen, unsigned(::geteuid())))
        return {};
    return QFile::decodeName(folder);
}

// The display the windows go to; none away from a desktop (offscreen, for one), where every start
// runs on its own: a hand-over there would send the files to a window no one sees.
QString displayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return QString::fromLocal8Bit(qgetenv("DISPLAY"));
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        return wayland.isEmpty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(wayland);
    }
    return {};
}

// Offers `files` to the editor listening at `socketPath`; true once it has taken them.
bool handOver(const QString& socketPath, const QStringList& files)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(1000))
        return false;
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out << handOverMarker << files;
    }
    QDataStream block(&socket);
    block << request;
    if (!socket.waitForBytesWritten(2000))
        return false;
    // The running editor answers from its event loop; a start of its own may still be building its
    // window, so the answer may take a while.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(15000))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == handOverTaken;
}

} // namespace

InstanceServer::InstanceServer(std::unique_ptr<QLocalServer> server) : server_(std::move(server))
{
    server_->setParent(nullptr);
    connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::takeConnection);
}

InstanceServer::~InstanceServer()
{
    // The socket file goes with the editor, so the next start need not find it stale.
    server_->close();
}

void InstanceServer::takeConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readRequest(socket);
    }
}

void InstanceServer::readRequest(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > largestRequest) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.startTransaction();
    QByteArray request;
    in >> request;
    if (!in.commitTransaction())
        return; // the rest is still on its way
    QDataStream fields(request);
    quint32 marker = 0;
    QStringList files;
    fields >> marker >> files;
    if (fields.status() != QDataStream::Ok || marker != handOverMarker) {
        socket->abort();
        return;
    }
    // Only absolute paths are files of the start: anything else was never made by one.
    QStringList paths;
    for (const QString& file : std::as_const(files))
        if (QDir::isAbsolutePath(file))
            paths << QDir::cleanPath(file);
    socket->putChar(handOverTaken);
    socket->flush();
    requests_.append(paths);
    QMetaObject::invokeMethod(this, &InstanceServer::deliverRequests, Qt::QueuedConnection);
}

void InstanceServer::deliverRequests()
{
    // A request that arrives while an earlier one is being opened (a dialog's loop runs the event
    // loop) waits for it, so that the files open in the order the starts sent them.
    if (delivering_)
        return;
    delivering_ = true;
    while (!requests_.isEmpty())
        emit filesReceived(requests_.takeFirst());
    delivering_ = false;
}

InstanceClaim claimInstance(const QStringList& files)
{
    InstanceClaim claim;
    const QString folder = privateRuntimeFolder();
    const QString display = displayName();
    if (folder.isEmpty() || display.isEmpty())
        return claim;
    const QString name = QString::fromStdString(instanceSocketName(display.toStdString()));
    const QString socketPath = folder + QLatin1Char('/') + name;
    if (handOver(socketPath, files)) {
        claim.handedOver = true;
        return claim;
    }
    // Two starts at the same moment: the one holding the lock becomes the editor; the other, when it
    // gets the lock, finds that editor listening. A lock of a program that died is taken over.
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(20000))
        return claim;
    if (handOver(socketPath, files)) {
        claim.handedOver = true;
        return claim;
    }
    // No editor answers, so a socket file left there belongs to a program that died.
    QLocalServer::removeServer(socketPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath))
        return claim;
    claim.server = std::make_unique<InstanceServer>(std::move(server));
    return claim;
}

} // namespace scrivlet
