/*
 * Starts the built QuorWebServer on a system-chosen port and reads that port from the first line
 * it writes to standard output. Its standard error goes straight to the test's own.
 */
#include "platform/testing/WebServerProcess.h"

#include "platform/testing/TestEnvironment.h"

namespace testing_support {

namespace {
// Each wait ends as soon as the server speaks; the bound only matters on a machine under load.
constexpr int WaitMs = 30'000;
}

WebServerProcess::WebServerProcess(const QString& rootFolder)
{
    process_.setProgram(TestEnvironment::builtProgram(QStringLiteral("QuorWebServer")));
    process_.setArguments({QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
        QStringLiteral("0"), QStringLiteral("--root"), rootFolder});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    // Waits until a whole line is buffered, each wait bounded by WaitMs. If the process ends or
    // stays silent, the line is empty and toUInt gives port 0.
    while (!process_.canReadLine() && process_.waitForReadyRead(WaitMs)) {
    }
    port_ = quint16(process_.readLine().trimmed().toUInt());
}

WebServerProcess::~WebServerProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first and kills only when the process has not ended within WaitMs, then waits
    // for it once more.
    process_.terminate();
    if (!process_.waitForFinished(WaitMs))
        process_.kill();
    process_.waitForFinished(WaitMs);
}

QString WebServerProcess::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path);
}

}  // namespace testing_support
