/*
 * Tests cBatchConfig, which loads the batch configuration file from a fixed path below the
 * application folder and answers lookups by batch number, tag, occurrence and attribute. SetUp
 * resets the drive map and sets the application path before each test. Tests that change that path
 * load on a thread of their own, because the path lookup keeps its first answer per thread.
 * LoadConfig returns true on failure, and a failed load leaves no batches, even after an earlier
 * load succeeded.
 */
#include "batch/cBatchConfig.h"

#include "ApplicationPath.h"

#include "platform/fs/Drives.h"
#include "platform/registry/Registry.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

using batch_testing::setApplicationPath;

// Two upper-case BATCH elements with a lower-case Batch between them. Only the exact name counts
// as a batch, yet document-wide lookups (batch 0) still see the lower-case element's DESCRIPTION
// as the second one. The padded YES, the blank RECLEN and the NOTIFY holding a character reference
// and a nested B element show that text is neither trimmed nor limited to direct children.
const QByteArray kConfig = R"(<?xml version="1.0"?>
<!DOCTYPE BATCHCONFIG SYSTEM "batchconfig.dtd">
<BATCHCONFIG>
  <BATCH>
    <DESCRIPTION>First</DESCRIPTION>
    <INPUTFILE TC="1" RECLEN=" ">in.txt</INPUTFILE>
    <XMLTEMPLATE>a.xml</XMLTEMPLATE>
    <XMLTEMPLATE>b.xml</XMLTEMPLATE>
    <DELETEINPUTFILE>YES </DELETEINPUTFILE>
    <LOGFILE>inner.log</LOGFILE>
    <OPTIONS><PRINTER COPIES="2">Deep</PRINTER></OPTIONS>
    <NOTIFY>Caf&#233; <B>bold</B> end</NOTIFY>
  </BATCH>
  <Batch><DESCRIPTION>not a batch</DESCRIPTION></Batch>
  <BATCH><DESCRIPTION>Second</DESCRIPTION><INPUTFILE>two.txt</INPUTFILE></BATCH>
</BATCHCONFIG>
)";

class cBatchConfigTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;

    void SetUp() override
    {
        // Drive mappings from an earlier test must not carry over, so each test sees only this
        // environment's drives.
        fs::resetDrives();
        // The trailing backslash is part of the path; configFile()'s default folder matches it, so
        // LoadConfig finds the file that the tests write there.
        setApplicationPath(QByteArray("C:\\Apps\\Velmora\\"));
    }

    // GetAppPath keeps its first answer for the thread's life: a test that changes ApplicationPath
    // loads on a thread of its own, so that it holds however the tests are run.
    static bool loadOnNewThread(cBatchConfig& config)
    {
        // The lambda captures by reference and join() waits for it, so `failed` holds LoadConfig's
        // answer before it is returned; true means the load failed.
        bool failed = false;
        std::thread([&] { failed = config.LoadConfig(); }).join();
        return failed;
    }

    QString configFile(const QString& under = QStringLiteral("Apps/Velmora")) const
    {
        return QDir(env.drive('C')).filePath(under + QStringLiteral("/Jub/xml/batchconfig.xml"));
    }
};

TEST_F(cBatchConfigTest, LookupsByBatchTagOccurrenceAndAttribute)
{
    env.writeFile(configFile(), kConfig);
    cBatchConfig config;
    // False is success: LoadConfig returns true only when the load fails.
    ASSERT_FALSE(config.LoadConfig());
    EXPECT_EQ(config.BatchCount(), 2);   // the lower-case "Batch" is no batch

    // Batch 0 searches the whole document and occurrences count from 1, so occurrence 0 and batch
    // numbers outside 1..BatchCount give an empty string.
    const struct {
        int batch;
        const char* tag;
        int occurrence;
        const char* attribute;   // nullptr: the element's text
        QString expected;
    } table[] = {
        {1, "DESCRIPTION", 1, nullptr, QStringLiteral("First")},
        {2, "description", 1, nullptr, QStringLiteral("Second")},   // names are upper-cased
        {1, "XMLTEMPLATE", 2, nullptr, QStringLiteral("b.xml")},
        {1, "XMLTEMPLATE", 3, nullptr, QString()},                  // a third of two
        {0, "LOGFILE", 1, nullptr, QStringLiteral("inner.log")},    // document-wide, inside a batch
        {0, "DESCRIPTION", 2, nullptr, QStringLiteral("not a batch")},
        {1, "DELETEINPUTFILE", 1, nullptr, QStringLiteral("YES ")}, // never trimmed
        {1, "PRINTER", 1, nullptr, QStringLiteral("Deep")},         // any descendant
        {1, "NOTIFY", 1, nullptr, QStringLiteral("Caf\u00E9 bold end")},   // text of all descendants
        {1, "DESCRIPTION", 0, nullptr, QString()},
        {3, "DESCRIPTION", 1, nullptr, QString()},                  // past the batch count
        {-1, "DESCRIPTION", 1, nullptr, QString()},
        {1, "INPUTFILE", 1, "tc", QStringLiteral("1")},
        {1, "INPUTFILE", 1, "RECLEN", QStringLiteral(" ")},
        {1, "INPUTFILE", 1, "SEPLEN", QString()},                   // no such attribute
        {2, "INPUTFILE", 1, "TC", QString()},
        {1, "PRINTER", 1, "copies", QStringLiteral("2")},
        {1, "OUTPUTFILE", 1, "TC", QString()},                      // no such element
        {3, "INPUTFILE", 1, "TC", QString()},
    };
    for (const auto& row : table) {
        const QString tag = QString::fromLatin1(row.tag);
        // A null attribute in the row selects GetValue, the element's text; otherwise GetAttribute
        // reads that attribute, with its name upper-cased like the tag.
        const QString got = row.attribute
                                ? config.GetAttribute(row.batch, tag, QString::fromLatin1(row.attribute), row.occurrence)
                                : config.GetValue(row.batch, tag, row.occurrence);
        // The batch, tag and occurrence are streamed so that a failing row can be told apart from
        // the others.
        EXPECT_EQ(got, row.expected) << row.batch << " " << row.tag << " " << row.occurrence;
    }
    // A missing occurrence gives a null element from FindElement, where GetValue gives an empty
    // string.
    EXPECT_TRUE(config.FindElement(1, QStringLiteral("XMLTEMPLATE"), 3).isNull());
    EXPECT_EQ(config.FindElement(2, QStringLiteral("INPUTFILE"), 1).text(), QStringLiteral("two.txt"));
}

