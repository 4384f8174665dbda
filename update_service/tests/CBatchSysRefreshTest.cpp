// CBatchSysRefresh in process: StartService with a batch update document and the run on the
// helper form's first tick, against a scripted setup player (a built-in class) and the dialog
// test hook, with the service's waits shortened; the HTML update log shows every step.

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"
#include "update_service/CBatchSysRefresh.h"
#include "update_service/FrmHelper.h"
#include "update_service/RunEnd.h"
#include "update_service/ServiceTiming.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/frmSplash.h"
#include "update_service/registry/UniversalFunctions.h"
#include "update_service/tests/MachineValue.h"
#include "update_service/tests/ScriptedPlayer.h"
#include "update_service/tests/ServiceRunTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace registry;
using testing_support::machineValue;
using testing_support::playerScript;
using testing_support::setMachineText;
using testing_support::TestEnvironment;

namespace {

// Each provider key's Version value is what the offers of that client code are compared with.
const QString Jub = UniversalFunctions::ProviderKey(QStringLiteral("Jub"));
const QString Ost = UniversalFunctions::ProviderKey(QStringLiteral("Ost"));
// This is the part of the autoRun argument after "ResumeUpdate||"; the tests expect it in the
// RunOnce key under the name ResumeUpdate.
const QString ResumeCommand = QStringLiteral("C:\\Apps\\setup.exe /resume");
// This is the transcript form of a message box, "title: text -> button"; a successful run ends
// with it.
const QString RestartBox = QStringLiteral("System Restart: Restart the computer to finish the system update. -> OK");
// The scripted player reports this as its last error after Open, and the service then reports
// "Failed to call player.Open.".
constexpr qint32 OpenFailed = qint32(0x80048804);

// One offer; its URL names the client code and the version, as the scripted player reads it.
QString offer(const QString& client, const QString& version, const QString& extra = {}, const QString& listAttributes = {})
{
    // %4 sits inside the LIST tag, so listAttributes must start with a blank, as in "
    // ISVERSION=\"11.0\"".
    return QStringLiteral("<LIST%4><VERSION>%2</VERSION><LOADURL>http://updates/%1/%2</LOADURL>%3</LIST>")
        .arg(client, version, extra, listAttributes);
}

// A batch item: the version-check document as escaped text.
QString item(const QString& client, const QString& lists, const QString& rootAttributes = {})
{
    QString versionCheck = QStringLiteral("<VERSIONCHECK%1>%2</VERSIONCHECK>").arg(rootAttributes, lists);
    // & is replaced before <, because the other order would turn the & of each new &lt; into
    // &amp;lt;. > is left as it is, which XML text allows.
    versionCheck.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;"));
    // The version-check document travels as the item's text, and the service parses that text a
    // second time as XML.
    return QStringLiteral("<ITEM ClientCode=\"%1\">%2</ITEM>").arg(client, versionCheck);
}

QString batch(const QString& items, const QString& defaultClient = QStringLiteral("Jub"))
{
    // DefaultDU names the client whose CheckUpdates flag the run sets and clears, which need not
    // be any item's client.
    return QStringLiteral("<BATCH DefaultDU=\"%1\">\n%2\n</BATCH>").arg(defaultClient, items);
}

class CBatchSysRefreshTest : public testing_support::ServiceRunTest {
protected:
    void SetUp() override
    {
        ServiceRunTest::SetUp();
        // The service is registered as a built-in class so that createObject finds it by its
        // ProgID in this process.
        com::registerBuiltinClass(CBatchSysRefresh::classInfo());
        // Offers are judged against these current versions: Jub 4.2.0 and Ost 3.1.
        setMachineText(Jub, QStringLiteral("Version"), QStringLiteral("4.2.0"));
        setMachineText(Ost, QStringLiteral("Version"), QStringLiteral("3.1"));
    }

