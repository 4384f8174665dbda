// The page objects as a page processor sees them: members called by name, objects handed out
// in variants, the Response created by its ProgID.

#include "web_server/CRequestDictionary.h"
#include "web_server/Request.h"
#include "web_server/Response.h"

#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"

#include <gtest/gtest.h>

namespace {

// The object a variant holds; the dictionaries keep their lists, so a borrowed pointer lives on.
QObject* objectIn(const QVariant& value)
{
    // The com::Object copied out of the variant is a temporary, so the raw pointer returned stays
    // usable only while another owner keeps the object alive.
    return value.value<com::Object>().get();
}

// Resolves the class once by its ProgID string and once by its braced class-id string, runs the
// same late-bound calls on each, then unregisters it.
TEST(LateBoundTest, ResponseIsCreatableByProgIdAndClassId)
{
    // createObject finds the class only once it is registered here; the unregister at the end
    // removes it again, so later tests see no leftover registration.
    com::registerBuiltinClass(web::Response::classInfo());
    for (const QString& id : {QStringLiteral("QuorWebServer.Response"), QStringLiteral("{815B42FB-55EB-482B-BFE5-788385CCB442}")}) {
        const com::Object object = com::createObject(id);
        auto* response = qobject_cast<web::Response*>(object.get());
        ASSERT_NE(response, nullptr) << id.toStdString();
        QVariantList text {QStringLiteral("page")};
        com::call(response, QStringLiteral("Response_Write"), text);
        QVariantList target {QStringLiteral("/there")};
        com::call(response, QStringLiteral("redirect"), target);
        QVariantList bytes {QStringLiteral("AB")};
        com::call(response, QStringLiteral("BinaryWrite"), bytes);
        EXPECT_EQ(response->getText(), QStringLiteral("page"));
        EXPECT_TRUE(response->isRedirect());
        EXPECT_EQ(response->getRedirectURL(), QStringLiteral("/there"));
        // BinaryWrite stores each character as two bytes, low byte first: "AB" becomes 'A', 0,
        // 'B', 0, four bytes in all.
        EXPECT_EQ(response->getBytes(), QByteArray("A\0B\0", 4));
        com::call(response, QStringLiteral("Clear"));
        EXPECT_EQ(response->getText(), QString());
    }
    com::unregisterBuiltinClass(QStringLiteral("QuorWebServer.Response"));
    // Once unregistered, the ProgID no longer resolves and creation raises rt::RuntimeError.
    EXPECT_THROW(com::createObject(QStringLiteral("QuorWebServer.Response")), rt::RuntimeError);
}

TEST(LateBoundTest, RequestReadByName)
{
    web::Request request;
    // The query repeats the key x, and the body is exactly the seven bytes that Content-Length
    // declares.
    QString text = QStringLiteral("POST /p.asp?PageName=Echo&x=1&x=2 HTTP/1.1\r\nContent-Length: 7\r\n\r\na=1&b=2");
    ASSERT_EQ(request.ParseRequest(text), web::Request::MethodPost);

    EXPECT_EQ(com::getProperty(&request, QStringLiteral("TotalBytes")), QVariant(qint32(7)));
    QObject* variables = objectIn(com::getProperty(&request, QStringLiteral("ServerVariables")));
    ASSERT_NE(variables, nullptr);
    QObject* url = objectIn(com::call(variables, QStringLiteral("Item"), {QStringLiteral("url")}));
    // The url server variable holds only the path, without the query string.
    EXPECT_EQ(com::call(url, QStringLiteral("Item")), QVariant(QStringLiteral("/p.asp")));

    QObject* query = objectIn(com::getProperty(&request, QStringLiteral("QueryString")));
    EXPECT_EQ(com::getProperty(query, QStringLiteral("Count")), QVariant(qint32(2)));
    // Keys are counted from 1, so the distinct keys PageName and x give a Count of 2 and Key 2 is
    // "x".
    EXPECT_EQ(com::call(query, QStringLiteral("Key"), {2}), QVariant(QStringLiteral("x")));
    // The upper-case "X" still finds the values stored under x.
    QObject* xs = objectIn(com::call(query, QStringLiteral("Item"), {QStringLiteral("X")}));
    EXPECT_EQ(com::getProperty(xs, QStringLiteral("Count")), QVariant(qint32(2)));
    // With no index, Item joins every value with ", "; with index 2 it gives the second value
    // alone.
    EXPECT_EQ(com::call(xs, QStringLiteral("Item")), QVariant(QStringLiteral("1, 2")));
    EXPECT_EQ(com::call(xs, QStringLiteral("Item"), {2}), QVariant(QStringLiteral("2")));
    // A list made for a missing key lives as long as its holder.
    const com::Object none = com::call(query, QStringLiteral("Item"), {QStringLiteral("nope")}).value<com::Object>();
    EXPECT_FALSE(com::call(none.get(), QStringLiteral("Item")).isValid());  // Empty
    // Looking up a missing key does not add it, so Count stays 2.
    EXPECT_EQ(com::getProperty(query, QStringLiteral("Count")), QVariant(qint32(2)));

    QObject* form = objectIn(com::getProperty(&request, QStringLiteral("Form")));
    ASSERT_NE(form, nullptr);
    const com::Object pairs = com::call(form, QStringLiteral("Item")).value<com::Object>();
    // With no argument, the Form's Item yields the whole raw body.
    EXPECT_EQ(com::call(pairs.get(), QStringLiteral("Item")), QVariant(QStringLiteral("a=1&b=2")));

    QVariantList count {QVariant()};
    // BinaryRead writes a count back into its argument list; afterwards the Form property no
    // longer yields an object.
    EXPECT_EQ(com::call(&request, QStringLiteral("BinaryRead"), count), QVariant(QByteArray("a=1&b=2")));
    EXPECT_EQ(count.first(), QVariant(qint32(6)));
    EXPECT_EQ(objectIn(com::getProperty(&request, QStringLiteral("Form"))), nullptr);
}

}  // namespace
