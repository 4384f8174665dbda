// CSysRefresh in process: StartService and the run on the helper form's first tick, against a
// scripted setup player (a built-in class) and the dialog test hook, with the service's waits
// shortened. Each run ends the event loop with the program's exit status.

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/CaseName.h"
#include "platform/testing/EventLoop.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"
#include "update_service/CSysRefresh.h"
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
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using namespace registry;
using testing_support::Installation;
using testing_support::machineValue;
using testing_support::playerScript;
using testing_support::registerScriptedPlayer;
using testing_support::setMachineText;

namespace {

// The client code. The provider key below is derived from it, and the player is told it as the
// code a package must be signed for.
const QString Client = QStringLiteral("Jub");
// Key under which these tests seed and read the provider's Version, CheckUpdates and SysSCTitle
// values.
const QString Provider = UniversalFunctions::ProviderKey(Client);
// Title of the splash and of the boxes when no SysSCTitle value is stored for the provider;
// TheProvidersTitleIsUsedAsStored stores one to show the difference.
const QString DefaultTitle = QStringLiteral("Velmora RX Remote System Update");
// Transcript line of the box that ends each successful run, and also each run whose document
// yields no offer. Transcript lines read "title: text -> button".
const QString RestartBox = QStringLiteral("System Restart: Restart the computer to finish the system update. -> OK");
// Set as lastErrorAfterOpen on a scripted installation, it makes that installation fail with the
// text "Failed to call player.Open.".
constexpr qint32 OpenFailed = qint32(0x80048804);
constexpr qint32 UrlNotFound = qint32(0x8004D554);

QString offer(const QString& version, const QString& extra = {})
{
    return QStringLiteral("<LIST><VERSION>%1</VERSION><LOADURL>http://updates/%1</LOADURL>%2</LIST>").arg(version, extra);
}

// Wraps LIST elements in the VERSIONCHECK root that the service reads offers from.
QString document(const QString& lists) { return QStringLiteral("<VERSIONCHECK>") + lists + QStringLiteral("</VERSIONCHECK>"); }

// Transcript line of a failure box under the default title, answered with OK.
QString failureBox(const QString& text) { return DefaultTitle + QStringLiteral(": ") + text + QStringLiteral(" -> OK"); }

class CSysRefreshTest : public testing_support::ServiceRunTest {
protected:
    // Runs the base setup first, then makes the service class creatable by ProgID and stores 4.2.0
    // as the installed version, which every offer in these tests is newer than.
    void SetUp() override
    {
        ServiceRunTest::SetUp();
        com::registerBuiltinClass(CSysRefresh::classInfo());
        setMachineText(Provider, QStringLiteral("Version"), QStringLiteral("4.2.0"));
    }

    // The client's part: create the class by ProgID and call StartService; then the program's
    // event loop until the service ends it. Gives the exit status.
    int run(const QString& xmlText, const QString& autoRun = QStringLiteral("ResumeUpdate||C:\\Apps\\setup.exe /resume"))
    {
        // The ProgID is lower case here and mixed case in other tests, so creation by ProgID is
        // expected to ignore case.
        const com::Object service = com::createObject(QStringLiteral("sysrefresh.csysrefresh"));
        com::call(service.get(), QStringLiteral("StartService"), {Client, QStringLiteral("4.2.0"), xmlText, autoRun});
        // Read right after StartService returns and before the event loop runs, so it holds what
        // the splash showed before the first installation. If the form is not loaded, both values
        // stay empty.
        splashAtStart = frmSplash::isLoaded() ? frmSplash::form().Label1->text() : QString();
        titleAtStart = frmSplash::isLoaded() ? frmSplash::form().windowTitle() : QString();
        return runToEnd();
    }

