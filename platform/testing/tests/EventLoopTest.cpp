// The bounded event loop of the tests: the status the code under test ends it with, the bound
// when it never does, and a bound that goes with its call.

#include "platform/testing/EventLoop.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::EventLoopTimedOut;
using testing_support::execUntilExit;

// Ends the event loop with `status` once `after` has passed.
class LoopEnd {
public:
    LoopEnd(int status, std::chrono::milliseconds after)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [status] { QCoreApplication::exit(status); });
        timer_.start(after);
    }

private:
    QTimer timer_;
};

TEST(EventLoopTest, GivesTheStatusTheLoopWasEndedWith)
{
    const LoopEnd end(7, 0ms);
    EXPECT_EQ(execUntilExit(), 7);
}

TEST(EventLoopTest, TheBoundEndsALoopThatNothingElseEnds)
{
    EXPECT_EQ(execUntilExit(1ms), EventLoopTimedOut);
}

TEST(EventLoopTest, TheBoundGoesWithItsCall)
{
    {
        const LoopEnd end(3, 0ms);
        EXPECT_EQ(execUntilExit(10ms), 3);
    }
    // Runs well past the first call's bound.
    const LoopEnd end(4, 200ms);
    EXPECT_EQ(execUntilExit(), 4);
}

}  // namespace
