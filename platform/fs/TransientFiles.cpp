#include "platform/fs/TransientFiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace fs {

// A slot's life: Free, then Filling while its owner writes the name, then Listed until the owner
// frees it. deleteTransientFiles() takes a Listed slot as Deleting while it reads the name, and
// its owner waits for it to be Listed again before freeing it: no name is rewritten while read.
enum SlotState : int { Free, Filling, Listed, Deleting };

struct TransientSlot {
    std::atomic<int> state{Free};
    int folderFd = AT_FDCWD;
    char name[PATH_MAX] = {};
};

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

// The slots come in blocks of eight, chained one after the other. A block is whole before it is
// chained, and it stays for the process's life: deleting the files walks a chain that only grows.
struct Block {
    static constexpr int SlotCount = 8;
    TransientSlot entries[SlotCount];
    std::atomic<Block*> next{nullptr};
};
static_assert(std::atomic<Block*>::is_always_lock_free, "a signal handler walks the blocks");

Block firstBlock;

// A Free slot, taken as Filling; the chain grows by a block when every slot is taken.
TransientSlot& takeFreeSlot()
{
    for (Block* block = &firstBlock;;) {
        for (TransientSlot& slot : block->entries) {
            int expected = Free;
            if (slot.state.compare_exchange_strong(expected, Filling))
                return slot;
        }
        Block* next = block->next.load();
        if (!next) {
            auto* grown = new Block;
            // Another thread may have chained its block first: then that one is next.
            if (block->next.compare_exchange_strong(next, grown))
                next = grown;
            else
                delete grown;
        }
        block = next;
    }
}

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
    // A name this long names no file: the system refuses to make or open one by it.
    if (name.size() >= PATH_MAX)
        return;
    TransientSlot& slot = takeFreeSlot();
    slot.folderFd = folderFd;
    std::memcpy(slot.name, name.constData(), size_t(name.size()) + 1);
    slot.state.store(Listed);
    slot_ = &slot;
}

TransientFile::~TransientFile()
{
    if (!slot_)
        return;
    for (int expected = Listed; !slot_->state.compare_exchange_weak(expected, Free); expected = Listed) {
        // Another thread is deleting the file by this name: it is done at the next look.
        ::sched_yield();
    }
}

void deleteTransientFiles()
{
    // Files first, then folders, which are empty only once the files in them are gone.
    for (const int flags : {0, AT_REMOVEDIR}) {
        for (Block* block = &firstBlock; block; block = block->next.load()) {
            for (TransientSlot& slot : block->entries) {
                int expected = Listed;
                if (!slot.state.compare_exchange_strong(expected, Deleting))
                    continue;
                ::unlinkat(slot.folderFd, slot.name, flags);
                slot.state.store(Listed);
            }
        }
    }
}

void onTerminatingSignals(void (*handler)(int))
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

void deleteTransientFilesOnSignals()
{
    onTerminatingSignals(onTerminatingSignal);
}

}  // namespace fs
