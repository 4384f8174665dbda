// The script engine's tree actions against the system's own tools on the same tree: XCopy
// against `cp -r` and DelDir against `rm -rf`, taking turns, each measured in processor time
// (user and system) and wall time. Prints the medians and the ratios. Not a test.
//
//   file_actions_bench [--rounds N] [--folders N] [--files N] [--bytes N] [--dir HOSTFOLDER]
//
// The tree (by default 100 folders of 100 files of 2 KiB) is made in a new folder under --dir
// (default: the temporary folder), mapped as drive C:, and removed at the end. XCopy makes its
// copy durable before it ends; `cp -r` does not, so the bench also times `sync -f` on the
// copy after `cp -r`, to show what that durability costs on the machine.

#include "platform/fs/Drives.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/CopyActions.h"
#include "script_engine/FolderActions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Cost {
    double processor = 0;   // seconds, user and system
    double wall = 0;        // seconds
};

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double processorSeconds(const rusage& usage)
{
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The cost of work done in this process.
Cost measureHere(const std::function<void()>& work)
{
    rusage before {};
    rusage after {};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    return {processorSeconds(after) - processorSeconds(before), std::chrono::duration<double>(end - start).count()};
}

// The cost of a program run to its end, its start included.
Cost measureProgram(const std::vector<std::string>& command)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", command.front().c_str());
        std::exit(1);
    }
    return {processorSeconds(usage), std::chrono::duration<double>(end - start).count()};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
    std::vector<double> processor;
    std::vector<double> wall;
    void add(const Cost& cost)
    {
        processor.push_back(cost.processor);
        wall.push_back(cost.wall);
    }
};

void report(const char* ours, const Series& a, const char* theirs, const Series& b)
{
    const double ap = median(a.processor), aw = median(a.wall), bp = median(b.processor), bw = median(b.wall);
    std::printf("%-10s processor %8.3f s   wall %8.3f s\n", ours, ap, aw);
    std::printf("%-10s processor %8.3f s   wall %8.3f s\n", theirs, bp, bw);
    std::printf("ratio      processor %8.2f     wall %8.2f\n\n", ap / bp, aw / bw);
}

// Each side goes first in every other round, so that a change in the machine's load weighs on
// both alike.
void inTurns(int round, const std::function<void()>& ours, const std::function<void()>& theirs)
{
    if (round % 2) {
        theirs();
        ours();
    } else {
        ours();
        theirs();
    }
}

void makeTree(const QString& root, int folders, int files, int bytes)
{
    const QByteArray content(bytes, 'x');
    for (int folder = 0; folder < folders; ++folder) {
        const QString path = QStringLiteral("%1/d%2").arg(root).arg(folder);
        QDir().mkpath(path);
        for (int file = 0; file < files; ++file) {
            QFile out(QStringLiteral("%1/f%2.bin").arg(path).arg(file));
            if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) {
                std::fprintf(stderr, "cannot make the tree in %s\n", qPrintable(root));
                std::exit(1);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    int folders = 100;
    int files = 100;
    int bytes = 2048;
    QString base = QDir::tempPath();
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        const QByteArray value(argv[i + 1]);
        if (option == "--rounds")
            rounds = value.toInt();
        else if (option == "--folders")
            folders = value.toInt();
        else if (option == "--files")
            files = value.toInt();
        else if (option == "--bytes")
            bytes = value.toInt();
        else if (option == "--dir")
            base = QString::fromLocal8Bit(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    qputenv("TANDREL_UI", "unattended");
    ui::initApplication(argc, argv);

    QTemporaryDir work(base + QStringLiteral("/file_actions_bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", qPrintable(base));
        return 1;
    }
    const QString root = work.path();
    qputenv("TANDREL_DRIVES", ("C=" + root).toLocal8Bit());
    fs::resetDrives();
    makeTree(root + QStringLiteral("/src"), folders, files, bytes);
    std::printf("tree: %d folders of %d files of %d bytes, in %s\n\n", folders, files, bytes, qPrintable(root));

    Series xcopy, cp, cpSync, delDir, rm;
    const auto host = [&](const QString& name) { return (root + u'/' + name).toStdString(); };
    for (int round = 0; round < rounds; ++round) {
        const QString ours = QStringLiteral("x%1").arg(round);
        const QString theirs = QStringLiteral("c%1").arg(round);
        const auto copyOurs = [&] {
            xcopy.add(measureHere([&] {
                if (!XCopyDir(QStringLiteral("C:\\src"), QStringLiteral("C:\\") + ours, false)) {
                    std::fprintf(stderr, "XCopy failed\n");
                    std::exit(1);
                }
            }));
        };
        const auto copyTheirs = [&] {
            cp.add(measureProgram({"cp", "-r", host(QStringLiteral("src")), host(theirs)}));
            cpSync.add(measureProgram({"sync", "-f", host(theirs)}));
        };
        inTurns(round, copyOurs, copyTheirs);
        const auto deleteOurs = [&] { delDir.add(measureHere([&] { DeleteTreeChecked(QStringLiteral("C:\\") + ours); })); };
        const auto deleteTheirs = [&] { rm.add(measureProgram({"rm", "-rf", host(theirs)})); };
        inTurns(round, deleteOurs, deleteTheirs);
        if (QFileInfo::exists(root + u'/' + ours)) {
            std::fprintf(stderr, "DelDir left %s behind\n", qPrintable(ours));
            return 1;
        }
    }
    std::printf("medians of %d rounds\n\n", rounds);
    report("XCopy", xcopy, "cp -r", cp);
    Series cpDurable;
    for (size_t i = 0; i < cp.wall.size(); ++i)
        cpDurable.add({cp.processor[i] + cpSync.processor[i], cp.wall[i] + cpSync.wall[i]});
    report("XCopy", xcopy, "cp+sync", cpDurable);
    report("DelDir", delDir, "rm -rf", rm);
    return 0;
}
