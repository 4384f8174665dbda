#include "platform/fs/TransientFiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs {

namespace {

// A slot's life: Free, then Filling while its owner writes the name, then Listed until the owner
// frees it. A signal handler reads only Listed slots, whose names are complete.
enum SlotState : int { Free, Filling, Listed };

struct Slot {
    std::atomic<int> state{Free};
    int folderFd = AT_FDCWD;
    char name[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

constexpr int SlotCount = 8;
Slot transientSlots[SlotCount];

extern "C" void onTerminatingSignal(int signal)
{
    deleteTransientFiles();
    // The handler was reset to the default on entry: the signal, delivered again once this
    // handler returns, ends the process as it would have.
    ::raise(signal);
}

}  // namespace

TransientFile::TransientFile(int folderFd, const QByteArray& name)
{
    if (name.size() >= PATH_MAX)
        return;
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (transientSlots[i].state.compare_exchange_strong(expected, Filling)) {
            transientSlots[i].folderFd = folderFd;
            std::memcpy(transientSlots[i].name, name.constData(), size_t(name.size()) + 1);
            transientSlots[i].state.store(Listed);
            slot_ = i;
            return;
        }
    }
}

TransientFile::~TransientFile()
{
    if (slot_ >= 0)
        transientSlots[slot_].state.store(Free);
}

void deleteTransientFiles()
{
    // Files first, then folders, which are empty only once the files in them are gone.
    for (const int flags : {0, AT_REMOVEDIR}) {
        for (Slot& slot : transientSlots) {
            if (slot.state.load() == Listed)
                ::unlinkat(slot.folderFd, slot.name, flags);
        }
    }
}

void deleteTransientFilesOnSignals()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onTerminatingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace fs
