/*
 * Tests how the Windows folder is named. A TANDREL_WINDIR set to a host path on drive C comes back
 * as a C: path, with ".." and a trailing slash resolved. One already given as a drive path comes
 * back as it is. Without the setting, the folder is "windows" beside the registry store, and it is
 * created on disk.
 */
#include "platform/fs/WindowsFolder.h"

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

class WindowsFolderTest : public ::testing::Test {
protected:
    // Host path of `rest` under drive C's root, as the environment variables take it.
    QString onC(const QString& rest) const { return env.drive('C') + u'/' + rest; }

    TestEnvironment env;
};

TEST_F(WindowsFolderTest, NamesTheSettingThroughTheDrives)
{
    QDir().mkpath(onC(QStringLiteral("WINNT")));
    qputenv("TANDREL_WINDIR", onC(QStringLiteral("WINNT")).toLocal8Bit());
    EXPECT_EQ(fs::windowsFolder(), QStringLiteral("C:\\WINNT"));
    qputenv("TANDREL_WINDIR", onC(QStringLiteral("WINNT/../WINNT/")).toLocal8Bit());
    EXPECT_EQ(fs::windowsFolder(), QStringLiteral("C:\\WINNT"));
    qputenv("TANDREL_WINDIR", "D:\\Windows");
    EXPECT_EQ(fs::windowsFolder(), QStringLiteral("D:\\Windows"));
}

TEST_F(WindowsFolderTest, DefaultsToAFolderBesideTheRegistryStore)
{
    qunsetenv("TANDREL_WINDIR");
    qputenv("TANDREL_REGISTRY", onC(QStringLiteral("Store/registry.db")).toLocal8Bit());
    EXPECT_EQ(fs::windowsFolder(), QStringLiteral("C:\\Store\\windows"));
    EXPECT_TRUE(QFileInfo(onC(QStringLiteral("Store/windows"))).isDir());
}

}  // namespace
