/*
 * Tests a save file that streams into place. The target keeps its old bytes until commit replaces
 * them whole. Once a write is refused, later writes and the commit are refused too, and the old
 * target survives. A file dropped without commit leaves nothing behind. Each test writes 1 MiB
 * parts through writeParts, then checks the target's bytes and the folder listing, which takes in
 * hidden files so a leftover temporary would show.
 */
#include "platform/fs/StreamedSaveFile.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

class StreamedSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folderPath)); }
    QString target() const { return folderPath + QStringLiteral("/target.bin"); }
    // Hidden files are listed too, so a hidden leftover beside the target fails the listing
    // checks.
    QStringList folder() const { return QDir(folderPath).entryList(QDir::Files | QDir::Hidden); }

    // Parts of 1 MiB, each filled with its own byte, written until `mebibytes` or a refusal.
    static QByteArray writeParts(fs::StreamedSaveFile& file, int mebibytes, bool& allTaken)
    {
        QByteArray whole;
        allTaken = true;
        for (int i = 0; i < mebibytes && allTaken; ++i) {
            // Part 0 is 1,048,576 'a' bytes, part 1 'b', and part 26 wraps back to 'a', so a
            // dropped or reordered part changes the bytes.
            const QByteArray part(1 << 20, char('a' + i % 26));
            allTaken = file.write(part);
            // The part is added even when refused, so the result is what was offered, not what was
            // kept.
            whole += part;
        }
        return whole;
    }

    TestEnvironment env;
    const QString folderPath = env.root() + QStringLiteral("/out");
};

TEST_F(StreamedSaveFileTest, TargetIsReplacedOnlyWholeAtTheCommit)
{
    for (const int mebibytes : {0, 1, 20}) {   // nothing, less than a sync step, several steps
        SCOPED_TRACE(mebibytes);
        env.writeFile(target(), "old");
        fs::StreamedSaveFile file(target());
        bool allTaken = false;
        const QByteArray whole = writeParts(file, mebibytes, allTaken);
        EXPECT_TRUE(allTaken);
        // The target still reads "old" after every write, for all three counts including zero.
        EXPECT_EQ(TestEnvironment::readFile(target()), QByteArray("old"));

        EXPECT_TRUE(file.commit());
        EXPECT_TRUE(TestEnvironment::readFile(target()) == whole);
        // After the commit only the target is in the folder: no temporary remains beside it.
        EXPECT_EQ(folder(), QStringList {QStringLiteral("target.bin")});
    }
}

TEST_F(StreamedSaveFileTest, FileThatCannotBeWrittenWholeLeavesTheOldTargetAlone)
{
    // A file size limit stands in for a full disk, before the first sync and after a few.
    for (const rlim_t diskBytes : {rlim_t(100'000), rlim_t(20 << 20)}) {
        SCOPED_TRACE(diskBytes);
        env.writeFile(target(), "old");
        {
            fs::StreamedSaveFile file(target());
            bool allTaken = true;
            {
                const testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, diskBytes);
                writeParts(file, 30, allTaken);
            }
            EXPECT_FALSE(allTaken);
            EXPECT_FALSE(file.write("more")) << "a file with a hole in it went on";
            EXPECT_FALSE(file.commit());
            EXPECT_EQ(folder(), QStringList {QStringLiteral("target.bin")});
        }
        // Even once the file object is gone, the failed file has not touched the old target.
        EXPECT_EQ(TestEnvironment::readFile(target()), QByteArray("old"));
    }
}

TEST_F(StreamedSaveFileTest, FileNeverCommittedLeavesNothing)
{
    {
        fs::StreamedSaveFile file(target());
        bool allTaken = false;
        writeParts(file, 10, allTaken);
        EXPECT_TRUE(allTaken);
    }
    // Dropping an uncommitted file leaves the folder empty: neither a target nor a temporary.
    EXPECT_EQ(folder(), QStringList());
}

}  // namespace
