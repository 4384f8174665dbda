#include "web_server/frmLis.h"

#include "platform/error/RuntimeError.h"
#include "platform/text/Ansi.h"
#include "platform/text/Numbers.h"
#include "platform/text/VbString.h"
#include "web_server/CRequestDictionary.h"
#include "web_server/FormFieldScan.h"
#include "web_server/Request.h"
#include "web_server/RequestLog.h"
#include "web_server/Response.h"

#include <exception>
#include <optional>

namespace web {
namespace {

QString ownCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

// The failure being handled, as an error of the server's own. Releasing the page processor may
// unload its library, and with it the code of an exception made there and any text it holds
// without a copy (a literal): the copy has none of them.
rt::RuntimeError ownCopyOfFailure()
{
    try {
        throw;
    } catch (const rt::RuntimeError& error) {
        return {error.number(), ownCopy(error.description()), ownCopy(error.source())};
    } catch (const std::exception& error) {
        return {rt::err::InvalidProcedureCall, QString::fromLocal8Bit(error.what())};
    } catch (...) {
        return {rt::err::InvalidProcedureCall, QStringLiteral("the page processor failed")};
    }
}

const QString PageNameKey = QStringLiteral("PageName");

// Whether the decoded URL `url` names a page (its last three characters "asp", in any case).
bool isPageUrl(const QString& url)
{
    return text::equalsNoCase(text::right(url, 3), u"asp");
}

// The page name looked for in a posted form as its bytes arrive.
struct PageNameReader final : Listener::BodyReader {
    void read(QByteArrayView body) override { scan->read(body); }
    std::shared_ptr<FormFieldScan> scan = std::make_shared<FormFieldScan>(PageNameKey);
};

}  // namespace

frmLis::frmLis(EventLoop& loop, ListenerSettings settings) : Listener(loop, std::move(settings))
{
    // A large body's log is written a slice per turn; the loop turns again at once until it is.
    logSlices_ = loop.addTurnHook([this] {
        if (log_ && log_->writeSlice())
            this->loop().wake();
    });
}

frmLis::~frmLis()
{
    loop().removeTurnHook(logSlices_);
}

StaticFiles& frmLis::staticFiles()
{
    if (!files_ || files_->root() != strRoot)
        files_ = std::make_unique<StaticFiles>(strRoot);
    return *files_;
}

RequestLog& frmLis::requestLog()
{
    if (!log_ || log_->logPath() != strLogPath)
        log_ = std::make_unique<RequestLog>(strLogPath);
    return *log_;
}

std::shared_ptr<Request> frmLis::newRequest() const
{
    auto request = std::make_shared<Request>();
    if (serverPort_.isEmpty())
        serverPort_ = QString::number(localPort());  // the port does not change while listening
    request->serverVariables().addValue(serverPort_, QStringLiteral("SERVER_PORT"));
    request->serverVariables().addValue(strRoot, QStringLiteral("SERVER_ROOT"));
    return request;
}

void frmLis::processRequest(qint16 Index)
{
    const ReceivedRequest received = takeRequest(Index);
    if (bLog) {
        requestLog().write(lLogCounter, received.head, received.bodyArray());
        ++lLogCounter;
    }
    // A failure from here on reaches the listener, which answers it. The body is converted, or
    // copied, only for a page, which may read it: a file reply never does.
    const QString sReqStr = text::fromAnsi(received.head);
    std::shared_ptr<Request> request = newRequest();
    const qint16 method = request->ParseHead(sReqStr);
    if (method != Request::MethodGet && method != Request::MethodPost) {
        InvalidReq(Index);
        return;
    }
    QString url = request->serverVariables().text(QStringLiteral("URL"));
    if (isPageUrl(url)) {
        request->setBodyBytes(received.bodyArray());
        if (const auto* reader = dynamic_cast<const PageNameReader*>(received.reader))
            request->setFieldScan(reader->scan);
        RequestRef reqObj = request;
        processASP(Index, url, reqObj, sReqStr);
    } else {
        QString file = request->fileName();
        replyWithFile(file, Index, *request);
    }
}

std::unique_ptr<Listener::BodyReader> frmLis::readerForBody(QByteArrayView head)
{
    Request request;
    if (request.ParseHead(text::fromAnsi(head)) != Request::MethodPost
        || !isPageUrl(request.serverVariables().text(QStringLiteral("URL")))
        || !request.queryString().text(PageNameKey).isEmpty())
        return nullptr;
    return std::make_unique<PageNameReader>();
}

void frmLis::replyWithFile(QString& filename, qint16 Index, Request& reqObj)
{
    try {
        const QString ifModifiedSince = reqObj.serverVariables().text(QStringLiteral("IF_MODIFIED_SINCE"));
        StaticFiles::Reply reply = staticFiles().reply(filename, ifModifiedSince);
        switch (reply.outcome) {
        case StaticFiles::Outcome::Found:
        case StaticFiles::Outcome::NotModified:
            send(Index, reply.head);
            if (reply.file)
                sendFile(Index, std::move(reply.file), reply.fileBytes);
            else
                send(Index, reply.body);
            return;
        case StaticFiles::Outcome::NotFound:
            PutErr(Index, QStringLiteral("File not exist"), 404);
            return;
        case StaticFiles::Outcome::ReadFailed:
            break;
        }
    } catch (...) {
    }
    PutErr(Index, QStringLiteral("Open/Read File Failed"), 204);
}

void frmLis::processASP(qint16& Index, QString& theUrl, RequestRef& reqObj, const QString&)
{
    try {
        auto response = std::make_shared<Response>();
        response->setIndex(Index);
        auto* request = qobject_cast<Request*>(reqObj.get());
        if (!request)
            rt::raise(rt::err::TypeMismatch);
        com::Object replied = response;

        const QString ignore = request->queryString().text(QStringLiteral("QuorWebServerIgnore"));
        if (!ignore.isEmpty() && text::toDouble(ignore) == 1) {
            QString space = QStringLiteral(" ");
            response->Response_Write(space);
        } else {
            QObject* processor = pageServer();
            QString pageName = request->queryString().text(PageNameKey);
            if (pageName.isEmpty())
                pageName = request->formField(PageNameKey);  // nothing has read the whole form yet
            QVariantList args {pageName, QVariant::fromValue(reqObj), QVariant::fromValue(replied), theUrl};
            com::call(processor, QStringLiteral("Process"), args);
            reqObj = args[1].value<com::Object>();
            replied = args[2].value<com::Object>();
            if (!qobject_cast<Request*>(reqObj.get()))
                rt::raise(rt::err::TypeMismatch);
        }

        auto* page = qobject_cast<Response*>(replied.get());
        if (!page)
            rt::raise(rt::err::TypeMismatch);
        if (page->isRedirect()) {
            // A page may build its target from what the client sent: a line break there would
            // let the client write headers or a whole second reply of its own.
            const QString target = page->getRedirectURL();
            if (target.contains(u'\r') || target.contains(u'\n'))
                rt::raise(rt::err::InvalidProcedureCall, QStringLiteral("line break in a redirect target"));
            sendLine(Index, QByteArrayView("HTTP/1.1 302 Object Moved"));
            sendLine(Index, QString(QStringLiteral("Location: ") + target));
            sendLine(Index, QByteArrayView("Content-Length: 0"));
            sendLine(Index, QByteArrayView());
        } else if (page->isBinary()) {
            sendPage(Index, page->getBytes());
        } else if (!page->getText().isEmpty()) {
            sendPage(Index, text::toAnsi(page->getText()));
        } else {
            QString emptyFile = QStringLiteral("Empty.txt");
            replyWithFile(emptyFile, Index, *qobject_cast<Request*>(reqObj.get()));
        }
    } catch (...) {
        PutErr(Index, QStringLiteral("Process ASP Error"), 500);
    }
}

void frmLis::sendPage(qint16 Index, const QByteArray& body)
{
    sendLine(Index, QByteArrayView("HTTP/1.1 200 OK"));
    sendLine(Index, QByteArray("Content-Length: ") + QByteArray::number(body.size()));
    sendLine(Index, QByteArrayView("Cache-Control: no-cache"));
    sendLine(Index, QByteArrayView("Expires: 0 "));
    sendLine(Index, QByteArrayView("Connection: Keep-Alive"));
    sendLine(Index, QByteArrayView());
    send(Index, body);
}

QObject* frmLis::pageServer()
{
    if (!objPageServer)
        objPageServer = com::createObject(strClient + QStringLiteral("Marvik.Server"));
    return objPageServer.get();
}

qint32 frmLis::InitializeDU(QString& sErrorMessage)
{
    if (strClient.isEmpty()) {
        sErrorMessage = QStringLiteral("Server not ready");
        return 1;
    }
    QVariantList args {sErrorMessage};
    const QVariant result = com::call(pageServer(), QStringLiteral("InitializeDU"), args);
    sErrorMessage = args[0].toString();
    return result.toInt();
}

void frmLis::Stopserver(bool blLogout)
{
    // The log-out's request carries the port the server listened on, so it is made before the
    // sockets close.
    const std::shared_ptr<Request> logOutRequest = objPageServer && blLogout ? newRequest() : nullptr;
    closeAllSockets();
    if (!objPageServer)
        return;
    std::optional<rt::RuntimeError> failure;
    if (logOutRequest) {
        try {
            QVariantList args {QStringLiteral("LogOut"), QVariant::fromValue(com::Object(logOutRequest)),
                QVariant::fromValue(com::Object(std::make_shared<Response>())), QStringLiteral("tandrel.asp")};
            com::call(objPageServer.get(), QStringLiteral("Process"), args);
        } catch (...) {
            failure = ownCopyOfFailure();
        }
    }
    objPageServer.reset();
    if (failure)
        throw *failure;
}

}  // namespace web
