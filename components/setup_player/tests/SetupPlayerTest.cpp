// The setup player component, loaded by ProgID from its library, installing packages that
// QuorWebServer serves on 127.0.0.1 through the real nalto, and refusing every package whose
// signature does not hold, or that is signed as another file or for another offer, before
// anything runs.

#include "components/setup_player/NaltoStatus.h"
#include "components/setup_player/PlayerErrors.h"

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/ScriptedHttpServer.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/testing/WebServerProcess.h"
#include "platform/trust/Ed25519.h"
#include "platform/trust/SignedStatement.h"
#include "platform/trust/TrustedKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::TestEnvironment;
using testing_support::WebServerProcess;

namespace {

// The provider key that versionScript writes Version under and installedVersion reads back.
const QString ProviderKey = QStringLiteral("SOFTWARE\\Tandrel\\DE2000\\Providers\\RX");
// What packages are offered and signed for unless a test says otherwise.
const QString UsualClient = QStringLiteral("RX");
const QString UsualVersion = QStringLiteral("1.0");

// A one-line Brisk script, ending in CRLF, that writes version into ProviderKey; it is what each
// test installs.
QByteArray versionScript(const QByteArray& version)
{
    return "RegWriteString \"SOFTWARE\\Tandrel\\DE2000\\Providers\\RX\", \"Version\", \"" + version + "\"\r\n";
}

class SetupPlayerTest : public ::testing::Test {
protected:
    // Each test gets its own environment root, a fresh signing key trusted as release, nalto's
    // build folder first on PATH and the component library registered, so Setup.Player can be
    // created by ProgID.
    void SetUp() override
    {
        www = env.root() + QStringLiteral("/www");
        QDir().mkpath(www);
        signer = trust::newPrivateKeyPem();
        trustKey(QStringLiteral("release"), trust::publicKeyOf(signer));
        // nalto is found on PATH: the test program has none beside it.
        const QString naltoFolder = QFileInfo(TestEnvironment::builtProgram(QStringLiteral("nalto"))).path();
        qputenv("PATH", (naltoFolder + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
        com::registerLibrary(TestEnvironment::builtProgram(QStringLiteral("libsetup_player.so")), false);
    }

    static void trustKey(const QString& name, const QByteArray& key)
    {
        // The public key is stored as a one-line REG_SZ value under trust::TrustedKeysKey in
        // HKEY_LOCAL_MACHINE.
        testing_support::storeValue(registry::HKEY_LOCAL_MACHINE, trust::TrustedKeysKey, name, registry::REG_SZ,
                                    trust::toLine(key));
    }

    // Puts a package and, unless `key` is empty, its signature by that key on the server, signed
    // under its own name for the usual offer, or as `signedAs`.
    void serve(const QString& name, const QByteArray& bytes, const QByteArray& key, const trust::Statement& signedAs = {})
    {
        env.writeFile(www + u'/' + name, bytes);
        // A statement with an empty name counts as not given, so the default binds the served name
        // and the usual offer.
        const trust::Statement statement =
            signedAs.name.isEmpty() ? trust::statementOf(bytes, name, UsualClient, UsualVersion) : signedAs;
        // An empty key writes no .sig, which leaves the package unsigned.
        if (!key.isEmpty())
            env.writeFile(www + u'/' + name + QStringLiteral(".sig"), trust::signatureFile(statement, key));
    }

    // The encoded form of a plain script, as brisk-encode writes it.
    QByteArray encoded(const QByteArray& plain) const
    {
        // The same scratch paths are used on every call, so each call overwrites the previous
        // encoding.
        const QString from = env.writeFile(env.root() + QStringLiteral("/plain.brisk"), plain);
        const QString to = env.root() + QStringLiteral("/encoded.YRB");
        QProcess::execute(TestEnvironment::builtProgram(QStringLiteral("brisk-encode")), {from, to});
        return TestEnvironment::readFile(to);
    }

    static QString installedVersion()
    {
        using namespace registry;
        const OpenKey key(HKEY_LOCAL_MACHINE, ProviderKey, KEY_READ);
        std::uint32_t type = 0;
        QByteArray data;
        // A missing key and a missing value both read as (none), the value the refusal tests
        // expect.
        if (!key.isOpen() || queryValue(key.handle(), QStringLiteral("Version"), &type, &data) != ERROR_SUCCESS)
            return QStringLiteral("(none)");
        if (data.endsWith('\0'))
            data.chop(1);   // the script engine writes texts with their NUL
        return QString::fromLatin1(data);
    }

    // Opens the URL with a new player for the offer: LastError and the installation (null when
    // none).
    std::pair<qint32, com::Object> open(const QString& url, const QString& clientCode = UsualClient,
                                        const QString& version = UsualVersion)
    {
        // A new player on every call, so neither the offer nor LastError carries over. It is kept
        // in player so that later reads of LastError and LastErrorReason see this open.
        player = com::createObject(QStringLiteral("Setup.Player"));
        com::setProperty(player.get(), QStringLiteral("ExpectedClientCode"), clientCode);
        com::setProperty(player.get(), QStringLiteral("ExpectedVersion"), version);
        const com::Object installation =
            com::call(player.get(), QStringLiteral("open"), {url}).value<com::Object>();
        // LastError is read right after open, so it is this open's code.
        return {com::getProperty(player.get(), QStringLiteral("LastError")).toInt(), installation};
    }

    QString lastErrorReason() const
    {
        return com::getProperty(player.get(), QStringLiteral("LastErrorReason")).toString();
    }

    // Plays to the end, with the event loop running; whether it counts as installed.
    static bool play(QObject* installation)
    {
        // Play returns at once; the loop pumps events so QProcess can deliver finished and ended
        // can run, polling every 20 ms for at most 60 s.
        com::call(installation, QStringLiteral("Play"));
        QElapsedTimer elapsed;
        elapsed.start();
        while (com::getProperty(installation, QStringLiteral("isPlaying")).toBool() && elapsed.elapsed() < 60'000) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        // If the time ran out, this fails instead of leaving the test hanging.
        EXPECT_FALSE(com::getProperty(installation, QStringLiteral("isPlaying")).toBool());
        return com::getProperty(installation, QStringLiteral("isInstalled")).toBool();
    }

    // The player's private folders left in TEMP.
    QStringList leftInTemp() const
    {
        // The pattern matches the template open uses for its folders, hidden entries included.
        return QDir(env.tempFolder()).entryList({QStringLiteral("setup-player-*")}, QDir::AllEntries | QDir::Hidden);
    }

    TestEnvironment env;
    QString www;
    QByteArray signer;
    com::Object player;
};

TEST_F(SetupPlayerTest, SignedPackagesInstallPlainAndEncoded)
{
    serve(QStringLiteral("v2.brisk"), versionScript("2.0"), signer);
    // The lowercase .yrb still matches the player's case-insensitive test, so it is stored as
    // package.YRB and nalto reads it as encoded.
    serve(QStringLiteral("v3.yrb"), encoded(versionScript("3.0")), signer);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);

    for (const auto& [name, version] : {std::pair{"v2.brisk", "2.0"}, std::pair{"v3.yrb", "3.0"}}) {
        SCOPED_TRACE(name);
        auto [error, installation] = open(server.url(QString::fromLatin1(name)));
        ASSERT_EQ(error, 0);
        ASSERT_TRUE(installation);
        // Exactly one folder exists between open and Play, because each iteration's folder must be
        // gone before the next open.
        ASSERT_EQ(leftInTemp().size(), 1);
        const QString folder = env.tempFolder() + u'/' + leftInTemp().first();
        struct stat status {};
        ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &status), 0);
        // Only permission bits are compared; 0700 is read, write and search for the owner alone.
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_TRUE(play(installation.get()));
        EXPECT_EQ(installedVersion(), QString::fromLatin1(version));
        // ended writes no error for status 0, so LastError keeps the 0 that open set.
        EXPECT_EQ(com::getProperty(player.get(), QStringLiteral("LastError")).toInt(), 0);
        EXPECT_EQ(leftInTemp(), QStringList());   // gone with the end of the run
    }
}

struct CutShort {
    const char* name;
    const char* rest;   // what follows the line that writes the version
    int status;         // nalto's
    // Prints only the row's name, so failures and parameter lists stay readable.
    friend void PrintTo(const CutShort& c, std::ostream* os) { *os << c.name; }
};

class SetupPlayerCutShort : public SetupPlayerTest, public ::testing::WithParamInterface<CutShort> {};

// A package whose script does not run to its end is not installed, even when it wrote the
// version before it stopped: the player says so in LastError.
TEST_P(SetupPlayerCutShort, IsNotInstalled)
{
    // The version line runs before the rest, so the registry already holds 2.0 when nalto stops,
    // yet the player must still report failure.
    serve(QStringLiteral("v2.brisk"), versionScript("2.0") + GetParam().rest, signer);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    auto [error, installation] = open(server.url(QStringLiteral("v2.brisk")));
    ASSERT_EQ(error, 0);
    EXPECT_FALSE(play(installation.get()));
    EXPECT_EQ(com::getProperty(player.get(), QStringLiteral("LastError")).toInt(), PlayerError::ScriptCutShort);
    const QString reason = lastErrorReason();
    // The reason ends with the stored file name, since packagePath_ is the private folder plus
    // package.brisk, followed by the meaning naltoStatusMeaning gives the row's status.
    EXPECT_TRUE(reason.endsWith(QStringLiteral("/package.brisk: nalto ended with status %1: %2")
                                    .arg(GetParam().status)
                                    .arg(setup_player::naltoStatusMeaning(GetParam().status))))
        << reason.toStdString();
    // The write made before the stop stays in the registry; the player only reports the failure.
    EXPECT_EQ(installedVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(leftInTemp(), QStringList());
}

// Rows: TYPO is a malformed assignment and the md after it never runs (5); SHELL X is a malformed
// shell statement (5); md under /proc/version is a failing command (2); a RegWriteString missing
// its comma is shown and read past (8).
INSTANTIATE_TEST_SUITE_P(Table, SetupPlayerCutShort, ::testing::Values(
    CutShort{"malformed_assignment", "TYPO \"x\"\r\nmd \"C:\\After\"\r\n", 5},
    CutShort{"malformed_shell_statement", "SHELL X\r\n", 5},
    CutShort{"failing_command", "md \"/proc/version/sub\"\r\n", 2},
    CutShort{"statement_gone_past", "RegWriteString \"SOFTWARE\\X\" \"v\", \"x\"\r\nmd \"C:\\After\"\r\n", 8}),
    [](const ::testing::TestParamInfo<CutShort>& info) { return std::string(info.param.name); });

TEST_F(SetupPlayerTest, PackagesWhoseSignatureDoesNotHoldRunNothing)
{
    const QByteArray script = versionScript("6.6");
    // Each of the first two is signed, then its served bytes are rewritten so the signature no
    // longer matches: one gains a line, the other loses its last three bytes.
    serve(QStringLiteral("tampered.brisk"), script, signer);
    env.writeFile(www + QStringLiteral("/tampered.brisk"), script + "RegWriteString \"SOFTWARE\\X\", \"Y\", \"Z\"\r\n");
    serve(QStringLiteral("truncated.brisk"), script, signer);
    env.writeFile(www + QStringLiteral("/truncated.brisk"), script.left(script.size() - 3));
    serve(QStringLiteral("unsigned.brisk"), script, {});
    // foreign is signed by a key that is never trusted; garbled has a .sig that is not a signature
    // file.
    serve(QStringLiteral("foreign.brisk"), script, trust::newPrivateKeyPem());
    serve(QStringLiteral("garbled.brisk"), script, {});
    env.writeFile(www + QStringLiteral("/garbled.brisk.sig"), "not a signature\n");
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);

    for (const char* name : {"tampered.brisk", "truncated.brisk", "unsigned.brisk", "foreign.brisk", "garbled.brisk"}) {
        SCOPED_TRACE(name);
        const auto [error, installation] = open(server.url(QString::fromLatin1(name)));
        EXPECT_EQ(error, PlayerError::NotPermitted);
        EXPECT_FALSE(installation);
        EXPECT_EQ(leftInTemp(), QStringList());
    }
    // Nothing ran for any of the five, so the provider key was never written.
    EXPECT_EQ(installedVersion(), QStringLiteral("(none)"));
}

struct OfferCase {
    const char* what;
    const char* signedName;      // the name the signature binds; the URL's is "update-4.3.0.brisk"
    const char* signedClient;    // empty: signed as no package
    const char* signedVersion;
    bool oldForm;                // a signature over the bytes alone
    const char* offeredClient;
    const char* offeredVersion;
    const char* refusal;         // a part of LastErrorReason; nullptr: installed
};

class SetupPlayerOffers : public SetupPlayerTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(SetupPlayerOffers, APackageRunsOnlyAsTheFileAndOfferItIsSignedFor)
{
    const OfferCase& row = GetParam();
    const QString name = QStringLiteral("update-4.3.0.brisk");
    // The script writes signedVersion, so an accepted row reads that back as the installed
    // version.
    const QByteArray script = versionScript(row.signedVersion);
    // An empty signedClient also blanks the signed version, giving a statement for no package.
    serve(name, script, signer,
          trust::statementOf(script, QString::fromUtf8(row.signedName), QString::fromUtf8(row.signedClient),
                             QString::fromUtf8(*row.signedClient ? row.signedVersion : "")));
    // oldForm replaces the .sig that serve wrote with a bare signature over the bytes, binding no
    // name or offer.
    if (row.oldForm)
        env.writeFile(www + u'/' + name + QStringLiteral(".sig"), trust::toLine(trust::sign(signer, script)) + "\n");
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);

