#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 inside the test process (QTcpServer, or QSslServer for
// https when given a TLS configuration), answering GETs from a table of paths. One request per
// connection ("Connection: close"). A route can also stall: accept the request and never answer,
// for deadline tests. Unknown paths answer 404.
//
// Threads: the test's main thread; it answers while the test runs the Qt event loop.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <optional>
#include <stdexcept>

namespace kivo::test {

class LoopbackHttpServer final : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        QByteArray location; // sent as Location when set (redirects)
        bool stall = false;
    };

    LoopbackHttpServer() : LoopbackHttpServer(std::nullopt) {}
    explicit LoopbackHttpServer(const std::optional<QSslConfiguration>& tls) {
        if (tls) {
            auto* secure = new QSslServer(this);
            secure->setSslConfiguration(*tls);
            server_ = secure;
        } else {
            server_ = new QTcpServer(this);
        }
        if (!server_->listen(QHostAddress::LocalHost, 0)) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        scheme_ = tls ? QStringLiteral("https") : QStringLiteral("http");
        connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
    }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(scheme_)
                        .arg(server_->serverPort())
                        .arg(path));
    }

    void route(const QString& path, Route answer) { routes_[path] = std::move(answer); }
    void serve(const QString& path, const QByteArray& body) {
        route(path, Route{200, body, {}, false});
    }

    // Paths requested so far, in order.
    const QList<QString>& requests() const { return requests_; }
    int connections() const { return connections_; }

private:
    void accept() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            ++connections_;
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket) {
        QByteArray& pending = pending_[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        pending_.remove(socket);
        const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : "";
        requests_.append(path);
        const Route answer = routes_.value(path, Route{404, "not found", {}, false});
        if (answer.stall) {
            return;
        }
        QByteArray response =
            "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n";
        response += "Content-Type: application/octet-stream\r\n";
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (!answer.location.isEmpty()) {
            response += "Location: " + answer.location + "\r\n";
        }
        response += "Connection: close\r\n\r\n" + answer.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    static QByteArray reason(int status) {
        switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
        }
    }

    QTcpServer* server_ = nullptr; // child of this
    QString scheme_;
    QMap<QString, Route> routes_;
    QMap<QTcpSocket*, QByteArray> pending_;
    QList<QString> requests_;
    int connections_ = 0;
};

} // namespace kivo::test
