// Every program and tool answers --help with its usage on standard output and status 0, and does
// nothing else.

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

// Each instance gets one program's name from the list below and a fresh TestEnvironment whose root
// is the working folder.
class UsageTest : public ::testing::TestWithParam<const char*> {
protected:
    TestEnvironment env;
};

TEST_P(UsageTest, HelpPrintsTheUsageOnStandardOutput)
{
    const QString name = QString::fromLatin1(GetParam());
    QProcess program;
    program.setWorkingDirectory(env.root());
    program.start(TestEnvironment::builtProgram(name), {QStringLiteral("--help")});
    // A program that waits instead of printing its usage fails here after 60 s rather than hanging
    // the suite.
    ASSERT_TRUE(program.waitForFinished(60000)) << GetParam();
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    // Without a multiline option, ^ anchors at the start of the whole output, so the usage must
    // come first. \s+ spans line breaks, so both "usage: brisk-encode PLAIN" and "Usage:" followed
    // by a line break and "tandrel-reg query" match.
    const QRegularExpression usageLine(QStringLiteral("^usage:\\s+") + QRegularExpression::escape(name) + QStringLiteral("\\s"),
                                       QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(usageLine.match(out).hasMatch()) << out.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("usage"), Qt::CaseInsensitive)) << err.toStdString();
    // Nothing was run, written or registered.
    EXPECT_FALSE(QFile::exists(env.registryFile()));
    EXPECT_EQ(QDir(env.root()).entryList(QDir::Files), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Programs, UsageTest,
                         ::testing::Values("SysRefresh", "KVBatch", "tandrel-reg", "tandrel-regsvr", "brisk-encode",
                                           "tandrel-scramble", "tandrel-sign", "tandrel-runonce"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // tandrel-reg becomes tandrel_reg.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
