/*
 * Drives one thread's epoll loop. Each turn waits on the watched descriptors and an eventfd, then
 * hands each descriptor's readiness to its Watcher, and afterwards runs the due timers, the posted
 * work and the turn hooks, in that order. Only posted_, quitRequested_ and stopped_ are shared
 * with other threads, under postedMutex_. quit() and post() write to the eventfd, so a blocked
 * epoll_wait returns at once. The wait's timeout is worked out from pending work and the earliest
 * timer.
 */
#include "web_server/EventLoop.h"

#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace web {

namespace {

// The most events one epoll_wait call returns; descriptors still ready beyond it are reported
// again next turn.
constexpr int MaxEventsPerTurn = 256;

[[noreturn]] void failSystemCall(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

std::uint32_t eventMask(bool readable, bool writable)
{
    // EPOLLRDHUP comes with reading, so a peer's half-close wakes the reader; hang-ups and errors
    // are reported by epoll without being asked for.
    return (readable ? std::uint32_t(EPOLLIN | EPOLLRDHUP) : 0u) | (writable ? std::uint32_t(EPOLLOUT) : 0u);
}

// Runs one piece of the loop's work; a failure in it is reported and the loop goes on, so that
// one connection's trouble never ends a server.
template <typename Work>
void guarded(Work&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        qWarning("event loop: %s", error.what());
    } catch (...) {
        qWarning("event loop: unknown failure");
    }
}

}  // namespace

EventLoop::EventLoop()
{
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0)
        failSystemCall("epoll_create1");
    // Non-blocking, so neither the write in wake() nor the read in runOnce can stall the thread.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        ::close(epollFd_);
        failSystemCall("eventfd");
    }
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = wakeFd_;
    // The eventfd is registered under its own number; runOnce tells it apart from watched
    // descriptors by data.fd.
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &event) != 0) {
        ::close(wakeFd_);
        ::close(epollFd_);
        failSystemCall("epoll_ctl");
    }
}

EventLoop::~EventLoop()
{
    ::close(wakeFd_);
    ::close(epollFd_);
}

void EventLoop::run()
{
    {
        // Cleared so that a run after an earlier quit accepts posts again.
        std::lock_guard lock(postedMutex_);
        stopped_ = false;
    }
    try {
        while (!quit_)
            runOnce(true);
    } catch (...) {
        // A turn that throws (a failing epoll call) marks the loop stopped and drops pending work,
        // so later posters get false rather than queuing work nothing will run.
        std::lock_guard lock(postedMutex_);
        stopped_ = true;
        posted_.clear();
        throw;
    }
    // Reset so that a later run() loops again instead of returning at once.
    quit_ = false;
}

void EventLoop::runOnce(bool mayWait)
{
    epoll_event events[MaxEventsPerTurn];
    const int count = epoll_wait(epollFd_, events, MaxEventsPerTurn, mayWait ? waitTimeoutMs() : 0);
    // A signal interrupting the wait is no failure: count is -1, the loop over events does
    // nothing, and timers and posted work still run.
    if (count < 0 && errno != EINTR)
        failSystemCall("epoll_wait");
    ++turns_;
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        if (fd == wakeFd_) {
            std::uint64_t ignored = 0;
            // Reading drains the eventfd's counter, so its readiness ends until the next wake().
            [[maybe_unused]] const auto r = ::read(wakeFd_, &ignored, sizeof ignored);
            continue;
        }
        // A descriptor unwatched by an earlier event of this turn is passed over.
        if (std::size_t(fd) >= watchers_.size() || !watchers_[fd])
            continue;
        const std::uint32_t happened = events[i].events;
        guarded([&] {
            // Hang-ups and errors are handed to onReadable as well.
            if (happened & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
                watchers_[fd]->onReadable();
            // Checked again because onReadable may have unwatched this descriptor.
            if ((happened & EPOLLOUT) && std::size_t(fd) < watchers_.size() && watchers_[fd])
                watchers_[fd]->onWritable();
        });
    }
    runDueTimers();
    runPosted();
    // An index rather than an iterator, so a hook may add hooks while the loop runs.
    for (std::size_t i = 0; i < turnHooks_.size(); ++i)
        guarded([&] { turnHooks_[i].second(); });
}

void EventLoop::quit()
{
    {
        std::lock_guard lock(postedMutex_);
        // Only a request is recorded here; runPosted turns it into quit_ on the loop thread.
        quitRequested_ = true;
    }
    wake();
}

bool EventLoop::post(std::function<void()> work)
{
    {
        std::lock_guard lock(postedMutex_);
        if (stopped_)
            return false;
        posted_.push_back(std::move(work));
    }
    wake();
    return true;
}

