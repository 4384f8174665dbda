// SIGTERM and SIGINT as a call on the event loop: none is lost, none blocks the process or
// changes what it was doing, and without the channel they keep their default action.

#include "forms_viewer/ExitSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using SignalHandler = void (*)(int);

SignalHandler actionOf(int signal)
{
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

}  // namespace

TEST(ExitSignals, ABurstOfSignalsNeitherBlocksNorChangesErrnoAndReachesTheLoop)
{
    int calls = 0;
    ExitSignals channel([&calls] { ++calls; });
    ASSERT_NE(actionOf(SIGTERM), SIG_DFL);
    // Far more than the channel holds before the loop reads it.
    for (int i = 0; i < 5000; ++i) {
        errno = EDOM;
        std::raise(i % 2 == 0 ? SIGTERM : SIGINT);
        ASSERT_EQ(errno, EDOM) << "after signal " << i;
    }
    const QDeadlineTimer deadline(10000);
    while (calls == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(calls, 1);
}

TEST(ExitSignals, WithoutAChannelTheSignalsKeepTheirDefaultAction)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check an object's type";
#endif
    ASSERT_EQ(actionOf(SIGTERM), SIG_DFL);
    // The lowest free descriptor: with the limit there, the process can make none.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    bool called = false;
    {
        ExitSignals channel([&called] { called = true; });
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        EXPECT_EQ(actionOf(SIGTERM), SIG_DFL);
        EXPECT_EQ(actionOf(SIGINT), SIG_DFL);
    }
    EXPECT_EQ(actionOf(SIGTERM), SIG_DFL);
    EXPECT_FALSE(called);
}

TEST(ExitSignals, TheirEndGivesTheSignalsTheirDefaultActionBack)
{
    {
        ExitSignals channel([] {});
        EXPECT_NE(actionOf(SIGTERM), SIG_DFL);
        EXPECT_NE(actionOf(SIGINT), SIG_DFL);
    }
    EXPECT_EQ(actionOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(actionOf(SIGINT), SIG_DFL);
}
