// The request log's files alone, beside their floor: COUNT files written by RequestLog into a new
// folder, and COUNT files of the same names, mode and bytes made with nothing but the three calls
// that each file needs (open relative to the folder, one write, close) in another. Both run in
// each of ROUNDS rounds, each going first in every other round; a round's folders are removed and
// the disk synced before the next.
// Prints the processor time per file of each (user and system) and their ratio: what the log adds
// to the kernel's file creation. Not a test.
//
//   request_log_bench FOLDER COUNT [ROUNDS]   (FOLDER is made and must not exist yet)

#include "web_server/OwnedFd.h"
#include "web_server/RequestLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

// What a load generator sends for the 4 KiB file.
const QByteArray Request = "GET /file4k.bin HTTP/1.1\r\nHost: 127.0.0.1:40000\r\n\r\n";

double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Microseconds of processor time per file that `make` spends on files 1..count.
double perFile(qint32 count, const std::function<bool(qint32)>& make)
{
    const double start = processSeconds();
    for (qint32 number = 1; number <= count; ++number) {
        if (!make(number)) {
            std::fprintf(stderr, "request_log_bench: file %d could not be made\n", int(number));
            std::exit(1);
        }
    }
    return (processSeconds() - start) / count * 1e6;
}

// The floor: one file made with the calls the format needs and nothing else.
bool makeBare(int folder, qint32 number)
{
    const QByteArray name = "in_log_" + QByteArray::number(number) + ".log";
    const web::OwnedFd file(::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file)
        return false;
    static const QByteArray date = '#' + QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss").toLatin1() + '#';
    iovec parts[] = {
        {const_cast<char*>(date.constData()), std::size_t(date.size())},
        {const_cast<char*>("\r\n\""), 3},
        {const_cast<char*>(Request.constData()), std::size_t(Request.size())},
        {const_cast<char*>("\"\r\n"), 3},
    };
    return ::writev(file.get(), parts, int(std::size(parts))) > 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: request_log_bench FOLDER COUNT [ROUNDS]\n");
        return 2;
    }
    const std::filesystem::path base = argv[1];
    const qint32 count = QByteArray(argv[2]).toInt();
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    if (count < 1 || rounds < 1 || !std::filesystem::create_directory(base)) {
        std::fprintf(stderr, "request_log_bench: COUNT and ROUNDS must be positive, FOLDER new\n");
        return 2;
    }
    std::vector<double> logged;
    std::vector<double> bare;
    for (int round = 1; round <= rounds; ++round) {
        const std::filesystem::path logRoot = base / "log-path";
        const std::filesystem::path floorFolder = base / "floor";
        std::filesystem::create_directories(floorFolder);

        web::RequestLog log(QFile::decodeName(QByteArray::fromStdString(logRoot.string())));
        const web::OwnedFd folder(::open(floorFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const auto runLog = [&] { logged.push_back(perFile(count, [&](qint32 n) { return log.write(n, Request); })); };
        const auto runBare = [&] { bare.push_back(perFile(count, [&](qint32 n) { return makeBare(folder.get(), n); })); };
        // Turn about which goes first, so that neither always finds the disk just written.
        if (round % 2) {
            runLog();
            runBare();
        } else {
            runBare();
            runLog();
        }

        std::printf("  round %d: RequestLog %.2f us/file, floor %.2f us/file\n", round, logged.back(), bare.back());
        std::filesystem::remove_all(logRoot);
        std::filesystem::remove_all(floorFolder);
        ::sync();
    }
    std::filesystem::remove_all(base);
    const double log = median(logged);
    const double floor = median(bare);
    std::printf("%d files, median of %d rounds: RequestLog %.2f us/file, floor %.2f us/file, ratio %.3f\n",
        count, rounds, log, floor, log / floor);
    return 0;
}
