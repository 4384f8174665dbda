// The program SysRefresh end to end, unattended: QuorWebServer serves signed update packages on
// 127.0.0.1, the real setup player plays them with nalto, and tandrel-runonce runs the resume
// entry afterwards. Also the command line's usage, document and registration forms.

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/testing/WebServerProcess.h"
#include "platform/trust/Ed25519.h"
#include "platform/trust/SignedStatement.h"
#include "platform/trust/TrustedKeys.h"
#include "update_service/RunEnd.h"
#include "update_service/tests/MachineValue.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace registry;
using testing_support::machineValue;
using testing_support::setMachineText;
using testing_support::TestEnvironment;
using testing_support::WebServerProcess;

namespace {

// The provider key of the client code Jub, whose Version the packages write and the runs compare.
const QString Provider = UniversalFunctions::ProviderKey(QStringLiteral("Jub"));
const QString Title = QStringLiteral("Velmora RX Remote System Update: ");
// Printed only when a run ends asking for a restart. Failing runs are checked for its absence.
const QString RestartLine = QStringLiteral("System Restart: Restart the computer to finish the system update.");

QByteArray versionScript(const QByteArray& version)
{
    // A package script of one line ending in CRLF. It writes the given Version under the Jub
    // provider key, which is what the run checks after playing.
    return "RegWriteString \"SOFTWARE\\Tandrel\\DE2000\\Providers\\Jub\", \"Version\", \"" + version + "\"\r\n";
}


// A signature file of the bytes as the file of that name's last part, a package offered for a
// client code and version when they are given.
QByteArray signedAs(const QByteArray& signer, const QByteArray& bytes, const QString& name, const QString& clientCode = {},
                    const QString& version = {})
{
    // Only the last part of the name goes into the statement. "player/isetup.dll" is therefore
    // signed as isetup.dll, and a file is refused when it is served under another name.
    return trust::signatureFile(trust::statementOf(bytes, QFileInfo(name).fileName(), clientCode, version), signer);
}

bool keyExists(const QString& keyPath)
{
    // A key counts as existing when it can be opened for querying.
    return OpenKey(HKEY_LOCAL_MACHINE, keyPath, KEY_QUERY_VALUE).isOpen();
}

struct Ended {
    // Stays -1 when the program crashed or was killed, so a crash is never mistaken for an exit
    // code.
    int status = -1;
    QString errors;
};

Ended runProgram(const QString& name, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(TestEnvironment::builtProgram(name), arguments);
    // Closing the write channel after the input gives a program that reads its document from
    // standard input an end of input. Without it, such a program would wait until the timeout.
    process.write(input);
    process.closeWriteChannel();
    // Allows 120 seconds, because a run downloads and plays packages.
    EXPECT_TRUE(process.waitForFinished(120'000)) << name.toStdString();
    // The exit code counts only for a normal exit; otherwise the status is -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

class SysRefreshProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        www = env.root() + QStringLiteral("/updates");
        QDir().mkpath(www);
        signer = trust::newPrivateKeyPem();
        // The public key is trusted under the name release. It is stored with a closing NUL, as a
        // REG_SZ value is.
        testing_support::storeValue(HKEY_LOCAL_MACHINE, trust::TrustedKeysKey, QStringLiteral("release"), REG_SZ,
                                    trust::toLine(trust::publicKeyOf(signer)) + '\0');
        // Six bytes: the text 4.2.0 plus its terminating NUL. The programs must read this as
        // 4.2.0.
        testing_support::storeValue(HKEY_LOCAL_MACHINE, Provider, QStringLiteral("Version"), REG_SZ, QByteArray("4.2.0", 6));
        // The player finds nalto on PATH: SysRefresh has none beside it in the build folder.
        const QString naltoFolder = QFileInfo(TestEnvironment::builtProgram(QStringLiteral("nalto"))).path();
        // Prepending puts this build's nalto ahead of any other nalto on PATH. Child processes
        // inherit this PATH.
        qputenv("PATH", (naltoFolder + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
        // The player is created only from a library that matches its signature beside it.
        playerLibrary = env.root() + QStringLiteral("/lib/libsetup_player.so");
        const QByteArray player = TestEnvironment::readFile(TestEnvironment::builtProgram(QStringLiteral("libsetup_player.so")));
        env.writeFile(playerLibrary, player);
        // The player is copied into the test root together with a signature of its exact bytes. A
        // library that does not match this file is refused, as the planted-library test shows.
        env.writeFile(playerLibrary + trust::SignatureSuffix, signedAs(signer, player, playerLibrary));
        // With false the player library is registered. The batch tests and the no-player test call
        // this with true and then find no player registered.
        com::registerLibrary(playerLibrary, false);
        // Registers SysRefresh's own classes before every test. The registration test checks the
        // keys this leaves behind.
        ASSERT_EQ(runProgram(QStringLiteral("SysRefresh"), {QStringLiteral("/RegServer")}).status, 0);
    }

    // A file on the server, signed as the file of its name: a package (a version given) as offered
    // for Jub and that version.
    void serve(const QString& name, const QByteArray& bytes, const QString& version = {})
    {
        env.writeFile(www + u'/' + name, bytes);
        // Files served without a version, such as the player's files, are signed for no client
        // code. Packages are signed for Jub and their version.
        env.writeFile(www + u'/' + name + trust::SignatureSuffix,
                      signedAs(signer, bytes, name, version.isEmpty() ? QString() : QStringLiteral("Jub"), version));
    }

    QByteArray encoded(const QByteArray& plain) const
    {
        // Both files are rewritten on every call, so each encoded package must be served before
        // the next one is encoded.
        const QString from = env.writeFile(env.root() + QStringLiteral("/plain.brisk"), plain);
        const QString to = env.root() + QStringLiteral("/encoded.YRB");
        EXPECT_EQ(QProcess::execute(TestEnvironment::builtProgram(QStringLiteral("brisk-encode")), {from, to}), 0);
        return TestEnvironment::readFile(to);
    }

    // The version-check document offering (version, URL) pairs, as an @FILE argument.
    QString document(const QList<std::pair<QString, QString>>& offers) const
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<VERSIONCHECK>\n");
        for (const auto& [version, url] : offers)
            xml += QStringLiteral("  <LIST><VERSION>%1</VERSION><LOADURL>%2</LOADURL></LIST>\n").arg(version, url);
        xml += QStringLiteral("</VERSIONCHECK>\n");
        // Every call overwrites the same file, so the returned @ argument is valid only until the
        // next document is written.
        return QLatin1Char('@') + env.writeFile(env.root() + QStringLiteral("/versioncheck.xml"), xml.toUtf8());
    }

    Ended update(const QString& documentArgument, const QString& autoRun = QStringLiteral("ResumeUpdate||true"))
    {
        // Five arguments: the class name, the client code, the installed version, the document and
        // the auto-run text, which is an entry name and a command joined by ||.
        return runProgram(QStringLiteral("SysRefresh"), {QStringLiteral("SysRefresh.CSysRefresh"), QStringLiteral("Jub"),
                                                         QStringLiteral("4.2.0"), documentArgument, autoRun});
    }

    TestEnvironment env;
    QString www;
    QByteArray signer;
    QString playerLibrary;
};

TEST_F(SysRefreshProgramTest, TwoVersionsInstallOneOfThemEncodedAndTheResumeEntryRunsOnce)
{
    // The first package is served plain and the second encoded, so the run must decode the YRB
    // form as well.
    serve(QStringLiteral("4.2.1.brisk"), versionScript("4.2.1"), QStringLiteral("4.2.1"));
    serve(QStringLiteral("4.2.2.YRB"), encoded(versionScript("4.2.2")), QStringLiteral("4.2.2"));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const QString marker = env.root() + QStringLiteral("/resumed");

    const Ended run = update(document({{QStringLiteral("4.2.1"), server.url(QStringLiteral("4.2.1.brisk"))},
                                     {QStringLiteral("4.2.2"), server.url(QStringLiteral("4.2.2.YRB"))}}),
                           QStringLiteral("ResumeUpdate||/bin/sh -c \"echo resumed >'%1'\"").arg(marker));
    EXPECT_EQ(run.status, sysrefresh::ExitRestartPrompt) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(RestartLine)) << run.errors.toStdString();
    // 4.2.2 shows that both offers were played in order, the encoded one last.
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.2"));
    EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant(1));
    // The RunOnce entry holds the command after ||, kept whole with its quotes.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")),
              QStringLiteral("/bin/sh -c \"echo resumed >'%1'\"").arg(marker));