    const QString url = server.url(name);
    const auto [error, installation] = open(url, QString::fromUtf8(row.offeredClient), QString::fromUtf8(row.offeredVersion));
    if (!row.refusal) {
        ASSERT_EQ(error, PlayerError::None) << lastErrorReason().toStdString();
        EXPECT_EQ(lastErrorReason(), QString());
        EXPECT_TRUE(play(installation.get()));
        EXPECT_EQ(installedVersion(), QString::fromUtf8(row.signedVersion));
        return;
    }
    EXPECT_EQ(error, PlayerError::NotPermitted);
    EXPECT_FALSE(installation);
    // A refused package leaves no folder and no registry write.
    EXPECT_EQ(leftInTemp(), QStringList());
    EXPECT_EQ(installedVersion(), QStringLiteral("(none)"));
    // Every refusal reason is led by the package URL and names the part that did not match.
    EXPECT_TRUE(lastErrorReason().startsWith(url + QLatin1String(": "))) << lastErrorReason().toStdString();
    EXPECT_TRUE(lastErrorReason().contains(QString::fromUtf8(row.refusal))) << lastErrorReason().toStdString();
}

// client_code_in_other_case shows that client codes compare without case, and
// client_code_that_only_looks_alike shows that U+212A KELVIN SIGN is not folded to K.
// no_offer_set, blank_client_code and no_version are refused on the offer before anything is
// fetched. replayed_under_another_name serves a file signed as update-3.0.0.brisk under
// update-4.3.0.brisk.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupPlayerOffers,
    ::testing::Values(
        OfferCase{"as_offered", "update-4.3.0.brisk", "RX", "4.3.0", false, "RX", "4.3.0", nullptr},
        OfferCase{"client_code_in_other_case", "update-4.3.0.brisk", "rx", "4.3.0", false, "RX", "4.3.0", nullptr},
        OfferCase{"no_offer_set", "update-4.3.0.brisk", "RX", "3.0.0", false, "", "",
                  "no package is installed without the client code and version it is offered for"},
        OfferCase{"blank_client_code", "update-4.3.0.brisk", "", "3.0.0", false, " ", "3.0.0",
                  "no package is installed without the client code and version it is offered for"},
        OfferCase{"no_version", "update-4.3.0.brisk", "RX", "", false, "RX", "",
                  "no package is installed without the client code and version it is offered for"},
        OfferCase{"replayed_under_another_name", "update-3.0.0.brisk", "RX", "3.0.0", false, "RX", "4.3.0",
                  "it is signed as update-3.0.0.brisk, another file"},
        OfferCase{"client_code_that_only_looks_alike", "update-4.3.0.brisk", "Kub", "4.3.0", false, "\u212Aub", "4.3.0",
                  "it is signed for client code Kub, not \u212Aub"},
        OfferCase{"signed_for_another_version", "update-4.3.0.brisk", "RX", "3.0.0", false, "RX", "4.3.0",
                  "it is signed for version 3.0.0, not 4.3.0"},
        OfferCase{"signed_for_another_client", "update-4.3.0.brisk", "Jub", "4.3.0", false, "RX", "4.3.0",
                  "it is signed for client code Jub, not RX"},
        OfferCase{"signed_as_no_package", "update-4.3.0.brisk", "", "4.3.0", false, "RX", "4.3.0",
                  "it is signed as no update package"},
        OfferCase{"old_form", "update-4.3.0.brisk", "RX", "4.3.0", true, "RX", "4.3.0",
                  "sign it again with tandrel-sign sign (docs/update-packages.md)"}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.what); });

