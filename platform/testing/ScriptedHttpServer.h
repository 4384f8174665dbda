#pragma once
// A small HTTP server on 127.0.0.1 for tests, answering each path with raw bytes of the test's
// choosing (malformed, cut short or redirecting replies that a real server never sends). It runs
// on the test's thread, served by whatever event loop the code under test runs.

#include <QByteArray>
#include <QHash>
#include <QTcpServer>

namespace testing_support {

class ScriptedHttpServer : public QObject {
public:
    ScriptedHttpServer();

    quint16 port() const { return server_.serverPort(); }
    QString url(const QString& path) const;

    // The bytes sent for a path; the connection stays open for the next request, or closes
    // after them when `close` (a reply cut short). A path without a reply is never answered:
    // the connection stays open and silent.
    void reply(const QByteArray& path, const QByteArray& bytes, bool close = false);
    int requestCount() const { return requests_; }

    // A whole reply: status line, Content-Length and the body.
    static QByteArray answer(const QByteArray& statusLine, const QByteArray& body, const QByteArray& headers = {});
    static QByteArray redirectTo(const QByteArray& location);

private:
    struct Reply {
        QByteArray bytes;
        bool close = false;
    };
    void serve(class QTcpSocket* socket);

    QTcpServer server_;
    QHash<QByteArray, Reply> replies_;
    QHash<QTcpSocket*, QByteArray> received_;
    int requests_ = 0;
};

}  // namespace testing_support