    const Ended login = runProgram(QStringLiteral("tandrel-runonce"), {});
    EXPECT_EQ(login.status, 0) << login.errors.toStdString();
    EXPECT_EQ(TestEnvironment::readFile(marker), QByteArray("resumed\n"));
    // Running the entry deletes it, so the command runs only at the first login.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
}

struct BadPackageCase {
    const char* name;
    // Makes what is served as 4.2.2.brisk and its signature file (none when empty) out of the
    // package of 4.2.2 and its signature.
    void (*make)(const QByteArray& signer, QByteArray& package, QByteArray& signature);
    const char* reason;   // the end of the line that says why, after the URL
};

// Makes gtest print the case's name instead of the bytes of its fields.
void PrintTo(const BadPackageCase& c, std::ostream* os) { *os << c.name; }

class BadPackageTest : public SysRefreshProgramTest, public ::testing::WithParamInterface<BadPackageCase> {};

TEST_P(BadPackageTest, IsRefusedWithNothingInstalledAndTheEntryRemoved)
{
    // The offers run 4.2.1, 4.2.2, 4.2.3, and only the middle one is spoiled. This shows where the
    // run stops and what it keeps.
    serve(QStringLiteral("4.2.1.brisk"), versionScript("4.2.1"), QStringLiteral("4.2.1"));
    QByteArray second = versionScript("4.2.2");
    QByteArray signature = signedAs(signer, second, QStringLiteral("4.2.2.brisk"), QStringLiteral("Jub"), QStringLiteral("4.2.2"));
    // Starts from a valid package and signature for 4.2.2, and the case changes one or both.
    GetParam().make(signer, second, signature);
    env.writeFile(www + QStringLiteral("/4.2.2.brisk"), second);
    // A case that clears the signature serves the package without one, so fetching the signature
    // answers 404.
    if (!signature.isEmpty())
        env.writeFile(www + QStringLiteral("/4.2.2.brisk") + trust::SignatureSuffix, signature);
    serve(QStringLiteral("4.2.3.brisk"), versionScript("4.2.3"), QStringLiteral("4.2.3"));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);

    const Ended run = update(document({{QStringLiteral("4.2.1"), server.url(QStringLiteral("4.2.1.brisk"))},
                                     {QStringLiteral("4.2.2"), server.url(QStringLiteral("4.2.2.brisk"))},
                                     {QStringLiteral("4.2.3"), server.url(QStringLiteral("4.2.3.brisk"))}}));
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    // The box text is checked with literal backslash-n pairs. The stderr line carries them as two
    // characters each, not as line breaks.
    EXPECT_TRUE(run.errors.contains(Title + QStringLiteral("Error occurred during upgrade to version 4.2.2\\n"
                                                           "No permissions were granted. \\nUpgrade aborted.")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("SysRefresh: ") + server.url(QStringLiteral("4.2.2.brisk"))))
        << run.errors.toStdString();
    // Each reason ends with a newline, which makes sure the whole tail of the line matched.
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(GetParam().reason) + u'\n')) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(RestartLine));
    // Nothing past the failing version, nor the refused package itself; what came before stays.
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.1"));
    // CheckUpdates 0 and no resume entry after a refusal, where a successful run leaves 1 and the
    // entry.
    EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant(0));
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
}

