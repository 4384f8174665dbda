// What a server program sets for its whole process at its start, and that the server's classes
// leave the process as they found it.

#include "web_server/EventLoop.h"
#include "web_server/Listener.h"
#include "web_server/ProcessSetup.h"

#include "platform/testing/ResourceLimit.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// SIGPIPE's disposition set for the length of a scope.
class PipeSignal {
public:
    // The constructor saves the whole prior sigaction before std::signal installs the handler, so
    // the destructor puts back the old flags and mask as well as the old handler; the comma only
    // sequences the two calls.
    explicit PipeSignal(void (*handler)(int)) { sigaction(SIGPIPE, nullptr, &old_), std::signal(SIGPIPE, handler); }
    ~PipeSignal() { sigaction(SIGPIPE, &old_, nullptr); }
    PipeSignal(const PipeSignal&) = delete;
    PipeSignal& operator=(const PipeSignal&) = delete;

    // Reads the disposition without changing it (the new action is null), so a test can compare
    // the result with SIG_IGN, SIG_DFL or a function's address.
    static void (*current())(int)
    {
        struct sigaction now {};
        sigaction(SIGPIPE, nullptr, &now);
        return now.sa_handler;
    }

private:
    struct sigaction old_ {};
};

// A handler of the test's own, whose address shows that ignoreBrokenPipes left an installed
// handler in place.
void ownHandler(int) {}

// The soft limit is the one that opening descriptors is held to; the hard limit is the highest
// value the soft one can be raised to.
rlim_t softDescriptorLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

rlim_t hardDescriptorLimit()
{
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_max;
}

// Each block restores SIGPIPE's disposition when it ends. From SIG_DFL the call must switch to
// SIG_IGN, but with a handler installed it must keep that handler.
TEST(ProcessSetupTest, BrokenPipesAreIgnoredUnlessTheProcessHandlesThem)
{
    {
        const PipeSignal unset(SIG_DFL);
        web::ignoreBrokenPipes();
        EXPECT_EQ(PipeSignal::current(), SIG_IGN);
    }
    {
        const PipeSignal handled(ownHandler);
        web::ignoreBrokenPipes();
        EXPECT_EQ(PipeSignal::current(), &ownHandler);
    }
}

TEST(ProcessSetupTest, DescriptorLimitIsRaisedToTheHardLimit)
{
    // The soft limit cannot go above the hard one, so with a hard limit of 64 or less the soft one
    // could not start below it and a raise would not show.
    if (hardDescriptorLimit() <= 64)
        GTEST_SKIP() << "hard limit too low to lower the soft one";
    const testing_support::ResourceLimit low(RLIMIT_NOFILE, 64);

    web::raiseDescriptorLimit();

    EXPECT_EQ(softDescriptorLimit(), hardDescriptorLimit());
}

// Building an event loop and a listener and calling init must change neither the descriptor limit
// nor SIGPIPE; only the ProcessSetup functions may.
TEST(ProcessSetupTest, AListeningServerChangesNeitherForTheProcess)
{
    if (hardDescriptorLimit() <= 64)
        GTEST_SKIP() << "hard limit too low to lower the soft one";
    const testing_support::ResourceLimit low(RLIMIT_NOFILE, 64);
    const PipeSignal unset(SIG_DFL);

    web::EventLoop loop;
    web::ListenerSettings settings;
    settings.bindAddress = QHostAddress(QHostAddress::LocalHost);
    // The subclass answers nothing, because only what init does to the process is checked.
    struct Silent final : web::Listener {
        using Listener::Listener;
        void processRequest(qint16) override {}
    } listener(loop, settings);
    qint16 anyPort = 0;
    ASSERT_TRUE(listener.init(anyPort));

    EXPECT_EQ(softDescriptorLimit(), rlim_t(64));
    EXPECT_EQ(PipeSignal::current(), SIG_DFL);
}

}  // namespace
