// `cmake --install` into a temporary prefix; then the programs and tools run from the prefix's
// bin/, with the platform libraries and components of its lib/ and no library path from the
// environment: nothing installed may need the build tree. Where the system lets a process have
// its own mounts, the build folder is also out of the programs' reach: each runs in a private
// mount namespace that lays an empty file system over it. The build tree itself is left alone.

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

constexpr int WaitMs = 120000;

// The environment of the installed programs: the test's, less what points at the build tree.
QProcessEnvironment installedEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TANDREL_BUILD_DIR"));
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    return environment;
}

// Starts a program in a mount namespace of its own, where the build folder is an empty folder.
void startWithoutBuildFolder(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount -t tmpfs -o ro,size=4k hidden \"$1\" && shift && exec \"$@\""),
                              QStringLiteral("hide"), QStringLiteral(BUILD_DIR), program}
                      + arguments);
}

// Whether this system lets the test hide the build folder so (root may; a container may not).
bool buildFolderCanBeHidden()
{
    static const bool works = [] {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        startWithoutBuildFolder(probe, QStringLiteral("true"), {});
        const bool hidden = probe.waitForFinished(WaitMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
        if (!hidden)
            std::fprintf(stderr, "the build folder stays in the programs' reach: %s\n", probe.readAll().constData());
        return hidden;
    }();
    return works;
}

// An installed program started with the installed environment, without the build folder where
// the system allows.
void startInstalled(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProcessEnvironment(installedEnvironment());
    if (buildFolderCanBeHidden())
        startWithoutBuildFolder(process, program, arguments);
    else
        process.start(program, arguments);
}

struct Ran {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// One installation serves every check of a test program: installing is the slow part.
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

    void SetUp() override
    {
        ASSERT_TRUE(installed_);
        // The viewer's instance lock and socket live in the runtime folder: the programs of a
        // run beside this one (another ctest on the same build) must not find this run's viewer.
        const QString runtime = env.root() + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkdir(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    static QString installed(const QString& name) { return prefix() + u'/' + name; }
    static QString prefix() { return stage->path(); }

    // An installed program, waited for.
    Ran run(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(env.root());
        startInstalled(process, installed(QStringLiteral("bin/") + program), arguments);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(WaitMs)) << program.toStdString();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    // tandrel-reg query of one value: its line, or what the tool said instead.
    QString queried(const QString& key, const QString& value) const
    {
        const Ran query = run(QStringLiteral("tandrel-reg"), {QStringLiteral("query"), key, QStringLiteral("/v"), value});
        return QString::fromLocal8Bit(query.out + query.err).trimmed();
    }

    TestEnvironment env;

private:
    static inline QTemporaryDir* stage = nullptr;
    static inline bool installed_ = false;
};

// The library search paths (RUNPATH, RPATH) of an installed file that are not relative to its
// own folder; or what readelf said when it could not read them.
QStringList searchPathsOutsideThePrefix(const QString& binary)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"), binary});
    if (!readelf.waitForFinished(WaitMs) || readelf.exitStatus() != QProcess::NormalExit || readelf.exitCode() != 0)
        return {QString::fromLocal8Bit(readelf.readAllStandardError())};
    static const QRegularExpression entry(QStringLiteral(R"(\((?:RUNPATH|RPATH)\)\s+Library \w+: \[([^\]]*)\])"));
    QStringList outside;
    for (auto found = entry.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput())); found.hasNext();) {
        for (const QString& path : found.next().captured(1).split(u':')) {
            if (!path.startsWith(QLatin1String("$ORIGIN")))
                outside << path;
        }
    }
    return outside;
}