TEST_F(SetupPlayerTest, FailuresToFetchGiveTheirCodes)
{
    // huge.brisk is one byte over MaxPackageBytes and is refused as more than 16777216 bytes.
    // limit.brisk is exactly 16 MiB with its CRLF and is accepted, so the cap is inclusive.
    serve(QStringLiteral("huge.brisk"), QByteArray(16 * 1024 * 1024 + 1, '#'), signer);
    serve(QStringLiteral("limit.brisk"), QByteArray(16 * 1024 * 1024 - 2, '#') + "\r\n", signer);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    // listen picks a free port; closing the probe leaves that port with no listener, so a
    // connection to it is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closedPort = QStringLiteral("http://127.0.0.1:%1/v.brisk").arg(probe.serverPort());
    probe.close();

    // Each row gives a URL, the expected LastError and the reason after the URL's ": " prefix; an
    // empty reason means the open succeeds and the reason is cleared. file and ftp URLs are
    // refused before any connection.
    const struct {
        QString url;
        qint32 error;
        QString reason;
    } table[] = {
        {server.url(QStringLiteral("missing.brisk")), PlayerError::UrlNotFound, QStringLiteral("the server answered with status 404")},
        {closedPort, PlayerError::OpenFailed, QStringLiteral("no answer: Connection refused")},
        {server.url(QStringLiteral("huge.brisk")), PlayerError::OpenFailed, QStringLiteral("more than 16777216 bytes")},
        {server.url(QStringLiteral("limit.brisk")), PlayerError::None, QString()},
        {QStringLiteral("file:///etc/hostname"), PlayerError::OpenFailed, QStringLiteral("not an http or https URL")},
        {QStringLiteral("ftp://127.0.0.1/v.brisk"), PlayerError::OpenFailed, QStringLiteral("not an http or https URL")},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.url.toStdString());
        const auto [error, installation] = open(row.url);
        EXPECT_EQ(error, row.error);
        // An installation comes back exactly when the code is None.
        EXPECT_EQ(bool(installation), row.error == PlayerError::None);
        EXPECT_EQ(lastErrorReason(), row.reason.isEmpty() ? QString() : row.url + QLatin1String(": ") + row.reason);
    }
}

