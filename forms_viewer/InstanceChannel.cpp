/*
 * Carries the single-instance protocol over a Unix local socket. Lock decides which process is the
 * instance: the holder listens with Server on Lock::socketPath, and the others hand it their
 * request with send. Each connection carries one encode()d request. Server::accept checks the
 * peer's user and arms a deadline, readFrom waits for the whole message and passes it to the
 * handler, and the Reply writes a one-byte verdict plus an optional reason and then hangs up. send
 * turns that verdict into an exit status.
 */
#include "forms_viewer/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instance {

namespace {

constexpr int HeaderSize = 12;  // kind, data, payload length: little-endian 32-bit each
// Bounds the connect retries in send; AnswerWithinMs below bounds the wait for the reply.
constexpr int ConnectForMs = 10000;
constexpr int AnswerWithinMs = 120000;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Private: a real folder (not a link) of this user that nobody else may enter.
bool isPrivateFolder(const QString& folder, QString* error)
{
    struct stat info {};
    // lstat, not stat, so a symbolic link is judged as a link and fails the S_ISDIR test.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        *error = QStringLiteral("%1: %2").arg(folder, systemError());
        return false;
    }
    // Mask 077 covers every group and other permission bit: 0700 passes, while 0750 or 0755 is
    // refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        *error = QStringLiteral("%1: not a private folder of this user").arg(folder);
        return false;
    }
    return true;
}

// The user of the process at the other end of a connected local socket; -1 when unknown.
long long peerUser(qintptr descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    // On failure -1 is returned, which equals no user id, so callers treat the peer as another
    // user.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return credentials.uid;
}

void fail(const QString& text)
{
    std::fprintf(stderr, "ZoViewerSvr: %s\n", qPrintable(text));
}

}  // namespace

QByteArray encode(const Request& request)
{
    // Example: kind 1, data 7 and a 5-byte payload give 01 00 00 00, 07 00 00 00, 05 00 00 00 and
    // then the payload, 17 bytes in all.
    QByteArray message(HeaderSize, '\0');
    qToLittleEndian<quint32>(request.kind, message.data());
    qToLittleEndian<quint32>(request.data, message.data() + 4);
    qToLittleEndian<quint32>(quint32(request.bytes.size()), message.data() + 8);
    return message + request.bytes;
}

QString runtimeFolder(QString* error)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) {
        // Example: uid 1000 gives ZoViewerSvr-1000 under the temporary folder.
        folder = QDir(QDir::tempPath()).filePath(QStringLiteral("ZoViewerSvr-%1").arg(::geteuid()));
        // EEXIST is accepted so that a folder from an earlier run is reused; whether whatever has
        // that name is private is checked next.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            *error = QStringLiteral("%1: %2").arg(folder, systemError());
            return {};
        }
    }
    return isPrivateFolder(folder, error) ? folder : QString();
}

Lock::Lock(QString folder) : folder_(std::move(folder)) {}

Lock::~Lock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Lock::Outcome Lock::take(QString* error)
{
    const QString path = QDir(folder_).filePath(QStringLiteral("ZoViewerSvrClass.lock"));
    // O_NOFOLLOW makes open fail when the lock path is a symbolic link; O_CLOEXEC keeps the
    // descriptor out of programs that this process starts.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemError());
        return Outcome::Failed;
    }
    // LOCK_NB returns at once instead of waiting; the lock lasts while fd_ stays open.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return Outcome::Taken;
    // errno is read before systemError and close can change it; only EWOULDBLOCK means that
    // another process holds the lock, and any other error is Failed.
    const bool held = errno == EWOULDBLOCK;
    *error = QStringLiteral("%1: %2").arg(path, systemError());
    ::close(fd_);
    // Reset so that the destructor does not close it again.
    fd_ = -1;
    return held ? Outcome::HeldByAnother : Outcome::Failed;
}

QString Lock::socketPath() const
{
    return QDir(folder_).filePath(QStringLiteral("ZoViewerSvrClass.socket"));
}

Server::Server(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this))
{
    connect(server_, &QLocalServer::newConnection, this, &Server::accept);
}

Server::~Server()
{
    close();
}

bool Server::listen(const QString& socketPath, QString* error)
{
    // Only the lock's holder gets here, so a socket file left behind is stale.
    QLocalServer::removeServer(socketPath);
    // UserAccessOption limits the socket file to its owner, on top of the peer check in accept.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath)) {
        *error = QStringLiteral("%1: %2").arg(socketPath, server_->errorString());
        return false;
    }
    // Kept for close, which removes this file.
    path_ = socketPath;
    return true;
}

