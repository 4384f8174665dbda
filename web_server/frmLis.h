#pragma once
// The listener form of one running server: the listener's sockets and request assembly, and
// what a complete request gets here: the request log, the dispatch to a static file, to the
// page processor (URLs ending in "asp") or to the 405 reply, the page-processor bridge, and the
// form's part of the server's stop.

#include "platform/com/Com.h"
#include "web_server/Listener.h"
#include "web_server/RequestLog.h"
#include "web_server/StaticFiles.h"

#include <QString>
#include <memory>

namespace web {

class Request;

class frmLis : public Listener {
public:
    explicit frmLis(EventLoop& loop, ListenerSettings settings = {});
    ~frmLis() override;

    // Set by the server control before init.
    QString strRoot;    // root folder of the static files (SERVER_ROOT)
    QString strClient;  // client code that prefixes the page processor's ProgID
    QString strLogPath; // folder under which request logs are written
    bool bLog = false;  // write one log file per request

    // Answers from the file `filename` under the root folder: 200 with the file, 304 when the
    // request's If-Modified-Since is its Last-Modified text, 404 for no plain file inside the
    // root, 204 when it cannot be read.
    void replyWithFile(QString& filename, qint16 Index, Request& reqObj);

    // The page processor's InitializeDU, creating the processor when there is none; 1 and
    // "Server not ready" without a client code.
    qint32 InitializeDU(QString& sErrorMessage);

    // The form's part of the server's stop: closes every socket, sends the page processor the
    // log-out call when asked, and releases it. The processor is released also when its
    // log-out fails; that failure is raised after, as a run-time error that holds nothing of
    // the processor's library, which may be unloaded by then.
    void Stopserver(bool blLogout);

protected:
    void processRequest(qint16 Index) override;
    // A page request with no PageName in its query has it looked up in its posted form as the
    // form arrives.
    std::unique_ptr<BodyReader> readerForBody(QByteArrayView head) override;

private:
    using RequestRef = std::shared_ptr<QObject>;

    void processASP(qint16& Index, QString& theUrl, RequestRef& reqObj, const QString& sReqStr);
    // A Request with the server variables SERVER_PORT and SERVER_ROOT.
    std::shared_ptr<Request> newRequest() const;
    // The 200 reply of a page with this body.
    void sendPage(qint16 Index, const QByteArray& body);
    QObject* pageServer();
    StaticFiles& staticFiles();
    RequestLog& requestLog();

    com::Object objPageServer;
    std::unique_ptr<StaticFiles> files_;
    std::unique_ptr<RequestLog> log_;
    EventLoop::HookId logSlices_ = 0;
    mutable QString serverPort_;  // SERVER_PORT, the port the server listens on
};

}  // namespace web