TEST_F(Install, LaysOutProgramsLibrariesComponentsDocsExamplesAndTheBootService)
{
    for (const char* name : {"bin/nalto", "bin/QuorWebServer", "bin/tandrel-reg", "bin/tandrel-regsvr", "bin/brisk-encode",
                             "bin/tandrel-sign", "bin/ZoViewerSvr", "bin/SysRefresh", "bin/tandrel-runonce", "bin/KVBatch",
                             "bin/tandrel-scramble", "lib/libtandrel-platform-com.so." LIBRARY_VERSION, "lib/libtandrel-platform-registry.so." LIBRARY_VERSION,
                             "lib/tandrel/components/libquor_page_processor.so", "lib/tandrel/components/libsetup_player.so",
                             "lib/tandrel/components/libjub_product.so", "lib/tandrel/components/libjub_print.so",
                             "lib/systemd/system/tandrel-runonce.service", "share/doc/tandrel/README.md", "share/doc/tandrel/copyright",
                             "share/doc/tandrel/tandrel-reg.md", "share/doc/tandrel/update-packages.md",
                             "share/doc/tandrel/examples/install-velmora.brisk", "share/doc/tandrel/examples/update-velmora-4.2.1.brisk",
                             "share/doc/tandrel/examples/sample-form.zdm", "share/doc/tandrel/examples/batch/batchconfig.xml",
                             "share/doc/tandrel/examples/batch/in/cases.scr"})
        EXPECT_TRUE(QFileInfo::exists(installed(QString::fromLatin1(name)))) << name;
    // Versioned platform libraries, and nothing to build against: no unversioned names.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("lib/libtandrel-platform-com.so"))));
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("lib/tandrel/components/libtandrel_test_component.so"))));

    // Every library that each program, platform library and component needs is found, none in
    // the build tree; the programs and components find the platform's in the prefix, by library
    // search paths that are all relative to the file.
    QStringList binaries;
    for (const char* folder : {"bin", "lib", "lib/tandrel/components"}) {
        const QDir dir(installed(QString::fromLatin1(folder)));
        for (const QString& file : dir.entryList(QDir::Files)) {
            // The update test signs the installed player in place: its signature is no program.
            if (!file.endsWith(QLatin1String(".sig")))
                binaries << dir.filePath(file);
        }
    }
    ASSERT_GE(binaries.size(), 24);
    for (const QString& binary : binaries) {
        EXPECT_EQ(searchPathsOutsideThePrefix(binary), QStringList()) << binary.toStdString();
        QProcess ldd;
        ldd.setProcessEnvironment(installedEnvironment());
        ldd.start(QStringLiteral("ldd"), {binary});
        ASSERT_TRUE(ldd.waitForFinished(WaitMs));
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        EXPECT_FALSE(libraries.contains(QStringLiteral("not found"))) << binary.toStdString() << libraries.toStdString();
        EXPECT_FALSE(libraries.contains(QStringLiteral(BUILD_DIR))) << binary.toStdString() << libraries.toStdString();
        if (!binary.startsWith(installed(QStringLiteral("lib/lib")))) {
            EXPECT_TRUE(libraries.contains(prefix())) << binary.toStdString() << libraries.toStdString();
        }
    }
}

// What the installed programs see where the build folder is: nothing, where the system allows.
TEST_F(Install, TheBuildFolderIsOutOfTheProgramsReach)
{
    if (!buildFolderCanBeHidden())
        GTEST_SKIP() << "this system lets the test make no mount namespace";
    QProcess list;
    startInstalled(list, QStringLiteral("ls"), {QStringLiteral("-A"), QStringLiteral(BUILD_DIR)});
    ASSERT_TRUE(list.waitForFinished(WaitMs));
    EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    EXPECT_EQ(list.readAllStandardOutput(), QByteArray());
}

TEST_F(Install, TheBootServiceRunsTheInstalledRunOnceOnceAtBoot)
{
    const QStringList lines = QString::fromUtf8(TestEnvironment::readFile(
                                                    installed(QStringLiteral("lib/systemd/system/tandrel-runonce.service"))))
                                  .split(u'\n');
    const QString program = installed(QStringLiteral("bin/tandrel-runonce"));
    EXPECT_TRUE(lines.contains(QStringLiteral("ExecStart=") + program)) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=oneshot")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TimeoutStartSec=20min")));
    EXPECT_TRUE(lines.contains(QStringLiteral("WantedBy=multi-user.target")));
    EXPECT_TRUE(lines.contains(QStringLiteral("After=local-fs.target remote-fs.target network-online.target")));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("User="))) << "it runs as root";
}

