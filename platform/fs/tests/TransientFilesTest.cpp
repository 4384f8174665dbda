#include "platform/fs/TransientFiles.h"

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Every listed file goes, named by its full path or within an open folder; a file taken off the
// list stays, and so does one that was never made.
TEST(TransientFiles, DeletesWhatIsListedAndNothingElse)
{
    testing_support::TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/work");
    for (const char* name : {"by-path", "in-folder", "taken-off", "kept"})
        env.writeFile(folder + u'/' + QLatin1StringView(name), "x");
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    {
        const fs::TransientFile byPath(AT_FDCWD, QFile::encodeName(folder + QStringLiteral("/by-path")));
        const fs::TransientFile inFolder(folderFd, "in-folder");
        const fs::TransientFile neverMade(folderFd, "never-made");
        { const fs::TransientFile takenOff(folderFd, "taken-off"); }
        fs::deleteTransientFiles();
    }
    ::close(folderFd);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{u"kept"_qs, u"taken-off"_qs}));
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
