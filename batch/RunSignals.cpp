#include "batch/RunSignals.h"

#include "platform/fs/TransientFiles.h"
#include "platform/text/Ansi.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace RunSignals {

namespace {

// The work's text in the log's code page, " during " and all; longer work is cut at this size.
constexpr std::size_t WorkCapacity = 512;

struct Work {
    char bytes[WorkCapacity];
    std::size_t size = 0;
};

// Two copies: setWork fills the one the handler does not read, then makes it the current one,
// so that a signal arriving meanwhile reads a whole text.
Work works[2];
std::atomic<int> currentWork {0};
std::atomic<int> logFd {-1};

const char* nameOf(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "SIGHUP";
    }
}

void append(char* line, std::size_t& size, const char* bytes, std::size_t count)
{
    std::memcpy(line + size, bytes, count);
    size += count;
}

// Async-signal-safe: copies and one write.
void onSignal(int signal)
{
    const int fd = logFd.load();
    if (fd >= 0) {
        static const char prefix[] = "***Error ended the run: ";
        char line[sizeof prefix + 16 + WorkCapacity + 2];
        std::size_t size = 0;
        append(line, size, prefix, sizeof prefix - 1);
        append(line, size, nameOf(signal), std::strlen(nameOf(signal)));
        const Work& work = works[currentWork.load()];
        append(line, size, work.bytes, work.size);
        append(line, size, "\r\n", 2);
        [[maybe_unused]] const ssize_t written = ::write(fd, line, size);
    }
    // The handler was reset on entry: the signal, blocked until the handler returns, ends the process.
    ::raise(signal);
}

}  // namespace

void install()
{
    fs::onTerminatingSignals(onSignal);
}

void setLog(int fd)
{
    logFd.store(fd);
}

void setWork(const QString& work)
{
    const QByteArray bytes = work.isEmpty() ? QByteArray() : text::toAnsi(QStringLiteral(" during ") + work);
    const int next = 1 - currentWork.load();
    works[next].size = std::min<std::size_t>(std::size_t(bytes.size()), WorkCapacity);
    std::memcpy(works[next].bytes, bytes.constData(), works[next].size);
    currentWork.store(next);
}

}  // namespace RunSignals