TEST_F(Install, InstalledNaltoRunsAScript)
{
    env.writeFile(env.drive('D') + QStringLiteral("/setup.brisk"),
                  "WriteFile \"C:\\Done.txt\", \"installed\"\r\n"
                  "RegWriteString \"SOFTWARE\\Tandrel\\DE2000\", \"Staged\", \"yes\"\r\n");
    const Ran nalto = run(QStringLiteral("nalto"), {QStringLiteral("D:\\setup.brisk")});
    EXPECT_EQ(nalto.status, 0) << nalto.err.toStdString();
    EXPECT_EQ(TestEnvironment::readFile(env.drive('C') + QStringLiteral("/Done.txt")), QByteArray("installed"));
    EXPECT_TRUE(queried(QStringLiteral("HKLM\\SOFTWARE\\Tandrel\\DE2000"), QStringLiteral("Staged")).contains("REG_SZ    yes"));
}

// The installed web server on 127.0.0.1 for as long as it lives.
class InstalledWebServer {
public:
    InstalledWebServer(const QString& program, const QString& root)
    {
        startInstalled(server_, program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--bind"),
                                QStringLiteral("127.0.0.1"), QStringLiteral("--root"), root});
        while (!server_.canReadLine() && server_.waitForReadyRead(WaitMs)) {
        }
        port_ = quint16(server_.readLine().trimmed().toUInt());
    }
    ~InstalledWebServer()
    {
        server_.terminate();
        server_.waitForFinished(WaitMs);
    }

    quint16 port() const { return port_; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path); }

private:
    QProcess server_;
    quint16 port_ = 0;
};

TEST_F(Install, InstalledWebServerServesAFolder)
{
    const QString site = env.root() + QStringLiteral("/site");
    env.writeFile(site + QStringLiteral("/index.htm"), "<p>staged</p>");
    const InstalledWebServer server(installed(QStringLiteral("bin/QuorWebServer")), site);
    ASSERT_NE(server.port(), 0);

    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(client.waitForConnected(WaitMs));
    client.write("GET /index.htm HTTP/1.0\r\n\r\n");
    QByteArray reply;
    while (!reply.endsWith("<p>staged</p>") && client.waitForReadyRead(WaitMs))
        reply += client.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.")) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith("\r\n\r\n<p>staged</p>")) << reply.toStdString();
}

// The whole update from the prefix: a key made and trusted, a package signed for its offer and
// served, the setup player registered from lib/tandrel/components, SysRefresh installing through
// it with the nalto beside it, and the resume entry run by tandrel-runonce.
TEST_F(Install, AnUpdateRunsFromThePrefix)
{
    const QString www = env.root() + QStringLiteral("/updates");
    const QString key = env.root() + QStringLiteral("/release.key");
    const Ran keygen = run(QStringLiteral("tandrel-sign"), {QStringLiteral("keygen"), key});
    ASSERT_EQ(keygen.status, 0) << keygen.err.toStdString();
    const QString jub = QStringLiteral("HKLM\\SOFTWARE\\Tandrel\\DE2000\\Providers\\Jub");
    for (const QStringList& add :
         {QStringList{QStringLiteral("HKLM\\SOFTWARE\\Tandrel\\DE2000\\TrustedKeys"), QStringLiteral("/v"),
                      QStringLiteral("release"), QStringLiteral("/d"), QString::fromLatin1(keygen.out.trimmed())},
          QStringList{jub, QStringLiteral("/v"), QStringLiteral("Version"), QStringLiteral("/d"), QStringLiteral("4.2.0")}})
        ASSERT_EQ(run(QStringLiteral("tandrel-reg"), QStringList{QStringLiteral("add")} + add).status, 0);
    const QString package = env.writeFile(www + QStringLiteral("/update-4.2.1.brisk"),
                                          "RegWriteString \"SOFTWARE\\Tandrel\\DE2000\\Providers\\Jub\", \"Version\", \"4.2.1\"\r\n");
    ASSERT_EQ(run(QStringLiteral("tandrel-sign"), {QStringLiteral("sign"), QStringLiteral("--client"), QStringLiteral("Jub"),
                                                   QStringLiteral("--version"), QStringLiteral("4.2.1"), key, package})
                  .status,
              0);
    // The service creates the player only from a library that matches its signature beside it.
    const QString player = installed(QStringLiteral("lib/tandrel/components/libsetup_player.so"));
    ASSERT_EQ(run(QStringLiteral("tandrel-sign"), {QStringLiteral("sign"), key, player}).status, 0);
    ASSERT_EQ(run(QStringLiteral("tandrel-regsvr"), {QStringLiteral("/s"), player}).status, 0);
    ASSERT_EQ(run(QStringLiteral("SysRefresh"), {QStringLiteral("/RegServer")}).status, 0);

    const InstalledWebServer server(installed(QStringLiteral("bin/QuorWebServer")), www);
    ASSERT_NE(server.port(), 0);
    const QString document = QStringLiteral("<VERSIONCHECK><LIST><VERSION>4.2.1</VERSION><LOADURL>%1</LOADURL></LIST></VERSIONCHECK>")
                                 .arg(server.url(QStringLiteral("update-4.2.1.brisk")));
    const QString marker = env.root() + QStringLiteral("/resumed");
    const Ran update = run(QStringLiteral("SysRefresh"),
                           {QStringLiteral("SysRefresh.CSysRefresh"), QStringLiteral("Jub"), QStringLiteral("4.2.0"), document,
                            QStringLiteral("Resume||/bin/sh -c \"echo resumed >'%1'\"").arg(marker)});
    EXPECT_EQ(update.status, 0) << update.err.toStdString();
    EXPECT_TRUE(queried(jub, QStringLiteral("Version")).contains("REG_SZ    4.2.1")) << update.err.toStdString();

    const Ran boot = run(QStringLiteral("tandrel-runonce"), {});
    EXPECT_EQ(boot.status, 0) << boot.err.toStdString();
    EXPECT_EQ(TestEnvironment::readFile(marker), QByteArray("resumed\n"));
}

