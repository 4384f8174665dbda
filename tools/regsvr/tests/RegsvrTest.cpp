/*
 * Tests tandrel-regsvr through runRegsvr, which gives the exit code and the raw bytes of both
 * outputs. It uses a test component library, a missing file, a text file and a real library that
 * lacks the exports. Registration is judged by whether com::createObject can make
 * "TandrelTest.Thing" afterwards.
 */
#include "platform/com/Com.h"
#include "platform/com/tests/RegsvrRun.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A RuntimeError from createObject counts as not created, the same as a null result.
bool created()
{
    try {
        return com::createObject(QStringLiteral("TandrelTest.Thing")) != nullptr;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

TEST(RegsvrTest, RegistersAndUnregistersSayingSo)
{
    testing_support::TestEnvironment environment;
    const QString library = QStringLiteral(TEST_COMPONENT);
    RegsvrRun run = runRegsvr({library});
    EXPECT_EQ(run.exitCode, 0);
    // The success line names the absolute path, compared in the local 8-bit encoding.
    EXPECT_EQ(run.out, "DllRegisterServer in " + library.toLocal8Bit() + " succeeded.\n");
    EXPECT_EQ(run.err, QByteArray());
    EXPECT_TRUE(created());

    // "-U", the dash form in upper case, works the same as /u.
    run = runRegsvr({QStringLiteral("-U"), library});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "DllUnregisterServer in " + library.toLocal8Bit() + " succeeded.\n");
    EXPECT_FALSE(created());
}

TEST(RegsvrTest, FailuresExitNonZeroNamingTheLibraryUnlessSilent)
{
    testing_support::TestEnvironment environment;
    const QString missing = environment.root() + QStringLiteral("/missing.so");
    const QString notALibrary = environment.writeFile(environment.root() + QStringLiteral("/text.so"), "text");
    for (const QString& library : {missing, notALibrary}) {
        RegsvrRun run = runRegsvr({library});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, QByteArray());
        EXPECT_TRUE(run.err.startsWith("tandrel-regsvr: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(library.toLocal8Bit())) << run.err.toStdString();

        // With /s, a failure still exits with 1 but writes nothing to either output.
        run = runRegsvr({QStringLiteral("/s"), QStringLiteral("/u"), library});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out + run.err, QByteArray());
    }
}

TEST(RegsvrTest, AFileWithoutTheExportsIsRefused)
{
    testing_support::TestEnvironment environment;
    // The Qt core library is a real shared library without DllRegisterServer, so the error must
    // name that export.
    const RegsvrRun run = runRegsvr({QStringLiteral(QT_CORE_LIBRARY)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("DllRegisterServer")) << run.err.toStdString();
}

TEST(RegsvrTest, UsageErrors)
{
    // No library, two libraries, or an option alone each exit with 2 and leave standard output
    // empty.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("a.so"), QStringLiteral("b.so")},
                                         QStringList{QStringLiteral("/s")}}) {
        const RegsvrRun run = runRegsvr(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, QByteArray());
    }
    EXPECT_EQ(runRegsvr({}).err, QByteArray("usage: tandrel-regsvr [/u] [/s] LIBRARY\n"));
}

}  // namespace
