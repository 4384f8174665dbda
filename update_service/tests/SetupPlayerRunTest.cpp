// RunSetupPlayer against a scripted player (a built-in class), the installed version, and the
// failure texts.

#include "update_service/SetupPlayerRun.h"

#include "components/setup_player/PlayerErrors.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

using namespace SetupPlayerRun;

namespace {

// What the scripted player does; the test sets it before the run.
struct Script {
    qint32 lastErrorAfterOpen = 0;
    // Each open hands out a fresh installation that counts its own checks. With the default of 2
    // the run sees True, True, then False, so it polls three times.
    int playingChecks = 2;          // isPlaying answers True this many times
    bool installed = true;
    qint32 lastErrorAfterPlay = 0;
    // With nullopt, Play writes nothing, so the run reads whatever Version the test stored before.
    std::optional<QByteArray> versionWritten = QByteArray("2.0");   // by Play; nullopt: none
    // Matched as a prefix of the transcript entry, so "open" also catches "open <url>". An empty
    // value raises nothing.
    QString failingMember;          // raises a run-time error
};
// The script and transcript are globals shared by the scripted classes and the test body. SetUp
// and each table row reset them, because they outlive any single run.
Script script;
QStringList transcript;

// Writes a REG_SZ value under the machine hive in the test registry. This is the same store that
// RunSetupPlayer and GetInstalledVersion read.
void store(const QString& path, const QString& name, const QByteArray& data)
{
    testing_support::storeValue(registry::HKEY_LOCAL_MACHINE, path, name, registry::REG_SZ, data);
}

const QString ProviderKey = QStringLiteral("SOFTWARE\\Tandrel\\DE2000\\Providers\\RX");

void raiseIfScripted(const QString& member)
{
    // The member is recorded before any raise, so a member that fails still shows in the
    // transcript.
    transcript << member;
    // Every string starts with the empty string, so without the isEmpty test a default Script
    // would make every member raise. The raised text is the reason the table rows expect for
    // raising members.
    if (member.startsWith(script.failingMember) && !script.failingMember.isEmpty())
        throw rt::RuntimeError(5, QStringLiteral("scripted failure"));
}

// Stands in for the object that open returns. Its Play method and its two properties are reached
// by name through Qt's meta-object system, so their names must stay as the run spells them.
class ScriptedInstallation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying)
    Q_PROPERTY(bool isInstalled READ isInstalled)

public:
    Q_INVOKABLE void Play()
    {
        raiseIfScripted(QStringLiteral("Play"));
        // Play writes the Version through the same registry store the run reads afterwards. This
        // is how each scenario controls what the run finds.
        if (script.versionWritten)
            store(ProviderKey, QStringLiteral("Version"), *script.versionWritten);
    }
    bool isPlaying()
    {
        raiseIfScripted(QStringLiteral("isPlaying"));
        // The post-increment compares the count before this check. With playingChecks 2 the checks
        // see 0, 1 and 2, and answer True, True, False.
        return checks_++ < script.playingChecks;
    }
    bool isInstalled()
    {
        raiseIfScripted(QStringLiteral("isInstalled"));
        return script.installed;
    }

private:
    int checks_ = 0;
};

// Created for the class name Setup.Player. The setters of ExpectedClientCode and ExpectedVersion
// only log to the transcript, so a test can see the values and the order in which the run sets
// them.
class ScriptedPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 LastError READ LastError)
    Q_PROPERTY(QString LastErrorReason READ LastErrorReason)
    Q_PROPERTY(QString ExpectedClientCode READ expectedClientCode WRITE setExpectedClientCode)
    Q_PROPERTY(QString ExpectedVersion READ expectedVersion WRITE setExpectedVersion)

public:
    Q_INVOKABLE QVariant open(const QString& url)
    {
        raiseIfScripted(QStringLiteral("open ") + url);
        // Each open makes a new installation, so its check counter starts at zero on every run.
        return QVariant::fromValue(com::Object(std::make_shared<ScriptedInstallation>()));
    }
    qint32 LastError()
    {
        transcript << QStringLiteral("LastError");
        // LastError is read both after open and after Play. Whether "Play" is already in the
        // transcript decides which scripted value it returns.
        return played() ? script.lastErrorAfterPlay : script.lastErrorAfterOpen;
    }

    QString LastErrorReason() const { return QStringLiteral("the scripted reason"); }
    QString expectedClientCode() const { return {}; }
    void setExpectedClientCode(const QString& clientCode) { transcript << QStringLiteral("client ") + clientCode; }
    QString expectedVersion() const { return {}; }
    void setExpectedVersion(const QString& version) { transcript << QStringLiteral("version ") + version; }