TEST_F(Install, TheOtherProgramsAndToolsWorkFromThePrefix)
{
    const QString plain = env.writeFile(env.root() + QStringLiteral("/plain.brisk"), "MsgBox \"hello\"\r\n");
    const QString encoded = env.root() + QStringLiteral("/encoded.YRB");
    const QString back = env.root() + QStringLiteral("/back.brisk");
    EXPECT_EQ(run(QStringLiteral("brisk-encode"), {plain, encoded}).status, 0);
    EXPECT_EQ(run(QStringLiteral("brisk-encode"), {QStringLiteral("-d"), encoded, back}).status, 0);
    EXPECT_EQ(TestEnvironment::readFile(back), TestEnvironment::readFile(plain));

    const QString scrambled = env.root() + QStringLiteral("/cases.scr");
    EXPECT_EQ(run(QStringLiteral("tandrel-scramble"), {plain, scrambled}).status, 0);
    EXPECT_EQ(run(QStringLiteral("tandrel-scramble"), {QStringLiteral("-d"), scrambled, back}).status, 0);
    EXPECT_EQ(TestEnvironment::readFile(back), TestEnvironment::readFile(plain));

    EXPECT_EQ(run(QStringLiteral("KVBatch"), {QStringLiteral("/RegServer")}).status, 0);
    const Ran kvbatchClass = run(QStringLiteral("tandrel-reg"), {QStringLiteral("query"), QStringLiteral("HKCR\\JubKVBatch.cBatch\\CLSID")});
    EXPECT_EQ(kvbatchClass.status, 0) << kvbatchClass.err.toStdString();

    const QString damaged = env.writeFile(env.root() + QStringLiteral("/damaged.zdm"), "<zdm version=\"1\">");
    const Ran viewer = run(QStringLiteral("ZoViewerSvr"), {damaged});
    EXPECT_EQ(viewer.status, 1);
    EXPECT_TRUE(viewer.err.contains("ZoViewerSvr: Error opening form.")) << viewer.err.toStdString();
}

// Printing a form is the viewer's whole run without a display: it writes nothing, of its own or
// of Qt's, and the job lands in the printer's folder.
TEST_F(Install, TheInstalledViewerPrintsWithoutADisplayAndWritesNothing)
{
    ASSERT_TRUE(QDir(env.printersFolder()).mkdir(QStringLiteral("Office")));
    const Ran printed = run(QStringLiteral("ZoViewerSvr"),
                            {QStringLiteral("/p"), installed(QStringLiteral("share/doc/tandrel/examples/sample-form.zdm"))});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out + printed.err, QByteArray());
    EXPECT_EQ(QDir(env.printersFolder() + QStringLiteral("/Office")).entryList(QDir::Files),
              QStringList{QStringLiteral("sample-form.zdm.pdf")});
}

}  // namespace