INSTANTIATE_TEST_SUITE_P(
    Packages, BadPackageTest,
    ::testing::Values(
        BadPackageCase{"tampered", [](const QByteArray&, QByteArray& p, QByteArray&) { p.replace("4.2.2", "9.9.9"); },
                       ".brisk: it is not the file that its signature names (another SHA-256)"},
        BadPackageCase{"truncated", [](const QByteArray&, QByteArray& p, QByteArray&) { p.chop(5); },
                       ".brisk: it is not the file that its signature names (another SHA-256)"},
        BadPackageCase{"unsigned", [](const QByteArray&, QByteArray&, QByteArray& s) { s.clear(); },
                       ".brisk.sig: the server answered with status 404"},
        // An older package with its own good signature, served under the new version's URL.
        BadPackageCase{"replayed_older_package",
                       [](const QByteArray& key, QByteArray& p, QByteArray& s) {
                           // The replay case keeps 3.0.0's own valid signature. Only the name it
                           // was signed under shows the package is not 4.2.2.
                           p = versionScript("3.0.0");
                           s = signedAs(key, p, QStringLiteral("3.0.0.brisk"), QStringLiteral("Jub"), QStringLiteral("3.0.0"));
                       },
                       ".brisk: it is signed as 3.0.0.brisk, another file"},
        BadPackageCase{"signed_for_another_version",
                       [](const QByteArray& key, QByteArray& p, QByteArray& s) {
                           p = versionScript("3.0.0");
                           // The name is right but the signed version is not, so the version in
                           // the statement is checked against the offer.
                           s = signedAs(key, p, QStringLiteral("4.2.2.brisk"), QStringLiteral("Jub"), QStringLiteral("3.0.0"));
                       },
                       ".brisk: it is signed for version 3.0.0, not 4.2.2"},
        BadPackageCase{"signed_for_another_client",
                       [](const QByteArray& key, QByteArray& p, QByteArray& s) {
                           // The bytes and name match, but the statement is for client code Ost,
                           // so the client code is checked too.
                           s = signedAs(key, p, QStringLiteral("4.2.2.brisk"), QStringLiteral("Ost"), QStringLiteral("4.2.2"));
                       },
                       ".brisk: it is signed for client code Ost, not Jub"},
        BadPackageCase{"old_form_signature",
                       [](const QByteArray& key, QByteArray& p, QByteArray& s) { s = trust::toLine(trust::sign(key, p)) + "\n"; },
                       "sign it again with tandrel-sign sign (docs/update-packages.md)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SysRefreshProgramTest, AMissingPackageNamesItsUrl)
{
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    // Nothing is served, so the package request answers 404. The player's text names this URL.
    const QString url = server.url(QStringLiteral("4.2.1.brisk"));
    const Ended run = update(document({{QStringLiteral("4.2.1"), url}}));
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(
        Title + QStringLiteral("Error occurred during upgrade to version 4.2.1\\nRequested URL not found. Verify your "
                               "installation files are available at: %1\\nUpgrade aborted.").arg(url)))
        << run.errors.toStdString();
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
}

TEST_F(SysRefreshProgramTest, AnUnreachableServerFailsToOpen)
{
    QTcpServer closed;
    // Listening and then closing yields a local port that, most likely, nobody is listening on
    // when the run connects.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const Ended run = update(document({{QStringLiteral("4.2.1"), QStringLiteral("http://127.0.0.1:%1/4.2.1.brisk").arg(port)}}));
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("version 4.2.1\\nFailed to call player.Open.\\nUpgrade aborted.")))
        << run.errors.toStdString();
}

TEST_F(SysRefreshProgramTest, APackageThatWritesAnotherVersionFailsWithoutAPlayerText)
{
    serve(QStringLiteral("4.2.1.brisk"), versionScript("4.2.9"), QStringLiteral("4.2.1"));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const Ended run = update(document({{QStringLiteral("4.2.1"), server.url(QStringLiteral("4.2.1.brisk"))}}));
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    // The player itself reported no error, so the middle line of the box is empty. The reason
    // about the Version appears on its own SysRefresh line.
    EXPECT_TRUE(run.errors.contains(Title + QStringLiteral("Error occurred during upgrade to version 4.2.1\\n\\nUpgrade aborted.")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(
        QStringLiteral("SysRefresh: the provider key of Jub holds the Version 4.2.9 after the installation, not 4.2.1\n")))
        << run.errors.toStdString();
}

TEST_F(SysRefreshProgramTest, APlayerThatCannotStartNaltoSaysWhereItLooked)
{
    serve(QStringLiteral("4.2.1.brisk"), versionScript("4.2.1"), QStringLiteral("4.2.1"));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    // The build folder has no nalto beside SysRefresh, and this PATH none either.
    const QByteArray path = qgetenv("PATH");
    // The old PATH is put back right after the run, because later tests in this process rely on
    // nalto being found.
    qputenv("PATH", "/usr/bin:/bin");
    const Ended run = update(document({{QStringLiteral("4.2.1"), server.url(QStringLiteral("4.2.1.brisk"))}}));
    qputenv("PATH", path);
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("version 4.2.1\\nFailed to instantiate ISPlayer or initialization of the "
                                                   "ISPlayer failed.\\nUpgrade aborted.")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("SysRefresh: nalto was not found beside %1 nor on PATH (/usr/bin:/bin)\n")
                                        .arg(QFileInfo(TestEnvironment::builtProgram(QStringLiteral("SysRefresh"))).path())))
        << run.errors.toStdString();
    // The player never started, so Version keeps the 4.2.0 from SetUp.
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.0"));
}

TEST_F(SysRefreshProgramTest, NoPlayerRegisteredGivesItsText)
{
    // Unregisters the player. Port 1 is never contacted, because the run fails before any
    // download.
    com::registerLibrary(playerLibrary, true);
    const Ended run = update(document({{QStringLiteral("4.2.1"), QStringLiteral("http://127.0.0.1:1/4.2.1.brisk")}}));
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("version 4.2.1\\nFailed to update or install the Setup Player ActiveX control. \\nUpgrade aborted.")))
        << run.errors.toStdString();
}

// Another library put where the registered player was: it does not match the player's signature,
// so none of its code runs and nothing is installed.
TEST_F(SysRefreshProgramTest, ALibraryPlantedAtThePlayersPathIsRefused)
{
    serve(QStringLiteral("4.2.1.brisk"), versionScript("4.2.1"), QStringLiteral("4.2.1"));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    ASSERT_TRUE(QFile::remove(playerLibrary));
    ASSERT_TRUE(QFile::copy(TestEnvironment::builtProgram(QStringLiteral("libplanted_player.so")), playerLibrary));
    const QString marker = env.root() + QStringLiteral("/planted-code-ran");
    // The marker path reaches the run through the environment. Its absence afterwards shows that
    // no code of the planted library ran.
    qputenv("PLANTED_MARKER", marker.toLocal8Bit());
    const Ended run = update(document({{QStringLiteral("4.2.1"), server.url(QStringLiteral("4.2.1.brisk"))}}));
    qunsetenv("PLANTED_MARKER");
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    // The refusal names the registered library path, checked against its signature before loading.
    EXPECT_TRUE(run.errors.contains(QStringLiteral("%1 is not loaded: it is not the file that its signature names")
                                        .arg(playerLibrary)))
        << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.0"));
}