    QString splashAtStart;
    QString titleAtStart;
};

TEST_F(CSysRefreshTest, TheRunStartsASecondAfterStartServiceHasReturned)
{
    // Sets the delay back to one second, so that the helper timer's interval can be checked
    // against it.
    sysrefresh::timing().timerInterval = std::chrono::milliseconds(1000);
    const com::Object service = com::createObject(QStringLiteral("SysRefresh.CSysRefresh"));
    com::call(service.get(), QStringLiteral("StartService"),
              {Client, QStringLiteral("4.2.0"), document(offer(QStringLiteral("4.2.1"))), QString()});
    // StartService installs nothing itself. The work waits for the helper form's timer to fire.
    EXPECT_TRUE(playerScript().opened.isEmpty());
    EXPECT_TRUE(FrmHelper::form().Timer1->isActive());
    EXPECT_EQ(FrmHelper::form().Timer1->interval(), 1000);
    // Once the timer fires, the run installs the single offer and ends with the restart prompt.
    EXPECT_EQ(testing_support::execUntilExit(), sysrefresh::ExitRestartPrompt);
    EXPECT_EQ(playerScript().openedUrls(), QStringList{QStringLiteral("http://updates/4.2.1")});
}

TEST_F(CSysRefreshTest, EveryOfferIsInstalledInOrderThenTheRestartPrompt)
{
    // Both offers are newer than 4.2.0 and are installed in document order. The stored Version
    // ends at the last one.
    EXPECT_EQ(run(document(offer(QStringLiteral("4.2.1")) + offer(QStringLiteral("4.3.0")))), sysrefresh::ExitRestartPrompt);
    EXPECT_EQ(playerScript().openedUrls(), (QStringList{QStringLiteral("http://updates/4.2.1"), QStringLiteral("http://updates/4.3.0")}));
    EXPECT_EQ(ui::transcript(), QStringList{RestartBox});
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.3.0"));

    EXPECT_EQ(splashAtStart, QStringLiteral("Loading...  Please Wait..."));
    EXPECT_EQ(titleAtStart, DefaultTitle);
    ASSERT_EQ(playerScript().opened.size(), 2);
    // The splash label is set for each offer before that offer's player is opened.
    EXPECT_EQ(playerScript().opened[0].splashLabel, QStringLiteral("Upgrade to Version 4.2.1"));
    EXPECT_EQ(playerScript().opened[1].splashLabel, QStringLiteral("Upgrade to Version 4.3.0"));
    // The player is told the offer, which the package must be signed for.
    EXPECT_EQ(playerScript().opened[1].expectedClientCode, QStringLiteral("Jub"));
    EXPECT_EQ(playerScript().opened[1].expectedVersion, QStringLiteral("4.3.0"));
    // The resume entry is in place before the first installation and stays after success.
    EXPECT_EQ(playerScript().opened[0].runOnce.value(QStringLiteral("ResumeUpdate")), QStringLiteral("C:\\Apps\\setup.exe /resume"));
    // CheckUpdates is already 1 when the first player is opened. The expectation below shows it is
    // still 1 after success.
    EXPECT_EQ(playerScript().opened[0].checkUpdates, QVariant(1));
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QStringLiteral("C:\\Apps\\setup.exe /resume"));
    EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant(1));
}

// One resume text as passed to StartService, with the entry name and command the service is
// expected to split it into.
struct AutoRunCase {
    const char* text;
    const char* name;       // nullptr: no resume entry
    const char* command;
};

// Lets gtest print a case as its quoted text instead of the raw struct bytes.
void PrintTo(const AutoRunCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AutoRunSplitTest : public CSysRefreshTest, public ::testing::WithParamInterface<AutoRunCase> {};

TEST_P(AutoRunSplitTest, TheTextNamesTheEntryAndItsCommand)
{
    // The second offer fails, so each case also checks what a failed run removes.
    playerScript().installations[QStringLiteral("http://updates/4.3.0")].lastErrorAfterOpen = OpenFailed;
    const AutoRunCase& c = GetParam();
    // Entries named a and Resume are stored beforehand, to show which entries the run overwrites,
    // removes or leaves alone.
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("Resume")})
        setMachineText(XMLHttpDownload::RunOnceKey, name, QStringLiteral("left by someone else"));

    EXPECT_EQ(run(document(offer(QStringLiteral("4.2.1")) + offer(QStringLiteral("4.3.0"))), QString::fromUtf8(c.text)),
              sysrefresh::ExitInstallFailed);
    ASSERT_EQ(playerScript().opened.size(), 2);
    // When the text splits into a name, the run wrote that entry before the first install. On
    // failure it removed only that entry and set CheckUpdates to 0.
    if (c.name) {
        EXPECT_EQ(playerScript().opened[0].runOnce.value(QString::fromUtf8(c.name)), QString::fromUtf8(c.command));
        EXPECT_EQ(playerScript().opened[0].checkUpdates, QVariant(1));
        EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QString::fromUtf8(c.name)), QVariant());
        EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant(0));
    } else {
        // When the text does not split, nothing is written. The player sees only the two stored
        // entries, and CheckUpdates never appears.
        EXPECT_EQ(playerScript().opened[0].runOnce.size(), 2);
        EXPECT_EQ(playerScript().opened[0].checkUpdates, QVariant());
        EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant());
    }
    // Entries the run did not write stay.
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("Resume")}) {
        if (!c.name || name != QString::fromUtf8(c.name)) {
            EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, name), QStringLiteral("left by someone else")) << c.text;
        }
    }
}