    // StartService as a client calls it; raises what it raises.
    com::Object start(const QString& xmlText, const QString& autoRun = QStringLiteral("ResumeUpdate||") + ResumeCommand,
                      const QString& logFolder = QStringLiteral("C:\\Logs"), const QString& client = QStringLiteral("Jub"))
    {
        const com::Object service = com::createObject(QStringLiteral("sysrefresh.cbatchsysrefresh"));
        // The arguments go in StartService's order: document, autoRun, log folder, client code.
        com::call(service.get(), QStringLiteral("StartService"), {xmlText, autoRun, logFolder, client});
        return service;
    }

    // The whole run: StartService, then the event loop until the service ends it; the exit status.
    int run(const QString& xmlText, const QString& autoRun = QStringLiteral("ResumeUpdate||") + ResumeCommand)
    {
        const com::Object service = start(xmlText, autoRun);
        // The splash title is read after StartService returns and before runToEnd, because it is
        // gone when the run ends.
        splashAtStart = frmSplash::isLoaded() ? frmSplash::form().windowTitle() : QString();
        return runToEnd();
    }

    // drive('C') maps C: onto a folder of the test environment.
    QString logsFolder() const { return env.drive('C') + QStringLiteral("/Logs"); }

    // The entries of the one log in C:\Logs, the heading's time left out.
    QStringList logEntries() const
    {
        const QStringList files = QDir(logsFolder()).entryList(QDir::Files);
        // Anything but exactly one file turns into a single "files: ..." line, so the mismatch
        // shows up in the comparison with the expected entries.
        if (files.size() != 1)
            return {QStringLiteral("files: ") + files.join(u' ')};
        QStringList lines = QString::fromLatin1(TestEnvironment::readFile(logsFolder() + u'/' + files[0])).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), QString());   // every line ends in CR LF
        if (!lines.isEmpty() && lines[0].startsWith(QLatin1String("<h3>")))
            lines[0] = QStringLiteral("<h3>") + lines[0].section(QStringLiteral("</h3>"), 1);
        return lines;
    }

    // Only run() fills this; it stays empty when no splash form is loaded at that point.
    QString splashAtStart;
};