// An old package of Kub, signed for Kub and its 1.0, offered for a client code that is empty or
// only looks like Kub (KELVIN SIGN and "ub", another provider key to the store): it runs nothing.
TEST_F(SysRefreshProgramTest, AnOfferForAnEmptyOrLookAlikeClientCodeRunsNothing)
{
    const QString kub = UniversalFunctions::ProviderKey(QStringLiteral("Kub"));
    // Kub starts at 2.0. The package would set it back to 1.0 if it ran.
    setMachineText(kub, QStringLiteral("Version"), QStringLiteral("2.0"));
    const QByteArray script = "RegWriteString \"SOFTWARE\\Tandrel\\DE2000\\Providers\\Kub\", \"Version\", \"1.0\"\r\n";
    env.writeFile(www + QStringLiteral("/kub-1.0.brisk"), script);
    env.writeFile(www + QStringLiteral("/kub-1.0.brisk.sig"),
                  signedAs(signer, script, QStringLiteral("kub-1.0.brisk"), QStringLiteral("Kub"), QStringLiteral("1.0")));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    // Two clients: an empty one and one whose first character is a different code point from the
    // letter K. Neither may take a package signed for Kub.
    for (const QString& client : {QString(), QString::fromUtf16(u"\u212Aub")}) {
        const Ended run = runProgram(QStringLiteral("SysRefresh"),
                                     {QStringLiteral("SysRefresh.CSysRefresh"), client, QStringLiteral("0.9"),
                                      document({{QStringLiteral("1.0"), server.url(QStringLiteral("kub-1.0.brisk"))}}), QString()});
        EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("version 1.0\\nNo permissions were granted. \\nUpgrade aborted.")))
            << run.errors.toStdString();
        // Kub's Version is checked on each pass, so neither client may change it.
        EXPECT_EQ(machineValue(kub, QStringLiteral("Version")), QStringLiteral("2.0"));
    }
}

// Ended by a signal while a package plays, the service leaves no copy of it in TEMP.
TEST_F(SysRefreshProgramTest, ASignalThatEndsTheRunTakesThePackageCopyWithIt)
{
    const QString started = env.root() + QStringLiteral("/started");
    const QString command = env.writeFile(env.root() + QStringLiteral("/hold.sh"),
                                          QStringLiteral("#!/bin/sh\necho $$ >'%1'\nexec sleep 30\n").arg(started).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(command, QFile::permissions(command) | QFileDevice::ExeOwner));
    serve(QStringLiteral("4.2.1.brisk"), QStringLiteral("Run \"%1\", \"\"\r\n").arg(command).toUtf8(), QStringLiteral("4.2.1"));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    // The run copies each package into a folder in TEMP whose name starts with setup-player-.
    const QStringList packageCopies{QStringLiteral("setup-player-*")};

    QProcess service;
    service.start(TestEnvironment::builtProgram(QStringLiteral("SysRefresh")),
                  {QStringLiteral("SysRefresh.CSysRefresh"), QStringLiteral("Jub"), QStringLiteral("4.2.0"),
                   document({{QStringLiteral("4.2.1"), server.url(QStringLiteral("4.2.1.brisk"))}})});
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to 60 seconds, until the script has written its PID.
    while (!QFileInfo(started).size() && waited.elapsed() < 60'000)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo(started).size()) << "the package never started";
    const QStringList copies = QDir(env.tempFolder()).entryList(packageCopies, QDir::Dirs);
    // Exactly one copy exists while the package plays, holding package.brisk.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(env.tempFolder() + u'/' + copies[0] + QStringLiteral("/package.brisk")));

    // terminate sends SIGTERM, and the run must clean up its copy before ending. Qt reports an
    // exit by signal as CrashExit.
    service.terminate();
    EXPECT_TRUE(service.waitForFinished(60'000));
    ::kill(pid_t(TestEnvironment::readFile(started).trimmed().toInt()), SIGKILL);
    EXPECT_EQ(service.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(QDir(env.tempFolder()).entryList(packageCopies, QDir::Dirs | QDir::Files), QStringList());
}

TEST_F(SysRefreshProgramTest, AnUnusableRegistryStoreStartsNoRun)
{
    registry::reconnect();   // closed first, so that nothing of the store stays in its write-ahead log
    // Overwrites the store with 5000 bytes of x, which the registry cannot open as a store.
    env.writeFile(env.registryFile(), QByteArray(5000, 'x'));
    const Ended run = update(document({{QStringLiteral("4.2.1"), QStringLiteral("http://127.0.0.1:1/4.2.1.brisk")}}));
    // The run does not start, and the message names the store's path.
    EXPECT_EQ(run.status, sysrefresh::ExitNoRun) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("SysRefresh: no run: Path/File access error: registry store ")
                                    + env.registryFile()))
        << run.errors.toStdString();
}

// A user whom the machine store's folder is closed to sees no empty machine: the run does not start
// and the store is named.
TEST_F(SysRefreshProgramTest, AMachineStoreThisUserCannotOpenStartsNoRun)
{
    // Switching the child to another user needs root, so other users skip this test.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start a process as another user";
    const QString machine = env.root() + QStringLiteral("/machine/registry.db");
    qunsetenv("TANDREL_REGISTRY");
    qputenv("TANDREL_MACHINE_REGISTRY", machine.toLocal8Bit());
    qputenv("TANDREL_USER_REGISTRY", (env.root() + QStringLiteral("/user/registry.db")).toLocal8Bit());
    registry::reconnect();
    // Creates the provider key and reconnects, so that the machine store exists on disk before its
    // folder is closed.
    testing_support::makeKey(HKEY_LOCAL_MACHINE, Provider);
    registry::reconnect();
    // Owner-only permissions close the store's folder to any other user.
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(machine).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Lets other users read and enter the test root, so the child can still reach the user store
    // and only the machine store is closed to it.
    ASSERT_TRUE(QFile::setPermissions(env.root(), QFile::permissions(env.root()) | QFile::ReadOther | QFile::ExeOther));

    QProcess process;
    // Runs in the child before exec, dropping group and then user to 65534. If either fails, the
    // child exits with 125 instead of running as root.
    process.setChildProcessModifier([] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(125);
    });
    process.start(TestEnvironment::builtProgram(QStringLiteral("SysRefresh")),
                  {QStringLiteral("SysRefresh.CSysRefresh"), QStringLiteral("Jub"), QStringLiteral("4.2.0"),
                   QStringLiteral("<VERSIONCHECK/>"), QStringLiteral("ResumeUpdate||true")});
    ASSERT_TRUE(process.waitForFinished(60'000));
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), sysrefresh::ExitNoRun) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("SysRefresh: no run: Path/File access error: registry store %1 cannot be "
                                               "used: Permission denied").arg(machine)))
        << errors.toStdString();
}