TEST_F(cBatchConfigTest, LoadsWithoutDoctypeAndInTheDeclaredEncoding)
{
    // No DOCTYPE and a root named C, not BATCHCONFIG: the load still succeeds, so only the BATCH
    // children matter. The bytes are in the declared windows-1252 encoding.
    env.writeFile(configFile(), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
                                "<C><BATCH><DESCRIPTION>Zo\xeb \x80</DESCRIPTION></BATCH></C>");
    cBatchConfig config;
    ASSERT_FALSE(config.LoadConfig());
    // The two non-ASCII bytes must decode through the declared code page, to e-diaeresis and the
    // euro sign, not as Latin-1.
    EXPECT_EQ(config.GetValue(1, QStringLiteral("DESCRIPTION"), 1), QStringLiteral("Zo\u00EB \u20AC"));
}

TEST_F(cBatchConfigTest, LoadFailures)
{
    const struct {
        const char* name;
        const char* content;   // nullptr: no file
    } table[] = {
        {"missing", nullptr},
        {"not well formed", "<C><BATCH><DESCRIPTION>x</BATCH></C>"},
        {"empty", ""},
        {"no BATCH", "<C><DESCRIPTION>x</DESCRIPTION></C>"},
        {"only lower-case Batch", "<C><Batch><DESCRIPTION>x</DESCRIPTION></Batch></C>"},
    };
    // Each row removes the file first, so the "missing" row really has no file and no row sees an
    // earlier row's content.
    for (const auto& row : table) {
        QFile::remove(configFile());
        if (row.content)
            env.writeFile(configFile(), row.content);
        cBatchConfig config;
        // Every row must fail the load, leave no batches and answer even a document-wide lookup
        // with an empty string.
        EXPECT_TRUE(config.LoadConfig()) << row.name;
        EXPECT_EQ(config.BatchCount(), 0) << row.name;
        EXPECT_EQ(config.GetValue(0, QStringLiteral("DESCRIPTION"), 1), QString()) << row.name;
    }
}

TEST_F(cBatchConfigTest, FailedReloadForgetsTheEarlierConfiguration)
{
    env.writeFile(configFile(), kConfig);
    cBatchConfig config;
    ASSERT_FALSE(config.LoadConfig());
    // "<C>" is not well formed, so this reload fails and must drop the two batches that were
    // loaded before.
    env.writeFile(configFile(), "<C>");
    EXPECT_TRUE(config.LoadConfig());
    EXPECT_EQ(config.BatchCount(), 0);
    EXPECT_EQ(config.GetValue(1, QStringLiteral("DESCRIPTION"), 1), QString());
}

TEST_F(cBatchConfigTest, EmptyApplicationFolderLooksAtTheRootOfTheCurrentDrive)
{
    // With an empty application path the file is looked for at the root of the current drive,
    // which is what configFile(".") writes to on C.
    setApplicationPath(QByteArray());
    env.writeFile(configFile(QStringLiteral(".")), kConfig);
    cBatchConfig config;
    // The application path changed, so the load runs on a fresh thread, where the path is read
    // anew.
    EXPECT_FALSE(loadOnNewThread(config));
    EXPECT_EQ(config.BatchCount(), 2);
}

TEST_F(cBatchConfigTest, UnmappedDriveFailsTheLoad)
{
    // Drive Q has no mapping, so resolving the config path fails and the load reports failure
    // instead of reading the file below.
    setApplicationPath(QByteArray("Q:\\Apps"));
    env.writeFile(configFile(), kConfig);   // where the earlier path would find one
    cBatchConfig config;
    EXPECT_TRUE(loadOnNewThread(config));
}

}  // namespace
