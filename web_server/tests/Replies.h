#pragma once
// The server's replies as the tests expect them, byte for byte; Date and Expires masked.

#include <QByteArray>

namespace web::testing {

inline const QByteArray NotFound = "HTTP/1.1 404 File not exist\r\nContent-Length: 0\r\n\r\n";
inline const QByteArray AspError = "HTTP/1.1 500 Process ASP Error\r\nContent-Length: 0\r\n\r\n";

// The 200 reply of a page.
QByteArray pageReply(const QByteArray& body);
// The head of a 200 file reply and of the 304 reply, with "*" for the values of Date and Expires.
QByteArray maskedFileHead(const QByteArray& lastModified, qint64 contentLength);
QByteArray maskedNotModifiedHead();

// The reply with the values of its Date and Expires lines replaced by "*", after checking that
// they are HTTP dates one second apart.
QByteArray masked(const QByteArray& reply);

// The value of a header line of a reply; empty when there is none.
QByteArray headerValue(const QByteArray& reply, const QByteArray& name);

}  // namespace web::testing
