#include "web_server/ServerMarker.h"

#include "web_server/OwnedFd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <semaphore.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace web {
namespace {

// A mark this process holds. A named semaphore outlives its maker unless it is removed, so the
// maker removes it when it ends, as the last handle's close would. A child made by fork()
// inherits these but did not make the mark: it neither keeps nor removes its parent's.
struct HeldMark {
    sem_t* semaphore = SEM_FAILED;
    OwnedFd lock;  // an exclusive lock on the semaphore's file: its maker is alive
    pid_t maker = 0;
};

std::mutex marksLock;
std::map<std::string, HeldMark> marks;

// Where the system keeps a named semaphore: a file of the shared-memory file system.
std::string semaphoreFile(const std::string& name)
{
    return "/dev/shm/sem." + name.substr(name.starts_with('/') ? 1 : 0);
}

// An exclusive lock on the mark's file, which no live maker holds. The file is checked to be
// still the one of that name after the lock is taken: a maker that ends removes its file first.
OwnedFd lockFreeMark(const std::string& name)
{
    const std::string path = semaphoreFile(name);
    for (int attempt = 0; attempt < 3; ++attempt) {
        OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            return {};
        struct stat locked {};
        struct stat named {};
        if (::fstat(file.get(), &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev
            && locked.st_ino == named.st_ino)
            return file;
    }
    return {};
}

void removeOwnMarks()
{
    const std::lock_guard guard(marksLock);
    for (auto& [name, mark] : marks) {
        if (mark.maker != getpid())
            continue;
        sem_close(mark.semaphore);
        sem_unlink(name.c_str());
        mark.lock.reset();  // after the removal, so that no other start locks the file it names
        mark.maker = 0;
    }
}

void removeAtExit()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        std::atexit(removeOwnMarks);
        std::at_quick_exit(removeOwnMarks);
    });
}

}  // namespace

void markServerProcess(const char* name)
{
    const std::lock_guard guard(marksLock);
    const auto held = marks.find(name);
    if (held != marks.end() && held->second.maker == getpid())
        return;
    HeldMark mark;
    mark.semaphore = sem_open(name, O_CREAT | O_EXCL, 0600, 0);
    if (mark.semaphore != SEM_FAILED) {
        mark.lock = lockFreeMark(name);
        if (!mark.lock) {
            // Another start took the new mark over before this one locked it: it is that one's.
            sem_close(mark.semaphore);
            return;
        }
    } else {
        if (errno != EEXIST)
            return;
        mark.lock = lockFreeMark(name);
        if (!mark.lock)
            return;  // its maker is alive, or the mark cannot be read: either way nothing changes
        mark.semaphore = sem_open(name, 0);
        if (mark.semaphore == SEM_FAILED)
            return;
    }
    mark.maker = getpid();
    marks[name] = std::move(mark);
    removeAtExit();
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
