// cLogFile: the log's file name (LatestLog or the start time), its entry lines in the ANSI code
// page, appending, and the folder it makes; a fixed clock stands for the time.

#include "platform/error/RuntimeError.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/text/Ansi.h"
#include "update_service/cLogFile.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace registry;
using testing_support::TestEnvironment;

namespace {

const QDateTime Morning(QDate(2024, 3, 5), QTime(8, 15, 2));
const QDateTime Evening(QDate(2024, 12, 31), QTime(20, 5, 9));

// Each call returns a clock that gives back the captured time whatever the moment, so the names
// and headings that come from the time are known in advance.
cLogFile::Clock fixed(const QDateTime& when)
{
    return [when] { return when; };
}

// The value is stored as REG_SZ bytes in Latin-1 with a closing NUL, so an empty name still stores
// a value that exists but holds nothing.
void writeLatestLog(const QString& clientCode, const QString& name)
{
    testing_support::storeValue(HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode), QStringLiteral("LatestLog"),
                                REG_SZ, name.toLatin1() + '\0');
}

class cLogFileTest : public ::testing::Test {
protected:
    // QLocale::setDefault changes the whole process, so the C locale is put back after every test
    // to keep one test's locale out of the next.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // A log initialised with C:\Logs for the client code at the morning time.
    cLogFile initialised(const QString& clientCode = QStringLiteral("Jub"))
    {
        cLogFile log(fixed(Morning));
        // Initialize takes the folder by non-const reference and rewrites it, so it needs a named
        // variable rather than a literal.
        QString folder = QStringLiteral("C:\\Logs");
        log.Initialize(folder, clientCode);
        return log;
    }

    // The log is given Windows paths under C:, and the test environment's drive folder is where
    // those files really land, so reads go through this path.
    QString logsFolder() const { return env.drive('C') + QStringLiteral("/Logs"); }

    TestEnvironment env;
};

TEST_F(cLogFileTest, BeforeInitializeItIsNoInitRUZInTheProgramsFolder)
{
    // No Initialize call: the log falls back to the program's own folder, and DaysToKeep stays at
    // -1 until it is set.
    const cLogFile log;
    EXPECT_EQ(log.FileName(), QStringLiteral("NoInitRUZ.Log"));
    EXPECT_EQ(log.FilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("\\"));
    EXPECT_EQ(log.FullFileName(), log.FilePath() + QStringLiteral("NoInitRUZ.Log"));
    EXPECT_EQ(log.DaysToKeep(), -1);
}

TEST_F(cLogFileTest, PropertiesKeepWhatIsWritten)
{
    cLogFile log = initialised();
    log.setFileName(QStringLiteral("other.htm"));
    log.setDaysToKeep(14);
    EXPECT_EQ(log.FullFileName(), QStringLiteral("C:\\Logs\\other.htm"));
    EXPECT_EQ(log.DaysToKeep(), 14);
}

struct NameCase {
    const char* name;
    // A null pointer writes no value at all, which differs from the "empty" case, where an empty
    // value is written.
    const char* latestLog;   // nullptr: no value
    const char* fileName;
};

// GoogleTest prints a parameter through PrintTo, so failures name the case instead of dumping its
// fields.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class LogNameTest : public cLogFileTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LogNameTest, TheFileIsLatestLogWhenThatIsAPlainNameElseTheStartTime)
{
    if (GetParam().latestLog)
        writeLatestLog(QStringLiteral("Jub"), QString::fromUtf8(GetParam().latestLog));
    cLogFile log(fixed(Evening));
    QString folder = QStringLiteral("C:\\Logs");
    // The name is chosen inside Initialize, after the LatestLog value has been written or left
    // out.
    log.Initialize(folder, QStringLiteral("Jub"));
    EXPECT_EQ(log.FileName(), QString::fromUtf8(GetParam().fileName));
    EXPECT_EQ(log.FullFileName(), QStringLiteral("C:\\Logs\\") + QString::fromUtf8(GetParam().fileName));
}