// The split is on the first "||". "a||b||c" gives a and b, and the second "||" with what follows
// is dropped. "a|||b" gives a and "|b". A text without "||", the empty text included, gives no
// entry.
INSTANTIATE_TEST_SUITE_P(Texts, AutoRunSplitTest,
                         ::testing::Values(AutoRunCase{"a||b||c", "a", "b"}, AutoRunCase{"a|||b", "a", "|b"},
                                           AutoRunCase{"Resume", nullptr, nullptr}, AutoRunCase{"", nullptr, nullptr},
                                           AutoRunCase{"Resume|x", nullptr, nullptr}),
                         [](const auto& info) { return testing_support::spelledName(QString::fromUtf8(info.param.text)); });

struct RebootCase {
    const char* reboot;
    int installed;
};

void PrintTo(const RebootCase& c, std::ostream* os) { *os << "REBOOT \"" << c.reboot << '"'; }

class RebootTest : public CSysRefreshTest, public ::testing::WithParamInterface<RebootCase> {};

// Offer 4.2.2 carries the REBOOT element. When the element counts, the run stops after installing
// 4.2.2 and never opens 4.3.0, yet still ends with the restart prompt.
TEST_P(RebootTest, OnlyTrueInCapitalsEndsTheRunAfterItsVersion)
{
    const QString reboot = QStringLiteral("<REBOOT>%1</REBOOT>").arg(QString::fromUtf8(GetParam().reboot));
    EXPECT_EQ(run(document(offer(QStringLiteral("4.2.1")) + offer(QStringLiteral("4.2.2"), reboot) + offer(QStringLiteral("4.3.0")))),
              sysrefresh::ExitRestartPrompt);
    EXPECT_EQ(playerScript().opened.size(), GetParam().installed);
    EXPECT_EQ(ui::transcript(), QStringList{RestartBox});
}

INSTANTIATE_TEST_SUITE_P(Values, RebootTest,
                         ::testing::Values(RebootCase{"TRUE", 2}, RebootCase{" TRUE\n", 2}, RebootCase{"true", 3},
                                           RebootCase{"True", 3}, RebootCase{"", 3}),
                         [](const auto& info) { return testing_support::spelledName(QString::fromUtf8(info.param.reboot)); });

TEST_F(CSysRefreshTest, ADocumentWithoutOffersEndsWithTheRestartPromptAndKeepsTheEntry)
{
    // Three documents that yield no offer: an empty root, a lower-case root, and a lower-case list
    // element. None of them is a run-time error, unlike a LIST that lacks one of its elements.
    for (const QString& xml : {QStringLiteral("<VERSIONCHECK/>"), QStringLiteral("<versioncheck>%1</versioncheck>").arg(offer(QStringLiteral("4.2.1"))),
                               QStringLiteral("<VERSIONCHECK><list><VERSION>4.2.1</VERSION></list></VERSIONCHECK>")}) {
        // The answerer is replaced on each pass with one that returns Button::None. The expected
        // transcript line still ends in OK.
        ui::removeTestAnswerer();
        ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
        EXPECT_EQ(run(xml), sysrefresh::ExitRestartPrompt) << xml.toStdString();
        EXPECT_TRUE(playerScript().opened.isEmpty());
        EXPECT_EQ(ui::transcript(), QStringList{RestartBox});
        // With no offer nothing fails, so the resume entry written from the autorun text stays.
        EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QStringLiteral("C:\\Apps\\setup.exe /resume"));
    }
}

TEST_F(CSysRefreshTest, TheSecondOfThreeFailingStopsTheRunAndRemovesTheEntry)
{
    // Only the middle offer fails. The first one is already installed, and the third is never
    // opened.
    playerScript().installations[QStringLiteral("http://updates/4.2.2")].lastErrorAfterOpen = OpenFailed;
    EXPECT_EQ(run(document(offer(QStringLiteral("4.2.1")) + offer(QStringLiteral("4.2.2")) + offer(QStringLiteral("4.3.0")))),
              sysrefresh::ExitInstallFailed);
    EXPECT_EQ(playerScript().openedUrls(), (QStringList{QStringLiteral("http://updates/4.2.1"), QStringLiteral("http://updates/4.2.2")}));
    // The failure box is critical, OK only and system modal. It names the version and the player's
    // failure text on separate lines joined by CR LF.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, DefaultTitle);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Error occurred during upgrade to version 4.2.2\r\nFailed to call player.Open.\r\nUpgrade aborted."));
    EXPECT_EQ(boxes[0].icon, ui::Icon::Critical);
    EXPECT_EQ(boxes[0].buttons, ui::Buttons::Ok);
    EXPECT_TRUE(boxes[0].systemModal);
    // A failure removes the resume entry and sets CheckUpdates to 0 rather than removing it.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
    EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant(0));
    // What was installed before the failure stays installed.
    EXPECT_EQ(machineValue(Provider, QStringLiteral("Version")), QStringLiteral("4.2.1"));
    // The splash form is unloaded by the end of a failed run.
    EXPECT_FALSE(frmSplash::isLoaded());
}