// An item without a client code binds its offers to nothing: it is refused, logged and counted as
// a failure, and the next item goes on.
TEST_F(CBatchSysRefreshTest, AnItemWithAnEmptyOrBlankClientCodeIsRefusedAndTheNextGoesOn)
{
    // Both the empty and the " \t" client codes count as empty; only the third item's offer is
    // fetched.
    const QString xml = batch(item(QString(), offer(QString(), QStringLiteral("4.1.0")))
                              + item(QStringLiteral(" \t"), offer(QStringLiteral("Jub"), QStringLiteral("4.1.0")))
                              + item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.1"))));
    // Although Jub is installed, the refusals make the exit status ExitInstallFailed, and the
    // restart prompt is still shown.
    EXPECT_EQ(run(xml), sysrefresh::ExitInstallFailed);
    EXPECT_EQ(playerScript().openedUrls(), QStringList{QStringLiteral("http://updates/Jub/4.2.1")});
    EXPECT_EQ(machineValue(Jub, QStringLiteral("Version")), QStringLiteral("4.2.1"));
    EXPECT_EQ(logEntries(), (QStringList{QStringLiteral("<h3>Start SysRefresh"), QStringLiteral("<p>Set RunOnce Flag"),
                                         QStringLiteral("<p>Refused item 1: its ClientCode is empty"),
                                         QStringLiteral("<p>Refused item 2: its ClientCode is empty"),
                                         QStringLiteral("<p>Update Jub to version 4.2.1"),
                                         QStringLiteral("<p>Prompt user for system reboot")}));
    EXPECT_EQ(ui::transcript().last(), RestartBox);
}

TEST_F(CBatchSysRefreshTest, NewerOffersAreInstalledAcrossItemsAndOlderOnesSkipped)
{
    setMachineText(Jub, QStringLiteral("SysSCTitle"), QStringLiteral("Jub Updates"));
    // Parts are compared as numbers: 4.10 comes after 4.2.1, so it is installed, while 4.2.0
    // equals the current version and is skipped. Each installation raises the current version that
    // the next offer meets.
    const QString xml = batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.0"))
                                                            + offer(QStringLiteral("Jub"), QStringLiteral("4.2.1"))
                                                            + offer(QStringLiteral("Jub"), QStringLiteral("4.10")))
                              + item(QStringLiteral("Ost"), offer(QStringLiteral("Ost"), QStringLiteral("3.0.9"))
                                                            + offer(QStringLiteral("Ost"), QStringLiteral("3.2"))));
    EXPECT_EQ(run(xml), sysrefresh::ExitRestartPrompt);

    EXPECT_EQ(playerScript().openedUrls(),
              (QStringList{QStringLiteral("http://updates/Jub/4.2.1"), QStringLiteral("http://updates/Jub/4.10"),
                           QStringLiteral("http://updates/Ost/3.2")}));
    // The player is loaded once for all three, then made for each installation.
    EXPECT_EQ(playerScript().created, 4);
    EXPECT_EQ(logEntries(), (QStringList{QStringLiteral("<h3>Start SysRefresh"), QStringLiteral("<p>Set RunOnce Flag"),
                                         QStringLiteral("<p>Skip upgrade Jub to version 4.2.0 : current version = 4.2.0"),
                                         QStringLiteral("<p>Update Jub to version 4.2.1"),
                                         QStringLiteral("<p>Update Jub to version 4.10"),
                                         QStringLiteral("<p>Skip upgrade Ost to version 3.0.9 : current version = 3.1"),
                                         QStringLiteral("<p>Update Ost to version 3.2"),
                                         QStringLiteral("<p>Prompt user for system reboot")}));
    EXPECT_EQ(ui::transcript(), QStringList{RestartBox});
    EXPECT_EQ(machineValue(Jub, QStringLiteral("Version")), QStringLiteral("4.10"));
    EXPECT_EQ(machineValue(Ost, QStringLiteral("Version")), QStringLiteral("3.2"));

    // SysSCTitle is read from the first item's provider key.
    EXPECT_EQ(splashAtStart, QStringLiteral("Jub Updates"));   // the first item's title
    ASSERT_EQ(playerScript().opened.size(), 3);
    EXPECT_EQ(playerScript().opened[0].splashLabel, QStringLiteral("Upgrade Jub to Version 4.2.1"));
    EXPECT_EQ(playerScript().opened[2].splashLabel, QStringLiteral("Upgrade Ost to Version 3.2"));
    // The player is told each offer, which the package must be signed for.
    EXPECT_EQ(playerScript().opened[1].expectedClientCode, QStringLiteral("Jub"));
    EXPECT_EQ(playerScript().opened[1].expectedVersion, QStringLiteral("4.10"));
    EXPECT_EQ(playerScript().opened[2].expectedClientCode, QStringLiteral("Ost"));
    EXPECT_EQ(playerScript().opened[2].expectedVersion, QStringLiteral("3.2"));
    // The resume entry is in place before the first installation and stays after success.
    EXPECT_EQ(playerScript().opened[0].runOnce.value(QStringLiteral("ResumeUpdate")), ResumeCommand);
    // The default client's CheckUpdates is already 1 when the first installation opens.
    EXPECT_EQ(playerScript().opened[0].checkUpdates, QVariant(1));
    // After success the resume entry stays, so the next start resumes the update.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), ResumeCommand);
    EXPECT_FALSE(frmSplash::isLoaded());
}

