// SetupPlayerBootstrap in process: the player's ProgIDs and URL, and fetching the player's files
// from QuorWebServer on 127.0.0.1, each checked against the machine's trusted keys, as the file
// of its name, before anything is registered. (The whole road, registration and use included, is the program's
// test.)

#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/PrivatePlaces.h"
#include "platform/registry/Registry.h"
#include "platform/testing/CaseName.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/testing/WebServerProcess.h"
#include "platform/trust/Ed25519.h"
#include "platform/trust/SignedStatement.h"
#include "platform/trust/TrustedKeys.h"
#include "platform/ui/Dialogs.h"
#include "update_service/SetupPlayerBootstrap.h"
#include "update_service/registry/UniversalFunctions.h"
#include "update_service/tests/MachineValue.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::machineValue;
using testing_support::setMachineText;
using testing_support::TestEnvironment;
using testing_support::WebServerProcess;

namespace {

// The registry path of the provider key for the client code "Jub", shared by most tests here.
const QString Jub = UniversalFunctions::ProviderKey(QStringLiteral("Jub"));
// The transcript line of the failure box: title, text and the button pressed. The "\\n" puts a
// literal backslash-n into the string.
const QString PlayerMissing =
    QStringLiteral("Velmora RX Remote System Update: Can't proceed with upgrade due to the following error:\\n"
                   "Can't find InstallSbield Setup Player! -> OK");
// The bootstrap's bytes are only fetched and checked here, never run.
const QByteArray Exe = "the setup bootstrap, kept and never run\n";
// Thirty bytes starting with the ELF magic (the literal holds exactly 30, so no NUL is copied from
// it), then 2000 NUL bytes: 2030 bytes in all.
const QByteArray Dll = QByteArray("\x7f" "ELF a library in all but name", 30) + QByteArray(2000, '\0');

struct ProgIdCase {
    const char* installerVersion;
    const char* progId;
};

// Names each case after its installer version in gtest's output.
void PrintTo(const ProgIdCase& c, std::ostream* os) { *os << "installer \"" << c.installerVersion << '"'; }

class PlayerProgIdTest : public ::testing::TestWithParam<ProgIdCase> {};

// Only "6.0" and "11.0" map to a ProgID. "6", "6.0 " with its trailing space and the empty text
// all give an empty ProgID, so the match is exact.
TEST_P(PlayerProgIdTest, OnlyTwoInstallerVersionsHaveAPlayer)
{
    EXPECT_EQ(SetupPlayerBootstrap::GetPlayerProgID(QString::fromUtf8(GetParam().installerVersion)),
              QString::fromUtf8(GetParam().progId));
}

INSTANTIATE_TEST_SUITE_P(Versions, PlayerProgIdTest,
                         ::testing::Values(ProgIdCase{"6.0", "Setup.Player"}, ProgIdCase{"11.0", "Setup"}, ProgIdCase{"6", ""},
                                           ProgIdCase{"6.0 ", ""}, ProgIdCase{"", ""}),
                         [](const auto& info) {
                             // gtest names may hold only letters, digits and underscores, so the
                             // version is spelled out through spelledName first.
                             return "installer_" + testing_support::spelledName(QString::fromUtf8(info.param.installerVersion));
                         });

class SetupPlayerBootstrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        www = env.root() + QStringLiteral("/updates");
        // The emulated C drive's folder that the ApplicationPath "C:\Velmora" set below refers to.
        appFolder = env.drive('C') + QStringLiteral("/Velmora");
        QDir().mkpath(appFolder);
        setMachineText(UniversalFunctions::ProductSettingsKey, QStringLiteral("ApplicationPath"), QStringLiteral("C:\\Velmora"));
        setMachineText(Jub, QStringLiteral("Version"), QStringLiteral("4.2.0"));
        // A fresh key pair for each test. Its public key is stored among the machine's trusted
        // keys as "release", so the signatures serve makes with signer verify.
        signer = trust::newPrivateKeyPem();
        setMachineText(trust::TrustedKeysKey, QStringLiteral("release"), QString::fromLatin1(trust::toLine(trust::publicKeyOf(signer))));
        // Every box is recorded and answered with its default button.
        ui::installTestAnswerer([this](const ui::DialogEvent& event) {
            boxes.append(event.box);
            return ui::Button::None;
        });
    }

    // A player file on the server with the signature of `signedBytes` (none when empty), signed
    // under its own name or as `signedAs`.
    void serve(const QString& name, const QByteArray& bytes, const QByteArray& signedBytes, const QString& signedAs = {})
    {
        env.writeFile(www + QStringLiteral("/player/") + name, bytes);
        // With empty signedBytes no signature file is written, so the server answers 404 for it. A
        // signature may cover bytes other than those served, which is how the tampered cases
        // arise.
        if (!signedBytes.isEmpty())
            env.writeFile(www + QStringLiteral("/player/") + name + trust::SignatureSuffix,
                          trust::signatureFile(trust::statementOf(signedBytes, signedAs.isEmpty() ? name : signedAs), signer));
    }

    // Files only, sorted by name, so the expected lists compare in a fixed order.
    QStringList filesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    TestEnvironment env;
    QString www;
    QString appFolder;
    QByteArray signer;
    QList<ui::MessageBoxSpec> boxes;
};

