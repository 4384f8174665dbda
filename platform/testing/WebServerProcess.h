#pragma once
// The program QuorWebServer serving a folder on 127.0.0.1 for the length of a test (the test
// program must depend on QuorWebServer). Ended with SIGTERM when the object goes.

#include <QProcess>
#include <QString>

namespace testing_support {

class WebServerProcess {
public:
    explicit WebServerProcess(const QString& rootFolder);
    ~WebServerProcess();
    WebServerProcess(const WebServerProcess&) = delete;
    WebServerProcess& operator=(const WebServerProcess&) = delete;

    // The port it listens on; 0 when it did not start (standard error says why).
    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT/" followed by `path`.
    QString url(const QString& path) const;

private:
    QProcess process_;
    quint16 port_ = 0;
};

}  // namespace testing_support