private:
    // Depends on the global transcript, which is why the transcript must be cleared before every
    // run.
    bool played() const { return transcript.contains(QStringLiteral("Play")); }
};

class SetupPlayerRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reassigning the globals here keeps one test's script from leaking into the next.
        script = Script();
        transcript.clear();
        // The factory gives every creation a new ScriptedPlayer. Tests that unregister this class
        // make the run fail to create a player.
        com::registerBuiltinClass({QStringLiteral("Setup.Player"), QStringLiteral("{6B1F0C64-2D7A-4E55-9C1B-7A0E3D9F4A11}"),
            [] { return new ScriptedPlayer; }});
        // Seeds Version 1.0. A failed run must leave this value in place, and a successful run
        // must replace it with the expected version.
        store(ProviderKey, QStringLiteral("Version"), "1.0");
    }

    // The default expected version 2.0 matches the default version that Play writes, so a run with
    // an untouched script succeeds.
    qint32 run(const QString& expected = QStringLiteral("2.0"))
    {
        PlayerWait wait;
        wait.unloadSplash = [] { transcript << QStringLiteral("unload splash"); };
        // A zero poll interval lets the isPlaying loop run without sleeping.
        wait.pollInterval = std::chrono::milliseconds(0);
        return RunSetupPlayer(QStringLiteral("http://host/v2.brisk"), QStringLiteral("RX"), expected, wait, &reason);
    }

    // Starts as a marker text that RunSetupPlayer never produces, so checking the value afterwards
    // shows it was overwritten, even with an empty text.
    QString reason = QStringLiteral("(not set)");

    testing_support::TestEnvironment env;
};

TEST_F(SetupPlayerRunTest, InstallationPlaysToItsEndAndLeavesTheExpectedVersion)
{
    EXPECT_EQ(run(), 0);
    // Fixes the order of calls: client code and version are set before open, LastError is read
    // once after open, and the splash is unloaded only then. Play follows, then three polls, then
    // a single isInstalled.
    EXPECT_EQ(transcript, QStringList({"client RX", "version 2.0", "open http://host/v2.brisk", "LastError", "unload splash",
                                       "Play", "isPlaying", "isPlaying", "isPlaying", "isInstalled"}));
    EXPECT_EQ(reason, QString());
}

TEST_F(SetupPlayerRunTest, EveryBranchGivesItsResult)
{
    // One scenario per row. The row holds a change to the default script, the expected version
    // passed to the run, and the result and reason the run must return.
    const struct {
        const char* name;
        void (*change)(Script&);
        const char* expected;
        qint32 result;
        const char* reason;
    } table[] = {
        {"installed, version equal", [](Script&) {}, "2.0", 0, ""},
        {"installed, no Version written", [](Script& s) { s.versionWritten = std::nullopt; }, "2.0", -1,
            "the provider key of RX holds the Version 1.0 after the installation, not 2.0"},
        {"installed, another version", [](Script& s) { s.versionWritten = "2.0.1"; }, "2.0", -1,
            "the provider key of RX holds the Version 2.0.1 after the installation, not 2.0"},
        {"version compared case-sensitively", [](Script& s) { s.versionWritten = "2.0a"; }, "2.0A", -1,
            "the provider key of RX holds the Version 2.0a after the installation, not 2.0A"},
        {"version with blanks around", [](Script& s) { s.versionWritten = " 1.2 "; }, "1.2", 0, ""},
        {"1.2 is not 1.2.0", [](Script& s) { s.versionWritten = "1.2"; }, "1.2.0", -1,
            "the provider key of RX holds the Version 1.2 after the installation, not 1.2.0"},
        {"open fails with not found", [](Script& s) { s.lastErrorAfterOpen = PlayerError::UrlNotFound; }, "2.0",
            -2147166892, "the scripted reason"},
        {"open fails with a bad signature", [](Script& s) { s.lastErrorAfterOpen = PlayerError::NotPermitted; }, "2.0",
            -2147186688, "the scripted reason"},
        {"not installed, LastError after play",
            [](Script& s) {
                s.installed = false;
                s.lastErrorAfterPlay = PlayerError::CannotStart;
            },
            "2.0", -2147186685, "the scripted reason"},
        {"not installed, no error, version already there", [](Script& s) { s.installed = false; }, "2.0", 0, ""},
        {"not installed, no error, other version",
            [](Script& s) {
                s.installed = false;
                s.versionWritten = "1.5";
            },
            "2.0", -1, "the provider key of RX holds the Version 1.5 after the installation, not 2.0"},
        {"open raises", [](Script& s) { s.failingMember = QStringLiteral("open"); }, "2.0", -1, "scripted failure"},
        {"Play raises", [](Script& s) { s.failingMember = QStringLiteral("Play"); }, "2.0", -1, "scripted failure"},
        {"isPlaying raises", [](Script& s) { s.failingMember = QStringLiteral("isPlaying"); }, "2.0", -1, "scripted failure"},
        {"isInstalled raises", [](Script& s) { s.failingMember = QStringLiteral("isInstalled"); }, "2.0", -1,
            "scripted failure"},
    };
    // Each row starts from a fresh script, an empty transcript and Version 1.0, exactly as SetUp
    // leaves them.
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        script = Script();
        row.change(script);
        transcript.clear();
        store(ProviderKey, QStringLiteral("Version"), "1.0");
        // The "blanks around" row passes because the written " 1.2 " is trimmed before comparing.
        // The "1.2.0" row fails because versions compare as text, not as numbers.
        EXPECT_EQ(run(QString::fromLatin1(row.expected)), row.result);
        EXPECT_EQ(reason, QString::fromLatin1(row.reason));
        // A failure leaves the Version that was there before, whatever the installation wrote.
        EXPECT_EQ(GetInstalledVersion(QStringLiteral("RX")),
                  row.result == 0 ? QString::fromLatin1(row.expected) : QStringLiteral("1.0"));
    }
}

