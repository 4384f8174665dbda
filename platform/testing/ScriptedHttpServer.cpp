/*
 * A loopback HTTP server whose replies are byte strings registered per request path. Each accepted
 * socket is parented to the server, and its readyRead calls serve. serve keeps the socket's
 * unparsed bytes in received_, cuts off each complete request head, counts it in requests_ and
 * writes the reply for its path. A path with no reply stops serving that socket for the moment; a
 * reply marked close disconnects after it is written.
 */
#include "platform/testing/ScriptedHttpServer.h"

#include <QTcpSocket>
#include <stdexcept>

namespace testing_support {

ScriptedHttpServer::ScriptedHttpServer()
{
    // No port is given, so the system picks a free one, which port() reads back.
    if (!server_.listen(QHostAddress::LocalHost))
        throw std::runtime_error("the scripted server cannot listen");
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString ScriptedHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void ScriptedHttpServer::reply(const QByteArray& path, const QByteArray& bytes, bool close)
{
    replies_.insert(path, {bytes, close});
}

void ScriptedHttpServer::serve(QTcpSocket* socket)
{
    QByteArray& received = received_[socket];
    received += socket->readAll();
    // Loops over every head already buffered, so pipelined requests each get their reply in turn.
    for (qsizetype end = received.indexOf("\r\n\r\n"); end >= 0; end = received.indexOf("\r\n\r\n")) {
        const QByteArray head = received.left(end);
        received.remove(0, end + 4);
        ++requests_;
        // The path is the request line's second space-separated field: "GET /a HTTP/1.1" gives
        // "/a", and a line without one gives an empty path.
        const QByteArray path = head.left(head.indexOf("\r\n")).split(' ').value(1);
        const auto found = replies_.constFind(path);
        if (found == replies_.cend())
            return;
        socket->write(found->bytes);
        if (found->close) {
            socket->disconnectFromHost();
            return;
        }
    }
}

QByteArray ScriptedHttpServer::answer(const QByteArray& statusLine, const QByteArray& body, const QByteArray& headers)
{
    // answer("200 OK", "hi") gives "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi"; extra headers
    // must end in their own CRLF.
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers
        + "\r\n" + body;
}

QByteArray ScriptedHttpServer::redirectTo(const QByteArray& location)
{
    return answer("302 Found", {}, "Location: " + location + "\r\n");
}

}  // namespace testing_support
