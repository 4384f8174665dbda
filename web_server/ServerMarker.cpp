#include "web_server/ServerMarker.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <semaphore.h>
#include <string>
#include <unistd.h>

namespace web {
namespace {

// A named semaphore outlives its creator unless it is removed, so the creating process removes
// it when it ends, as the last handle's close would. A child made by fork() inherits these but
// did not make the mark: it neither keeps nor removes its parent's.
sem_t* ownMark = SEM_FAILED;
std::string ownMarkName;
pid_t ownMarkMaker = 0;

bool markMadeHere()
{
    return ownMark != SEM_FAILED && ownMarkMaker == getpid();
}

void removeOwnMark()
{
    if (!markMadeHere())
        return;
    sem_close(ownMark);
    sem_unlink(ownMarkName.c_str());
    ownMark = SEM_FAILED;
}

}  // namespace

void markServerProcess(const char* name)
{
    static std::mutex lock;
    const std::lock_guard guard(lock);
    if (markMadeHere())
        return;
    sem_t* created = sem_open(name, O_CREAT | O_EXCL, 0600, 0);
    if (created == SEM_FAILED)
        return;  // it already existed, or cannot be made: either way nothing changes
    ownMark = created;
    ownMarkName = name;
    ownMarkMaker = getpid();
    std::atexit(removeOwnMark);
}

bool serverProcessMarked(const char* name)
{
    sem_t* existing = sem_open(name, 0);
    if (existing != SEM_FAILED) {
        sem_close(existing);
        return true;
    }
    return errno == EACCES;
}

}  // namespace web