TEST_F(SetupPlayerRunTest, AFailedInstallationDeletesTheVersionItWroteWhereThereWasNone)
{
    {
        // Removes the seeded Version, so that before the run the key holds no Version at all.
        const registry::OpenKey key(registry::HKEY_LOCAL_MACHINE, ProviderKey, registry::KEY_SET_VALUE);
        ASSERT_EQ(registry::deleteValue(key.handle(), QStringLiteral("Version")), registry::ERROR_SUCCESS);
    }
    script.installed = false;
    script.lastErrorAfterPlay = PlayerError::ScriptCutShort;
    // Play still writes 2.0 here. The run returns the LastError reported after Play, which is the
    // scripted error itself.
    EXPECT_EQ(run(), PlayerError::ScriptCutShort);
    // A single Play shows that the failure is not followed by a second attempt.
    EXPECT_EQ(transcript.count(QStringLiteral("Play")), 1);
    const registry::OpenKey key(registry::HKEY_LOCAL_MACHINE, ProviderKey, registry::KEY_QUERY_VALUE);
    QByteArray data;
    // Not found means the run deleted the value that Play wrote, rather than restoring 1.0.
    EXPECT_EQ(registry::queryValue(key.handle(), QStringLiteral("Version"), nullptr, &data), registry::ERROR_FILE_NOT_FOUND);
}

TEST_F(SetupPlayerRunTest, SplashStaysWhenOpenFails)
{
    script.lastErrorAfterOpen = PlayerError::HostNotFound;
    EXPECT_EQ(run(), PlayerError::HostNotFound);
    // The transcript stops at LastError: a failed open never unloads the splash and never plays.
    EXPECT_EQ(transcript, QStringList({"client RX", "version 2.0", "open http://host/v2.brisk", "LastError"}));
}

TEST_F(SetupPlayerRunTest, AVersionThatCannotBeWrittenSaysThatTheMachineStoreIsNotTheUsers)
{
    // A machine store that this user cannot make is there for reading only, as for a user
    // without rights.
    const QString blocker = env.writeFile(env.root() + QStringLiteral("/plain-file"), "x");
    // The machine store's path lies under a plain file, so its folder cannot be made. The store
    // can then be read but not written. reconnect makes the registry use the new paths.
    qunsetenv("TANDREL_REGISTRY");
    qputenv("TANDREL_MACHINE_REGISTRY", (blocker + QStringLiteral("/registry.db")).toLocal8Bit());
    qputenv("TANDREL_USER_REGISTRY", (env.root() + QStringLiteral("/user.db")).toLocal8Bit());
    registry::reconnect();
    // Nothing is written and the new stores hold no Version. The reason therefore says "no
    // Version" and names the machine store's path.
    script.versionWritten = std::nullopt;
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(reason, QStringLiteral("the provider key of RX holds no Version after the installation, not 2.0; "
                                     "this user may not write the machine's registry store ")
                          + blocker + QStringLiteral("/registry.db"));
}