TEST_F(CBatchSysRefreshTest, TheDefaultClientCodeHoldsCheckUpdatesAndTheClientArgumentNamesTheLog)
{
    setMachineText(Jub, QStringLiteral("LatestLog"), QStringLiteral("jub-run.htm"));
    setMachineText(Ost, QStringLiteral("LatestLog"), QStringLiteral("ost-run.htm"));
    // The batch's DefaultDU is Ost while the client argument is Jub: the flag goes to Ost, and the
    // log is named by Jub's LatestLog.
    const com::Object service = start(batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.1"))),
                                            QStringLiteral("Ost")));
    EXPECT_EQ(runToEnd(), sysrefresh::ExitRestartPrompt);
    EXPECT_EQ(QDir(logsFolder()).entryList(QDir::Files), QStringList{QStringLiteral("jub-run.htm")});
    EXPECT_EQ(machineValue(Ost, QStringLiteral("CheckUpdates")), QVariant(1));
    EXPECT_EQ(machineValue(Jub, QStringLiteral("CheckUpdates")), QVariant());
}

TEST_F(CBatchSysRefreshTest, WhenNothingIsNewerTheRunEndsWithTheRestartPrompt)
{
    // With an empty autoRun no RunOnce entry is set and none is logged. The empty VERSION is
    // skipped, and its log line shows two blanks where the version would stand.
    EXPECT_EQ(run(batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.1.9"))
                                                        + QStringLiteral("<LIST><VERSION></VERSION></LIST>"))),
                  QString()),
              sysrefresh::ExitRestartPrompt);
    EXPECT_TRUE(playerScript().openedUrls().isEmpty());
    // No player is made when nothing is installed, and CheckUpdates is not set either.
    EXPECT_EQ(playerScript().created, 0);
    EXPECT_EQ(logEntries(), (QStringList{QStringLiteral("<h3>Start SysRefresh"),
                                         QStringLiteral("<p>Skip upgrade Jub to version 4.1.9 : current version = 4.2.0"),
                                         QStringLiteral("<p>Skip upgrade Jub to version  : current version = 4.2.0"),
                                         QStringLiteral("<p>Prompt user for system reboot")}));
    EXPECT_EQ(machineValue(Jub, QStringLiteral("CheckUpdates")), QVariant());
}

TEST_F(CBatchSysRefreshTest, ARebootOnASkippedOfferDoesNotStopTheRunButOnAnInstalledOneItDoes)
{
    const QString reboot = QStringLiteral("<REBOOT>TRUE</REBOOT>");
    // The reboot flag on the skipped 4.2.0 is ignored; the one on the installed 4.2.1 ends the
    // run, so 4.2.2 and the whole Ost item are never tried.
    EXPECT_EQ(run(batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.0"), reboot)
                                                        + offer(QStringLiteral("Jub"), QStringLiteral("4.2.1"), reboot)
                                                        + offer(QStringLiteral("Jub"), QStringLiteral("4.2.2")))
                        + item(QStringLiteral("Ost"), offer(QStringLiteral("Ost"), QStringLiteral("3.2"))))),
              sysrefresh::ExitRestartPrompt);
    EXPECT_EQ(playerScript().openedUrls(), QStringList{QStringLiteral("http://updates/Jub/4.2.1")});
    EXPECT_EQ(logEntries().mid(2), (QStringList{QStringLiteral("<p>Skip upgrade Jub to version 4.2.0 : current version = 4.2.0"),
                                                QStringLiteral("<p>Update Jub to version 4.2.1"),
                                                QStringLiteral("<p>Prompt user for system reboot")}));
}