struct FailureCase {
    const char* name;
    Installation installation;
    const char* text;   // between the base text's line and "Upgrade aborted."
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTextTest : public CSysRefreshTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTextTest, TheFailureMessageExplainsTheResult)
{
    // The whole scripted outcome for the only offer comes from the case.
    playerScript().installations[QStringLiteral("http://updates/4.2.1")] = GetParam().installation;
    EXPECT_EQ(run(document(offer(QStringLiteral("4.2.1")))), sysrefresh::ExitInstallFailed);
    // In the transcript, the box text's line breaks appear as "\n" escapes, so an empty case text
    // leaves two of them in a row.
    EXPECT_EQ(ui::transcript(),
              QStringList{failureBox(QStringLiteral("Error occurred during upgrade to version 4.2.1\\n%1\\nUpgrade aborted.")
                                         .arg(QString::fromUtf8(GetParam().text)))});
}

// An installation that reports success but leaves a different version, or that reports not
// installed with no error code, fails with no added text. Each known error code adds its own
// sentence, and the not-found sentence names the LOADURL.
INSTANTIATE_TEST_SUITE_P(
    Results, FailureTextTest,
    ::testing::Values(
        FailureCase{"another_version", {0, true, QStringLiteral("4.2.1.1")}, ""},
        FailureCase{"not_installed_no_code", {0, false, QStringLiteral("4.2.0")}, ""},
        FailureCase{"url_not_found", {UrlNotFound, true, {}},
                    "Requested URL not found. Verify your installation files are available at: http://updates/4.2.1"},
        FailureCase{"no_permission", {qint32(0x80048800), true, {}}, "No permissions were granted. "},
        FailureCase{"cannot_store", {qint32(0x80048803), true, {}},
                    "Failed to instantiate ISPlayer or initialization of the ISPlayer failed."}),
    [](const auto& info) { return std::string(info.param.name); });

// A registry store that stops being usable after StartService ends the run as a run-time error,
// told on standard error: the service's box cannot be shown, as its title is read from the store.
TEST_F(CSysRefreshTest, AnUnusableRegistryStoreEndsTheRunAsARunTimeError)
{
    const com::Object service = com::createObject(QStringLiteral("SysRefresh.CSysRefresh"));
    com::call(service.get(), QStringLiteral("StartService"),
              {Client, QStringLiteral("4.2.0"), document(offer(QStringLiteral("4.2.1"))), QString()});
    // Closed first, so that nothing of the store stays in its write-ahead log.
    registry::reconnect();
    // Overwriting the store file with 5000 bytes of 'x' leaves a file that every later read from
    // the store fails on.
    env.writeFile(env.registryFile(), QByteArray(5000, 'x'));
    EXPECT_EQ(runToEnd(), sysrefresh::ExitRuntimeError);
    // The failure comes before the first offer's player is opened.
    EXPECT_TRUE(playerScript().opened.isEmpty());
    EXPECT_TRUE(ui::transcript().isEmpty()) << ui::transcript().join(u'\n').toStdString();
}

TEST_F(CSysRefreshTest, NoPlayerGivesItsOwnText)
{
    // With the player class gone, creating the player fails. That failure has a text of its own
    // instead of a player error code.
    com::unregisterBuiltinClass(QStringLiteral("Setup.Player"));
    EXPECT_EQ(run(document(offer(QStringLiteral("4.2.1")))), sysrefresh::ExitInstallFailed);
    EXPECT_EQ(ui::transcript(),
              QStringList{failureBox(QStringLiteral("Error occurred during upgrade to version 4.2.1\\n"
                                                    "Failed to update or install the Setup Player ActiveX control. \\nUpgrade aborted."))});
    // This failure also removes the resume entry.
    EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
}

