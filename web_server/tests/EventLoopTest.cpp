// The server thread's loop: calls from other threads, timers, and failures that stay contained.

#include "web_server/ServerThread.h"

#include "platform/error/RuntimeError.h"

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
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ticks.load(), stopped);
    EXPECT_EQ(server.invoke([] { return 1; }), 1);  // still serving
}

}  // namespace