void EventLoop::wake()
{
    const std::uint64_t one = 1;
    // Each write adds to the eventfd's counter, so several wakes before one read cost a single
    // wake-up.
    [[maybe_unused]] const auto r = ::write(wakeFd_, &one, sizeof one);
}

void EventLoop::runPosted()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        // The queue is taken under the lock but run outside it, so posted work may post more
        // without deadlock; that work runs at the next turn.
        work.swap(posted_);
        if (quitRequested_) {
            // Work posted from now on would never run: its poster is told instead.
            quit_ = true;
            quitRequested_ = false;
            stopped_ = true;
        }
    }
    for (auto& item : work)
        guarded(item);
}

void EventLoop::watch(int fd, Watcher* watcher, bool readable, bool writable)
{
    control(EPOLL_CTL_ADD, fd, watcher, readable, writable);
}

void EventLoop::modify(int fd, Watcher* watcher, bool readable, bool writable)
{
    control(EPOLL_CTL_MOD, fd, watcher, readable, writable);
}

void EventLoop::control(int operation, int fd, Watcher* watcher, bool readable, bool writable)
{
    epoll_event event {};
    event.events = eventMask(readable, writable);
    event.data.fd = fd;
    // The descriptor's number, not the watcher, is the epoll key, so an event for an unwatched
    // descriptor finds a null slot in watchers_.
    if (epoll_ctl(epollFd_, operation, fd, &event) != 0)
        failSystemCall("epoll_ctl");
    // Example: watching descriptor 9 while the vector holds 4 slots grows it to 10, with slots 4
    // to 8 null.
    if (watchers_.size() <= std::size_t(fd))
        watchers_.resize(std::size_t(fd) + 1, nullptr);
    watchers_[fd] = watcher;
}

void EventLoop::unwatch(int fd)
{
    // Its result is not checked; the slot runOnce consults is cleared either way.
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    if (std::size_t(fd) < watchers_.size())
        watchers_[fd] = nullptr;
}

EventLoop::TimerId EventLoop::addTimer(std::chrono::milliseconds interval, std::function<void()> tick)
{
    const TimerId id = nextTimerId_++;
    // The first tick comes one interval from now.
    timers_.push_back({id, std::chrono::steady_clock::now() + interval, interval, std::move(tick)});
    return id;
}

void EventLoop::removeTimer(TimerId id)
{
    std::erase_if(timers_, [id](const Timer& timer) { return timer.id == id; });
}

std::chrono::milliseconds EventLoop::remainingTime(TimerId id) const
{
    const auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end())
        return std::chrono::milliseconds(-1);
    // Example: a timer due in 0.2 ms reports 1; an overdue one reports 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(it->due - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

EventLoop::HookId EventLoop::addTurnHook(std::function<void()> hook)
{
    const HookId id = nextHookId_++;
    turnHooks_.emplace_back(id, std::move(hook));
    return id;
}

void EventLoop::removeTurnHook(HookId id)
{
    std::erase_if(turnHooks_, [id](const auto& hook) { return hook.first == id; });
}

int EventLoop::waitTimeoutMs() const
{
    {
        std::lock_guard lock(postedMutex_);
        // Work already queued, or a pending quit, turns the wait into a mere poll, so it is
        // handled in this turn.
        if (!posted_.empty() || quitRequested_)
            return 0;
    }
    // No timers: wait for events or a wake() alone.
    if (timers_.empty())
        return -1;
    const auto now = std::chrono::steady_clock::now();
    auto earliest = timers_.front().due;
    for (const auto& timer : timers_)
        earliest = std::min(earliest, timer.due);
    if (earliest <= now)
        return 0;
    // Rounded up, so that a timer is never woken for a moment before it is due.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - now).count();
    // Example: the earliest timer due in 2.3 ms gives a wait of 3; no wait exceeds one minute.
    return int(std::min<qint64>(wait, 60'000));
}

void EventLoop::runDueTimers()
{
    if (timers_.empty())
        return;
    // One reading of the clock for the whole pass; a timer that becomes due during the ticks waits
    // for a later turn.
    const auto now = std::chrono::steady_clock::now();
    // Ids first: a tick may add or remove timers.
    std::vector<TimerId> due;
    for (const auto& timer : timers_)
        if (timer.due <= now)
            due.push_back(timer.id);
    for (const TimerId id : due) {
        // Found again by id, because an earlier tick may have removed it or moved the elements of
        // timers_.
        const auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
        if (it == timers_.end())
            continue;
        // The next tick counts from this turn's now, not from the old due time, so a late timer
        // does not tick several times to catch up.
        it->due = now + it->interval;
        auto tick = it->tick;  // the timer may remove itself while ticking
        guarded(tick);
    }
}

}  // namespace web