TEST_F(CBatchSysRefreshTest, AFailedInstallationStopsTheRunAndClearsTheDefaultClientsFlag)
{
    setMachineText(Ost, QStringLiteral("SysSCTitle"), QStringLiteral("Ost Updates"));
    // Only Ost 3.2 fails, so Jub 4.2.1 is installed first and Ost 3.3 is never opened.
    playerScript().installations[QStringLiteral("http://updates/Ost/3.2")].lastErrorAfterOpen = OpenFailed;
    EXPECT_EQ(run(batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.1")))
                        + item(QStringLiteral("Ost"), offer(QStringLiteral("Ost"), QStringLiteral("3.2"))
                                                          + offer(QStringLiteral("Ost"), QStringLiteral("3.3"))))),
              sysrefresh::ExitInstallFailed);
    ASSERT_EQ(boxes.size(), 1);
    // The box title comes from the failing item's SysSCTitle, not from the first item's.
    EXPECT_EQ(boxes[0].title, QStringLiteral("Ost Updates"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Error occurred during upgrade Ost to version 3.2\r\nFailed to call player.Open.\r\nUpgrade aborted."));
    EXPECT_EQ(boxes[0].icon, ui::Icon::Critical);
    EXPECT_TRUE(boxes[0].systemModal);
    // The failure's text and the player's reason follow "Upgrade aborted." in its paragraph.
    EXPECT_EQ(logEntries().mid(2), (QStringList{QStringLiteral("<p>Update Jub to version 4.2.1"), QStringLiteral("<p>Update Ost to version 3.2"),
                                                QStringLiteral("<p>Upgrade aborted."),
                                                QStringLiteral("Error occurred during upgrade Ost to version 3.2"),
                                                QStringLiteral("Failed to call player.Open."),
                                                QStringLiteral("the scripted reason for http://updates/Ost/3.2"),
                                                QStringLiteral("<p>Clear RunOnce Flag")}));
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
    // The default client's flag is set to 0 rather than removed, and Ost's is not touched.
    EXPECT_EQ(machineValue(Jub, QStringLiteral("CheckUpdates")), QVariant(0));
    EXPECT_EQ(machineValue(Ost, QStringLiteral("CheckUpdates")), QVariant());
    // What was installed before the failure stays.
    EXPECT_EQ(machineValue(Jub, QStringLiteral("Version")), QStringLiteral("4.2.1"));
    EXPECT_EQ(machineValue(Ost, QStringLiteral("Version")), QStringLiteral("3.1"));
}

TEST_F(CBatchSysRefreshTest, TheFailuresTextAndReasonAreEscapedInTheLogAsEveryEntryIs)
{
    playerScript().installations[QStringLiteral("http://updates/<J&b>/1.0")].lastErrorAfterOpen = OpenFailed;
    // Because offer's text is escaped once more by item, the service's two parses turn it into
    // <J&b>, which matches the URL scripted above, and the log escapes it back.
    EXPECT_EQ(run(batch(item(QStringLiteral("&lt;J&amp;b&gt;"), offer(QStringLiteral("&lt;J&amp;b&gt;"), QStringLiteral("1.0")))),
                  QString()),
              sysrefresh::ExitInstallFailed);
    // mid(1) skips only the heading: with an empty autoRun there is no RunOnce entry, so none is
    // set or cleared.
    EXPECT_EQ(logEntries().mid(1), (QStringList{QStringLiteral("<p>Update &lt;J&amp;b&gt; to version 1.0"),
                                                QStringLiteral("<p>Upgrade aborted."),
                                                QStringLiteral("Error occurred during upgrade &lt;J&amp;b&gt; to version 1.0"),
                                                QStringLiteral("Failed to call player.Open."),
                                                QStringLiteral("the scripted reason for http://updates/&lt;J&amp;b&gt;/1.0")}));
}

TEST_F(CBatchSysRefreshTest, WithoutAResumeEntryAFailureClearsNothing)
{
    // Scripted so that the provider key still holds 4.2.0 after the installation and the player
    // gives no error code.
    playerScript().installations[QStringLiteral("http://updates/Jub/4.2.1")] = {0, false, QStringLiteral("4.2.0")};
    // "Resume" lacks the "||" separator, so no RunOnce entry is set, and the log shows neither
    // setting nor clearing it.
    EXPECT_EQ(run(batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.1")))), QStringLiteral("Resume")),
              sysrefresh::ExitInstallFailed);
    // Not installed, and the player gave no code: the base text alone.
    EXPECT_EQ(ui::transcript(), QStringList{QStringLiteral("Velmora RX Remote System Update: Error occurred during upgrade Jub "
                                                           "to version 4.2.1\\n\\nUpgrade aborted. -> OK")});
    EXPECT_EQ(logEntries(), (QStringList{QStringLiteral("<h3>Start SysRefresh"), QStringLiteral("<p>Update Jub to version 4.2.1"),
                                         QStringLiteral("<p>Upgrade aborted."),
                                         QStringLiteral("Error occurred during upgrade Jub to version 4.2.1"),
                                         QStringLiteral("the provider key of Jub holds the Version 4.2.0 after the installation, not 4.2.1")}));
    EXPECT_EQ(machineValue(Jub, QStringLiteral("CheckUpdates")), QVariant());
}

TEST_F(CBatchSysRefreshTest, AnInstallerVersionThatCannotBeLoadedEndsTheRun)
{
    // ISVERSION is a LIST attribute; with this value the player fails to load before any player
    // object is made.
    EXPECT_EQ(run(batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.1"), {},
                                                          QStringLiteral(" ISVERSION=\"11.0\""))))),
              sysrefresh::ExitInstallFailed);
    EXPECT_EQ(playerScript().created, 0);
    EXPECT_EQ(ui::transcript(), QStringList{QStringLiteral("Velmora RX Remote System Update: Error occurred during upgrade Jub "
                                                           "to version 4.2.1\\nLoad Setup Player Failed\\nUpgrade aborted. -> OK")});
    EXPECT_EQ(logEntries().last(), QStringLiteral("<p>Clear RunOnce Flag"));
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
}