TEST_F(SetupPlayerTest, AnswersThatAreNoPackageGiveTheirCodes)
{
    using testing_support::ScriptedHttpServer;
    // Each path gets a fixed answer, some of them raw HTTP as on /cut, so statuses, short bodies
    // and redirects can be served.
    ScriptedHttpServer server;
    const QByteArray script = versionScript("2.0");
    // Both signatures bind the usual offer over the same script but under different names: signed
    // and moved.
    const QByteArray signature =
        trust::signatureFile(trust::statementOf(script, QStringLiteral("signed"), UsualClient, UsualVersion), signer);
    const QByteArray movedSignature =
        trust::signatureFile(trust::statementOf(script, QStringLiteral("moved"), UsualClient, UsualVersion), signer);
    server.reply("/401", ScriptedHttpServer::answer("401 Unauthorized", "who are you"));
    server.reply("/403", ScriptedHttpServer::answer("403 Forbidden", "no"));
    server.reply("/500", ScriptedHttpServer::answer("500 Internal Server Error", "oops"));
    // Content-Length promises 1000 bytes but only the short script follows, so the body is cut and
    // the open fails.
    server.reply("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + script, true);
    server.reply("/sig-forbidden", ScriptedHttpServer::answer("200 OK", script));
    // The .sig answer is 403 even though its body is a valid signature; an answered error leaves
    // the package unsigned, so the result is NotPermitted.
    server.reply("/sig-forbidden.sig", ScriptedHttpServer::answer("403 Forbidden", signature));
    // A package is published under the name of the URL that offers it, wherever that leads.
    server.reply("/moved", ScriptedHttpServer::redirectTo(server.url(QStringLiteral("/files/moved")).toLatin1()));
    server.reply("/moved.sig", ScriptedHttpServer::redirectTo(server.url(QStringLiteral("/files/moved.sig")).toLatin1()));
    server.reply("/files/moved", ScriptedHttpServer::answer("200 OK", script));
    server.reply("/files/moved.sig", ScriptedHttpServer::answer("200 OK", movedSignature));
    // /redirected ends at /signed, whose signature binds the name signed, while the name checked
    // is the URL's own, redirected, so it is refused. /moved is accepted because its signature
    // binds moved.
    server.reply("/redirected", ScriptedHttpServer::redirectTo(server.url(QStringLiteral("/signed")).toLatin1()));
    server.reply("/redirected.sig", ScriptedHttpServer::redirectTo(server.url(QStringLiteral("/signed.sig")).toLatin1()));
    server.reply("/signed", ScriptedHttpServer::answer("200 OK", script));
    server.reply("/signed.sig", ScriptedHttpServer::answer("200 OK", signature));

    const struct {
        const char* path;
        qint32 error;
    } table[] = {
        {"/401", PlayerError::AccessDenied},
        {"/403", PlayerError::AccessDenied},
        {"/500", PlayerError::OpenFailed},
        {"/cut", PlayerError::OpenFailed},
        {"/sig-forbidden", PlayerError::NotPermitted},
        {"/moved", PlayerError::None},
        {"/redirected", PlayerError::NotPermitted},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        const auto [error, installation] = open(server.url(QString::fromLatin1(row.path)));
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(bool(installation), row.error == PlayerError::None);
    }
}

TEST_F(SetupPlayerTest, ReleasedInstallationTakesItsFolder)
{
    serve(QStringLiteral("v2.brisk"), versionScript("2.0"), signer);
    WebServerProcess server(www);
    auto [error, installation] = open(server.url(QStringLiteral("v2.brisk")));
    ASSERT_EQ(error, 0);
    EXPECT_EQ(leftInTemp().size(), 1);
    // Dropping the test's only handle destroys the Installation before Play, and its folder goes
    // with it; nothing runs.
    installation.reset();
    EXPECT_EQ(leftInTemp(), QStringList());
    EXPECT_EQ(installedVersion(), QStringLiteral("(none)"));
}

TEST_F(SetupPlayerTest, PackageThatCannotBeStoredOrPlayed)
{
    // The 200,000 extra bytes make the file larger than the 100,000-byte limit set below, so the
    // second open cannot store it.
    serve(QStringLiteral("v2.brisk"), versionScript("2.0") + QByteArray(200'000, '#'), signer);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);

    // No nalto anywhere: Play cannot start it.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    // open does not look for nalto, so it succeeds; only Play fails.
    auto [error, installation] = open(server.url(QStringLiteral("v2.brisk")));
    ASSERT_EQ(error, 0);
    // With no process started, isPlaying is false at once and the installation stays uninstalled.
    EXPECT_FALSE(play(installation.get()));
    EXPECT_EQ(com::getProperty(player.get(), QStringLiteral("LastError")).toInt(), PlayerError::CannotStart);
    EXPECT_EQ(lastErrorReason(), QStringLiteral("nalto was not found beside %1 nor on PATH (/nonexistent)")
                                     .arg(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(leftInTemp(), QStringList());
    qputenv("PATH", path);

    // A file size limit stands in for a full disk.
    const testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, 100'000);
    const auto [stored, none] = open(server.url(QStringLiteral("v2.brisk")));
    EXPECT_EQ(stored, PlayerError::CannotStart);
    EXPECT_TRUE(lastErrorReason().startsWith(QStringLiteral("the package cannot be stored in "))) << lastErrorReason().toStdString();
    EXPECT_TRUE(lastErrorReason().endsWith(QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG))))
        << lastErrorReason().toStdString();
    EXPECT_FALSE(none);
    // The failed store removes its folder too, and nothing ran.
    EXPECT_EQ(leftInTemp(), QStringList());
    EXPECT_EQ(installedVersion(), QStringLiteral("(none)"));
}

}  // namespace
