// Header dates: the fixed English form in GMT whatever the zone, and one clock reading for the
// Date and Expires of a reply.

#include "web_server/HttpDate.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

TEST(HttpDateTest, EnglishNamesTwoDigitFieldsInGmt)
{
    struct Case {
        QDateTime moment;
        const char* text;
    };
    const Case cases[] = {
        {QDateTime(QDate(2004, 1, 5), QTime(13, 45, 10), QTimeZone::utc()), "Mon, 05 Jan 2004 13:45:10 GMT"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), QTimeZone::utc()), "Fri, 31 Dec 1999 23:59:59 GMT"},
        {QDateTime(QDate(2024, 7, 1), QTime(0, 0, 0), QTimeZone::utc()), "Mon, 01 Jul 2024 00:00:00 GMT"},
        // A moment given in another zone is written as the same moment in GMT.
        {QDateTime(QDate(2024, 7, 1), QTime(2, 30, 0), QTimeZone(7200)), "Mon, 01 Jul 2024 00:30:00 GMT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::httpDate(c.moment), QByteArray(c.text));
}

TEST(HttpDateTest, ExpiresIsOneSecondAfterDate)
{
    qint64 now = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), QTimeZone::utc()).toSecsSinceEpoch();
    web::ReplyClock clock([&now] { return now; });

    const auto first = clock.now();
    EXPECT_EQ(first.date, QByteArray("Sun, 31 Dec 2023 23:59:59 GMT"));
    EXPECT_EQ(first.expires, QByteArray("Mon, 01 Jan 2024 00:00:00 GMT"));
    EXPECT_EQ(first.second, now);

    ++now;
    EXPECT_EQ(clock.now().date, QByteArray("Mon, 01 Jan 2024 00:00:00 GMT"));
    EXPECT_EQ(clock.now().expires, QByteArray("Mon, 01 Jan 2024 00:00:01 GMT"));
}

}  // namespace
