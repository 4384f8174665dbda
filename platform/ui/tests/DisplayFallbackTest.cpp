// A program whose DISPLAY cannot be used runs unattended as without a display, and says why in
// one line instead of Qt's notices and abort: that no server answers there (here a closed port on
// 127.0.0.1), or else what failed, such as the X platform plugin that does not load for want of a
// library (here a broken copy of the library only that plugin needs, found before the real one).

#include "platform/testing/CaseName.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

struct FallbackCase {
    const char* name;
    bool pluginBroken;
    // The line, %1 standing for the display and %2 for the broken library, as a pattern.
    const char* line;
};

class DisplayFallbackTest : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(DisplayFallbackTest, TheProgramRunsUnattendedAndSaysWhy)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    ASSERT_GT(closed.serverPort(), 6000);
    const QString display = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort() - 6000);   // X listens on 6000 + n
    closed.close();
    const TestEnvironment env;
    const QString broken = env.root() + QStringLiteral("/lib/libQt6XcbQpa.so.6");
    const QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TANDREL_UI", "QT_LOGGING_RULES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (GetParam().pluginBroken) {
        env.writeFile(broken, "");
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), env.root() + QStringLiteral("/lib"));
    }
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(TestEnvironment::builtProgram(QStringLiteral("platform_ui_probe")),
                {QStringLiteral("Update"), QStringLiteral("Install now?")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), int(ui::Button::No));
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    const QRegularExpression line(QRegularExpression::anchoredPattern(
        QString::fromLatin1(GetParam().line)
            .replace(QStringLiteral("%1"), QRegularExpression::escape(display))
            .replace(QStringLiteral("%2"), QRegularExpression::escape(broken))));
    EXPECT_TRUE(line.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Update: Install now?"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DisplayFallbackTest,
    ::testing::Values(
        FallbackCase{"no_server", false,
                     R"(platform_ui_probe: no display server answers at DISPLAY=%1; running unattended, without windows)"},
        FallbackCase{"plugin_without_its_library", true,
                     R"(platform_ui_probe: the display at DISPLAY=%1 cannot be used: the X platform plugin does not load: )"
                     R"(%2: .+; running unattended, without windows)"}),
    testing_support::ByName());

}  // namespace
