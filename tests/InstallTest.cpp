// `cmake --install` into a temporary prefix, then nalto and QuorWebServer run from its bin/,
// with the platform libraries of its lib/ and outside the build tree.

#include "platform/testing/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

constexpr int WaitMs = 120000;

// One installation serves every check: installing is the slow part.
class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        stage = new QTemporaryDir;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), stage->path()});
        installed_ = install.waitForFinished(WaitMs) && install.exitStatus() == QProcess::NormalExit
            && install.exitCode() == 0;
        if (!installed_)
            std::fprintf(stderr, "%s\n", install.readAll().constData());
    }
    static void TearDownTestSuite() { delete stage; }

    void SetUp() override { ASSERT_TRUE(installed_); }

    static QString installed(const QString& name) { return prefix() + u'/' + name; }
    static QString prefix() { return stage->path(); }

    TestEnvironment env;

private:
    static inline QTemporaryDir* stage = nullptr;
    static inline bool installed_ = false;
};

TEST_F(Install, LaysOutProgramsLibrariesComponentsDocsAndExamples)
{
    for (const char* name : {"bin/nalto", "bin/QuorWebServer", "bin/tandrel-reg", "bin/tandrel-regsvr", "bin/brisk-encode", "bin/tandrel-sign", "bin/ZoViewerSvr", "bin/SysRefresh", "bin/tandrel-runonce", "bin/KVBatch",
                             "lib/libtandrel-platform-com.so." LIBRARY_VERSION, "lib/libtandrel-platform-registry.so." LIBRARY_VERSION,
                             "lib/tandrel/components/libquor_page_processor.so", "lib/tandrel/components/libsetup_player.so",
                             "lib/tandrel/components/libjub_product.so", "lib/tandrel/components/libjub_print.so",
                             "share/doc/tandrel/README.md",
                             "share/doc/tandrel/tandrel-reg.md",
                             "share/doc/tandrel/examples/install-velmora.brisk",
                             "share/doc/tandrel/examples/update-velmora-4.2.1.brisk",
                             "share/doc/tandrel/examples/sample-form.zdm",
                             "share/doc/tandrel/examples/batch/batchconfig.xml",
                             "share/doc/tandrel/examples/batch/in/cases.scr"})
        EXPECT_TRUE(QFileInfo::exists(installed(QString::fromLatin1(name)))) << name;
    // Versioned platform libraries, and nothing to build against: no unversioned names.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("lib/libtandrel-platform-com.so"))));
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("lib/tandrel/components/libtandrel_test_component.so"))));

    // Every library a program needs is found, the platform's in the prefix, none in the build tree.
    for (const char* program : {"bin/nalto", "bin/QuorWebServer", "lib/tandrel/components/libquor_page_processor.so"}) {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {installed(QString::fromLatin1(program))});
        ASSERT_TRUE(ldd.waitForFinished(WaitMs));
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        EXPECT_FALSE(libraries.contains(QStringLiteral("not found"))) << libraries.toStdString();
        EXPECT_FALSE(libraries.contains(QStringLiteral(BUILD_DIR))) << libraries.toStdString();
        EXPECT_TRUE(libraries.contains(QStringLiteral("libtandrel-platform-com.so." LIBRARY_VERSION " => ") + prefix()))
            << libraries.toStdString();
    }
}

TEST_F(Install, InstalledNaltoRunsAScript)
{
    env.writeFile(env.drive('D') + QStringLiteral("/setup.brisk"),
                  "WriteFile \"C:\\Done.txt\", \"installed\"\r\n"
                  "RegWriteString \"SOFTWARE\\Tandrel\\DE2000\", \"Staged\", \"yes\"\r\n");
    QProcess nalto;
    nalto.setWorkingDirectory(env.root());
    nalto.start(installed(QStringLiteral("bin/nalto")), {QStringLiteral("D:\\setup.brisk")});
    ASSERT_TRUE(nalto.waitForFinished(WaitMs));
    EXPECT_EQ(nalto.exitCode(), 0) << nalto.readAllStandardError().toStdString();
    EXPECT_EQ(TestEnvironment::readFile(env.drive('C') + QStringLiteral("/Done.txt")), QByteArray("installed"));

    QProcess reg;
    reg.start(installed(QStringLiteral("bin/tandrel-reg")),
              {QStringLiteral("query"), QStringLiteral("HKLM\\SOFTWARE\\Tandrel\\DE2000"), QStringLiteral("/v"),
               QStringLiteral("Staged")});
    ASSERT_TRUE(reg.waitForFinished(WaitMs));
    EXPECT_TRUE(reg.readAllStandardOutput().contains("REG_SZ    yes"));
}

TEST_F(Install, InstalledWebServerServesAFolder)
{
    const QString site = env.root() + QStringLiteral("/site");
    env.writeFile(site + QStringLiteral("/index.htm"), "<p>staged</p>");
    QProcess server;
    server.start(installed(QStringLiteral("bin/QuorWebServer")),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                  QStringLiteral("--root"), site});
    while (!server.canReadLine() && server.waitForReadyRead(WaitMs)) {
    }
    const quint16 port = quint16(server.readLine().trimmed().toUInt());
    ASSERT_NE(port, 0) << server.readAllStandardError().toStdString();

    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(client.waitForConnected(WaitMs));
    client.write("GET /index.htm HTTP/1.0\r\n\r\n");
    QByteArray reply;
    while (!reply.endsWith("<p>staged</p>") && client.waitForReadyRead(WaitMs))
        reply += client.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.")) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith("\r\n\r\n<p>staged</p>")) << reply.toStdString();

    server.terminate();
    EXPECT_TRUE(server.waitForFinished(WaitMs));
}

}  // namespace