TEST_F(CBatchSysRefreshTest, AVersionPartThatIsNoNumberIsARunTimeErrorThatUndoesNothing)
{
    setMachineText(Ost, QStringLiteral("SysSCTitle"), QStringLiteral("Ost Updates"));
    // "3.b" raises a Type mismatch while Ost's offer is compared, before any "Update Ost" entry.
    // The run ends as a run-time error that keeps the resume entry, the flag and Jub's
    // installation.
    EXPECT_EQ(run(batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.1")))
                        + item(QStringLiteral("Ost"), offer(QStringLiteral("Ost"), QStringLiteral("3.b"))))),
              sysrefresh::ExitRuntimeError);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Ost Updates"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("error occurred in SysRefresh: Type mismatch"));
    EXPECT_EQ(logEntries().mid(1), (QStringList{QStringLiteral("<p>Set RunOnce Flag"), QStringLiteral("<p>Update Jub to version 4.2.1")}));
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), ResumeCommand);
    EXPECT_EQ(machineValue(Jub, QStringLiteral("CheckUpdates")), QVariant(1));
}

TEST_F(CBatchSysRefreshTest, AnItemsPlayerUrlIsWhereAMissingPlayerIsLookedFor)
{
    // Without the built-in player the service has to fetch one from the item's SETUPPLAYERURL;
    // nothing listens on port 1 of the loopback address.
    com::unregisterBuiltinClass(QStringLiteral("Setup.Player"));
    // Nothing answers there: the fetch fails, which the box says before the failure message.
    EXPECT_EQ(run(batch(item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.1")),
                             QStringLiteral(" SETUPPLAYERURL=\"http://127.0.0.1:1/player\"")))),
              sysrefresh::ExitInstallFailed);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Can't proceed with upgrade due to the following error:\r\nCan't find InstallSbield Setup Player!"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Error occurred during upgrade Jub to version 4.2.1\r\nLoad Setup Player Failed\r\nUpgrade aborted."));
}

struct StartFailureCase {
    const char* name;
    QString xml;
    const char* logFolder;
    // The expected error description contains this text.
    const char* says;
};

// Failure messages show only the case name, not the documents, some of which hold 300,000 tags.
void PrintTo(const StartFailureCase& c, std::ostream* os) { *os << c.name; }

class StartFailureTest : public CBatchSysRefreshTest, public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(StartFailureTest, StartServiceFailsAndNothingIsWritten)
{
    const StartFailureCase& c = GetParam();
    try {
        start(c.xml, QStringLiteral("ResumeUpdate||") + ResumeCommand, QString::fromUtf8(c.logFolder));
        FAIL() << "StartService did not fail";
    } catch (const rt::RuntimeError& error) {
        EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.says))) << error.what();
    }
    // No timer is running, so the run never begins; no log folder and no RunOnce entry exist,
    // since the document is rejected before anything is written.
    EXPECT_FALSE(FrmHelper::isLoaded() && FrmHelper::form().Timer1->isActive());
    EXPECT_FALSE(QDir(logsFolder()).exists());
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
}