TEST_F(SetupPlayerBootstrapTest, ThePlayerUrlIsTheProvidersTrimmedAndWithoutOneBackslash)
{
    // No SetupPlayerURL value is stored yet, which gives an empty URL.
    EXPECT_EQ(SetupPlayerBootstrap::GetSetupPlayerURL(QStringLiteral("Jub")), QString());
    const std::pair<const char*, const char*> cases[] = {
        {" http://updates/player\\ ", "http://updates/player"},
        {"http://updates/player\\\\", "http://updates/player\\"},
        {"http://updates/player/", "http://updates/player/"},
        {"   ", ""},
    };
    for (const auto& [stored, url] : cases) {
        setMachineText(Jub, QStringLiteral("SetupPlayerURL"), QString::fromLatin1(stored));
        EXPECT_EQ(SetupPlayerBootstrap::GetSetupPlayerURL(QStringLiteral("Jub")), QString::fromLatin1(url)) << stored;
    }
}

TEST_F(SetupPlayerBootstrapTest, WithoutAPlayerUrlTheBoxSaysSoOnceAndTheFetchIsNotTriedAgain)
{
    SetupPlayerBootstrap bootstrap;
    // The empty third argument means the version-check document named no URL, and the provider key
    // has none either.
    EXPECT_FALSE(bootstrap.LoadSetupPlayer(QStringLiteral("6.0"), QStringLiteral("Jub"), QString()));
    EXPECT_EQ(bootstrap.failureReason(), QStringLiteral("no setup player URL: neither SETUPPLAYERURL of the version-check "
                                                        "document nor SetupPlayerURL of the provider key of Jub names one"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, ui::Icon::None);
    EXPECT_EQ(boxes[0].buttons, ui::Buttons::Ok);
    EXPECT_TRUE(boxes[0].systemModal);
    EXPECT_EQ(ui::transcript(), QStringList{PlayerMissing});

    // The same bootstrap does not try again, even when given a URL, and shows no second box.
    EXPECT_FALSE(bootstrap.EnsureSetupPlayer(QStringLiteral("Jub"), QStringLiteral("http://127.0.0.1:1/player")));
    EXPECT_EQ(bootstrap.failureReason(), QStringLiteral("the setup player is not there, and fetching it failed earlier in this run"));
    EXPECT_EQ(boxes.size(), 1);
    // Another installer version is never loaded, and asks nothing.
    SetupPlayerBootstrap other;
    // A fresh bootstrap with installer 11.0 fails without any box, so only a missing player for
    // 6.0 is told to the user.
    EXPECT_FALSE(other.LoadSetupPlayer(QStringLiteral("11.0"), QStringLiteral("Jub"), QString()));
    EXPECT_EQ(other.failureReason(), QStringLiteral("installer version 11.0 has no setup player that can be loaded"));
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(SetupPlayerBootstrapTest, AnExistingPlayerIsUsedAsItIs)
{
    int made = 0;
    // A built-in class makes creation succeed. made counts the creations: one, with no fetch and
    // no box.
    com::registerBuiltinClass({QStringLiteral("Setup.Player"), QStringLiteral("{5D0E2A61-0B7C-4F0A-9E43-2F1C8B6A7D10}"), [&made] {
                                   ++made;
                                   return new QObject;
                               }});
    EXPECT_TRUE(SetupPlayerBootstrap().LoadSetupPlayer(QStringLiteral("6.0"), QStringLiteral("Jub"), QString()));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SetupPlayerBootstrapTest, APlayerLibraryThatIsGoneIsFetchedAsAnUnregisteredOneIs)
{
    const QString clsid = QStringLiteral("{333755F7-37A8-4F5F-B007-96417AEE46E3}");
    // The ProgID is registered with a library path in the application folder where no file exists.
    com::registerInStore({QStringLiteral("Setup.Player"), clsid, {}}, appFolder + QStringLiteral("/isetup.dll"), false);
    // The fetch is tried (and fails: nothing answers there), which the box tells.
    EXPECT_FALSE(SetupPlayerBootstrap().EnsureSetupPlayer(QStringLiteral("Jub"), QStringLiteral("http://127.0.0.1:1/player")));
    EXPECT_EQ(ui::transcript(), QStringList{PlayerMissing});
}

TEST_F(SetupPlayerBootstrapTest, AnyOtherCreationFailureIsSilent)
{
    // The factory throws a permission error rather than reporting a missing player; the reason
    // carries the error's text and no box appears.
    com::registerBuiltinClass({QStringLiteral("Setup.Player"), QStringLiteral("{5D0E2A61-0B7C-4F0A-9E43-2F1C8B6A7D10}"),
                               []() -> QObject* { throw rt::RuntimeError(rt::err::PermissionDenied, QStringLiteral("Permission denied")); }});
    SetupPlayerBootstrap bootstrap;
    EXPECT_FALSE(bootstrap.EnsureSetupPlayer(QStringLiteral("Jub"), QString()));
    EXPECT_EQ(bootstrap.failureReason(), QStringLiteral("the setup player Setup.Player cannot be created: Permission denied"));
    EXPECT_TRUE(boxes.isEmpty());
}

struct BadFileCase {
    const char* name;
    bool exeGood;
    bool dllSigned;        // the library's signature is there (of its bytes before the damage)
    QByteArray dllBytes;   // what is served as the library
    const char* dllSignedAs;
    QStringList left;      // what stays in the application folder
    const char* reason;    // the end of the failure reason, after the file's URL
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadPlayerFileTest : public SetupPlayerBootstrapTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadPlayerFileTest, AFileThatFailsItsCheckGoesWithItsSignatureAndNothingIsRegistered)
{
    const BadFileCase& c = GetParam();
    // A bad bootstrap is served with one extra "#" byte against a signature of the original bytes,
    // so its SHA-256 differs from the signed one.
    serve(QStringLiteral("isetup.exe"), c.exeGood ? Exe : Exe + "#", Exe);
    // An empty dllSignedAs makes serve sign the library under its own name.
    serve(QStringLiteral("isetup.dll"), c.dllBytes, c.dllSigned ? Dll : QByteArray(), QString::fromLatin1(c.dllSignedAs));
    // Files of an earlier fetch are replaced, not trusted.
    env.writeFile(appFolder + QStringLiteral("/isetup.dll"), Dll);
    env.writeFile(appFolder + QStringLiteral("/isetup.dll.sig"),
                  trust::signatureFile(trust::statementOf(Dll, QStringLiteral("isetup.dll")), signer));
    WebServerProcess server(www);
    // A port of 0 means the server did not start.
    ASSERT_NE(server.port(), 0);

    SetupPlayerBootstrap bootstrap;
    // -1 is the failure result. Files are fetched in order: a bad bootstrap stops the fetch before
    // the library, and a bad library removes the library and its signature, the earlier ones
    // included.
    EXPECT_EQ(bootstrap.DownloadSetupPlayer(QStringLiteral("Jub"), server.url(QStringLiteral("player"))), -1);
    EXPECT_EQ(filesIn(appFolder), c.left);
    // The reason begins with the URL of the file that failed and ends with the case's text.
    EXPECT_TRUE(bootstrap.failureReason().startsWith(server.url(QStringLiteral("player/"))))
        << bootstrap.failureReason().toStdString();
    EXPECT_TRUE(bootstrap.failureReason().endsWith(QLatin1String(c.reason))) << bootstrap.failureReason().toStdString();
    // machineValue gives an invalid QVariant, so no CLSID was written for the ProgID.
    EXPECT_EQ(machineValue(QStringLiteral("SOFTWARE\\Classes\\Setup.Player\\CLSID"), QString()), QVariant());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPlayerFileTest,
    ::testing::Values(BadFileCase{"tampered_library", true, true, Dll + "#", "", {"isetup.exe", "isetup.exe.sig"},
                                  "isetup.dll: it is not the file that its signature names (another SHA-256)"},
                      BadFileCase{"unsigned_library", true, false, Dll + "#", "", {"isetup.exe", "isetup.exe.sig"},
                                  "isetup.dll.sig: the server answered with status 404"},
                      // Any signed file served under the library's name is another file.
                      BadFileCase{"library_signed_as_the_bootstrap", true, true, Dll, "isetup.exe",
                                  {"isetup.exe", "isetup.exe.sig"}, "isetup.dll: it is signed as isetup.exe, another file"},
                      BadFileCase{"library_signed_as_a_package", true, true, Dll, "update-4.2.1.brisk",
                                  {"isetup.exe", "isetup.exe.sig"}, "isetup.dll: it is signed as update-4.2.1.brisk, another file"},
                      // The library is not fetched then: the earlier one stays as it was.
                      BadFileCase{"tampered_bootstrap", false, true, Dll, "", {"isetup.dll", "isetup.dll.sig"},
                                  "isetup.exe: it is not the file that its signature names (another SHA-256)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Never the shared temporary folder: the player is loaded from where it is fetched to.
TEST_F(SetupPlayerBootstrapTest, WithoutAnApplicationPathTheFilesGoToThisUsersOwnFolder)
{
    // An empty ApplicationPath sends the files to the user's own folder.
    setMachineText(UniversalFunctions::ProductSettingsKey, QStringLiteral("ApplicationPath"), QString());
    // The provider's URL leads to port 1.
    setMachineText(Jub, QStringLiteral("SetupPlayerURL"), QStringLiteral("http://127.0.0.1:1/player\\"));
    serve(QStringLiteral("isetup.exe"), Exe, Exe);
    serve(QStringLiteral("isetup.dll"), Dll, Dll);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    // The document's URL goes before the provider's (which leads nowhere).
    EXPECT_EQ(SetupPlayerBootstrap().DownloadSetupPlayer(QStringLiteral("Jub"), server.url(QStringLiteral("player"))), 0);
    // The user's own folder lies under XDG_DATA_HOME.
    const QString own = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/tandrel/setup-player");
    EXPECT_EQ(filesIn(own),
              (QStringList{QStringLiteral("isetup.dll"), QStringLiteral("isetup.dll.sig"), QStringLiteral("isetup.exe"),
                           QStringLiteral("isetup.exe.sig")}));
    EXPECT_EQ(TestEnvironment::readFile(own + QStringLiteral("/isetup.dll")), Dll);
    // Qt's User bits depend on the current user, so they are masked off. What remains must be
    // exactly the owner's read, write and execute bits: nothing for the group or others.
    EXPECT_EQ(QFileInfo(own).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Nothing was left in the temporary folder along the way.
    EXPECT_TRUE(filesIn(env.tempFolder()).isEmpty());
    EXPECT_TRUE(filesIn(appFolder).isEmpty());
}

// A umask that lets the group write (a common one for a user with a group of its own) changes
// nothing: the folders made for the player and the files fetched are the user's alone, so the
// player can be loaded from them, in the application folder and in the user's own folder alike.
TEST_F(SetupPlayerBootstrapTest, UnderAUmaskThatLetsTheGroupWriteThePlayerIsStillPrivate)
{
    serve(QStringLiteral("isetup.exe"), Exe, Exe);
    serve(QStringLiteral("isetup.dll"), Dll, Dll);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const QString own = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/tandrel/setup-player");
    const auto fetchUnderTheUmask = [&](const QString& applicationPath) {
        setMachineText(UniversalFunctions::ProductSettingsKey, QStringLiteral("ApplicationPath"), applicationPath);
        // 002 lets the group write; the earlier umask is restored before the check, so a failure
        // cannot leave it changed.
        const mode_t before = ::umask(002);
        SetupPlayerBootstrap bootstrap;
        const qint32 result = bootstrap.DownloadSetupPlayer(QStringLiteral("Jub"), server.url(QStringLiteral("player")));
        ::umask(before);
        EXPECT_EQ(result, 0) << bootstrap.failureReason().toStdString();
    };
    // The first run fetches into the user's own folder and the second into the application folder,
    // so both are checked below.
    fetchUnderTheUmask(QString());
    fetchUnderTheUmask(QStringLiteral("C:\\Velmora"));
    for (const QString& folder : {appFolder, own}) {
        for (const QString& name : {QStringLiteral("isetup.dll"), QStringLiteral("isetup.exe.sig")})
            EXPECT_EQ(fs::whyOthersMayChange(folder + u'/' + name), QString());
    }
}

TEST_F(SetupPlayerBootstrapTest, NothingIsFetchedIntoAnApplicationFolderThatOthersMayWrite)
{
    serve(QStringLiteral("isetup.exe"), Exe, Exe);
    serve(QStringLiteral("isetup.dll"), Dll, Dll);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    // Adding write for others to a 0755 folder gives the 0757 that the reason reports.
    ASSERT_TRUE(QFile::setPermissions(appFolder, QFile::permissions(appFolder) | QFile::WriteOther));
    SetupPlayerBootstrap bootstrap;
    EXPECT_EQ(bootstrap.DownloadSetupPlayer(QStringLiteral("Jub"), server.url(QStringLiteral("player"))), -1);
    EXPECT_EQ(bootstrap.failureReason(), QStringLiteral("the setup player is not fetched into ApplicationPath: ") + appFolder
                                             + QStringLiteral(" may be written by others (mode 0757)"));
    EXPECT_TRUE(filesIn(appFolder).isEmpty());
}

TEST_F(SetupPlayerBootstrapTest, AFullDiskWhileFetchingFailsWithoutTheBoxAndLeavesNothing)
{
    serve(QStringLiteral("isetup.exe"), Exe, Exe);
    serve(QStringLiteral("isetup.dll"), Dll, Dll);
    WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    SetupPlayerBootstrap bootstrap;
    {
        // A file size limit of 0 makes any write fail. The block bounds the limit's object to the
        // fetch alone.
        const testing_support::ResourceLimit full(RLIMIT_FSIZE, 0);
        EXPECT_FALSE(bootstrap.EnsureSetupPlayer(QStringLiteral("Jub"), server.url(QStringLiteral("player"))));
    }
    // A write failure shows no box, unlike a player that cannot be found, and leaves no partial
    // files behind.
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(filesIn(appFolder).isEmpty());
}

}  // namespace
