// When a request is given up, as a function of the wall clock at its start: whole seconds are
// counted, so the wait lies between the time-out and one second more.

#include "platform/http/HttpGet.h"

#include <gtest/gtest.h>

TEST(GiveUp, TheSecondCountSinceTheStartPassesTheTimeOut)
{
    const struct {
        qint64 start;
        int timeoutSeconds;
        qint64 givenUp;
    } table[] = {
        {1'000'000, 1, 1'002'000},    // started on the second: two whole seconds
        {1'000'999, 1, 1'002'000},    // started at its end: just over one
        {1'000'500, 0, 1'001'000},
        {1'000'500, 60, 1'061'000},
        {1'000'500, -1, 1'000'000},   // before the start: at once
        {1'000'500, -7, 1'000'000},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.start << " + " << row.timeoutSeconds << " s");
        EXPECT_EQ(http::giveUpMSecsSinceEpoch(row.start, row.timeoutSeconds), row.givenUp);
    }
}
