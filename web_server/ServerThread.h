#pragma once
// A thread of its own for one server: it runs an EventLoop, and other threads hand it work
// and wait for the result, so that every call on a server and all of its socket events run
// on the one thread. The loop is also the thread's Qt event dispatcher.

#include "web_server/EventLoop.h"

#include <QThread>
#include <exception>
#include <functional>
#include <future>
#include <stdexcept>

namespace web {

class ServerThread {
public:
    ServerThread();
    // Ends the loop and waits for the thread.
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    EventLoop& loop() { return loop_; }

    // Runs `work` on the server thread and waits for it; an exception it throws is rethrown
    // here. Called on the server thread itself, it runs `work` at once. Once the thread's
    // loop has ended, it raises at once instead of waiting for ever.
    template <typename F>
    auto invoke(F work) -> decltype(work())
    {
        using Result = decltype(work());
        if (QThread::currentThread() == thread_)
            return work();
        std::packaged_task<Result()> task(std::move(work));
        auto result = task.get_future();
        if (!loop_.post([&task] { task(); }))
            throw std::runtime_error("the server's thread has stopped");
        return result.get();
    }

private:
    EventLoop loop_;
    QThread* thread_;
};

}  // namespace web