struct RunTimeErrorCase {
    const char* name;
    const char* xml;
    const char* text;
    // Whether the run wrote its resume entry and CheckUpdates before the error. The same flag
    // checks both values.
    bool entryWritten;
};

void PrintTo(const RunTimeErrorCase& c, std::ostream* os) { *os << c.name; }

class RunTimeErrorProgramTest : public SysRefreshProgramTest, public ::testing::WithParamInterface<RunTimeErrorCase> {};

TEST_P(RunTimeErrorProgramTest, EndsTheRunWithItsBox)
{
    const Ended run = update(QString::fromUtf8(GetParam().xml));
    EXPECT_EQ(run.status, sysrefresh::ExitRuntimeError) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(Title + QStringLiteral("error occurred in SysRefresh: ") + QString::fromUtf8(GetParam().text)))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(RestartLine));
    // Neither case plays a package, so Version stays 4.2.0 whatever the error.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")).isValid(), GetParam().entryWritten);
    EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")).isValid(), GetParam().entryWritten);
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.0"));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RunTimeErrorProgramTest,
    ::testing::Values(RunTimeErrorCase{"unparseable", "<VERSIONCHECK><LIST><VERSION>4.2.1</VERSION>",
                                       "Premature end of document. (line 1, column 44)", false},
                      RunTimeErrorCase{"no_LOADURL", "<VERSIONCHECK><LIST><VERSION>4.2.1</VERSION></LIST></VERSIONCHECK>",
                                       "Object variable or With block variable not set", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SysRefreshProgramTest, TheDocumentComesAsTextOrFromStandardInput)
{
    // The class name is given in other letter case and is still accepted.
    const QStringList start{QStringLiteral("sysrefresh.CSYSREFRESH"), QStringLiteral("Jub"), QStringLiteral("4.2.0")};
    // With only four arguments there is no auto-run text. An empty document is a run with nothing
    // to install.
    Ended run = runProgram(QStringLiteral("SysRefresh"), start + QStringList{QStringLiteral("<VERSIONCHECK/>")});
    EXPECT_EQ(run.status, sysrefresh::ExitRestartPrompt) << run.errors.toStdString();
    // Without an auto-run text there is no resume entry.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());

    // A minus sign reads the document from standard input, including one that declares
    // windows-1252.
    run = runProgram(QStringLiteral("SysRefresh"), start + QStringList{QStringLiteral("-"), QStringLiteral("Resume||true")},
                     "<?xml version=\"1.0\" encoding=\"windows-1252\"?><VERSIONCHECK/>");
    EXPECT_EQ(run.status, sysrefresh::ExitRestartPrompt) << run.errors.toStdString();
    // The entry name and command come from "Resume||true": the part before || names the entry and
    // the part after is its value.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("Resume")), QStringLiteral("true"));
}

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    int status;
    const char* says;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public SysRefreshProgramTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, ABadCommandLineSaysWhyAndRunsNothing)
{
    const Ended run = runProgram(QStringLiteral("SysRefresh"), GetParam().arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(GetParam().says))) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(RestartLine));
    // CheckUpdates is missing, while SetUp stored only Version. This shows that none of these
    // command lines reached the run.
    EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"none", {}, sysrefresh::ExitUsage, "usage:"},
        CommandLineCase{"too_few", {"SysRefresh.CSysRefresh", "Jub", "4.2.0"}, sysrefresh::ExitUsage, "usage:"},
        CommandLineCase{"too_many", {"SysRefresh.CSysRefresh", "Jub", "4.2.0", "<A/>", "a||b", "x"}, sysrefresh::ExitUsage, "usage:"},
        CommandLineCase{"unknown_class", {"SysRefresh.CBatch", "Jub", "4.2.0", "<A/>", "a||b"}, sysrefresh::ExitUsage,
                        "unknown class SysRefresh.CBatch"},
        CommandLineCase{"missing_file", {"SysRefresh.CSysRefresh", "Jub", "4.2.0", "@/no/such/versioncheck.xml", "a||b"},
                        sysrefresh::ExitNoRun, "/no/such/versioncheck.xml"},
        CommandLineCase{"batch_too_few", {"SysRefresh.CBatchSysRefresh", "<B DefaultDU='Jub'/>", "a||b", "/no/such/logs"},
                        sysrefresh::ExitUsage, "usage:"},
        CommandLineCase{"batch_without_DefaultDU", {"SysRefresh.CBatchSysRefresh", "<B/>", "a||b", "/no/such/logs", "Jub"},
                        sysrefresh::ExitNoRun, "the batch document has no DefaultDU"},
        CommandLineCase{"log_folder_two_levels_down",
                        {"SysRefresh.CBatchSysRefresh", "<B DefaultDU='Jub'><I ClientCode='Jub'>&lt;VERSIONCHECK/&gt;</I></B>",
                         "a||b", "/no/such/logs", "Jub"},
                        sysrefresh::ExitNoRun, "SysRefresh: no run: Path not found: /no/such/logs\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SysRefreshProgramTest, RegistrationRecordsTheClassAndTheRunOnceKey)
{
    const QString classKey = QStringLiteral("SOFTWARE\\Classes\\CLSID\\{DEB1186F-6F52-44CC-B3D7-CC93B1ED0CEE}\\LocalServer32");
    // SetUp's /RegServer maps each class name to its CLSID. The LocalServer32 default value is the
    // path of the built program.
    EXPECT_EQ(machineValue(QStringLiteral("SOFTWARE\\Classes\\SysRefresh.CSysRefresh\\CLSID"), QString()),
              QStringLiteral("{DEB1186F-6F52-44CC-B3D7-CC93B1ED0CEE}"));
    EXPECT_EQ(machineValue(classKey, QString()), TestEnvironment::builtProgram(QStringLiteral("SysRefresh")));
    EXPECT_EQ(machineValue(QStringLiteral("SOFTWARE\\Classes\\SysRefresh.CBatchSysRefresh\\CLSID"), QString()),
              QStringLiteral("{FBEC4BF4-394B-473F-80C5-93C4ED117EE8}"));
    EXPECT_TRUE(keyExists(XMLHttpDownload::RunOnceKey));

    // Unregistering removes both class names and the CLSID key but keeps the RunOnce key, which
    // other entries may share.
    EXPECT_EQ(runProgram(QStringLiteral("SysRefresh"), {QStringLiteral("/UnregServer")}).status, 0);
    EXPECT_FALSE(keyExists(QStringLiteral("SOFTWARE\\Classes\\SysRefresh.CSysRefresh")));
    EXPECT_FALSE(keyExists(QStringLiteral("SOFTWARE\\Classes\\SysRefresh.CBatchSysRefresh")));
    EXPECT_FALSE(keyExists(classKey));
    EXPECT_TRUE(keyExists(XMLHttpDownload::RunOnceKey));
}

// The batch class, with the player fetched from the server when the machine has none.
class BatchProgramTest : public SysRefreshProgramTest {
protected:
    void SetUp() override
    {
        SysRefreshProgramTest::SetUp();
        // Removes the player registered by the base SetUp, so the batch run finds no player and
        // must fetch one.
        com::registerLibrary(playerLibrary, true);
        // SysRefresh finds tandrel-regsvr on PATH: it has none beside it in the build folder.
        const QString regsvrFolder = QFileInfo(TestEnvironment::builtProgram(QStringLiteral("tandrel-regsvr"))).path();
        qputenv("PATH", (regsvrFolder + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
        appFolder = env.drive('C') + QStringLiteral("/Velmora");
        QDir().mkpath(appFolder);
        setMachineText(UniversalFunctions::ProductSettingsKey, QStringLiteral("ApplicationPath"), QStringLiteral("C:\\Velmora"));
        // Ost is at 3.1 and the batch offers it 3.0, so Ost is skipped and its package is never
        // served.
        setMachineText(UniversalFunctions::ProviderKey(QStringLiteral("Ost")), QStringLiteral("Version"), QStringLiteral("3.1"));
        const QByteArray player = TestEnvironment::readFile(TestEnvironment::builtProgram(QStringLiteral("libsetup_player.so")));
        // Player files are served with no version, so they are signed for no client code. The
        // bootstrap is fetched and kept but never run.
        serve(QStringLiteral("player/isetup.exe"), "the setup bootstrap, kept and never run\n");
        serve(QStringLiteral("player/isetup.dll"), player);
        serve(QStringLiteral("4.2.1.brisk"), versionScript("4.2.1"), QStringLiteral("4.2.1"));
    }

    // Jub offered 4.2.1 from the server, Ost offered 3.0 (older than its 3.1); the Jub item
    // carries the player's URL unless it is left out.
    QString batchDocument(const WebServerProcess& server, const QString& playerUrl) const
    {
        // The Jub document carries the player's URL in a SETUPPLAYERURL attribute only when a URL
        // is given. Otherwise the run must find the URL elsewhere.
        const QString jub = QStringLiteral("<VERSIONCHECK%1><LIST><VERSION>4.2.1</VERSION><LOADURL>%2</LOADURL></LIST></VERSIONCHECK>")
                                .arg(playerUrl.isEmpty() ? QString() : QStringLiteral(" SETUPPLAYERURL=\"%1\"").arg(playerUrl),
                                     server.url(QStringLiteral("4.2.1.brisk")));
        const QString ost = QStringLiteral("<VERSIONCHECK><LIST><VERSION>3.0</VERSION><LOADURL>%1</LOADURL></LIST></VERSIONCHECK>")
                                .arg(server.url(QStringLiteral("3.0.brisk")));
        // Each client's document sits in CDATA inside its ITEM, so its markup needs no escaping.
        const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<BATCH DefaultDU=\"Jub\">\n  <ITEM ClientCode=\"Jub\"><![CDATA[%1]]></ITEM>\n"
                                           "  <ITEM ClientCode=\"Ost\"><![CDATA[%2]]></ITEM>\n</BATCH>\n")
                                .arg(jub, ost);
        return QLatin1Char('@') + env.writeFile(env.root() + QStringLiteral("/batch.xml"), xml.toUtf8());
    }

    Ended batchUpdate(const QString& documentArgument)
    {
        // The batch arguments: class, document, auto-run text, log folder and the default client
        // code Jub.
        return runProgram(QStringLiteral("SysRefresh"), {QStringLiteral("SysRefresh.CBatchSysRefresh"), documentArgument,
                                                         QStringLiteral("ResumeUpdate||true"), logFolder(), QStringLiteral("Jub")});
    }

    QString logFolder() const { return env.root() + QStringLiteral("/logs"); }

    // The one log's lines, the heading's time left out.
    QStringList logLines() const
    {
        const QStringList files = QDir(logFolder()).entryList(QDir::Files);
        // When there is not exactly one RUZ_*.htm file, this returns one line listing the folder,
        // so the comparison fails and shows what was there.
        if (files.size() != 1 || !files[0].startsWith(QLatin1String("RUZ_")) || !files[0].endsWith(QLatin1String(".htm")))
            return {QStringLiteral("files: ") + files.join(u' ')};
        QStringList lines = QString::fromLatin1(TestEnvironment::readFile(logFolder() + u'/' + files[0])).split(QStringLiteral("\r\n"));
        // Drops the empty piece after the final CRLF.
        lines.removeLast();
        if (!lines.isEmpty())
            lines[0] = QStringLiteral("<h3>") + lines[0].section(QStringLiteral("</h3>"), 1);
        return lines;
    }

    // Sorted by name, so lists compare in a fixed order.
    QStringList filesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QString appFolder;
};

const QString PlayerClass = QStringLiteral("SOFTWARE\\Classes\\CLSID\\{333755F7-37A8-4F5F-B007-96417AEE46E3}\\InprocServer32");
// In name order, as filesIn returns them.
const QStringList PlayerFiles{QStringLiteral("isetup.dll"), QStringLiteral("isetup.dll.sig"), QStringLiteral("isetup.exe"),
                              QStringLiteral("isetup.exe.sig")};

TEST_F(BatchProgramTest, AMissingPlayerIsFetchedCheckedRegisteredAndUsed)
{
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const Ended run = batchUpdate(batchDocument(server, server.url(QStringLiteral("player"))));
    EXPECT_EQ(run.status, sysrefresh::ExitRestartPrompt) << run.errors.toStdString();
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("<h3>Start SysRefresh"), QStringLiteral("<p>Set RunOnce Flag"),
                                       QStringLiteral("<p>Update Jub to version 4.2.1"),
                                       QStringLiteral("<p>Skip upgrade Ost to version 3.0 : current version = 3.1"),
                                       QStringLiteral("<p>Prompt user for system reboot")}));
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.1"));
    // The library, the bootstrap and both their signatures are kept in the application folder.
    EXPECT_EQ(filesIn(appFolder), PlayerFiles);
    EXPECT_EQ(machineValue(QStringLiteral("SOFTWARE\\Classes\\Setup.Player\\CLSID"), QString()),
              QStringLiteral("{333755F7-37A8-4F5F-B007-96417AEE46E3}"));
    // The player is registered at its copy in the application folder, not at the server's URL.
    EXPECT_EQ(machineValue(PlayerClass, QString()), appFolder + QStringLiteral("/isetup.dll"));
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QStringLiteral("true"));
}

