#pragma once
// The desktop's one viewer: a lock that one process at a time holds, and a local socket on
// which the instance takes requests from later starts (a file name to open, or the shell's
// open and print requests). Both live in the user's private runtime folder; only the same user
// is served, and only the same user's instance is sent anything.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace instance {

// One request from a later start.
struct Request {
    enum Kind : quint32 { CopyData = 0, ShellRequest = 1 };
    Kind kind = CopyData;
    quint32 data = 0;  // the copy-data record's dwData
    QByteArray bytes;  // CopyData: the file name's bytes; ShellRequest: its fields, each ended by NUL
};

// A request as the socket carries it: kind, data and payload length (little-endian 32-bit
// each), then the payload.
QByteArray encode(const Request& request);

// Longest payload accepted; a request that announces more is refused.
inline constexpr quint32 MaxPayload = 64 * 1024;
// How long a connection may take to deliver its request.
inline constexpr int RequestTimeoutMs = 5000;

// The private folder that holds the lock and the socket: $XDG_RUNTIME_DIR, else
// "ZoViewerSvr-<uid>" in the temporary folder (made 0700). A folder that is not the user's own
// or that others may enter is refused: empty, with the reason.
QString runtimeFolder(QString* error);

// The instance lock, held from take() until the object goes (or the process ends).
class Lock {
public:
    enum class Outcome { Taken, HeldByAnother, Failed };
    explicit Lock(QString folder);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    Outcome take(QString* error);
    QString socketPath() const;

private:
    QString folder_;
    int fd_ = -1;
};

// What the instance answers a request: done, or not with the reason (one line for the later
// start to show).
struct Answer {
    bool done = false;
    QString reason;
};

// The instance's side: takes requests, answers each with what its handler replies, at once or
// later (a request that comes while the instance starts waits until it has started).
class Server : public QObject {
    Q_OBJECT
public:
    // Answers the request's connection; nothing when the later start has gone.
    using Reply = std::function<void(const Answer&)>;
    using Handler = std::function<void(const Request&, Reply)>;
    explicit Server(Handler handler, QObject* parent = nullptr);
    ~Server() override;

    // Listens on the socket, replacing a stale socket file; false with the reason.
    bool listen(const QString& socketPath, QString* error);
    // Stops listening and removes the socket file.
    void close();

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    Handler handler_;
    QLocalServer* server_;
    QString path_;
};

// The later start's side: sends one request to the instance, trying to connect for 10 s while
// it starts and waiting up to 2 minutes for its answer. Gives the exit status: 0 when the
// instance answered done, else 1 with a line on standard error saying why.
int send(const QString& socketPath, const Request& request);

}  // namespace instance
