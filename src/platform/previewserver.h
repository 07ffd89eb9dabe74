#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

namespace scrivlet {

// A small web server for the live preview, on Qt's HTTP server: it listens on the loopback address
// only, on a port the system picks, answers GET (and HEAD) requests through a handler, and refuses
// before the handler sees them a peer that is not on the loopback interface (403), a Host header
// that names anything but the loopback address (421, against DNS rebinding), and every other method
// (405). Every answer forbids caching, sniffing and sending the address on as a referrer (the URL
// carries the run's secret).
class PreviewServer : public QObject {
public:
    struct Request {
        QByteArray path;  // as sent, still percent-encoded
        QByteArray query; // as sent, without "?"
    };
    struct Response {
        int status = 404;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray body; // shared, not copied
    };
    using Handler = std::function<Response(const Request&)>;

    explicit PreviewServer(Handler handler, QObject* parent = nullptr);
    ~PreviewServer() override;

    // Starts listening on 127.0.0.1 at a port the system picks; false when it cannot.
    bool listen();
    // The port listened on (0 before listen()).
    quint16 port() const { return port_; }

private:
    class Server;
    std::unique_ptr<Server> server_;
    quint16 port_ = 0;
};

} // namespace scrivlet