TEST_F(CSysRefreshTest, ElementTextsAreReadWithoutSurroundingWhiteSpace)
{
    // Spaces, tabs and line breaks around the VERSION and LOADURL texts are trimmed before use, so
    // the label reads 4.2.1 and the URL matches.
    EXPECT_EQ(run(document(QStringLiteral("<LIST>\n  <VERSION> 4.2.1\t</VERSION>\n  <LOADURL>\n http://updates/4.2.1 </LOADURL>\n</LIST>"))),
              sysrefresh::ExitRestartPrompt);
    EXPECT_EQ(playerScript().openedUrls(), QStringList{QStringLiteral("http://updates/4.2.1")});
    EXPECT_EQ(playerScript().opened[0].splashLabel, QStringLiteral("Upgrade to Version 4.2.1"));
}

TEST_F(CSysRefreshTest, TheProvidersTitleIsUsedAsStored)
{
    // Leading and trailing spaces in the stored title are kept, unlike the trimmed element texts
    // of the document.
    setMachineText(Provider, QStringLiteral("SysSCTitle"), QStringLiteral("  Jub Updates "));
    playerScript().installations[QStringLiteral("http://updates/4.2.1")].lastErrorAfterOpen = OpenFailed;
    EXPECT_EQ(run(document(offer(QStringLiteral("4.2.1")))), sysrefresh::ExitInstallFailed);
    EXPECT_EQ(titleAtStart, QStringLiteral("  Jub Updates "));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral("  Jub Updates "));
}

struct RuntimeErrorCase {
    const char* name;
    QString xml;
    const char* text;
    bool entryWritten;   // the run-time error came after the resume entry was written
};

void PrintTo(const RuntimeErrorCase& c, std::ostream* os) { *os << c.name; }

class RuntimeErrorTest : public CSysRefreshTest, public ::testing::WithParamInterface<RuntimeErrorCase> {};

TEST_P(RuntimeErrorTest, ARunTimeErrorEndsTheRunWithItsBoxAndUndoesNothing)
{
    // Unlike an install failure, a run-time error leaves the resume entry and CheckUpdates as they
    // were, which is what entryWritten tells apart.
    EXPECT_EQ(run(GetParam().xml), sysrefresh::ExitRuntimeError);
    ASSERT_EQ(boxes.size(), 1) << ui::transcript().join(u'\n').toStdString();
    EXPECT_EQ(boxes[0].title, DefaultTitle);
    EXPECT_EQ(boxes[0].text.toStdString(), "error occurred in SysRefresh: " + std::string(GetParam().text));
    EXPECT_EQ(boxes[0].icon, ui::Icon::Critical);
    EXPECT_TRUE(boxes[0].systemModal);
    if (GetParam().entryWritten) {
        EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QStringLiteral("C:\\Apps\\setup.exe /resume"));
        EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant(1));
    } else {
        EXPECT_EQ(machineValue(XMLHttpDownload::RunOnceKey, QStringLiteral("ResumeUpdate")), QVariant());
        EXPECT_EQ(machineValue(Provider, QStringLiteral("CheckUpdates")), QVariant());
    }
}

// The first three cases fail while offers are read, after the entry was written. A LIST whose
// VERSION or LOADURL is missing or spelled in lower case raises the object-not-set error. In
// no_LOADURL the first LIST is complete and only the second lacks LOADURL.
INSTANTIATE_TEST_SUITE_P(
    Documents, RuntimeErrorTest,
    ::testing::Values(
        RuntimeErrorCase{"no_VERSION", document(QStringLiteral("<LIST><LOADURL>http://updates/4.2.1</LOADURL></LIST>")),
                         "Object variable or With block variable not set", true},
        RuntimeErrorCase{"no_LOADURL", document(offer(QStringLiteral("4.2.1")) + QStringLiteral("<LIST><VERSION>4.3.0</VERSION></LIST>")),
                         "Object variable or With block variable not set", true},
        RuntimeErrorCase{"version_in_lower_case", document(QStringLiteral("<LIST><version>4.2.1</version><LOADURL>u</LOADURL></LIST>")),
                         "Object variable or With block variable not set", true},
        // A document that does not parse is reported before anything is written.
        RuntimeErrorCase{"unparseable", QStringLiteral("<VERSIONCHECK>\n<LIST>"), "Premature end of document. (line 2, column 6)", false},
        RuntimeErrorCase{"not_xml", QStringLiteral("updates: 4.2.1"), "Start tag expected. (line 1, column 1)", false},
        // Refused when the bound is passed, long before the parser would be through with it.
        RuntimeErrorCase{"nested_too_deep", QStringLiteral("<VERSIONCHECK>") + QStringLiteral("<LIST>").repeated(300'000),
                         "elements nested deeper than 64 (line 1, column 398)", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

