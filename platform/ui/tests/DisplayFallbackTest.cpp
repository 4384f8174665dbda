// A program whose display cannot be used runs unattended and says why in one line: here the X
// platform plugin does not load, as when a library it needs is missing, so the line names the
// plugin and the loader's reason rather than an unreachable display.

#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DisplayFallbackTest, APlatformPluginThatDoesNotLoadIsNamedNotTheDisplay)
{
    // A broken copy of the library that only the X platform plugin needs, found before the real one.
    const testing_support::TestEnvironment env;
    const QString broken = env.writeFile(env.root() + QStringLiteral("/lib/libQt6XcbQpa.so.6"), "");
    const QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TANDREL_UI", "QT_LOGGING_RULES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), env.root() + QStringLiteral("/lib"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(testing_support::TestEnvironment::builtProgram(QStringLiteral("platform_ui_probe")),
                {QStringLiteral("Update"), QStringLiteral("Install now?")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), int(ui::Button::No));
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("platform_ui_probe: the display at DISPLAY=:0 cannot be used: "
                                                   "the X platform plugin does not load: ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(broken)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("; running unattended, without windows"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Update: Install now?"));
}

}  // namespace
