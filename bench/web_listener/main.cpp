// The listener alone: every request is answered with one fixed 4 KiB reply from memory, so a
// load generator measures what the socket layer and request assembly cost. Not a test.
//
//   web_listener_bench [port]   (listens on 127.0.0.1, default port 18080, until killed)

#include "web_server/EventLoop.h"
#include "web_server/Listener.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>

namespace {

class FixedReply final : public web::Listener {
public:
    using Listener::Listener;

protected:
    void processRequest(qint16 Index) override
    {
        takeRequest(Index);
        sendLine(Index, QByteArrayView("HTTP/1.1 200 OK"));
        sendLine(Index, QByteArrayView("Content-Length: 4096"));
        sendLine(Index, QByteArrayView("Connection: Keep-Alive"));
        sendLine(Index, QByteArrayView());
        send(Index, QByteArrayView(body_));
    }

private:
    const QByteArray body_ = QByteArray(4096, 'x');
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint16 port = argc > 1 ? qint16(QByteArray(argv[1]).toInt()) : qint16(18080);
    web::EventLoop loop;
    web::ListenerSettings settings;
    settings.bindAddress = QHostAddress(QHostAddress::LocalHost);
    FixedReply listener(loop, settings);
    if (!listener.init(port)) {
        std::fprintf(stderr, "cannot listen on port %d\n", int(port));
        return 1;
    }
    loop.run();
    return 0;
}
