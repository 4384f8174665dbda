/*
 * Builds what a page's script sends back. Response_Write appends to the text and makes the text
 * the reply, BinaryWrite replaces the bytes and makes them the reply, and Redirect records the
 * target URL. The server reads all three through the header's getters. textForm supplies the text
 * that BinaryWrite encodes for any value that is neither bytes nor a string.
 */
#include "web_server/Response.h"

#include "platform/text/Ansi.h"
#include "web_server/VariantKinds.h"

#include <optional>

namespace web {

namespace {

// The value's text as the language writes it, or nothing for a value that has none.
std::optional<QString> textForm(const QVariant& value)
{
    // Only Empty, booleans, dates and times, and the kinds isNumber accepts have a text; any other
    // kind gives nothing, so BinaryWrite leaves the reply as it was.
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        // An Empty value gives an empty text, so BinaryWrite stores zero bytes and still makes the
        // bytes the reply.
        return QString();  // Empty
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return value.toString();
    default:
        if (isNumber(value))
            return value.toString();
        return std::nullopt;
    }
}

}  // namespace

Response::Response(QObject* parent)
    : QObject(parent)
{
}

com::ClassInfo Response::classInfo()
{
    // The lambda is the factory that creates a Response when a client asks for it by this ProgID.
    return {QStringLiteral("QuorWebServer.Response"), QStringLiteral("{815B42FB-55EB-482B-BFE5-788385CCB442}"),
            [] { return new Response; }};
}

void Response::Clear()
{
    text_.clear();
}

void Response::Redirect(QString& newURL)
{
    redirect_ = true;
    redirectUrl_ = newURL;
}

void Response::Response_Write(QString& data)
{
    text_ += data;
    // The bytes from an earlier BinaryWrite stay, but the reply is the text again.
    binary_ = false;
}

void Response::BinaryWrite(QVariant& vData)
{
    if (vData.metaType().id() == QMetaType::QByteArray) {
        bytes_ = vData.toByteArray();
    } else if (vData.metaType().id() == QMetaType::QString) {
        const QString text = vData.toString();
        // Each UTF-16 unit takes two bytes, so "A" (0x0041) becomes 0x41 0x00.
        QByteArray units(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            units[2 * i] = char(text[i].unicode() & 0xFF);
            units[2 * i + 1] = char(text[i].unicode() >> 8);
        }
        bytes_ = units;
    } else {
        const std::optional<QString> text = textForm(vData);
        if (!text)
            return;
        bytes_ = text::toAnsi(*text);
    }
    binary_ = true;
}

}  // namespace web
