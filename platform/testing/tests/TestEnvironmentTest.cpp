// Several test environments one after the other in one process, as when a test program runs
// whole: each sees its own registry store, drives, working folder and printers, never the last one's.

#include "platform/com/Com.h"
#include "platform/fs/Drives.h"
#include "platform/print/DeviceContexts.h"
#include "platform/print/Printers.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using testing_support::TestEnvironment;

// Each environment is built and torn down inside one process, and nothing set up in the first may
// be visible in the second.
TEST(TestEnvironmentTest, EachEnvironmentStartsWithItsOwnStoreDrivesAndFolder)
{
    const QString before = QDir::currentPath();
    // Handle opened in the first environment and kept, to check that it means nothing in the
    // second.
    registry::Hkey stale = 0;
    // The optional lets the first environment be destroyed partway through the test, before the
    // second one is built.
    std::optional<TestEnvironment> first;
    first.emplace();
    ASSERT_EQ(registry::createKey(registry::HKEY_CURRENT_USER, QStringLiteral("Software\\First"),
                                  registry::KEY_ALL_ACCESS, &stale), registry::ERROR_SUCCESS);
    com::registerBuiltinClass({QStringLiteral("Test.Left"), QStringLiteral("{9D1E4A27-3C55-4B0E-8F61-2A7C0B93D4E8}"),
                               [] { return new QObject; }});
    fs::changeFolder(QStringLiteral("C:\\"));
    EXPECT_EQ(fs::toHostPath(QStringLiteral("C:\\x")), first->drive('C') + QStringLiteral("/x"));
    first.reset();
    EXPECT_EQ(QDir::currentPath(), before);

    TestEnvironment second;
    // The registry functions now read and write the second environment's store file.
    EXPECT_EQ(registry::storePath(), second.registryFile());
    registry::Hkey key = 0;
    EXPECT_EQ(registry::openKey(registry::HKEY_CURRENT_USER, QStringLiteral("Software\\First"),
                                registry::KEY_READ, &key), registry::ERROR_FILE_NOT_FOUND);
    // The stale handle from the first environment is rejected as unknown, not closed.
    EXPECT_EQ(registry::closeKey(stale), registry::ERROR_INVALID_HANDLE);
    EXPECT_EQ(fs::toHostPath(QStringLiteral("C:\\x")), second.drive('C') + QStringLiteral("/x"));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\"));
    // The class registered in the first environment is gone, so creating it raises error 429.
    EXPECT_EQ(testing_support::errorOf([] { com::createObject(QStringLiteral("Test.Left")); }), 429);
}

TEST(TestEnvironmentTest, EachEnvironmentStartsWithTheDefaultPrinterAndNoDeviceContexts)
{
    // Makes two printers by creating one folder for each under the environment's printers folder.
    const auto twoPrinters = [](const TestEnvironment& env) {
        for (const char* name : {"Alpha", "Beta"})
            QDir(env.printersFolder()).mkpath(QLatin1String(name));
    };
    qint32 made = 0;
    qint32 own = 0;
    {
        TestEnvironment first;
        twoPrinters(first);
        // Beta is chosen on purpose, so that Alpha being current later shows the choice was not
        // carried over.
        ASSERT_TRUE(print::setCurrentPrinter(QStringLiteral("Beta")));
        own = print::currentPrinterDC();
        made = print::createDC(QStringLiteral("Beta"));
        // The first environment ends with this job still running on made.
        ASSERT_NE(print::startJob(made, QStringLiteral("left running")), 0);
    }
    TestEnvironment second;
    twoPrinters(second);
    EXPECT_EQ(print::currentPrinterName(), QStringLiteral("Alpha"));
    // Device-context handles from the first environment name no device in the second.
    EXPECT_EQ(print::deviceNameOf(made), QString());
    EXPECT_EQ(print::deviceNameOf(own), QString());
    EXPECT_EQ(print::painterOf(made), nullptr);
    const qint32 newOwn = print::currentPrinterDC();
    // The current-printer device context is a fresh handle, and it names Alpha.
    EXPECT_NE(newOwn, own);
    EXPECT_EQ(print::deviceNameOf(newOwn), QStringLiteral("Alpha"));
}

}  // namespace
