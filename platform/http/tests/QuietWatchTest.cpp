// A GET that waits with nothing arriving says what it waits for, once an interval of silence has
// passed and again after each further one; anything that arrives starts the count afresh. The
// server here is the test's own: each line the notice gets moves it on.

#include "platform/http/HttpGet.h"
#include "platform/http/QuietWatch.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int TimeoutSeconds = 30;

// Takes one connection on 127.0.0.1 and sends nothing until told.
class SilentServer {
public:
    SilentServer()
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { socket_ = server_.nextPendingConnection(); });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/update.brisk").arg(server_.serverPort())); }
    QString urlText() const { return url().toDisplayString(); }

    void send(const QByteArray& bytes)
    {
        ASSERT_TRUE(socket_);
        socket_->write(bytes);
    }
    // Closes the connection and takes no other: Qt asks once more on a connection closed before
    // any answer.
    void hangUp()
    {
        ASSERT_TRUE(socket_);
        server_.close();
        socket_->abort();
    }

private:
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
};

struct Fetched {
    http::Result result;
    QByteArray body;
};

// A GET whose notice keeps each line and answers it with the next step of `steps`.
Fetched fetchWithSteps(const QUrl& url, QStringList& lines, const QList<std::function<void()>>& steps)
{
    http::Limits limits {TimeoutSeconds, -1};
    limits.quietInterval = std::chrono::seconds(1);
    limits.onQuiet = [&lines, &steps](const QString& line) {
        lines << line;
        if (lines.size() <= steps.size())
            steps[lines.size() - 1]();
    };
    Fetched fetched;
    fetched.result = http::get(url, limits, [&fetched](QByteArrayView part) {
        fetched.body.append(part);
        return true;
    });
    return fetched;
}

TEST(QuietWatch, AServerThatDoesNotAnswerIsToldOfAfterEachInterval)
{
    SilentServer server;
    const QString url = server.urlText();
    QStringList lines;
    const Fetched fetched = fetchWithSteps(server.url(), lines, {[] {}, [&server] { server.hangUp(); }});
    EXPECT_EQ(fetched.result.outcome, http::Outcome::NoAnswer);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("waiting for an answer from %1: nothing received for 1 s").arg(url),
                                  QStringLiteral("waiting for an answer from %1: nothing received for 2 s").arg(url)}));
}

TEST(QuietWatch, WhatArrivesStartsTheCountAfreshAndTheLineSaysHowMuchCame)
{
    SilentServer server;
    QStringList lines;
    const QByteArray body(100, 'x');
    // The head and a tenth of the body come first: the first silence waits for the rest.
    const auto firstPart = [&] { server.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + body.left(10)); };
    const Fetched fetched = fetchWithSteps(server.url(), lines,
                                           {firstPart, [&] { server.send(body.mid(10, 10)); }, [&] { server.send(body.mid(20)); }});
    EXPECT_EQ(fetched.result.outcome, http::Outcome::Answered);
    EXPECT_EQ(fetched.result.status, 200);
    EXPECT_EQ(fetched.body, body);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("waiting for an answer from %1: nothing received for 1 s").arg(server.urlText()),
                                  QStringLiteral("waiting for the rest of %1 (10 bytes so far): nothing received for 1 s").arg(server.urlText()),
                                  QStringLiteral("waiting for the rest of %1 (20 bytes so far): nothing received for 1 s").arg(server.urlText())}));
}

}  // namespace
