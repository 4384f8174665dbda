#pragma once
// What a page sends back: a text (Response_Write), bytes (BinaryWrite) or a redirection. The
// server reads it through its own getters to build the reply. Clients can create one by its
// ProgID "QuorWebServer.Response".

#include "platform/com/Com.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

namespace web {

class Response : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{815B42FB-55EB-482B-BFE5-788385CCB442}")

public:
    Q_INVOKABLE explicit Response(QObject* parent = nullptr);

    // For registering the class, built in or in the store.
    static com::ClassInfo classInfo();

    // Empties the text; a redirection and the bytes stay.
    Q_INVOKABLE void Clear();
    Q_INVOKABLE void Redirect(QString& newURL);
    // Appends to the text, which becomes the reply again.
    Q_INVOKABLE void Response_Write(QString& data);
    // Replaces the bytes, which become the reply: a byte array as it is, a text as its UTF-16
    // units (low byte first), anything else as its text in the ANSI code page. A value with no
    // text changes nothing.
    Q_INVOKABLE void BinaryWrite(QVariant& vData);

    // The server's own operations.
    void setIndex(qint16 index) { index_ = index; }
    QString getText() const { return text_; }
    QString getRedirectURL() const { return redirectUrl_; }
    bool isRedirect() const { return redirect_; }
    bool isBinary() const { return binary_; }
    QByteArray getBytes() const { return bytes_; }

private:
    qint16 index_ = 0;
    QString text_;
    bool redirect_ = false;
    QString redirectUrl_;
    bool binary_ = false;
    QByteArray bytes_;
};

}  // namespace web