struct BadPlayerCase {
    const char* name;
    // Makes what is served as the player's library and its signature file out of theirs.
    void (*make)(QByteArray& library, QByteArray& signature, const QByteArray& bootstrap, const QByteArray& bootstrapSignature);
    const char* reason;   // what the log says of isetup.dll
};

class BadPlayerProgramTest : public BatchProgramTest, public ::testing::WithParamInterface<BadPlayerCase> {};

TEST_P(BadPlayerProgramTest, IsDeletedNeverRegisteredAndTheLogSaysWhy)
{
    const QString player = www + QStringLiteral("/player/");
    // Starts from the served files and lets the case replace the library and its signature.
    QByteArray library = TestEnvironment::readFile(player + QStringLiteral("isetup.dll"));
    QByteArray signature = TestEnvironment::readFile(player + QStringLiteral("isetup.dll.sig"));
    GetParam().make(library, signature, TestEnvironment::readFile(player + QStringLiteral("isetup.exe")),
                    TestEnvironment::readFile(player + QStringLiteral("isetup.exe.sig")));
    env.writeFile(player + QStringLiteral("isetup.dll"), library);
    env.writeFile(player + QStringLiteral("isetup.dll.sig"), signature);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const Ended run = batchUpdate(batchDocument(server, server.url(QStringLiteral("player"))));
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    const QString box = Title + QStringLiteral("Can't proceed with upgrade due to the following error:\\nCan't find InstallSbield Setup Player!");
    const QString failure = Title + QStringLiteral("Error occurred during upgrade Jub to version 4.2.1\\nLoad Setup Player Failed\\nUpgrade aborted.");
    EXPECT_TRUE(run.errors.contains(box)) << run.errors.toStdString();
    // The box about the missing player comes before the failure of the Jub item.
    EXPECT_GT(run.errors.indexOf(failure), run.errors.indexOf(box)) << run.errors.toStdString();
    // Only the bootstrap and its signature stay. The refused library and its signature are
    // deleted.
    EXPECT_EQ(filesIn(appFolder), (QStringList{QStringLiteral("isetup.exe"), QStringLiteral("isetup.exe.sig")}));
    EXPECT_FALSE(keyExists(QStringLiteral("SOFTWARE\\Classes\\Setup.Player")));
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.0"));
    const QString reason = server.url(QStringLiteral("player/isetup.dll: ")) + QString::fromUtf8(GetParam().reason);
    // mid(2) skips the start and Set RunOnce Flag lines. The reason names the library's URL.
    EXPECT_EQ(logLines().mid(2),
              (QStringList{QStringLiteral("<p>Update Jub to version 4.2.1"), QStringLiteral("<p>Upgrade aborted."),
                           QStringLiteral("Error occurred during upgrade Jub to version 4.2.1"),
                           QStringLiteral("Load Setup Player Failed"), reason, QStringLiteral("<p>Clear RunOnce Flag")}));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("SysRefresh: ") + reason + u'\n')) << run.errors.toStdString();
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPlayerProgramTest,
    ::testing::Values(
        BadPlayerCase{"tampered_library",
                      [](QByteArray& library, QByteArray&, const QByteArray&, const QByteArray&) {
                          // Flips the lowest bit of the middle byte, so the hash no longer matches
                          // the signature.
                          library[library.size() / 2] = char(library[library.size() / 2] ^ 0x01);
                      },
                      "it is not the file that its signature names (another SHA-256)"},
        // Any other signed file, here the bootstrap, served under the library's name.
        BadPlayerCase{"bootstrap_served_as_library",
                      [](QByteArray& library, QByteArray& signature, const QByteArray& exe, const QByteArray& exeSignature) {
                          // The bootstrap comes with its own valid signature, but that signature
                          // names isetup.exe.
                          library = exe;
                          signature = exeSignature;
                      },
                      "it is signed as isetup.exe, another file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchProgramTest, AReplayedPackageIsRefusedWithNothingRunAndTheLogSaysWhy)
{
    // The signed package of an older version, served under the offered version's URL.
    const QByteArray older = versionScript("3.0.0");
    env.writeFile(www + QStringLiteral("/4.2.1.brisk"), older);
    // The valid signature of 3.0.0 is served beside the 4.2.1 URL, so only the signed name gives
    // the replay away.
    env.writeFile(www + QStringLiteral("/4.2.1.brisk.sig"),
                  signedAs(signer, older, QStringLiteral("3.0.0.brisk"), QStringLiteral("Jub"), QStringLiteral("3.0.0")));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const Ended run = batchUpdate(batchDocument(server, server.url(QStringLiteral("player"))));
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.0"));
    const QString reason = server.url(QStringLiteral("4.2.1.brisk: it is signed as 3.0.0.brisk, another file"));
    EXPECT_EQ(logLines().mid(2),
              (QStringList{QStringLiteral("<p>Update Jub to version 4.2.1"), QStringLiteral("<p>Upgrade aborted."),
                           QStringLiteral("Error occurred during upgrade Jub to version 4.2.1"),
                           QStringLiteral("No permissions were granted. "), reason, QStringLiteral("<p>Clear RunOnce Flag")}));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("SysRefresh: ") + reason + u'\n')) << run.errors.toStdString();
}

