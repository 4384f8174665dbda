/*
 * Runs each server object's state on its own ServerThread. Every public call wraps its work in
 * thread_->invoke and waits for the result, so the fields below are read and written on that
 * thread only. start builds a frmLis from the stored settings and the given paths and lets a
 * listen step open the socket; on a failure it drops the form and keeps the reason in startError_.
 * stopListener hands the stop to the form, then clears bRunning and the form before re-raising
 * what the form's stop threw, so a failed log-out still leaves the object able to start again. The
 * destructor does the same stop, with log-out.
 */
#include "web_server/httpServer.h"

#include "web_server/ServerMarker.h"
#include "web_server/ServerThread.h"
#include "web_server/frmLis.h"

#include "platform/error/RuntimeError.h"

#include <QDir>
#include <exception>

namespace web {
namespace {

// One flag per thread. SetDebugMode sets the server thread's copy, so debugMode called from any
// other thread reads that thread's own copy, which stays false unless set there.
thread_local bool threadDebugMode = false;

}  // namespace

const com::ClassInfo& httpServer::classInfo()
{
    // Built on the first call and kept; its factory makes a new httpServer each time the class is
    // created by this name.
    static const com::ClassInfo info {QStringLiteral("QuorWebServer.httpServer"),
        QStringLiteral("{59967405-662F-413D-8DCD-E5E221BF2374}"), [] { return new httpServer; }};
    return info;
}

httpServer::httpServer(QObject* parent) : QObject(parent), thread_(std::make_unique<ServerThread>()) {}

httpServer::~httpServer()
{
    // Runs on the server thread, where the form and its sockets live. A failure of the stop is
    // dropped here because a destructor has no caller to raise it to.
    thread_->invoke([this] {
        if (!bRunning)
            return;
        try {
            stopListener(true);
        } catch (...) {
            // Nobody is left to be told.
        }
    });
}

QString httpServer::Name() const
{
    return thread_->invoke([this] { return name_; });
}

void httpServer::setName(const QString& name)
{
    // Capturing the caller's reference is enough because invoke returns only after the call has
    // run on the server thread.
    thread_->invoke([this, &name] { name_ = name; });
}

QString httpServer::Root() const
{
    return thread_->invoke([this] { return frmListener ? frmListener->strRoot : QString(); });
}

void httpServer::SetDebugMode(bool& bDebugMode)
{
    // Copied before the call, so the queued call holds the value itself rather than the caller's
    // reference.
    const bool value = bDebugMode;
    thread_->invoke([value] { threadDebugMode = value; });
}

bool httpServer::debugMode()
{
    return threadDebugMode;
}

bool httpServer::StartServer(qint16 port, const QString& serverRootPath, const QString& clientStr,
    const QString& logPath, bool bTurnOnLog)
{
    // StartServer goes through frmLis::init with a signed 16-bit port. startOnPort goes through
    // listen with the full unsigned range.
    return start([port](frmLis& form) {
        qint16 listenPort = port;
        return form.init(listenPort);
    }, serverRootPath, clientStr, logPath, bTurnOnLog);
}

bool httpServer::startOnPort(quint16 port, const QString& serverRootPath, const QString& clientStr,
    const QString& logPath, bool bTurnOnLog)
{
    return start([port](frmLis& form) { return form.listen(port); }, serverRootPath, clientStr, logPath, bTurnOnLog);
}

bool httpServer::start(const std::function<bool(frmLis&)>& listen, const QString& serverRootPath,
    const QString& clientStr, const QString& logPath, bool bTurnOnLog)
{
    return thread_->invoke([&] {
        // A second start while running changes nothing: the running form keeps its root and port,
        // and only startError_ is set.
        if (bRunning) {
            startError_ = QStringLiteral("the server is running already");
            return false;
        }
        startError_.clear();
        try {
            markServerProcess();
            // An empty root fails before any form exists, so Root stays empty and InitializeDU
            // answers "Server not ready".
            if (serverRootPath.isEmpty()) {
                startError_ = QStringLiteral("no root folder was given");
                return false;
            }
            // The settings are taken at this moment, so setListenerSettings affects only later
            // starts.
            frmListener = std::make_unique<frmLis>(thread_->loop(), settings_);
            frmListener->strRoot = serverRootPath;
            frmListener->strClient = clientStr;
            // An empty log path means the current folder as it is now; changing the current folder
            // later does not move the logs.
            frmListener->strLogPath = logPath.isEmpty() ? QDir::currentPath() : logPath;
            frmListener->bLog = bTurnOnLog;
            bRunning = listen(*frmListener);
            // A failed listen drops the form, so listeningPort gives 0 and Root is empty again.
            if (!bRunning) {
                startError_ = frmListener->listenError();
                frmListener.reset();
            }
        } catch (const rt::RuntimeError& failure) {
            startError_ = failure.description();
            frmListener.reset();
            bRunning = false;
        } catch (const std::exception& failure) {
            startError_ = QString::fromLocal8Bit(failure.what());
            frmListener.reset();
            bRunning = false;
        }
        return bRunning;
    });
}

qint32 httpServer::InitializeDU(QString& sErrorMessage)
{
    return thread_->invoke([&] {
        // With no form (never started, or stopped) the answer is 1 and "Server not ready", the
        // same as frmLis gives for an empty client code.
        if (!frmListener) {
            sErrorMessage = QStringLiteral("Server not ready");
            return qint32(1);
        }
        return frmListener->InitializeDU(sErrorMessage);
    });
}

QVariant httpServer::Stopserver(bool bLogOut)
{
    // Only a running server is stopped; the return is always an empty QVariant.
    thread_->invoke([this, bLogOut] {
        if (bRunning)
            stopListener(bLogOut);
    });
    return {};
}

void httpServer::stopListener(bool bLogOut)
{
    // Requires a running server, so frmListener is non-null here.
    std::exception_ptr failure;
    try {
        frmListener->Stopserver(bLogOut);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the rethrow, so a failed stop still leaves the object stopped and able to
    // start again.
    bRunning = false;
    frmListener.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void httpServer::setListenerSettings(const ListenerSettings& settings)
{
    thread_->invoke([this, &settings] { settings_ = settings; });
}

QString httpServer::lastStartError() const
{
    return thread_->invoke([this] { return startError_; });
}

quint16 httpServer::listeningPort() const
{
    return thread_->invoke([this] { return frmListener ? frmListener->localPort() : quint16(0); });
}

}  // namespace web
