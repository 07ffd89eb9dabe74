#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <string>

#include "core/fileio.h"

namespace scrivlet {

// The live preview's web server: HTTP/1.1 on the loopback address only, at a port the system picks,
// on a thread of its own, so that nothing a client does or fails to do holds up the window.
//
// Against any local user it keeps its limits before a request is looked at: at most MaxConnections at
// once (the rest are closed as soon as accepted), a request head of at most http::kMaxHeadBytes (431),
// no request body ever (one announced is refused with 413 or 400 and the connection closed, unread),
// and a connection idle for IdleMs (no complete head, nothing written) is closed. It refuses a peer off
// the loopback interface (403), a Host header that names anything but the loopback address (421,
// against DNS rebinding) and every method but GET and HEAD (405).
//
// Access: livepreview::kClaimPath serves the claim page to anyone, and exchanges a one-time key made
// by newKey() for the session cookie (cookieName(), HttpOnly, SameSite=Strict); every other request
// without that cookie gets 403 and reaches no handler. The rest goes to the handler, called on the
// thread the server was made on (the window's); its answer is sent from the server's thread, a file
// in pieces of PieceBytes as the socket takes them, with ranges, entity tags and 304s. Every answer
// forbids sniffing and sending the address on as a referrer.
class PreviewServer : public QObject {
public:
    static constexpr int MaxConnections = 64;
    static constexpr int IdleMs = 10000;
    static constexpr qint64 PieceBytes = 64 * 1024;

    struct Request {
        QByteArray path;  // as sent, still percent-encoded
        QByteArray query; // as sent, without "?"
    };
    struct Response {
        int status = 404;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray body; // shared, not copied
        // A regular file, open for reading, sent instead of `body` (status 200 asked); the server
        // reads it on its own thread, never whole.
        std::shared_ptr<fileio::FileDescriptor> file;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit PreviewServer(Handler handler, QObject* parent = nullptr);
    // Stops the server's thread: every connection is closed and the port is free again.
    ~PreviewServer() override;

    // Starts listening on 127.0.0.1 at a port the system picks; false when it cannot.
    bool listen();
    // The port listened on (0 before listen()).
    quint16 port() const { return port_; }
    // A fresh one-time key, valid for livepreview::ClaimKeys::kLifetime. Callable from any thread.
    std::string newKey();
    // The session cookie's name: "scrivlet-PORT", since browsers do not keep cookies apart by port.
    QByteArray cookieName() const;

private:
    class Worker;
    class Connection;
    struct Access;
    Handler handler_;
    std::shared_ptr<Access> access_;
    QThread thread_;
    Worker* worker_ = nullptr; // lives on thread_, deleted when it finishes
    quint16 port_ = 0;
};

} // namespace scrivlet
