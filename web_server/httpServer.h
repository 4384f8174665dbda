#pragma once
// The class through which a client runs a web server (QuorWebServer.httpServer): StartServer
// on a port and root folder, Stopserver. Each object has a thread of its own with its own event
// loop; every call on the object and every socket event of its server run on that thread, so
// several objects serve several ports side by side, sharing nothing.

#include "platform/com/Com.h"
#include "web_server/Listener.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace web {

class ServerThread;
class frmLis;

class httpServer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE setName)
    Q_PROPERTY(qint32 DebugID READ DebugID)
    Q_PROPERTY(QString Root READ Root)

public:
    static const com::ClassInfo& classInfo();

    explicit httpServer(QObject* parent = nullptr);
    // Stops a running server, with the page processor's log-out.
    ~httpServer() override;

    QString Name() const;
    void setName(const QString& name);
    qint32 DebugID() const { return 0; }
    QString Root() const;

    Q_INVOKABLE void ReverseName() {}
    Q_INVOKABLE void SetDebugMode(bool& bDebugMode);
    Q_INVOKABLE bool StartServer(qint16 port = 80, const QString& serverRootPath = QString(),
        const QString& clientStr = QStringLiteral("Quor"), const QString& logPath = QString(),
        bool bTurnOnLog = false);
    Q_INVOKABLE qint32 InitializeDU(QString& sErrorMessage);
    // A failed log-out still ends the server and releases the page processor; the failure is
    // raised after that, and the object can be started again.
    Q_INVOKABLE QVariant Stopserver(bool bLogOut = true);

    // Not part of the class's interface: how the next start listens (the program narrows the
    // address), a start on any port from 0 to 65535 (as the program's command line names it),
    // and the port the running server listens on (0 when stopped).
    void setListenerSettings(const ListenerSettings& settings);
    bool startOnPort(quint16 port, const QString& serverRootPath, const QString& clientStr,
        const QString& logPath, bool bTurnOnLog);
    quint16 listeningPort() const;
    // Why the last StartServer returned False; empty after a successful one.
    QString lastStartError() const;

    // The debug flag that SetDebugMode stored for the calling thread.
    static bool debugMode();

private:
    bool start(const std::function<bool(frmLis&)>& listen, const QString& serverRootPath,
        const QString& clientStr, const QString& logPath, bool bTurnOnLog);
    void stopListener(bool bLogOut);

    std::unique_ptr<ServerThread> thread_;
    // Touched on the server thread only.
    QString name_;
    bool bRunning = false;
    std::unique_ptr<frmLis> frmListener;
    ListenerSettings settings_;
    QString startError_;
};

}  // namespace web
