// A failing check shows Qt's text types as text.

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(PrintingTest, QtTextTypesPrintAsTheirText)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Жлиб \"x\"")), "\"Жлиб \"x\"\"");
    EXPECT_EQ(::testing::PrintToString(QByteArray("a\r\n\"\\\xff", 6)), "\"a\\x0D\\x0A\\x22\\x5C\\xFF\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{QStringLiteral("a"), QString()}), "{\"a\", \"\"}");
}

}  // namespace