TEST_F(SetupPlayerRunTest, MissingPlayerGivesMinusTwo)
{
    com::unregisterBuiltinClass(QStringLiteral("Setup.Player"));
    EXPECT_EQ(run(), -2);
    // The reason begins with the player's class name and the creation error. The rest of the text
    // is not fixed, so only the start is compared.
    EXPECT_TRUE(reason.startsWith(QStringLiteral("the setup player Setup.Player cannot be created: ActiveX component can't create object")))
        << reason.toStdString();
    // This four-argument form takes the client code first, then the URL, the class name and the
    // version. Creating the class "Setup" fails here as well, with -2.
    EXPECT_EQ(RunSetupPlayer(QStringLiteral("RX"), QStringLiteral("http://host/v2.brisk"), QStringLiteral("Setup"),
                  QStringLiteral("2.0")),
        -2);
}

TEST_F(SetupPlayerRunTest, BatchFormUsesTheGivenProgIdAndClientCode)
{
    com::registerBuiltinClass({QStringLiteral("Other.Player"), QStringLiteral("{6B1F0C64-2D7A-4E55-9C1B-7A0E3D9F4A12}"),
        [] { return new ScriptedPlayer; }});
    com::unregisterBuiltinClass(QStringLiteral("Setup.Player"));
    PlayerWait wait;
    wait.pollInterval = std::chrono::milliseconds(0);
    // Play writes 2.0 under the RX provider key, which is the key this call reads, so the run
    // succeeds.
    EXPECT_EQ(RunSetupPlayer(QStringLiteral("RX"), QStringLiteral("http://host/v2.brisk"), QStringLiteral("Other.Player"),
                  QStringLiteral("2.0"), wait),
        0);
    store(ProviderKey, QStringLiteral("Version"), "1.0");
    // Play again writes under RX, but the run looks for the XY provider key. XY holds no Version,
    // so the result is -1.
    EXPECT_EQ(RunSetupPlayer(QStringLiteral("XY"), QStringLiteral("http://host/v2.brisk"), QStringLiteral("Other.Player"),
                  QStringLiteral("2.0"), wait),
        -1);   // the version is looked for under the other client code
}

TEST_F(SetupPlayerRunTest, InstalledVersionIsTrimmed)
{
    EXPECT_EQ(GetInstalledVersion(QStringLiteral("RX")), QStringLiteral("1.0"));
    store(ProviderKey, QStringLiteral("Version"), "  3.1 beta  ");
    EXPECT_EQ(GetInstalledVersion(QStringLiteral("RX")), QStringLiteral("3.1 beta"));
    // A client code whose provider key does not exist gives an empty text.
    EXPECT_EQ(GetInstalledVersion(QStringLiteral("NONE")), QString());
}

TEST(PlayerFailureTextTest, EveryCodeHasItsWholeText)
{
    // Only the not-found text embeds this URL. The other rows must come out the same whatever URL
    // is passed.
    const QString url = QStringLiteral("http://updates.example/rx/v2.YRB");
    const struct {
        qint32 result;
        const char* text;
    } table[] = {
        {-2147186688, "No permissions were granted. "},
        {-2147186687, "Initialization of the applet failed. Quit Netscape and restart."},
        {-2147186686, "Failed to update or install the Setup Player ActiveX control. "},
        {-2, "Failed to update or install the Setup Player ActiveX control. "},
        {-2147186685, "Failed to instantiate ISPlayer or initialization of the ISPlayer failed."},
        {-2147186684, "Failed to call player.Open."},
        {-2147186683, " Player.Open call timed out waiting for initialization."},
        {-2147166895, "Unable to access protected resource. This error is returned when attempting to access an "
                      "installation which requires authentication and the user does not enter the correct information."},
        {-2147166892, "Requested URL not found. Verify your installation files are available at: "
                      "http://updates.example/rx/v2.YRB"},
        {-2147012889, "The server name could not be resolved. Verify the URL used in your player.Open call. Misspelling "
                      "the domain name the URL is a common cause of this error."},
        {-1, ""},
        {0, ""},
        {1, ""},
        {-2147186682, ""},
    };
    // Each code's text is compared whole, trailing blanks included. Codes without a text, such as
    // -1, 0 and 1, give an empty string.
    for (const auto& row : table)
        EXPECT_EQ(PlayerFailureText(row.result, url), QString::fromLatin1(row.text)) << row.result;
}

}  // namespace

#include "SetupPlayerRunTest.moc"
