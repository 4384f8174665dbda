#pragma once
// One HTTP request as a page sees it: the body, the fields of the query string and of a posted
// form, and the server variables (SERVER_PORT, SERVER_ROOT, IF_MODIFIED_SINCE, REQUEST_METHOD,
// QUERY_STRING, URL). The server fills it with ParseRequest from the request text (its bytes
// read in the ANSI code page); or with ParseHead from the head alone and setBodyBytes, so that a
// body is read as text only when a page reads it.

#include "web_server/CRequestDictionary.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace web {

class FormFieldScan;

class Request : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{0696A078-4175-4DF4-ACA0-FDEA767A48B0}")
    Q_PROPERTY(QVariant Form READ Form)
    Q_PROPERTY(QVariant QueryString READ QueryString)
    Q_PROPERTY(QVariant ServerVariables READ ServerVariables)
    Q_PROPERTY(qint32 TotalBytes READ TotalBytes)

public:
    // What ParseRequest gives: the request line begins with GET, with POS (a POST), or neither.
    static constexpr qint16 MethodGet = 2;
    static constexpr qint16 MethodPost = 4;
    static constexpr qint16 NotHandled = -1;

    explicit Request(QObject* parent = nullptr);
    ~Request() override;

    // The body's fields, parsed on the first read; no object once BinaryRead has run. A bad
    // %-escape raises run-time error 13 and leaves the fields unparsed.
    QVariant Form();
    QVariant QueryString() const;
    QVariant ServerVariables() const;
    qint32 TotalBytes() const { return totalBytes_; }
    // The body in the ANSI code page; Count becomes the highest index (-1 for no body).
    Q_INVOKABLE QVariant BinaryRead(QVariant& Count);

    // The server's own operations. The body is text, or the bytes that arrived (ANSI text).
    void setBody(const QVariant& body) { body_ = body; }
    void setTotalBytes(qint32 count) { totalBytes_ = count; }
    void setBodyBytes(const QByteArray& body);
    // Splits the request into body, query-string fields and server variables; MethodGet,
    // MethodPost, or NotHandled for another method or a request that cannot be parsed.
    qint16 ParseRequest(QString& request);
    // The same for a head alone (request line, header lines and the blank line); the body is
    // left as it is.
    qint16 ParseHead(QStringView head);

    CRequestDictionary& serverVariables() { return *serverVariables_; }
    CRequestDictionary& queryString() { return *queryString_; }
    // The form fields, parsed now if they were not yet; null after BinaryRead.
    std::shared_ptr<CRequestDictionary> form();

    // The values of the form field `key` (ASCII) joined by ", ", as form() holds them, found in
    // the body's bytes without reading the whole form (FormFieldScan). A page that reads the
    // form still gets all of it.
    QString formField(const QString& key);
    // A scan of the body's bytes that began as they arrived; formField goes on from it.
    void setFieldScan(std::shared_ptr<FormFieldScan> scan) { fieldScan_ = std::move(scan); }

    // The path of the request's URL as the name of a file. Its escapes and characters stand for
    // bytes: when those are valid UTF-8 (as browsers send a name), they are read as UTF-8, so
    // that the bytes on the wire reach the same bytes on disk; otherwise in the ANSI code page,
    // as URL is, so that "%E9" still names a file whose name holds U+00E9.
    QString fileName() const;

    // %XX (two hexadecimal digits: that byte in the ANSI code page) and "+" (a space) decoded;
    // a "%" with fewer than two characters after it stays. Other digits raise error 13.
    static QString URLDecode(QStringView text);

private:
    qint16 parseHead(QStringView head);
    QString bodyText() const;

    qint32 totalBytes_ = 0;
    std::shared_ptr<CRequestDictionary> form_;
    std::shared_ptr<CRequestDictionary> queryString_;
    std::shared_ptr<CRequestDictionary> serverVariables_;
    std::shared_ptr<FormFieldScan> fieldScan_;
    QVariant body_;
    QString path_;  // the URL's path as it came, not decoded
    bool binaryRead_ = false;
    bool formParsed_ = false;
};

}  // namespace web
