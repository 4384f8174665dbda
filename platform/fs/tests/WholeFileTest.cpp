/*
 * Tests reading a whole file by a drive-letter path. A file within the limit comes back whole,
 * matched without regard to the case of its name. One over the limit raises OutOfMemory, and so
 * does a device that never ends. A missing file raises FileNotFound, and a folder raises
 * PathFileAccessError.
 */
#include "platform/fs/Drives.h"
#include "platform/fs/WholeFile.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::errorOf;
using testing_support::TestEnvironment;

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override { fs::resetDrives(); }

    TestEnvironment env;
};

TEST_F(WholeFile, ReadsAFileUpToTheLimit)
{
    env.writeFile(env.drive(u'C') + QStringLiteral("/four"), "1234");
    // A limit equal to the size is allowed: four bytes with a limit of 4.
    EXPECT_EQ(fs::readWholeFile(QStringLiteral("C:\\four"), 4), QByteArray("1234"));
    // "FOUR" finds the file written as "four", and a limit far above the size is fine.
    EXPECT_EQ(fs::readWholeFile(QStringLiteral("C:\\FOUR"), 100), QByteArray("1234"));
    env.writeFile(env.drive(u'C') + QStringLiteral("/empty"), {});
    // An empty file is read with a limit of 0 and yields an empty array.
    EXPECT_EQ(fs::readWholeFile(QStringLiteral("C:\\empty"), 0), QByteArray());
}

TEST_F(WholeFile, RefusesWhatIsLargerThanTheLimit)
{
    env.writeFile(env.drive(u'C') + QStringLiteral("/four"), "1234");
    try {
        // A limit of 3 for four bytes must throw before anything is returned.
        fs::readWholeFile(QStringLiteral("C:\\four"), 3);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::OutOfMemory);
        EXPECT_EQ(error.description(), QStringLiteral("Out of memory: C:\\four"));
    }
    // A device that never ends tells no size: it is read up to the limit and refused.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), env.drive(u'C') + QStringLiteral("/zero")));
    // The link to /dev/zero is read up to 1 MiB and then refused.
    EXPECT_EQ(errorOf([] { fs::readWholeFile(QStringLiteral("C:\\zero"), 1 << 20); }), rt::err::OutOfMemory);
}

TEST_F(WholeFile, MissingAndUnreadableFilesRaise)
{
    EXPECT_EQ(errorOf([] { fs::readWholeFile(QStringLiteral("C:\\missing"), 10); }), rt::err::FileNotFound);
    // The drive's root is a folder, so reading it fails with an access error, not not-found.
    EXPECT_EQ(errorOf([] { fs::readWholeFile(QStringLiteral("C:\\"), 10); }), rt::err::PathFileAccessError);
}

}  // namespace
