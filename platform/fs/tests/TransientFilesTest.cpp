#include "platform/fs/TransientFiles.h"

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <list>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::TestEnvironment;

// The folder of a test's files, open for the listing by name within it.
class TransientFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(folder);
        folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folderFd, 0);
    }
    void TearDown() override { ::close(folderFd); }

    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/work");
    int folderFd = -1;
};

// Every listed file goes, named by its full path or within an open folder; a file taken off the
// list stays, and so does one that was never made.
TEST_F(TransientFilesTest, DeletesWhatIsListedAndNothingElse)
{
    for (const char* name : {"by-path", "in-folder", "taken-off", "kept"})
        env.writeFile(folder + u'/' + QLatin1StringView(name), "x");
    {
        const fs::TransientFile byPath(AT_FDCWD, QFile::encodeName(folder + QStringLiteral("/by-path")));
        const fs::TransientFile inFolder(folderFd, "in-folder");
        const fs::TransientFile neverMade(folderFd, "never-made");
        { const fs::TransientFile takenOff(folderFd, "taken-off"); }
        fs::deleteTransientFiles();
    }
    EXPECT_EQ(files(), (QStringList{u"kept"_qs, u"taken-off"_qs}));
}

// However many files are listed at once, each of them goes.
TEST_F(TransientFilesTest, ListsEveryFileOfManyAtOnce)
{
    std::list<fs::TransientFile> listed;
    for (int i = 0; i < 40; ++i) {
        const QByteArray name = "file-" + QByteArray::number(i);
        env.writeFile(folder + u'/' + QString::fromLatin1(name), "x");
        listed.emplace_back(folderFd, name);
    }
    fs::deleteTransientFiles();
    EXPECT_EQ(files(), QStringList());
}

// While one thread lists and unlists two names by turns in the same place, deleting the listed
// files on another thread deletes only files of those names, never one whose name is part of
// each (what a name half written over the other reads as).
TEST_F(TransientFilesTest, NeverDeletesAHalfWrittenName)
{
    constexpr int Length = 64;
    const QByteArray first(Length, 'a');
    const QByteArray second(Length, 'b');
    for (int split = 1; split < Length; ++split) {
        env.writeFile(folder + u'/' + QString::fromLatin1(first.left(split) + second.mid(split)), "x");
        env.writeFile(folder + u'/' + QString::fromLatin1(second.left(split) + first.mid(split)), "x");
    }
    const QStringList mixed = files();
    ASSERT_EQ(mixed.size(), 2 * (Length - 1));

    std::atomic<bool> stop{false};
    std::thread relisting([&] {
        while (!stop.load()) {
            { const fs::TransientFile listed(folderFd, first); }
            { const fs::TransientFile listed(folderFd, second); }
        }
    });
    QElapsedTimer elapsed;
    elapsed.start();
    for (int round = 0; round < 200000 && elapsed.elapsed() < 3000; ++round)
        fs::deleteTransientFiles();
    stop.store(true);
    relisting.join();
    QStringList deleted;
    for (const QString& name : mixed) {
        if (!QFile::exists(folder + u'/' + name))
            deleted << name;
    }
    EXPECT_EQ(deleted, QStringList());
}

// A listed folder goes once the listed files in it are gone, whatever order they were listed in;
// one that still holds something else stays.
TEST(TransientFiles, DeletesAListedFolderOnceItIsEmpty)
{
    testing_support::TestEnvironment env;
    const QString emptied = env.root() + QStringLiteral("/emptied");
    const QString kept = env.root() + QStringLiteral("/kept");
    env.writeFile(emptied + QStringLiteral("/package"), "x");
    env.writeFile(kept + QStringLiteral("/other"), "x");
    {
        const fs::TransientFile emptiedFolder(AT_FDCWD, QFile::encodeName(emptied));
        const fs::TransientFile package(AT_FDCWD, QFile::encodeName(emptied + QStringLiteral("/package")));
        const fs::TransientFile keptFolder(AT_FDCWD, QFile::encodeName(kept));
        fs::deleteTransientFiles();
    }
    EXPECT_FALSE(QFile::exists(emptied));
    EXPECT_TRUE(QFile::exists(kept + QStringLiteral("/other")));
}

}  // namespace
