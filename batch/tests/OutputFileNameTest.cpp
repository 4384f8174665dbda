// Output file names made from case data: a name that something other than a file holds.

#include "batch/OutputFileName.h"

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

TEST(OutputFileName, OnlySomethingOtherThanAFileTakesAName)
{
    const TestEnvironment env;
    env.writeFile(env.drive('C') + QStringLiteral("/Out/file.xml"), "x");
    QDir().mkpath(env.drive('C') + QStringLiteral("/Out/folder.xml"));
    EXPECT_TRUE(OutputFileName::isTakenByOtherThanAFile(QStringLiteral("C:\\Out\\folder.xml")));
    EXPECT_FALSE(OutputFileName::isTakenByOtherThanAFile(QStringLiteral("C:\\Out\\file.xml")));
    EXPECT_FALSE(OutputFileName::isTakenByOtherThanAFile(QStringLiteral("C:\\Out\\none.xml")));
    EXPECT_FALSE(OutputFileName::isTakenByOtherThanAFile(QStringLiteral("Q:\\Out\\folder.xml")));
}

}  // namespace
