/*
 * Builds the byte-exact replies the server tests compare against, and masks the two
 * clock-dependent header values of a captured reply. The file head and the 304 head share
 * headStart and headEnd, whose Date and Expires values are already "*". That matches what masked
 * writes into a real reply. The page reply has no Date or Expires line, so it is compared as it
 * is.
 */
#include "web_server/tests/Replies.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace web::testing {

namespace {

QByteArray headStart(const char* statusLine)
{
    // The two spaces at the end of the Server line are part of the expected bytes.
    return QByteArray(statusLine) + "\r\nServer: QuorWebServer/1.0  \r\nDate: *\r\nCache-Control: public\r\nExpires: *\r\n";
}

QByteArray headEnd(qint64 contentLength)
{
    return "Content-Length: " + QByteArray::number(contentLength) + "\r\nConnection: Keep-Alive\r\n\r\n";
}

}  // namespace

QByteArray pageReply(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nCache-Control: no-cache\r\nExpires: 0 \r\nConnection: Keep-Alive\r\n\r\n" + body;
}

QByteArray maskedFileHead(const QByteArray& lastModified, qint64 contentLength)
{
    return headStart("HTTP/1.1 200 OK") + "Last-Modified: " + lastModified + "\r\n" + headEnd(contentLength);
}

QByteArray maskedNotModifiedHead()
{
    return headStart("HTTP/1.1 304 Not Modified") + headEnd(0);
}

QByteArray masked(const QByteArray& reply)
{
    // Multiline mode lets ^ and $ match at each line. Lines end in CRLF, so the \r before $ is
    // matched explicitly and kept out of the captured value.
    static const QRegularExpression clockLine(QStringLiteral("^(Date|Expires): (.*)\r$"),
        QRegularExpression::MultilineOption);
    const qsizetype headEnds = reply.indexOf("\r\n\r\n");
    // Without a blank line, the whole reply is treated as head.
    const qsizetype headLength = headEnds < 0 ? reply.size() : headEnds + 4;
    QString head = QString::fromLatin1(reply.left(headLength));
    QList<QDateTime> stamps;
    for (auto it = clockLine.globalMatch(head); it.hasNext();) {
        const QString value = it.next().captured(2);
        // Parsing in the C locale gives English day and month names on any machine; the zone is
        // then set to UTC, matching the GMT in the text.
        QDateTime parsed = QLocale::c().toDateTime(value, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
        parsed.setTimeZone(QTimeZone::utc());
        EXPECT_TRUE(parsed.isValid()) << value.toStdString();
        stamps.append(parsed);
    }
    EXPECT_EQ(stamps.size(), 2);
    if (stamps.size() == 2) {
        // Expires must be one second after Date, taking Date as the first of the two lines.
        EXPECT_EQ(stamps[0].secsTo(stamps[1]), 1);
    }
    // \1 keeps the header name, and \r is written back because the pattern consumed it.
    head.replace(clockLine, QStringLiteral("\\1: *\r"));
    return head.toLatin1() + reply.mid(headLength);
}

QByteArray headerValue(const QByteArray& reply, const QByteArray& name)
{
    for (const QByteArray& line : reply.left(reply.indexOf("\r\n\r\n")).split('\n')) {
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).chopped(1);
    }
    return {};
}

}  // namespace web::testing