TEST_F(BatchProgramTest, AMissingPackageFailsAsForOneClientWithTheItemsClientCode)
{
    // Only the package is removed, so the player is still fetched and the failure comes from the
    // package download.
    QFile::remove(www + QStringLiteral("/4.2.1.brisk"));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const Ended run = batchUpdate(batchDocument(server, server.url(QStringLiteral("player"))));
    EXPECT_EQ(run.status, sysrefresh::ExitInstallFailed) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(Title + QStringLiteral("Error occurred during upgrade Jub to version 4.2.1\\nRequested URL not found. "
                                                           "Verify your installation files are available at: %1\\nUpgrade aborted.")
                                                .arg(server.url(QStringLiteral("4.2.1.brisk")))))
        << run.errors.toStdString();
    const QString url = server.url(QStringLiteral("4.2.1.brisk"));
    EXPECT_EQ(logLines().mid(2),
              (QStringList{QStringLiteral("<p>Update Jub to version 4.2.1"), QStringLiteral("<p>Upgrade aborted."),
                           QStringLiteral("Error occurred during upgrade Jub to version 4.2.1"),
                           QStringLiteral("Requested URL not found. Verify your installation files are available at: ") + url,
                           url + QStringLiteral(": the server answered with status 404"), QStringLiteral("<p>Clear RunOnce Flag")}));
    EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant(0));
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
}

