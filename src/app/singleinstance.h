#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace scrivlet {

// One running editor per user and display. A start first offers its files to the editor that
// already runs; only when none answers does it become that editor and take the files of later starts.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(std::unique_ptr<QLocalServer> server);
    ~InstanceServer() override;

signals:
    // A later start handed over `files` (absolute paths; none when it was started without files).
    // Emitted from the event loop, never from inside a socket's signal, one request after the other:
    // opening the files may show dialogs, and the start's socket may go while they are open.
    void filesReceived(const QStringList& files);

private:
    void takeConnection();
    void readRequest(QLocalSocket* socket);
    void deliverRequests();

    std::unique_ptr<QLocalServer> server_;
    QList<QStringList> requests_; // answered, not yet delivered
    bool delivering_ = false;
};

struct InstanceClaim {
    // The files went to the running editor: this start ends, with status 0.
    bool handedOver = false;
    // This start is the running editor of the user and display (none when no private folder for the
    // socket exists, or away from a desktop: the start then runs on its own).
    std::unique_ptr<InstanceServer> server;
};

// Hands `files` to the editor of this user and display when one runs, else makes this start that
// editor. A socket left by a program that died never blocks the start, and of two starts at the
// same moment exactly one becomes the editor and the other hands its files to it. Needs the
// application object (the display is known through it).
InstanceClaim claimInstance(const QStringList& files);

} // namespace scrivlet
