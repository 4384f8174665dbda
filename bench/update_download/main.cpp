// DownloadFile against curl: one large file served by QuorWebServer on 127.0.0.1, fetched by
// each in turns, each fetch in a process of its own so that its peak resident memory is its
// own; the fetching process starts as SysRefresh does. Prints MB/s and peak memory of both, the
// median of the rounds, and their ratios; the files are fetched at two sizes to show whether
// memory grows with the file. Not a test.
//
//   update_download_bench [--sizes MIB,MIB] [--rounds N] [--server PATH-TO-QuorWebServer]

#include "platform/http/HttpGet.h"
#include "update_service/XMLHttpDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Figures {
    double seconds = 0;
    double peakMiB = 0;
};

// Runs a program to its end; its wall time and peak resident memory. Stops the bench when it fails.
Figures measure(const QStringList& command)
{
    std::vector<QByteArray> storage;
    for (const QString& item : command)
        storage.push_back(QFile::encodeName(item));
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    QElapsedTimer elapsed;
    elapsed.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(command.join(u' ')));
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss / 1024.0};
}

// The one-minute load average: the machine may be shared, and the figures mean little without it.
void printLoad(const char* when)
{
    double load = 0;
    if (getloadavg(&load, 1) == 1)
        std::printf("load average (1 min) %s: %.2f\n", when, load);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void writeFile(const QString& path, qint64 mebibytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 i = 0; i < mebibytes; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block);
    }
}

int fetch(const QString& url, const QString& target)
{
    return XMLHttpDownload::DownloadFile(url, target, 3600, false) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    http::keepReadBuffersInTheHeap();   // as SysRefresh does at its start
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == u"--fetch")
        return fetch(arguments.value(1), arguments.value(2));

    QList<qint64> sizes {32, 256};
    int rounds = 3;
    QString server = QDir(app.applicationDirPath()).filePath(QStringLiteral("../web_server/QuorWebServer"));
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--sizes") {
            sizes.clear();
            for (const QString& size : arguments[i + 1].split(u','))
                sizes << size.toLongLong();
        } else if (arguments[i] == u"--rounds") {
            rounds = std::max(1, arguments[i + 1].toInt());
        } else if (arguments[i] == u"--server") {
            server = arguments[i + 1];
        }
    }
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty() || !QFileInfo(server).isExecutable()) {
        std::fprintf(stderr, "needs curl and a built QuorWebServer (%s)\n", qPrintable(server));
        return 1;
    }

    QTemporaryDir work;
    const QString www = work.filePath(QStringLiteral("www"));
    QDir().mkpath(www);
    QProcess quor;
    quor.start(server, {QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                           QStringLiteral("0"), QStringLiteral("--root"), www});
    if (!quor.waitForReadyRead(30'000)) {
        std::fprintf(stderr, "QuorWebServer did not start\n");
        return 1;
    }
    const QString port = QString::fromLatin1(quor.readLine().trimmed());
    const QString self = app.applicationFilePath();

    printLoad("at the start");
    std::printf("%-10s %-14s %10s %14s\n", "file MiB", "client", "MB/s", "peak RSS MiB");
    for (const qint64 size : sizes) {
        const QString name = QStringLiteral("file%1.bin").arg(size);
        writeFile(QDir(www).filePath(name), size);
        const QString url = QStringLiteral("http://127.0.0.1:%1/%2").arg(port, name);
        const QString target = work.filePath(QStringLiteral("fetched.bin"));
        std::vector<double> ourRate, ourPeak, curlRate, curlPeak;
        for (int round = 0; round < rounds; ++round) {
            // Turns, so that a busy machine weighs on both alike.
            const Figures ours = measure({self, QStringLiteral("--fetch"), url, target});
            if (QFileInfo(target).size() != size << 20) {
                std::fprintf(stderr, "DownloadFile fetched a wrong size\n");
                return 1;
            }
            QFile::remove(target);
            const Figures theirs = measure({curl, QStringLiteral("-sf"), QStringLiteral("-o"), target, url});
            QFile::remove(target);
            ourRate.push_back(size * 1.048576 / ours.seconds);
            ourPeak.push_back(ours.peakMiB);
            curlRate.push_back(size * 1.048576 / theirs.seconds);
            curlPeak.push_back(theirs.peakMiB);
        }
        std::printf("%-10lld %-14s %10.1f %14.1f\n", size, "DownloadFile", median(ourRate), median(ourPeak));
        std::printf("%-10lld %-14s %10.1f %14.1f\n", size, "curl", median(curlRate), median(curlPeak));
        std::printf("%-10lld ratio DownloadFile/curl: rate %.2f, peak memory %.2f\n", size,
            median(ourRate) / median(curlRate), median(ourPeak) / median(curlPeak));
        QFile::remove(QDir(www).filePath(name));
    }
    printLoad("at the end");
    quor.terminate();
    quor.waitForFinished(10'000);
    return 0;
}