void Server::close()
{
    // Nothing is removed unless listen succeeded, so the destructor does nothing after a failed
    // listen or an earlier close.
    if (!server_->isListening())
        return;
    server_->close();
    QLocalServer::removeServer(path_);
}

void Server::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A connection from another user, or one whose user cannot be read, is dropped before any
        // byte is read.
        if (peerUser(socket->socketDescriptor()) != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Parented to the socket, so it goes with it; readFrom deletes it once a whole request is
        // in, so that a later reply is not cut off.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(RequestTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Read once now as well, since bytes may have arrived before readyRead was connected.
        readFrom(socket);
    }
}

void Server::readFrom(QLocalSocket* socket)
{
    std::array<char, HeaderSize> header;
    // peek leaves the header in the buffer, so each readyRead checks again from the start until
    // the whole message is there.
    if (socket->peek(header.data(), HeaderSize) < HeaderSize)
        return;
    const quint32 kind = qFromLittleEndian<quint32>(header.data());
    const quint32 length = qFromLittleEndian<quint32>(header.data() + 8);
    // Checked before waiting for the payload, so a bad kind, or a length such as 70000 (over
    // 65536), is refused at once rather than at the timeout.
    if ((kind != Request::CopyData && kind != Request::ShellRequest) || length > MaxPayload) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Example: a 5-byte payload waits until 17 bytes are buffered.
    if (socket->bytesAvailable() < HeaderSize + qint64(length))
        return;
    // One request a connection: what follows it is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    delete socket->findChild<QTimer*>();
    socket->read(HeaderSize);
    Request request;
    request.kind = Request::Kind(kind);
    request.data = qFromLittleEndian<quint32>(header.data() + 4);
    request.bytes = socket->read(length);
    // The handler may run a dialog's event loop, or answer later: the caller may give up and go.
    handler_(request, [alive = QPointer<QLocalSocket>(socket)](const Answer& answer) {
        if (!alive)
            return;
        // The reason follows a refusal, cut to what the later start reads.
        alive->write(answer.done ? QByteArray("\1") : '\0' + answer.reason.toUtf8().left(MaxPayload));
        alive->disconnectFromServer();
    });
}

int send(const QString& socketPath, const Request& request)
{
    // Checked here too, so an oversized request fails locally with a message instead of being
    // aborted by the instance.
    if (quint32(request.bytes.size()) > MaxPayload) {
        fail(QStringLiteral("the request is longer than %1 bytes").arg(MaxPayload));
        return 1;
    }
    QLocalSocket socket;
    const QDeadlineTimer connecting(ConnectForMs);
    for (;;) {
        socket.connectToServer(socketPath);
        // At least 1 ms, so that a spent deadline never becomes a wait without limit.
        if (socket.waitForConnected(int(qMax<qint64>(connecting.remainingTime(), 1))))
            break;
        if (connecting.hasExpired()) {
            fail(QStringLiteral("the running viewer does not answer at %1: %2").arg(socketPath, socket.errorString()));
            return 1;
        }
        // The instance holds the lock but may not listen yet.
        QThread::msleep(50);
    }
    // Checked before writing, so nothing reaches a socket owned by another user's process.
    if (peerUser(socket.socketDescriptor()) != ::geteuid()) {
        fail(QStringLiteral("%1 belongs to another user; nothing was sent").arg(socketPath));
        return 1;
    }
    socket.write(encode(request));
    // The answer ends when the instance hangs up.
    const QDeadlineTimer answering(AnswerWithinMs);
    // Reads until the instance hangs up, more than MaxPayload bytes are buffered, or two minutes
    // pass.
    while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() <= MaxPayload && !answering.hasExpired())
        socket.waitForReadyRead(int(qMax<qint64>(answering.remainingTime(), 1)));
    // 1 + MaxPayload is the longest answer: the verdict byte and the longest reason.
    const QByteArray answer = socket.read(1 + MaxPayload);
    if (answer.isEmpty()) {
        fail(QStringLiteral("the running viewer gave no answer"));
        return 1;
    }
    if (answer == "\1")
        return 0;
    // simplified() folds the reason onto one line for standard error.
    const QString reason = QString::fromUtf8(answer.mid(1)).simplified();
    fail(reason.isEmpty() ? QStringLiteral("the running viewer did not do what was asked") : reason);
    return 1;
}

}  // namespace instance