// Without a usable LatestLog the name is RUZ_ followed by the start time as yyyyMMdd_HHmmss, for
// Evening 20241231_200509. A plain name is taken as it stands, spaces included. A name holding a
// backslash or slash, or one that is only "." or "..", falls back to the time.
INSTANTIATE_TEST_SUITE_P(
    Names, LogNameTest,
    ::testing::Values(NameCase{"none", nullptr, "RUZ_20241231_200509.htm"},
                      NameCase{"empty", "", "RUZ_20241231_200509.htm"},
                      NameCase{"latest", "run7.htm", "run7.htm"},
                      NameCase{"latest_untrimmed", " run 7.htm ", " run 7.htm "},
                      NameCase{"backslash", "..\\evil.htm", "RUZ_20241231_200509.htm"},
                      NameCase{"slash", "sub/run7.htm", "RUZ_20241231_200509.htm"},
                      NameCase{"dot", ".", "RUZ_20241231_200509.htm"},
                      NameCase{"dot_dot", "..", "RUZ_20241231_200509.htm"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both logs get the same clock, and the name only resolves to the second, so two runs started in
// one second open the same file.
TEST_F(cLogFileTest, TheTimeIsTakenAtEachCallSoTwoRunsInOneSecondShareTheFile)
{
    cLogFile first(fixed(Morning));
    cLogFile second(fixed(Morning));
    QString folder = QStringLiteral("C:\\Logs");
    first.Initialize(folder, QStringLiteral("Jub"));
    second.Initialize(folder, QStringLiteral("Jub"));
    EXPECT_EQ(first.FileName(), QStringLiteral("RUZ_20240305_081502.htm"));
    EXPECT_EQ(second.FullFileName(), first.FullFileName());
}

TEST_F(cLogFileTest, LatestLogOfAnotherClientDoesNotCount)
{
    // The value sits under the "Ost" provider key, so "Jub" ignores it and falls back to the time,
    // while "Ost" picks it up.
    writeLatestLog(QStringLiteral("Ost"), QStringLiteral("ost.htm"));
    EXPECT_EQ(initialised().FileName(), QStringLiteral("RUZ_20240305_081502.htm"));
    EXPECT_EQ(initialised(QStringLiteral("Ost")).FileName(), QStringLiteral("ost.htm"));
}

TEST_F(cLogFileTest, TheFolderIsTrimmedMadeAndGivenItsBackslash)
{
    cLogFile log(fixed(Morning));
    // Blanks on both sides are trimmed before the folder is made, and the result, with a backslash
    // added, is written back into the argument.
    QString folder = QStringLiteral("  C:\\Logs  ");
    log.Initialize(folder, QStringLiteral("Jub"));
    EXPECT_EQ(folder, QStringLiteral("C:\\Logs\\"));
    EXPECT_EQ(log.FilePath(), QStringLiteral("C:\\Logs\\"));
    // Neither flag is set, so the entry opens with <p> and ends with CRLF.
    log.WriteLog(QStringLiteral("Start SysRefresh"), false, false);
    EXPECT_EQ(TestEnvironment::readFile(logsFolder() + QStringLiteral("/RUZ_20240305_081502.htm")),
              QByteArray("<p>Start SysRefresh\r\n"));
    // Only the trimmed folder was made.
    EXPECT_EQ(QDir(env.drive('C')).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Logs")});
}

TEST_F(cLogFileTest, AnExistingFolderWithItsBackslashIsUsedAsItIs)
{
    // The folder exists in advance and holds a file, so the check below shows that Initialize
    // neither recreates nor empties a folder it finds.
    QDir().mkpath(logsFolder());
    env.writeFile(logsFolder() + QStringLiteral("/keep.txt"), "kept");
    cLogFile log(fixed(Morning));
    QString folder = QStringLiteral("C:\\Logs\\");
    log.Initialize(folder, QStringLiteral("Jub"));
    EXPECT_EQ(log.FilePath(), QStringLiteral("C:\\Logs\\"));
    EXPECT_EQ(TestEnvironment::readFile(logsFolder() + QStringLiteral("/keep.txt")), QByteArray("kept"));
}

struct BadFolderCase {
    const char* name;
    const char* folder;
    int error;
};

void PrintTo(const BadFolderCase& c, std::ostream* os) { *os << c.name; }

class BadFolderTest : public cLogFileTest, public ::testing::WithParamInterface<BadFolderCase> {};

// Initialize must throw rt::RuntimeError, and FAIL inside the try catches the case where it
// returns normally.
TEST_P(BadFolderTest, AFolderThatCannotBeMadeRaises)
{
    cLogFile log(fixed(Morning));
    QString folder = QString::fromUtf8(GetParam().folder);
    try {
        log.Initialize(folder, QStringLiteral("Jub"));
        FAIL() << "no error for " << GetParam().folder;
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), GetParam().error) << error.what();
    }
}

// An empty or blank folder trims to nothing, and C:\No\Logs lacks two levels. Only the last level
// is made, as C:\Logs shows, so all three raise PathNotFound.
INSTANTIATE_TEST_SUITE_P(Folders, BadFolderTest,
                         ::testing::Values(BadFolderCase{"empty", "", rt::err::PathNotFound},
                                           BadFolderCase{"blank", "   ", rt::err::PathNotFound},
                                           BadFolderCase{"two_levels_missing", "C:\\No\\Logs", rt::err::PathNotFound}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EntryCase {
    const char* name;
    bool newFlag;
    bool sameLine;
    const char* line;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryTest : public cLogFileTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, EachKindOfEntryIsOneLineEndedByCrLf)
{
    // The heading's month name and AM/PM marker come from the default locale, so US English pins
    // them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const cLogFile log = initialised();
    log.WriteLog(QStringLiteral("Start SysRefresh"), GetParam().newFlag, GetParam().sameLine);
    EXPECT_EQ(TestEnvironment::readFile(logsFolder() + QStringLiteral("/RUZ_20240305_081502.htm")),
              QByteArray(GetParam().line));
}

// newFlag gives an <h3> heading with the time as "MMM dd yyyy hh:mm:ss AP" and takes priority over
// sameLine. sameLine alone writes the bare text, and neither flag gives <p>. For Morning the
// heading reads "Mar 05 2024 08:15:02 AM".
INSTANTIATE_TEST_SUITE_P(
    Kinds, EntryTest,
    ::testing::Values(EntryCase{"heading", true, false, "<h3>Mar 05 2024 08:15:02 AM</h3>Start SysRefresh\r\n"},
                      EntryCase{"heading_wins", true, true, "<h3>Mar 05 2024 08:15:02 AM</h3>Start SysRefresh\r\n"},
                      EntryCase{"continuation", false, true, "Start SysRefresh\r\n"},
                      EntryCase{"paragraph", false, false, "<p>Start SysRefresh\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(cLogFileTest, HeadingsUseTheLocalesMonthAndDesignatorOnA12HourClock)
{
    cLogFile log(fixed(Evening));
    QString folder = QStringLiteral("C:\\Logs");
    log.Initialize(folder, QStringLiteral("Jub"));
    // Both logs are pointed at one file, so the three headings append in order.
    log.setFileName(QStringLiteral("locales.htm"));
    // The locale is set after Initialize and changed between writes, so it is read at each
    // WriteLog. Evening's 20:05:09 shows as 08:05:09 on the 12-hour clock.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    log.WriteLog(QStringLiteral("en"), true, false);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    log.WriteLog(QStringLiteral("es"), true, false);
    cLogFile march(fixed(Morning));
    march.Initialize(folder, QStringLiteral("Jub"));
    march.setFileName(QStringLiteral("locales.htm"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    march.WriteLog(QStringLiteral("de"), true, false);
    // In the ANSI code page: a no-break space in "p. m.", an a-umlaut in "März".
    EXPECT_EQ(TestEnvironment::readFile(logsFolder() + QStringLiteral("/locales.htm")),
              QByteArray("<h3>Dec 31 2024 08:05:09 PM</h3>en\r\n"
                         "<h3>dic 31 2024 08:05:09 p.\xA0m.</h3>es\r\n"
                         "<h3>M\xE4rz 05 2024 08:15:02 AM</h3>de\r\n"));
}

TEST_F(cLogFileTest, TheMessageIsEscapedAndWrittenInTheAnsiCodePage)
{
    const cLogFile log = initialised();
    // <, > and & become entities. é and € each become one byte in the code page, and the CJK
    // character, which the code page lacks, becomes a hexadecimal reference.
    log.WriteLog(QStringLiteral("Update <b>J&b</b> to version 4.2.1 \u00e9\u20ac\u4e2d"), false, false);
    EXPECT_EQ(TestEnvironment::readFile(logsFolder() + QStringLiteral("/RUZ_20240305_081502.htm")),
              QByteArray("<p>Update &lt;b&gt;J&amp;b&lt;/b&gt; to version 4.2.1 \xE9\x80&#x4E2D;\r\n"));
}

struct ForeignEntry {
    const char* name;
    QLocale locale;
    QString message;
    QByteArray line;
    // This is the plain text that QTextDocument gives after it parses the decoded file, trimmed.
    QString shown;  // what a browser shows
};

class ForeignEntryTest : public cLogFileTest, public ::testing::WithParamInterface<ForeignEntry> {};

// Characters outside the code page, of the message or of the locale's month, are references
// that a browser reads back as the characters.
TEST_P(ForeignEntryTest, CharactersOutsideTheCodePageAreWrittenAsReferences)
{
    const cLogFile log = initialised();
    // The locale is set after initialised() has run, but the heading still uses it, because the
    // month name is taken at write time.
    QLocale::setDefault(GetParam().locale);
    log.WriteLog(GetParam().message, true, false);
    const QByteArray file = TestEnvironment::readFile(logsFolder() + QStringLiteral("/RUZ_20240305_081502.htm"));
    EXPECT_EQ(file, GetParam().line);
    QTextDocument page;
    // The bytes are decoded from the ANSI code page and parsed as HTML. The heading becomes its
    // own line, which gives the \n in the expected text, and trimmed() drops the final line break.
    page.setHtml(text::fromAnsi(file));
    EXPECT_EQ(page.toPlainText().trimmed(), GetParam().shown);
}

// The Cyrillic month abbreviation is referenced as well as the message. The character beyond the
// Basic Multilingual Plane becomes one reference, &#x2000B;, rather than two surrogate halves.
INSTANTIATE_TEST_SUITE_P(
    Entries, ForeignEntryTest,
    ::testing::Values(
        ForeignEntry{"Cyrillic", QLocale(QLocale::Russian, QLocale::Russia),
                     QStringLiteral(u"\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430 C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b"),
                     QByteArray("<h3>&#x43C;&#x430;&#x440;. 05 2024 08:15:02 AM</h3>"
                                "&#x423;&#x441;&#x442;&#x430;&#x43D;&#x43E;&#x432;&#x43A;&#x430; C:\\"
                                "&#x41F;&#x440;&#x43E;&#x433;&#x440;&#x430;&#x43C;&#x43C;&#x44B;\r\n"),
                     QStringLiteral(u"\u043c\u0430\u0440. 05 2024 08:15:02 AM\n\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430 "
                                    u"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b")},
        ForeignEntry{"Cjk", QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral(u"\u66f4\u65b0 4.2.1 \U0002000B"),
                     QByteArray("<h3>Mar 05 2024 08:15:02 AM</h3>&#x66F4;&#x65B0; 4.2.1 &#x2000B;\r\n"),
                     QStringLiteral(u"Mar 05 2024 08:15:02 AM\n\u66f4\u65b0 4.2.1 \U0002000B")}),
    [](const ::testing::TestParamInfo<ForeignEntry>& info) { return std::string(info.param.name); });

TEST_F(cLogFileTest, EntriesAreAppendedAfterWhatTheFileHolds)
{
    writeLatestLog(QStringLiteral("Jub"), QStringLiteral("run7.htm"));
    // The file named by LatestLog already holds a line. The log keeps it and adds after it, a <p>
    // entry and then a bare continuation line.
    env.writeFile(logsFolder() + QStringLiteral("/run7.htm"), "<h3>earlier</h3>run\r\n");
    const cLogFile log = initialised();
    log.WriteLog(QStringLiteral("Set RunOnce Flag"), false, false);
    log.WriteLog(QStringLiteral("and more"), false, true);
    EXPECT_EQ(TestEnvironment::readFile(logsFolder() + QStringLiteral("/run7.htm")),
              QByteArray("<h3>earlier</h3>run\r\n<p>Set RunOnce Flag\r\nand more\r\n"));
}

TEST_F(cLogFileTest, AnEntryThatCannotBeWrittenIsLostAndTheNextOneStillGoesIn)
{
    const cLogFile log = initialised();
    const QString file = logsFolder() + QStringLiteral("/RUZ_20240305_081502.htm");
    // Something that is no file stands where the log goes.
    QDir().mkpath(file);
    log.WriteLog(QStringLiteral("lost"), false, false);
    ASSERT_TRUE(QDir().rmdir(file));
    log.WriteLog(QStringLiteral("one"), false, false);
    // The log folder is gone.
    QDir(logsFolder()).removeRecursively();
    log.WriteLog(QStringLiteral("lost too"), false, false);
    EXPECT_FALSE(QFile::exists(file));
    QDir().mkpath(logsFolder());
    log.WriteLog(QStringLiteral("two"), false, false);
    EXPECT_EQ(TestEnvironment::readFile(file), QByteArray("<p>two\r\n"));
}

TEST_F(cLogFileTest, AFullDiskLeavesTheFileAsItWas)
{
    const cLogFile log = initialised();
    const QString file = logsFolder() + QStringLiteral("/RUZ_20240305_081502.htm");
    log.WriteLog(QStringLiteral("one"), false, false);
    {
        // The limit lasts only while this object is in scope. The file already holds 8 bytes, so
        // the next entry cannot grow it, and the check below shows that no part of it was kept.
        const testing_support::ResourceLimit full(RLIMIT_FSIZE, 8);   // room for "<p>one\r\n" only
        log.WriteLog(QStringLiteral("lost"), false, false);
    }
    EXPECT_EQ(TestEnvironment::readFile(file), QByteArray("<p>one\r\n"));
}

TEST_F(cLogFileTest, TheLatestLogValueIsSavedAndCleared)
{
    // An empty value is stored first, so the saved name below must overwrite an existing value.
    writeLatestLog(QStringLiteral("Jub"), QString());
    const cLogFile log = initialised();
    log.SaveRegistry();
    int type = int(REG_SZ);
    QVariant value;
    UniversalFunctions::QueryValue(HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(QStringLiteral("Jub")),
                                   QStringLiteral("LatestLog"), type, value);
    EXPECT_EQ(value.toString(), QStringLiteral("RUZ_20240305_081502.htm"));
    log.ClearRegistry();
    UniversalFunctions::QueryValue(HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(QStringLiteral("Jub")),
                                   QStringLiteral("LatestLog"), type, value);
    // After ClearRegistry the value reads back as an empty string.
    EXPECT_EQ(value.toString(), QString());
}

}  // namespace