// A package that writes its Version and then fails: the run says why, leaves the Version it
// found, and so the next run offers the version again.
TEST_F(BatchProgramTest, APackageWhoseScriptFailsIsToldAndRetriedOnTheNextRun)
{
    // The script writes 4.2.1 first and then tries to make a folder under /proc/version, where no
    // folder can be made. The second line makes the package fail after the Version is written.
    serve(QStringLiteral("4.2.1.brisk"), versionScript("4.2.1") + "md \"/proc/version/sub\"\r\n", QStringLiteral("4.2.1"));
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const Ended failed = batchUpdate(batchDocument(server, server.url(QStringLiteral("player"))));
    EXPECT_EQ(failed.status, sysrefresh::ExitInstallFailed) << failed.errors.toStdString();
    const QString reason = QStringLiteral("nalto ended with status 2: a failing command ended the run");
    // The package copy lies in a temporary folder of varying name, so any path ending in
    // /package.brisk is matched.
    const QRegularExpression reasonLine(QStringLiteral("\nSysRefresh: .*/package\\.brisk: ") + QRegularExpression::escape(reason) + u'\n');
    EXPECT_TRUE(failed.errors.contains(reasonLine)) << failed.errors.toStdString();
    const QStringList lines = logLines();
    const qsizetype aborted = lines.indexOf(QStringLiteral("<p>Upgrade aborted."));
    ASSERT_GE(aborted, 0) << lines.join(u'\n').toStdString();
    // The reason comes two lines after "Upgrade aborted.", following the "Error occurred" line.
    EXPECT_TRUE(lines.value(aborted + 2).endsWith(reason)) << lines.join(u'\n').toStdString();
    // The Version written by the failing script is put back to 4.2.0, so the next run offers 4.2.1
    // again.
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.0"));

    // The server still running serves the corrected files from the same folder.
    serve(QStringLiteral("4.2.1.brisk"), versionScript("4.2.1"), QStringLiteral("4.2.1"));
    const Ended retried = batchUpdate(batchDocument(server, server.url(QStringLiteral("player"))));
    EXPECT_EQ(retried.status, sysrefresh::ExitRestartPrompt) << retried.errors.toStdString();
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.1"));
}

TEST_F(BatchProgramTest, TheProvidersPlayerUrlWithItsBackslashServesWhenTheApplicationFolderIsMissing)
{
    // Clears ApplicationPath, so the player is stored in its own folder under the test root.
    setMachineText(UniversalFunctions::ProductSettingsKey, QStringLiteral("ApplicationPath"), QString());
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    // The provider's SetupPlayerURL ends in a backslash and must still reach the player folder.
    // The document gives no player URL.
    setMachineText(Provider, QStringLiteral("SetupPlayerURL"), server.url(QStringLiteral("player\\")));
    const Ended run = batchUpdate(batchDocument(server, QString()));
    EXPECT_EQ(run.status, sysrefresh::ExitRestartPrompt) << run.errors.toStdString();
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.1"));
    const QString own = env.root() + QStringLiteral("/xdg/tandrel/setup-player");
    EXPECT_EQ(filesIn(own), PlayerFiles);
    EXPECT_EQ(machineValue(PlayerClass, QString()), own + QStringLiteral("/isetup.dll"));
    // TEMP and the application folder stay empty, so nothing is left outside the player's folder.
    EXPECT_TRUE(filesIn(env.tempFolder()).isEmpty());
    EXPECT_TRUE(filesIn(appFolder).isEmpty());
}

TEST_F(BatchProgramTest, ABadBatchDocumentStartsNoRunAndWritesNothing)
{
    const QString document = QLatin1Char('@') + env.writeFile(env.root() + QStringLiteral("/batch.xml"),
                                                              "<BATCH DefaultDU=\"Jub\"><ITEM ClientCode=\"Jub\">&lt;VERSIONCHECK&gt;</ITEM></BATCH>");
    const Ended run = batchUpdate(document);
    EXPECT_EQ(run.status, sysrefresh::ExitNoRun);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("the version-check document of Jub does not parse"))) << run.errors.toStdString();
    // The document is checked before the log folder is created and before the resume entry is
    // written.
    EXPECT_FALSE(QFileInfo::exists(logFolder()));
    EXPECT_FALSE(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")).isValid());
}

struct ForeignFolder {
    const char* name;
    // The folder name is given in Unicode, with characters outside a single-byte code page.
    QString folder;
};

class ForeignAutorunTest : public SysRefreshProgramTest, public ::testing::WithParamInterface<ForeignFolder> {};

// The resume command names a folder beyond the code page: the entry keeps it whole, so the next
// login starts it.
TEST_P(ForeignAutorunTest, TheResumeEntryKeepsTheCommandWholeAndRunsAtLogin)
{
    const QString marker = env.root() + QStringLiteral("/resumed");
    const QString command = env.writeFile(env.root() + u'/' + GetParam().folder + QStringLiteral("/go.sh"),
                                          QStringLiteral("#!/bin/sh\necho resumed >'%1'\n").arg(marker).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(command, QFile::permissions(command) | QFileDevice::ExeOwner));

    // An empty document offers nothing, so the run only writes the resume entry and asks for a
    // restart.
    const Ended run = update(document({}), QStringLiteral("ResumeUpdate||") + command);
    EXPECT_EQ(run.status, sysrefresh::ExitRestartPrompt) << run.errors.toStdString();
    // The entry holds the command with its folder name unchanged.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), command);

    const Ended login = runProgram(QStringLiteral("tandrel-runonce"), {});
    EXPECT_EQ(login.status, 0) << login.errors.toStdString();
    EXPECT_EQ(TestEnvironment::readFile(marker), QByteArray("resumed\n"));
}

INSTANTIATE_TEST_SUITE_P(Folders, ForeignAutorunTest,
                         ::testing::Values(ForeignFolder{"Cyrillic", QStringLiteral(u"\u043e\u0431\u043d\u043e\u0432\u043b\u0435\u043d\u0438\u0435")},
                                           ForeignFolder{"Cjk", QStringLiteral(u"\u66f4\u65b0")}),
                         [](const ::testing::TestParamInfo<ForeignFolder>& info) { return std::string(info.param.name); });

}  // namespace
