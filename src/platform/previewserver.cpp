#include "platform/previewserver.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

#include "core/livepreview.h"

namespace scrivlet {

class PreviewServer::Server : public QAbstractHttpServer {
public:
    explicit Server(Handler handler) : handler_(std::move(handler)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        Response response;
        const bool head = request.method() == QHttpServerRequest::Method::Head;
        if (!socket->peerAddress().isLoopback()) {
            response.status = 403;
        } else if (!livepreview::isLoopbackHost(request.value("Host").toStdString())) {
            response.status = 421;
        } else if (request.method() != QHttpServerRequest::Method::Get && !head) {
            response.status = 405;
        } else {
            // The target exactly as the browser sent it: QUrl would decode what the rules must see.
            const QUrl url = request.url();
            response = handler_({url.path(QUrl::FullyEncoded).toUtf8(), url.query(QUrl::FullyEncoded).toUtf8()});
        }
        if (response.status != 200)
            response.body = QByteArray::number(response.status) + '\n';
        respond(responder, response, head);
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        respond(responder, Response{}, false);
    }

private:
    static void respond(QHttpServerResponder& responder, const Response& response, bool head)
    {
        const auto status = QHttpServerResponder::StatusCode(response.status);
        const QByteArray length = QByteArray::number(response.body.size());
        responder.writeStatusLine(status);
        responder.writeHeaders({{"Content-Type", response.contentType},
                                {"Content-Length", length},
                                {"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"}});
        if (!head) // a HEAD answer has the headers of the GET answer and no body
            responder.writeBody(response.body);
    }

    Handler handler_;
};

PreviewServer::PreviewServer(Handler handler, QObject* parent)
    : QObject(parent), server_(std::make_unique<Server>(std::move(handler)))
{
}

PreviewServer::~PreviewServer() = default;

bool PreviewServer::listen()
{
    port_ = server_->listen(QHostAddress::LocalHost, 0);
    return port_ != 0;
}

} // namespace scrivlet
