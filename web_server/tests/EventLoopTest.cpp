// The server thread's loop: calls from other threads, timers, failures that stay contained, Qt's
// events of objects on the thread, and calls after the loop has ended.

#include "web_server/ServerThread.h"

#include "platform/error/RuntimeError.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(ServerThreadTest, InvokeRunsOnTheServerThreadAndPassesResultsAndErrors)
{
    web::ServerThread server;
    const auto caller = std::this_thread::get_id();
    EXPECT_NE(server.invoke([] { return std::this_thread::get_id(); }), caller);
    EXPECT_EQ(server.invoke([] { return 42; }), 42);
    try {
        server.invoke([] { throw rt::RuntimeError(380, QStringLiteral("Invalid property value")); });
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), 380);
    }
    // Nested: a call made on the server thread itself runs at once.
    EXPECT_EQ(server.invoke([&server] { return server.invoke([] { return 7; }); }), 7);
}

TEST(ServerThreadTest, TimersTickUntilRemovedAndFailuresDoNotEndTheLoop)
{
    web::ServerThread server;
    std::atomic<int> ticks {0};
    const auto timer = server.invoke([&] {
        return server.loop().addTimer(5ms, [&ticks] {
            ++ticks;
            throw std::runtime_error("a failing tick");
        });
    });
    // Bounded generously: a loaded machine may hold the server thread back for seconds.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ticks < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_GE(ticks.load(), 3);
    server.invoke([&] { server.loop().removeTimer(timer); });
    const int stopped = ticks;
    // Another timer of the same interval ticks on: the removed one would have been due as often.
    std::atomic<int> otherTicks {0};
    const auto other = server.invoke([&] { return server.loop().addTimer(5ms, [&otherTicks] { ++otherTicks; }); });
    const auto otherDeadline = std::chrono::steady_clock::now() + 30s;
    while (otherTicks < 3 && std::chrono::steady_clock::now() < otherDeadline)
        std::this_thread::sleep_for(5ms);
    server.invoke([&] { server.loop().removeTimer(other); });
    ASSERT_GE(otherTicks.load(), 3);
    EXPECT_EQ(ticks.load(), stopped);
    EXPECT_EQ(server.invoke([] { return 1; }), 1);  // still serving
}

// Waits for a result the server thread delivers, within the bound of every wait.
template <typename T>
bool arrives(std::future<T>& result)
{
    return result.wait_for(30s) == std::future_status::ready;
}

TEST(ServerThreadTest, QtTimersQueuedCallsAndDeleteLaterRunOnTheServerThread)
{
    web::ServerThread server;
    const auto serverThread = server.invoke([] { return std::this_thread::get_id(); });
    std::promise<std::thread::id> timerFired;
    std::promise<std::thread::id> queuedRan;
    std::promise<void> deletedFromSlot;
    std::promise<void> deletedFromLoop;
    auto fired = timerFired.get_future();
    auto ran = queuedRan.get_future();
    auto goneFromSlot = deletedFromSlot.get_future();
    auto goneFromLoop = deletedFromLoop.get_future();

    QObject* object = server.invoke([&] {
        auto* made = new QObject;
        QObject::connect(made, &QObject::destroyed, [&] { deletedFromLoop.set_value(); });
        auto* timed = new QObject;
        QObject::connect(timed, &QObject::destroyed, [&] { deletedFromSlot.set_value(); });
        QTimer::singleShot(10ms, timed, [&, timed] {
            timerFired.set_value(std::this_thread::get_id());
            timed->deleteLater();
        });
        return made;
    });
    QMetaObject::invokeMethod(object, [&] { queuedRan.set_value(std::this_thread::get_id()); }, Qt::QueuedConnection);
    ASSERT_TRUE(arrives(fired));
    EXPECT_EQ(fired.get(), serverThread);
    ASSERT_TRUE(arrives(ran));
    EXPECT_EQ(ran.get(), serverThread);
    EXPECT_TRUE(arrives(goneFromSlot));
    server.invoke([object] { object->deleteLater(); });
    EXPECT_TRUE(arrives(goneFromLoop));
}

TEST(ServerThreadTest, InvokeAfterTheLoopHasEndedFailsAtOnce)
{
    web::ServerThread server;
    server.loop().quit();
    // Calls made before the loop took the quit still run; none may wait for ever.
    bool refused = false;
    for (int attempt = 0; attempt < 1000 && !refused; ++attempt) {
        try {
            server.invoke([] { return 1; });
            std::this_thread::sleep_for(5ms);
        } catch (const std::runtime_error&) {
            refused = true;
        }
    }
    EXPECT_TRUE(refused);
}

}  // namespace
