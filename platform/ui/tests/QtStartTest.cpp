// A program's start readies Qt so that it has nothing to tell: the runtime folder made where the
// session names none (and only a private one used), and only Qt's warnings of a window manager's
// work left undone dropped from its messages.

#include "platform/testing/TestEnvironment.h"
#include "platform/ui/QtStart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::TestEnvironment;

// The folder that Qt falls back to in the test's own temporary folder, and the process's
// runtime folder and temporary folder given back when the test ends.
class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(env.root()).mkdir(QStringLiteral("tmp"));
        qputenv("TMPDIR", QFile::encodeName(env.root() + QStringLiteral("/tmp")));
        qunsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        qunsetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    }

    static QString userName() { return QFile::decodeName(::getpwuid(::geteuid())->pw_name); }

    TestEnvironment env;
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = env.root() + QStringLiteral("/tmp/runtime-") + userName();
};

TEST_F(RuntimeFolderTest, AMissingFolderIsMadePrivateAndNamed)
{
    ui::provideRuntimeFolder();
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), folder);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
}

TEST_F(RuntimeFolderTest, ANamedFolderStays)
{
    qputenv("XDG_RUNTIME_DIR", "/run/user/elsewhere");
    ui::provideRuntimeFolder();
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/elsewhere"));
    EXPECT_FALSE(QFile::exists(folder));
}

const QFile::Permissions Private = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

void makeFolder(const QString& path, QFile::Permissions permissions)
{
    QDir().mkdir(path);
    QFile::setPermissions(path, permissions);
}

struct FoundCase {
    const char* name;
    std::function<void(const QString& folder)> make;
    bool used;
};

void PrintTo(const FoundCase& found, std::ostream* os) { *os << found.name; }

class FoundRuntimeFolderTest : public RuntimeFolderTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(FoundRuntimeFolderTest, IsUsedOnlyWhenItIsTheUsersPrivateFolder)
{
    GetParam().make(folder);
    const QFile::Permissions before = QFile::permissions(folder);
    ui::provideRuntimeFolder();
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), GetParam().used ? folder : QString());
    EXPECT_EQ(QFile::permissions(folder), before) << "left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FoundRuntimeFolderTest,
    ::testing::Values(
        FoundCase{"private_folder", [](const QString& folder) { makeFolder(folder, Private); }, true},
        FoundCase{"folder_others_may_enter",
                  [](const QString& folder) { makeFolder(folder, Private | QFile::ReadOther | QFile::ExeOther); }, false},
        FoundCase{"link_to_a_private_folder",
                  [](const QString& folder) {
                      makeFolder(folder + QStringLiteral(".target"), Private);
                      QFile::link(folder + QStringLiteral(".target"), folder);
                  },
                  false},
        FoundCase{"file",
                  [](const QString& folder) {
                      QFile file(folder);
                      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// A program on the offscreen platform, with no runtime folder named, writes its message box and
// nothing of Qt's.
TEST_F(RuntimeFolderTest, AProgramWithoutADisplayOrARuntimeFolderWritesOnlyItsOwnLines)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TANDREL_UI", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(TestEnvironment::builtProgram(QStringLiteral("platform_ui_probe")),
                {QStringLiteral("Update"), QStringLiteral("Install now?")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.readAllStandardError(), QByteArray("Update: Install now?\n"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// What the filter passes on reaches the handler that was there before it.
QStringList passedOn;

void keep(QtMsgType, const QMessageLogContext&, const QString& message) { passedOn.append(message); }

TEST(QtMessageFilterTest, DropsOnlyTheWarningsOfAWindowManagersWorkLeftUndone)
{
    passedOn.clear();
    qInstallMessageHandler(keep);
    ui::installQtMessageFilter();
    for (const char* undone : {"This plugin does not support raise()", "This plugin does not support lower()",
                               "This plugin does not support propagateSizeHints()",
                               "This plugin does not support grabbing the keyboard",
                               "This plugin does not support grabbing the mouse"})
        qWarning("%s", undone);
    qCritical("This plugin does not support raise()");
    qWarning("This plugin does not support raise() of windows");
    qWarning("Something went wrong");
    // Qt's own handler again, behind the filter, as the test main left it.
    qInstallMessageHandler(nullptr);
    ui::installQtMessageFilter();
    EXPECT_EQ(passedOn, (QStringList{QStringLiteral("This plugin does not support raise()"),
                                     QStringLiteral("This plugin does not support raise() of windows"),
                                     QStringLiteral("Something went wrong")}));
}

}  // namespace
