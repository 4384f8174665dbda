/*
 * Serves test pages for the web server. Process chooses a behaviour from the page name and acts on
 * the request and response objects it is handed. Each object comes in a variant holding either a
 * shared com::Object or a bare QObject pointer. The echo page builds HTML from the request's three
 * field dictionaries through late-bound calls.
 */
#include "MarvikServer.h"

#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"

#include <QMetaObject>
#include <memory>

namespace {

// An object handed over in a variant, shared or borrowed.
QObject* objectIn(const QVariant& value)
{
    // A shared object is tried first; anything else is read as a borrowed pointer, which is null
    // when the variant holds neither.
    if (value.canConvert<com::Object>())
        return value.value<com::Object>().get();
    return value.value<QObject*>();
}

// "KEY=value" lines for every field of a request dictionary, several values joined by ", ".
QString fieldLines(QObject* dictionary)
{
    QString lines;
    // A missing dictionary adds no lines, so its section heading stays empty.
    if (!dictionary)
        return lines;
    const int count = com::getProperty(dictionary, QStringLiteral("Count")).toInt();
    // Keys and items are addressed by index from 1 to Count inclusive.
    for (int i = 1; i <= count; ++i) {
        const QString key = com::call(dictionary, QStringLiteral("Key"), {i}).toString();
        QObject* list = objectIn(com::call(dictionary, QStringLiteral("Item"), {i}));
        const QString value = com::call(list, QStringLiteral("Item")).toString();
        // The whole line is escaped, so a value such as a<b shows as text inside the pre block.
        lines += (key + u'=' + value).toHtmlEscaped() + u'\n';
    }
    return lines;
}

void write(QObject* response, QString text)
{
    QVariantList args {text};
    com::call(response, QStringLiteral("Response_Write"), args);
}

QString echoPage(QObject* request)
{
    QString page = QStringLiteral("<html><body><pre>\n[ServerVariables]\n");
    page += fieldLines(objectIn(com::getProperty(request, QStringLiteral("ServerVariables"))));
    page += QStringLiteral("[QueryString]\n");
    page += fieldLines(objectIn(com::getProperty(request, QStringLiteral("QueryString"))));
    page += QStringLiteral("[Form]\n");
    page += fieldLines(objectIn(com::getProperty(request, QStringLiteral("Form"))));
    page += QStringLiteral("</pre></body></html>\n");
    return page;
}

}  // namespace

qint32 MarvikServer::InitializeDU(QString& sErrorMessage)
{
    sErrorMessage = QStringLiteral("Ready");
    return 0;
}

void MarvikServer::Process(QString& pageName, QVariant& request, QVariant& response, QString&)
{
    QObject* req = objectIn(request);
    QObject* resp = objectIn(response);
    // Names match regardless of case: "echo" and "ECHO" both choose the echo page.
    const auto is = [&pageName](const char* name) {
        return pageName.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
    };

    if (is("Echo")) {
        write(resp, echoPage(req));
    } else if (is("BinaryEcho")) {
        // BinaryRead gets an empty count argument; whatever it returns is handed unchanged to
        // BinaryWrite.
        QVariantList count {QVariant()};
        QVariantList bytes {com::call(req, QStringLiteral("BinaryRead"), count)};
        com::call(resp, QStringLiteral("BinaryWrite"), bytes);
    } else if (is("Redirect")) {
        write(resp, QStringLiteral("moved"));
        QVariantList target {QStringLiteral("/index.htm")};
        com::call(resp, QStringLiteral("Redirect"), target);
    } else if (is("Replace")) {
        // Another object of the Response class, as a client would create one.
        com::Object fresh(resp->metaObject()->newInstance());
        if (!fresh)
            rt::raise(rt::err::CantCreateObject);
        write(fresh.get(), QStringLiteral("replaced"));
        // The response is taken by reference, so assigning here hands the new object back to the
        // caller in place of the one given.
        response = QVariant::fromValue(fresh);
    } else if (is("WrongObject")) {
        // A plain QObject, of no Response class, is handed back as the response.
        response = QVariant::fromValue(com::Object(std::make_shared<QObject>()));
    } else if (is("Error")) {
        // This throws directly, with the standard description and this class's ProgId as the
        // error's source.
        throw rt::RuntimeError(rt::err::InvalidProcedureCall, rt::standardDescription(rt::err::InvalidProcedureCall),
                               MarvikServer::ProgId);
    }
    // "Empty", "LogOut" and unknown pages write nothing.
}
