#pragma once
// The event loop of one server thread: descriptors watched through epoll, repeating timers, and
// work posted from other threads. Everything registered runs on the thread that calls run().

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace web {

class EventLoop {
public:
    // What a descriptor's owner is told: readable (or hung up / in error) and writable.
    class Watcher {
    public:
        virtual void onReadable() {}
        virtual void onWritable() {}

    protected:
        ~Watcher() = default;
    };

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Runs until quit(); returns at once when quit() was called before.
    void run();
    // One turn: waits for events (not at all unless `mayWait`), handles them, runs the due
    // timers, the posted work and the turn hooks.
    void runOnce(bool mayWait);
    // Thread-safe: run() returns after the events being handled.
    void quit();
    // Thread-safe: `work` runs on the loop's thread at its next turn. False, and `work` is
    // dropped, once run() has returned for good (after quit()): nothing would run it.
    bool post(std::function<void()> work);
    // Thread-safe: the loop's wait ends at once.
    void wake();

    // Loop thread only. A watched descriptor must be unwatched before it is closed.
    void watch(int fd, Watcher* watcher, bool readable, bool writable);
    void modify(int fd, Watcher* watcher, bool readable, bool writable);
    void unwatch(int fd);

    using TimerId = int;
    // Loop thread only: `tick` runs every `interval` until the timer is removed.
    TimerId addTimer(std::chrono::milliseconds interval, std::function<void()> tick);
    void removeTimer(TimerId id);
    // Time until the timer's next tick (0 when due); -1 for no such timer.
    std::chrono::milliseconds remainingTime(TimerId id) const;

    using HookId = int;
    // Loop thread only: `hook` runs once per turn of the loop, after the events and before
    // waiting again, until it is removed.
    HookId addTurnHook(std::function<void()> hook);
    void removeTurnHook(HookId id);

    // Turns of the loop so far: a loop that waits properly turns only when something happens.
    std::uint64_t turns() const { return turns_; }

private:
    struct Timer {
        TimerId id;
        std::chrono::steady_clock::time_point due;
        std::chrono::milliseconds interval;
        std::function<void()> tick;
    };

    void control(int operation, int fd, Watcher* watcher, bool readable, bool writable);
    int waitTimeoutMs() const;
    void runDueTimers();
    void runPosted();

    std::vector<Watcher*> watchers_;  // by descriptor; null once unwatched
    int epollFd_ = -1;
    int wakeFd_ = -1;
    bool quit_ = false;
    std::uint64_t turns_ = 0;
    std::vector<Timer> timers_;
    TimerId nextTimerId_ = 1;
    std::vector<std::pair<HookId, std::function<void()>>> turnHooks_;
    HookId nextHookId_ = 1;

    mutable std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    bool quitRequested_ = false;  // guarded by postedMutex_
    bool stopped_ = false;        // guarded by postedMutex_: run() has returned after quit()
};

}  // namespace web