// The valid item comes before the faulty parts, so each case shows that the whole document is
// checked before any item runs.
const QString GoodItem = item(QStringLiteral("Jub"), offer(QStringLiteral("Jub"), QStringLiteral("4.2.1")));

// Deeper than 64 levels is refused, both in the batch and inside an item's version check. Comments
// and stray text between items count as "something else". C:\Logs does not exist on the test
// drive, so C:\Logs\Batch is two levels missing and refused.
INSTANTIATE_TEST_SUITE_P(
    Documents, StartFailureTest,
    ::testing::Values(
        StartFailureCase{"unparseable", QStringLiteral("<BATCH DefaultDU=\"Jub\">"), "C:\\Logs", "does not parse"},
        StartFailureCase{"empty", QString(), "C:\\Logs", "does not parse"},
        StartFailureCase{"no_DefaultDU", QStringLiteral("<BATCH>%1</BATCH>").arg(GoodItem), "C:\\Logs", "no DefaultDU"},
        StartFailureCase{"no_ClientCode", batch(GoodItem + QStringLiteral("<ITEM>&lt;VERSIONCHECK/&gt;</ITEM>")), "C:\\Logs",
                         "no ClientCode"},
        StartFailureCase{"item_does_not_parse", batch(GoodItem + QStringLiteral("<ITEM ClientCode=\"Ost\">&lt;VERSIONCHECK&gt;</ITEM>")),
                         "C:\\Logs", "of Ost does not parse"},
        StartFailureCase{"unescaped_item", batch(QStringLiteral("<ITEM ClientCode=\"Ost\"><VERSIONCHECK/></ITEM>")), "C:\\Logs",
                         "of Ost does not parse"},
        StartFailureCase{"nested_too_deep", QStringLiteral("<BATCH DefaultDU=\"Jub\">") + QStringLiteral("<ITEM>").repeated(300'000),
                         "C:\\Logs", "does not parse: elements nested deeper than 64"},
        StartFailureCase{"item_nested_too_deep",
                         batch(GoodItem + item(QStringLiteral("Ost"), QStringLiteral("<LIST>").repeated(300'000))), "C:\\Logs",
                         "of Ost does not parse: elements nested deeper than 64"},
        StartFailureCase{"comment", batch(GoodItem + QStringLiteral("<!-- Ost later -->")), "C:\\Logs", "something else"},
        StartFailureCase{"text", batch(GoodItem + QStringLiteral("Ost")), "C:\\Logs", "something else"},
        StartFailureCase{"no_item", batch(QString()), "C:\\Logs", "no item"},
        StartFailureCase{"log_folder_empty", batch(GoodItem), " ", "Path not found"},
        StartFailureCase{"log_folder_two_levels_down", batch(GoodItem), "C:\\Logs\\Batch", "Path not found: C:\\Logs\\Batch"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CBatchSysRefreshTest, ACDataItemAndIndentationAreRead)
{
    // A CDATA item needs no escaping, and whitespace between elements is accepted, unlike the
    // stray text of the "text" case.
    const QString xml = QStringLiteral("<BATCH DefaultDU=\"Jub\">\n  <ITEM ClientCode=\"Jub\"><![CDATA[<VERSIONCHECK>%1</VERSIONCHECK>]]></ITEM>\n</BATCH>")
                            .arg(offer(QStringLiteral("Jub"), QStringLiteral("4.2.1")));
    EXPECT_EQ(run(xml), sysrefresh::ExitRestartPrompt);
    EXPECT_EQ(playerScript().openedUrls(), QStringList{QStringLiteral("http://updates/Jub/4.2.1")});
}

}  // namespace
