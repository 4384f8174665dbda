/*
 * Checks whyOthersMayChange and privateDataFolder. whyOthersMayChange returns an empty string when
 * only this user and root can change a file and every folder above it; otherwise it returns a
 * sentence naming the path and the reason. privateDataFolder makes a per-name folder under
 * XDG_DATA_HOME. Each parameterised case builds above/lib/component.so in a fresh TestEnvironment
 * and sets the modes and the folder owner before asking. Links on the way are judged like folders,
 * by where they sit and who owns them.
 */
#include "platform/fs/PrivatePlaces.h"

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::TestEnvironment;

// Records a fatal failure if chmod reports an error.
void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

struct PlaceCase {
    const char* name;
    mode_t fileMode;
    mode_t folderMode;        // of the file's own folder
    mode_t aboveMode;         // of the folder above it
    uid_t folderOwner;
    const char* refusedPart;  // what the refusal names, after the path; empty when no one else may change it
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PrivatePlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PrivatePlaceTest, OnlyThisUserAndRootMayChangeTheFileOrAnyFolderAboveIt)
{
    const PlaceCase& c = GetParam();
    TestEnvironment env;
    const QString above = env.root() + QStringLiteral("/above");
    const QString folder = above + QStringLiteral("/lib");
    const QString file = env.writeFile(folder + QStringLiteral("/component.so"), "code");
    setMode(file, c.fileMode);
    setMode(folder, c.folderMode);
    setMode(above, c.aboveMode);
    // Giving the folder to another uid needs the privilege to change owners; gid_t(-1) leaves the
    // group as it is.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.folderOwner, gid_t(-1)), 0);

    const QString why = fs::whyOthersMayChange(file);
    // Each case expects either no reason at all or one that contains refusedPart, which follows
    // the path in the message.
    if (*c.refusedPart == '\0') {
        EXPECT_EQ(why, QString());
    } else {
        EXPECT_TRUE(why.contains(QLatin1String(c.refusedPart))) << why.toStdString();
    }
}

constexpr uid_t Root = 0;
constexpr uid_t Nobody = 65534;

// Group write counts as much as write by all. A sticky folder open to all is accepted above the
// file's folder but refused as that folder itself. Modes are printed as four octal digits, such as
// 0666 and 1777.
INSTANTIATE_TEST_SUITE_P(
    Places, PrivatePlaceTest,
    ::testing::Values(PlaceCase{"private", 0644, 0755, 0700, Root, ""},
                      // Others may add to a shared sticky folder above, but replace nothing of ours.
                      PlaceCase{"below_a_shared_sticky_folder", 0644, 0700, 01777, Root, ""},
                      PlaceCase{"file_writable_by_all", 0666, 0755, 0700, Root, "component.so may be written by others (mode 0666)"},
                      PlaceCase{"file_writable_by_its_group", 0664, 0755, 0700, Root, "component.so may be written by others (mode 0664)"},
                      PlaceCase{"in_a_shared_sticky_folder", 0644, 01777, 0700, Root, "/lib may be written by others (mode 1777)"},
                      PlaceCase{"below_a_folder_writable_by_all", 0644, 0755, 0777, Root, "/above may be written by others (mode 0777)"},
                      PlaceCase{"in_a_folder_of_another_user", 0644, 0755, 0700, Nobody, "/lib belongs to another user (uid 65534)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A link that another user may change or replace decides what the path names.
TEST(PrivatePlaces, ALinkOnTheWayCountsAsMuchAsWhereItLeads)
{
    TestEnvironment env;
    const QString file = env.writeFile(env.root() + QStringLiteral("/lib/component.so"), "code");
    const QString shared = env.root() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    setMode(shared, 0777);
    const QString link = shared + QStringLiteral("/lib");
    ASSERT_TRUE(QFile::link(env.root() + QStringLiteral("/lib"), link));
    EXPECT_EQ(fs::whyOthersMayChange(file), QString());
    // The same file reached through a link that sits in a 0777 folder is refused, and the message
    // names that folder, not the link's target.
    EXPECT_EQ(fs::whyOthersMayChange(link + QStringLiteral("/component.so")), shared + QStringLiteral(" may be written by others (mode 0777)"));

    const QString ownLink = env.root() + QStringLiteral("/own");
    ASSERT_TRUE(QFile::link(env.root() + QStringLiteral("/lib"), ownLink));
    EXPECT_EQ(fs::whyOthersMayChange(ownLink + QStringLiteral("/component.so")), QString());
    // lchown changes the link itself, not lib; once another uid owns the link, the path is refused
    // under the link's own path.
    ASSERT_EQ(::lchown(QFile::encodeName(ownLink).constData(), 65534, gid_t(-1)), 0);
    EXPECT_EQ(fs::whyOthersMayChange(ownLink + QStringLiteral("/component.so")),
              ownLink + QStringLiteral(" belongs to another user (uid 65534)"));
}

TEST(PrivatePlaces, AMissingFileIsNoPlaceToTrust)
{
    TestEnvironment env;
    const QString missing = env.root() + QStringLiteral("/missing.so");
    // A missing file is refused too, with its path followed by cannot be found.
    EXPECT_EQ(fs::whyOthersMayChange(missing), missing + QStringLiteral(" cannot be found"));
}

TEST(PrivatePlaces, TheDataFolderIsMadeForThisUserAloneAndRefusedWhenOthersMayWriteIt)
{
    TestEnvironment env;
    QString why;
    const QString folder = fs::privateDataFolder(QStringLiteral("player"), &why);
    EXPECT_EQ(why, QString());
    EXPECT_EQ(folder, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/tandrel/player"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    // The folder is made with owner-only access, 0700.
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    setMode(folder, 0777);
    // Once others may write it, the folder is refused: the result is empty and the reason is in
    // why.
    EXPECT_EQ(fs::privateDataFolder(QStringLiteral("player"), &why), QString());
    EXPECT_EQ(why, folder + QStringLiteral(" may be written by others (mode 0777)"));
}

}  // namespace
