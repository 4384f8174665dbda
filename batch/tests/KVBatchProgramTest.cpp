// The program KVBatch as it is started, with the product's engine, converter and print component
// loaded from the test's store: the sample batch, the edges of a run, and its command line.

#include "ApplicationPath.h"

#include "components/product/tests/ProductSession.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::TestEnvironment;

// Build-time folder holding the sample batch's "in" and "templates" folders and its
// batchconfig.xml; the tests copy inputs and the template from it instead of writing them by hand.
const QString sampleDir = QStringLiteral(SAMPLE_BATCH_DIR);
// Milliseconds given to every waitForStarted and waitForFinished call here, so a run that hangs
// fails the test instead of blocking the suite.
constexpr int WaitMs = 110000;

// Result of one run of the program; run() returns it untouched when the run timed out or ended
// abnormally.
struct Outcome {
    // Stays -1 when run() gave up on the process, so an expected code of 0, 1 or 2 can't pass by
    // accident.
    int exitCode = -1;
    QString errors;    // standard error: the unattended message boxes
};

// The run log's lines without the start line and, when there is one, the completion line and
// the two empty lines after it.
QStringList logLines(const QByteArray& log, bool completed = true)
{
    // Every log line ends in CRLF, so splitting leaves an empty last element. For
    // "Start\r\nA\r\nCompleted\r\n\r\n\r\n" the list is [Start, A, Completed, "", "", ""]. An
    // empty log splits to [""], so first() still exists.
    QStringList lines = QString::fromLatin1(log).split(QStringLiteral("\r\n"));
    // EXPECT rather than ASSERT so the caller still gets the body and its own comparison shows
    // what the log held.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Processing started at  "))) << log.toStdString();
    // A run that ended early has no completion line; its log still ends in CRLF. [Start, A, B, ""]
    // has size 4, and mid(1, 2) gives [A, B].
    if (!completed) {
        EXPECT_EQ(lines.last(), QString());
        return lines.mid(1, lines.size() - 2);
    }
    // Start line, completion line and three empty elements make 5. At exactly 5 the body mid(1, 0)
    // is empty. With [Start, A, Completed, "", "", ""], index size-4 = 2 is the completion line
    // and mid(1, 1) is [A].
    EXPECT_GE(lines.size(), 5) << log.toStdString();
    EXPECT_TRUE(lines[lines.size() - 4].startsWith(QStringLiteral("Processing completed at "))) << log.toStdString();
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList {"", "", ""}));
    return lines.mid(1, lines.size() - 5);
}

// Fixture for one run of the built program. Each test gets a fresh TestEnvironment in env, which
// is built before the constructor body runs, so drive C exists when C:\Out is made.
class KVBatchProgram : public ::testing::Test {
protected:
    KVBatchProgram()
    {
        // Registers the engine and the print library so the child process can create them; without
        // this every run would end before any batch.
        product_testing::registerProduct();
        com::registerLibrary(QStringLiteral(JUB_PRINT_LIBRARY), false);
        // C:\Out exists before each test; most batches write there and the read-only and full-disk
        // helpers mount on it.
        QDir().mkpath(env.drive('C') + QStringLiteral("/Out"));
    }

    // KVBatch started in C:\ (where "Batch.log" lands).
    Outcome run(const QStringList& arguments = {}) const
    {
        // Each call starts a fresh process.
        QProcess program;
        // The working directory is drive C's folder, so a log written relative to it lands as
        // C:\Batch.log, where batchLog() reads it.
        program.setWorkingDirectory(env.drive('C'));
        program.start(TestEnvironment::builtProgram(QStringLiteral("KVBatch")), arguments);
        Outcome result;
        // A timeout or a crash is killed and waited for once more so no child outlives the test.
        // The default Outcome comes back with exitCode -1.
        if (!program.waitForFinished(WaitMs) || program.exitStatus() != QProcess::NormalExit) {
            program.kill();
            program.waitForFinished(WaitMs);
            ADD_FAILURE() << "KVBatch did not end well";
            return result;
        }
        result.exitCode = program.exitCode();
        // The program's own lines: its message boxes, unattended, and its usage.
        const QStringList lines = QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n');
        result.errors = lines.filter(QRegularExpression(QStringLiteral("^(KVBatch|usage)"))).join(u'\n');
        return result;
    }

    // The run with `folder` on a small file system of its own where the test may mount one;
    // otherwise with a file size limit, for the run only, that fails every write past it as a
    // full disk would. `cause` becomes the system's words for such a write.
    Outcome runWithAFullDisk(const QString& folder, QString& cause) const
    {
        // The folder is mounted over in place, so files already in it are hidden during the run
        // and seen again after umount.
        const QString out = folder;
        // QProcess::execute returns the command's exit code. Any non-zero value, including a
        // failure to start mount without privileges, selects the size-limit path.
        const bool mounted = QProcess::execute(QStringLiteral("mount"),
                                               {"-t", "tmpfs", "-o", "size=16k", "tmpfs", out}) == 0;
        // ENOSPC is what a full tmpfs gives; EFBIG is what a write past the file size limit gives.
        // The tests compare the log's reason with this text.
        cause = QString::fromLocal8Bit(std::strerror(mounted ? ENOSPC : EFBIG));
        // Held in an optional so the limit exists only around run() and is dropped before umount
        // and before the test reads files back.
        std::optional<testing_support::ResourceLimit> limit;
        if (!mounted)
            limit.emplace(RLIMIT_FSIZE, 16 * 1024);
        const Outcome result = run();
        limit.reset();
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {out});
        return result;
    }

    // The run with C:\Out read-only: a read-only file system of its own where the test may mount
    // one, else the folder without write bits (which binds every user but root). `cause` becomes
    // the system's words for a write there; empty when the test cannot make the folder read-only.
    Outcome runWithAReadOnlyOutputFolder(QString& cause) const
    {
        // The same C:\Out that the fixture's constructor creates.
        const QString out = c(QStringLiteral("Out"));
        const bool mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "ro", "tmpfs", out}) == 0;
        // Root ignores permission bits, so without a mount the folder can't be made read-only for
        // it. The empty Outcome comes back with cause left as the caller passed it; the callers
        // pass it empty and skip on that.
        if (!mounted && ::geteuid() == 0)
            return {};
        // EROFS for the read-only mount, EACCES for a folder without write bits; these are the
        // texts the log's reasons are checked against.
        cause = QString::fromLocal8Bit(std::strerror(mounted ? EROFS : EACCES));
        // Saved so the folder gets its write bits back after the run and env can clean it up.
        const QFile::Permissions writable = QFile::permissions(out);
        if (!mounted)
            QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner);
        const Outcome result = run();
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {out});
        else
            QFile::setPermissions(out, writable);
        return result;
    }

    QString c(const QString& path) const { return env.drive('C') + u'/' + path; }
    QByteArray batchLog() const { return TestEnvironment::readFile(c(QStringLiteral("Batch.log"))); }

    // The caller passes only BATCH elements; the root element is added here.
    void writeConfig(const QByteArray& batches) const
    {
        batch_testing::writeBatchConfig(env, "<BATCHCONFIG>" + batches + "</BATCHCONFIG>");
    }

    // A type-2 input of those policies under C:\In, and the templates it needs.
    void writeIllustrations(const QString& name, const QStringList& policies) const
    {
        // Each policy gets the same [Illustration] record with CRLF line ends; only POLICY
        // differs, so reports of different cases differ in the policy alone.
        QByteArray text;
        for (const QString& policy : policies)
            text += "[Illustration]\r\nPOLICY=" + policy.toUtf8()
                + "\r\nFIRSTNAME=Ann\r\nLASTNAME=Lee\r\nAGE=40\r\nPRODUCT=UL100\r\nFACEAMOUNT=100000\r\nPREMIUM=1200\r\n";
        // The input lands in C:\In, the INPUTPATH that illustrationsBatch writes.
        env.writeFile(c(QStringLiteral("In/") + name), text);
        // QFile::copy does not overwrite, so a second call in one test keeps the template already
        // there.
        QFile::copy(sampleDir + QStringLiteral("/templates/quorxml.xml"), c(QStringLiteral("In/quorxml.xml")));
    }

    TestEnvironment env;
};

// The batch element of a type-2 input under C:\In with its template, writing to C:\Out.
QByteArray illustrationsBatch(const QByteArray& description, const QByteArray& file, const QByteArray& more,
                              const QByteArray& inputAttributes = "TC=\"2\"",
                              const QByteArray& quorXmlTemplate = "C:\\In\\quorxml.xml")
{
    // illustrationsBatch("x", "a.txt", {}) gives a BATCH with DESCRIPTION x, INPUTPATH C:\In,
    // INPUTFILE TC="2" naming a.txt, the template path and OUTPUTPATH C:\Out. `more` is placed
    // after OUTPUTPATH, and the caller supplies output and notice elements there.
    return "<BATCH><DESCRIPTION>" + description + "</DESCRIPTION><INPUTPATH>C:\\In</INPUTPATH><INPUTFILE "
        + inputAttributes + ">" + file + "</INPUTFILE><QUORXMLTEMPLATE>" + quorXmlTemplate
        + "</QUORXMLTEMPLATE><OUTPUTPATH>C:\\Out</OUTPUTPATH>" + more + "</BATCH>";
}

// The whole sample configuration is run as installed: every case's PDF, TIF and TXT reports, a
// printed PDF per case, and no error line.
TEST_F(KVBatchProgram, TheSampleBatchWritesEveryCasesReportsPrintsThemAndLogsNoError)
{
    // Laid out as the demo's installation lays it out.
    const QString jub = c(QStringLiteral("Tandrel/Velmora/Jub"));
    // Input, template, output and configuration folders under the application folder the
    // configuration expects.
    for (const char* folder : {"In", "Templates", "Output", "xml"})
        QDir().mkpath(jub + u'/' + QLatin1String(folder));
    QDir().mkpath(c(QStringLiteral("Tandrel/Velmora/Logs")));
    // Inputs go to In and templates to Templates; the first letter of the source folder picks the
    // target.
    for (const char* folder : {"in", "templates"}) {
        for (const QString& name : QDir(sampleDir + u'/' + QLatin1String(folder)).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(sampleDir + u'/' + QLatin1String(folder) + u'/' + name,
                                    jub + (folder[0] == 'i' ? QStringLiteral("/In/") : QStringLiteral("/Templates/")) + name));
    }
    ASSERT_TRUE(QFile::copy(sampleDir + QStringLiteral("/batchconfig.xml"), jub + QStringLiteral("/xml/batchconfig.xml")));
    // The program looks for its configuration under this folder's Jub\xml and writes Batch.log to
    // its Logs folder, as the log path read below shows.
    batch_testing::setApplicationPath("C:\\Tandrel\\Velmora\\");
    // The printer named "Office" is a folder under the printers folder; printed jobs appear there
    // as PDF files.
    QDir(env.printersFolder()).mkpath(QStringLiteral("Office"));

    const Outcome result = run();
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QByteArray log = TestEnvironment::readFile(c(QStringLiteral("Tandrel/Velmora/Logs/Batch.log")));
    EXPECT_FALSE(log.contains("***Error")) << log.toStdString();
    // One "Processing - Policy=" line per case of the sample inputs, 14 in all.
    EXPECT_EQ(logLines(log).filter(QStringLiteral("   Processing - Policy=")).size(), 14);

    const QStringList policies {"P1001", "P1002", "P1003", "P1101", "P1102", "P2001", "P2002",
                                "P2003", "P3001", "P3002", "P3003", "P4001", "P4002", "P4003"};
    for (const QString& policy : policies) {
        const QString base = jub + QStringLiteral("/Output/") + policy;
        EXPECT_GT(product_testing::pdfPageCount(base + QStringLiteral(".pdf")), 0) << policy.toStdString();
        EXPECT_FALSE(product_testing::readTif(base + QStringLiteral(".tif")).isEmpty()) << policy.toStdString();
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".txt"))) << policy.toStdString();
        EXPECT_GT(product_testing::pdfPageCount(env.printersFolder() + QStringLiteral("/Office/") + policy
                                                + QStringLiteral(".pdf")),
                  0)
            << policy.toStdString();
    }
    // Case files for the batch that asks for them only.
    EXPECT_EQ(QDir(jub + QStringLiteral("/Output")).entryList({QStringLiteral("*.xml")}, QDir::Files),
              (QStringList {"P1001.xml", "P1002.xml", "P1003.xml"}));
}

// A configuration that is missing, not well formed, or well formed without any BATCH all end with
// exit code 1 and the same two log lines.
TEST_F(KVBatchProgram, AConfigurationThatCannotBeLoadedIsLoggedWithItsPathInBatchLogAndNoBatchRuns)
{
    const QList<std::optional<QByteArray>> configurations {std::nullopt, QByteArray("<BATCHCONFIG><BATCH>"),
                                                           QByteArray("<BATCHCONFIG><LOGFILE>C:\\Other.log</LOGFILE></BATCHCONFIG>")};
    for (const auto& configuration : configurations) {
        // Removed each time so logLines sees only this iteration's run.
        QFile::remove(c(QStringLiteral("Batch.log")));
        batch_testing::setApplicationPath("C:\\App");
        // Removes the previous iteration's file so the std::nullopt case really has no
        // configuration.
        QFile::remove(c(QStringLiteral("App/Jub/xml/batchconfig.xml")));
        if (configuration)
            batch_testing::writeBatchConfig(env, *configuration);
        EXPECT_EQ(run().exitCode, 1);
        EXPECT_EQ(logLines(batchLog()), (QStringList {"***Error loading batch config file or no batches found",
                                                      "Batch config file - C:\\App\\Jub\\xml\\batchconfig.xml"}));
        // A LOGFILE element in a configuration without batches does not move the log.
        EXPECT_FALSE(QFile::exists(c(QStringLiteral("Other.log"))));
    }
    // Without an application folder the file is looked for at the root of the current drive.
    QFile::remove(c(QStringLiteral("Batch.log")));
    // With an empty application path the log names the drive-relative path and the registry key it
    // looked for.
    batch_testing::setApplicationPath("");
    EXPECT_EQ(run().exitCode, 1);
    EXPECT_EQ(logLines(batchLog()),
              (QStringList {"***Error loading batch config file or no batches found",
                            "Batch config file - \\Jub\\xml\\batchconfig.xml (no ApplicationPath in "
                            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tandrel\\DE2000)"}));
}

// One batch per kind of failure, then batches that succeed. Each failure is logged under its own
// batch, later batches still run, and the run ends with exit code 1.
TEST_F(KVBatchProgram, BatchesFailAloneAndTheRunGoesOn)
{
    writeIllustrations(QStringLiteral("two.txt"), {"Q1", "Q2"});
    writeIllustrations(QStringLiteral("three.txt"), {"R1", "R2", "R3"});
    // yes.txt and yes-blank.txt are copies of the two-case input, so they differ from two.txt only
    // in the DELETEINPUTFILE value their batches use.
    env.writeFile(c(QStringLiteral("In/yes.txt")), TestEnvironment::readFile(c(QStringLiteral("In/two.txt"))));
    env.writeFile(c(QStringLiteral("In/yes-blank.txt")), TestEnvironment::readFile(c(QStringLiteral("In/two.txt"))));
    // Readable, but without any [Illustration] record, so the batch finds no cases.
    env.writeFile(c(QStringLiteral("In/none.txt")), "no records here\r\n");
    // Input of type 1 that the program must unscramble first; its batch fails at that step.
    env.writeFile(c(QStringLiteral("In/bad.scr")), "these bytes were never scrambled\r\n");
    const QByteArray caseFiles = "<CREATEQUORXML>YES</CREATEQUORXML><PROCESS>NO</PROCESS>";
    writeConfig(
        // Templates handed over, then the type is refused.
        illustrationsBatch("five", "two.txt", {}, "TC=\"5\"")
        + illustrationsBatch("no template", "two.txt", {}, "TC=\"2\"", "C:\\In\\missing.xml")
        // Empty output and rider files from the start, though the input is missing.
        + illustrationsBatch("missing", "missing.txt", "<OUTPUTFILE TC=\"3\" RIDERFILE=\"riders.txt\">out.txt</OUTPUTFILE>")
        + "<BATCH><DESCRIPTION>scrambled</DESCRIPTION><INPUTPATH>C:\\In</INPUTPATH><INPUTFILE TC=\"1\">bad.scr</INPUTFILE>"
          "<OUTPUTPATH>C:\\Out</OUTPUTPATH></BATCH>"
        // Case numbers restart in every batch.
        + illustrationsBatch("two", "two.txt", caseFiles + "<OUTPUTFILE>o.xml</OUTPUTFILE>", "TC=\"2\" SUBTYPE=\"x\"")
        + illustrationsBatch("three", "three.txt", caseFiles + "<OUTPUTFILE TC=\"1\">all.xml</OUTPUTFILE>"
                                                   "<NOTIFY WHEN=\"atend\">lower</NOTIFY><NOTIFY WHEN=\"ATEND\">Three done</NOTIFY>")
        + illustrationsBatch("yes", "yes.txt", "<PROCESS>NO</PROCESS><DELETEINPUTFILE>yes</DELETEINPUTFILE>")
        + illustrationsBatch("yes blank", "yes-blank.txt", "<PROCESS>NO</PROCESS><DELETEINPUTFILE>YES </DELETEINPUTFILE>")
        + illustrationsBatch("none", "none.txt", "<OUTPUTFILE TC=\"1\">empty.xml</OUTPUTFILE><DELETEINPUTFILE>YES</DELETEINPUTFILE>"
                                                 "<NOTIFY>no WHEN</NOTIFY><NOTIFY WHEN=\"ATEND\">not reached</NOTIFY>"));

    const Outcome result = run();
    EXPECT_EQ(result.exitCode, 1);
    // One "File converted" line per case of a two-case input.
    const QStringList converted(2, QStringLiteral("File converted"));
    const QStringList expected = QStringList({"Start processing batch - five", "Invalid input file type",
                           "Start processing batch - no template", "***Error loading QuorXMLTemplate",
                           "Start processing batch - missing", "Input file not found - C:\\In\\missing.txt",
                           "Start processing batch - scrambled", "***Error unscrambling input file - C:\\In\\bad.scr",
                           "Start processing batch - two"})
                  + converted + QStringList {"Start processing batch - three"} + converted
                  + QStringList {"File converted", "Start processing batch - yes"} + converted
                  + QStringList {"Start processing batch - yes blank"} + converted
                  + QStringList {"Start processing batch - none", "Input file kept, no cases found - C:\\In\\none.txt"};
    // The batch "three" logs a third "File converted" line beyond the pair for its three cases;
    // that line is written as that batch's own output-type-1 file is produced.
    EXPECT_EQ(logLines(batchLog()), expected);

    // Output and rider files are created empty when the batch starts, even though its input is
    // then found missing.
    EXPECT_EQ(TestEnvironment::readFile(c(QStringLiteral("Out/out.txt"))), QByteArray());
    EXPECT_EQ(TestEnvironment::readFile(c(QStringLiteral("Out/riders.txt"))), QByteArray());
    // Q2 is the second case of its batch and R1 the first of the next, so the count starts again
    // at 1 in each batch.
    EXPECT_TRUE(TestEnvironment::readFile(c(QStringLiteral("Out/Q2.xml"))).contains("CASENUMBER=\"2\""));
    EXPECT_TRUE(TestEnvironment::readFile(c(QStringLiteral("Out/R1.xml"))).contains("CASENUMBER=\"1\""));
    // The output-type-1 file collects the batch's cases, so it holds the last one, R3.
    EXPECT_TRUE(TestEnvironment::readFile(c(QStringLiteral("Out/all.xml"))).contains("POLICYNUMBER=\"R3\""));
    // A batch with no cases still writes its output-type-1 file, holding only a CRLF.
    EXPECT_EQ(TestEnvironment::readFile(c(QStringLiteral("Out/empty.xml"))), QByteArray("\r\n"));
    // "yes" in lower case deletes the input, "YES " with a trailing space keeps it, and none.txt
    // stays despite YES because no case was found.
    EXPECT_FALSE(QFile::exists(c(QStringLiteral("In/yes.txt"))));
    EXPECT_TRUE(QFile::exists(c(QStringLiteral("In/yes-blank.txt"))));
    EXPECT_TRUE(QFile::exists(c(QStringLiteral("In/none.txt"))));
    // Notices, unattended: "File conversion complete" for the output-type-1 batch that only
    // converts, then its ATEND notice; "atend" and a NOTIFY after one without WHEN are not found.
    EXPECT_EQ(result.errors,
              QStringLiteral("KVBatch: File conversion complete\nKVBatch: Three done"));
}

// A failed case is recorded in a FAILED attribute of the case files converted after it, so Q3's
// case names Q2 and Q1's, written before the failure, names none.
TEST_F(KVBatchProgram, TheCaseAfterAFailedOneCarriesItsPolicyInTheFailedList)
{
    writeIllustrations(QStringLiteral("three.txt"), {"Q1", "Q2", "Q3"});
    QByteArray input = TestEnvironment::readFile(c(QStringLiteral("In/three.txt")));
    // The search text starts with POLICY=Q2, so only Q2's record gets the non-numeric age.
    input.replace("POLICY=Q2\r\nFIRSTNAME=Ann\r\nLASTNAME=Lee\r\nAGE=40", "POLICY=Q2\r\nFIRSTNAME=Ann\r\nLASTNAME=Lee\r\nAGE=old");
    env.writeFile(c(QStringLiteral("In/three.txt")), input);
    writeConfig(illustrationsBatch("three", "three.txt",
                                   "<CREATEQUORXML>YES</CREATEQUORXML><PROCESS>NO</PROCESS><OUTPUTFILE>all.xml</OUTPUTFILE>",
                                   "TC=\"2\" SUBTYPE=\"a\""));

    EXPECT_EQ(run().exitCode, 1);
    EXPECT_EQ(logLines(batchLog()), (QStringList {"Start processing batch - three", "File converted",
                                                  "***Error converting input file to QuorXML",
                                                  "AGE is not a number. Policy=Q2 ", "File converted"}));
    // The policy is stored with a trailing carriage return, which the case file writes as the
    // reference &#xd;.
    EXPECT_TRUE(TestEnvironment::readFile(c(QStringLiteral("Out/Q3.xml"))).contains("FAILED=\"Q2&#xd;\""));
    EXPECT_TRUE(TestEnvironment::readFile(c(QStringLiteral("Out/Q1.xml"))).contains("FAILED=\"\""));
}

// Tagged input of type 4, where an item starts at its <NAME> tag. Ampersands inside names must
// reach the log, the TXT report and the case file unchanged.
TEST_F(KVBatchProgram, AnAmpersandInATaggedValueIsKeptWholeInTheCaseAndItsReport)
{
    const struct {
        const char* policy;
        const char* items;       // the record's name items, in record order
        const char* fullName;
    } rows[] = {
        {"T1", "<FIRSTNAME>Bo<LASTNAME>Smith & Jones", "Bo Smith & Jones"},
        {"T2", "<FIRSTNAME>&Bo<LASTNAME>&Lee", "&Bo &Lee"},
        {"T3", "<LASTNAME>Le&e<FIRSTNAME>B&o", "B&o Le&e"},
        {"T4", "<FIRSTNAME>Bo&<LASTNAME>Lee&\r\n", "Bo& Lee&"},
        {"T5", "<LASTNAME>&<FIRSTNAME>&&", "&& &"},
    };
    // Full names in the log and the report are always first name, a space, then last name,
    // whatever the record order: T3 lists LASTNAME first yet reads "B&o Le&e".
    QByteArray input;
    QStringList expected {"Start processing batch - tagged"};
    for (const auto& row : rows) {
        // The name items first, between the numbers, and last.
        input += QByteArray("<POLICY>") + row.policy + row.items + "<AGE>40<PRODUCT>UL100<FACEAMOUNT>100000<PREMIUM>1200&&&&&\r\n";
        expected << QStringLiteral("   Processing - Policy=%1 %2 ProductID=UL100").arg(row.policy, row.fullName);
    }
    env.writeFile(c(QStringLiteral("In/tagged.txt")), input);
    // Copied here because this test writes its input itself instead of calling writeIllustrations.
    QFile::copy(sampleDir + QStringLiteral("/templates/quorxml.xml"), c(QStringLiteral("In/quorxml.xml")));
    writeConfig(illustrationsBatch("tagged", "tagged.txt", "<OUTPUTTXT>YES</OUTPUTTXT><CREATEQUORXML>YES</CREATEQUORXML>",
                                   "TC=\"4\""));

    EXPECT_EQ(run().exitCode, 0) << batchLog().toStdString();
    EXPECT_EQ(logLines(batchLog()), expected);
    for (const auto& row : rows) {
        const QString name = QString::fromLatin1(row.policy);
        EXPECT_TRUE(TestEnvironment::readFile(c(QStringLiteral("Out/%1.txt").arg(name)))
                        .contains(QByteArray("Prepared for: ") + row.fullName))
            << row.policy;
        // AGE follows the name items in every record, so finding AGE="40" shows the items after an
        // ampersand were read as their own fields.
        EXPECT_TRUE(TestEnvironment::readFile(c(QStringLiteral("Out/%1.xml").arg(name))).contains("AGE=\"40\"")) << row.policy;
    }
}

// Records whose first name holds C0 control bytes other than tab are refused with the byte named
// as U+00XX. A tab passes. Only the good cases leave files, and those files are complete.
TEST_F(KVBatchProgram, ARecordWithAControlByteIsRefusedByNameAndTheGoodCasesAreWrittenWhole)
{
    const struct {
        const char* policy;
        QByteArray firstName;
        const char* reason;      // empty for a good record
    } rows[] = {
        {"G1", "Ann", ""},
        {"B1", "A\x01nn", "FIRSTNAME holds the character U+0001, which a QuorXML case cannot hold. Policy=B1 "},
        {"G2", "A\tnn", ""},
        {"B2", "Ann\x07", "FIRSTNAME holds the character U+0007, which a QuorXML case cannot hold. Policy=B2 "},
        {"B3", "\x1b[1mAnn", "FIRSTNAME holds the character U+001B, which a QuorXML case cannot hold. Policy=B3 "},
        {"G3", "Ann", ""},
    };
    QByteArray input;
    QStringList expected {"Start processing batch - control"};
    for (const auto& row : rows) {
        input += QByteArray("[Illustration]\r\nPOLICY=") + row.policy + "\r\nFIRSTNAME=" + row.firstName
            + "\r\nLASTNAME=Lee\r\nAGE=40\r\nPRODUCT=UL100\r\nFACEAMOUNT=100000\r\nPREMIUM=1200\r\n";
        // Each refused record adds the failure line and its reason; each accepted one adds a
        // Processing line.
        if (*row.reason)
            expected << "***Error converting input file to QuorXML" << row.reason;
        else
            // The log shows a tab of case data as "?", as it does every control character.
            expected << QStringLiteral("   Processing - Policy=%1 %2 Lee ProductID=UL100")
                            .arg(QString::fromLatin1(row.policy), QString::fromLatin1(row.firstName).replace(u'\t', u'?'));
    }
    env.writeFile(c(QStringLiteral("In/control.txt")), input);
    QFile::copy(sampleDir + QStringLiteral("/templates/quorxml.xml"), c(QStringLiteral("In/quorxml.xml")));
    writeConfig(illustrationsBatch("control", "control.txt", "<OUTPUTPDF>YES</OUTPUTPDF><OUTPUTTXT>YES</OUTPUTTXT>"));

    EXPECT_EQ(run().exitCode, 1);
    EXPECT_EQ(logLines(batchLog()), expected);
    // Hidden files are listed too, so a leftover temporary or dot file from a refused case would
    // show up here.
    QStringList written = QDir(c(QStringLiteral("Out"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(written, (QStringList {"G1.pdf", "G1.txt", "G2.pdf", "G2.txt", "G3.pdf", "G3.txt"}));
    for (const QString& name : written) {
        const QByteArray report = TestEnvironment::readFile(c(QStringLiteral("Out/") + name));
        if (name.endsWith(QLatin1String(".pdf")))
            EXPECT_TRUE(report.startsWith("%PDF") && report.trimmed().endsWith("%%EOF")) << name.toStdString();
        else
            EXPECT_TRUE(report.contains("Prepared for: A") && report.endsWith("\r\n")) << name.toStdString();
    }
}

// Policy numbers with path separators, parent references and characters that Windows does not
// allow in names become plain file names inside C:\Out.
TEST_F(KVBatchProgram, OutputNamesFromCaseDataStayInsideTheOutputFolder)
{
    writeIllustrations(QStringLiteral("hostile.txt"), {"..\\..\\evil", "../up", "..", "a:b*c?d|e"});
    writeConfig(illustrationsBatch("hostile", "hostile.txt", "<OUTPUTTXT>YES</OUTPUTTXT>"));

    EXPECT_EQ(run().exitCode, 0) << batchLog().toStdString();
    QStringList written;
    // Walks the whole test file system, not just C:\Out, so a report written above or beside the
    // output folder would also be listed.
    for (QDirIterator files(env.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); files.hasNext();) {
        const QString path = files.next();
        // Inputs under In are left out; the rest are reports.
        if (path.endsWith(QLatin1String(".txt")) && !path.contains(QLatin1String("/In/")))
            written << QDir(env.root()).relativeFilePath(path);
    }
    written.sort();
    // Drive C is the folder "c" under env.root(). `..\..\evil` becomes "_._.._evil", "../up"
    // becomes "_._up", ".." becomes "_" and "a:b*c?d|e" becomes "a_b_c_d_e".
    EXPECT_EQ(written, (QStringList {"c/Out/_._.._evil.txt", "c/Out/_._up.txt", "c/Out/_.txt", "c/Out/a_b_c_d_e.txt"}));
}

// A case of type-1 input, without the file's root element around it.
QByteArray typeOneCase(const product_testing::CaseFacts& facts, const QString& moreData = {})
{
    // The root element is stripped so several cases can be joined and wrapped once by
    // typeOneInput.
    QString text = product_testing::caseDocument(facts);
    text.remove(QStringLiteral("<TANDREL VERSION=\"1.00\">")).remove(QStringLiteral("</TANDREL>"));
    // moreData is inserted just before </DATA>, so extra items become part of the case's data.
    return text.replace(QStringLiteral("</DATA>"), moreData + QStringLiteral("</DATA>")).toUtf8();
}

QByteArray typeOneInput(const QByteArray& cases)
{
    return "<TANDREL VERSION=\"1.00\">" + cases + "</TANDREL>\r\n";
}

// Only the policy and the report numbers are set; the other facts keep CaseFacts' defaults.
product_testing::CaseFacts caseWithReports(const char* policy, QList<int> reports)
{
    product_testing::CaseFacts facts;
    facts.policy = QString::fromLatin1(policy);
    facts.reports = std::move(reports);
    return facts;
}

// Values out of the engine's bounds are refused with the value and the allowed range in a Reason
// line. The product ID fails at import, the rest fail in calculations, and no report file is
// written.
TEST_F(KVBatchProgram, ARefusedCaseNamesTheValueAndItsBound)
{
    const struct {
        const char* policy;
        // The captureless lambdas convert to this plain function pointer, which lets the table be
        // a const array.
        void (*set)(product_testing::CaseFacts&);
        const char* failureLine;
        const char* reason;
    } rows[] = {
        {"A1", [](auto& f) { f.age = QStringLiteral("86"); }, "***Error in calculations",
         "AGE \"86\" is not a whole number from 0 to 85"},
        {"F1", [](auto& f) { f.faceAmount = QStringLiteral("50000001"); }, "***Error in calculations",
         "FACEAMOUNT \"50000001\" is not a whole number from 1 to 50000000"},
        {"F2", [](auto& f) { f.faceAmount = QStringLiteral("250000.00"); }, "***Error in calculations",
         "FACEAMOUNT \"250000.00\" is not a whole number from 1 to 50000000"},
        {"M1", [](auto& f) { f.premium = QStringLiteral("-1"); }, "***Error in calculations",
         "PREMIUM \"-1\" is not a number from 0 to 500000"},
        {"X1", [](auto& f) { f.product = QStringLiteral("UL99"); }, "***Error importing file",
         "PRODUCTID \"UL99\" is not one of UL100, WL100, TERM20"},
    };
    QByteArray cases;
    QStringList expected {"Start processing batch - refused"};
    for (const auto& row : rows) {
        product_testing::CaseFacts facts;
        facts.policy = QString::fromLatin1(row.policy);
        row.set(facts);
        cases += typeOneCase(facts);
        // Each refused case still logs its Processing line, with the default name and its own
        // product, before the failure lines.
        expected << QStringLiteral("   Processing - Policy=%1 Ann B Lee ProductID=%2").arg(facts.policy, facts.product)
                 << QLatin1String(row.failureLine) << QStringLiteral("   Reason: ") + QLatin1String(row.reason);
    }
    env.writeFile(c(QStringLiteral("In/cases.xml")), typeOneInput(cases));
    writeConfig("<BATCH><DESCRIPTION>refused</DESCRIPTION><INPUTPATH>C:\\In</INPUTPATH><INPUTFILE TC=\"1\">cases.xml</INPUTFILE>"
                "<OUTPUTPATH>C:\\Out</OUTPUTPATH><OUTPUTPDF>YES</OUTPUTPDF></BATCH>");

    EXPECT_EQ(run().exitCode, 1);
    EXPECT_EQ(logLines(batchLog()), expected);
    // OUTPUTPDF is asked for, yet no file appears, because every case failed before its report.
    EXPECT_TRUE(QDir(c(QStringLiteral("Out"))).isEmpty());
}

// The converter of type-2 input refuses an amount with decimals and an age in exponent form before
// the engine runs, so those cases get no Processing line and W1 alone is processed.
TEST_F(KVBatchProgram, TheConverterRefusesAnAmountTheEngineWouldNotTakeAsWhole)
{
    writeIllustrations(QStringLiteral("amounts.txt"), {"W1", "W2", "W3"});
    QByteArray input = TestEnvironment::readFile(c(QStringLiteral("In/amounts.txt")));
    input.replace("POLICY=W2\r\nFIRSTNAME=Ann\r\nLASTNAME=Lee\r\nAGE=40\r\nPRODUCT=UL100\r\nFACEAMOUNT=100000",
                  "POLICY=W2\r\nFIRSTNAME=Ann\r\nLASTNAME=Lee\r\nAGE=40\r\nPRODUCT=UL100\r\nFACEAMOUNT=250000.00");
    input.replace("POLICY=W3\r\nFIRSTNAME=Ann\r\nLASTNAME=Lee\r\nAGE=40", "POLICY=W3\r\nFIRSTNAME=Ann\r\nLASTNAME=Lee\r\nAGE=4e1");
    env.writeFile(c(QStringLiteral("In/amounts.txt")), input);
    writeConfig(illustrationsBatch("amounts", "amounts.txt", "<OUTPUTPDF>YES</OUTPUTPDF>"));

    EXPECT_EQ(run().exitCode, 1);
    EXPECT_EQ(logLines(batchLog()),
              (QStringList {"Start processing batch - amounts", "   Processing - Policy=W1 Ann Lee ProductID=UL100",
                            "***Error converting input file to QuorXML", "FACEAMOUNT is not a whole number. Policy=W2 ",
                            "***Error converting input file to QuorXML", "AGE is not a whole number. Policy=W3 "}));
}

// Empty or blank name parts are dropped from the full name. N3 shows that spaces inside each part
// survive: " Ann ", " B ", " Lee " become "Ann  B  Lee" with double spaces.
TEST_F(KVBatchProgram, TheLogAndTheReportShowOneFullName)
{
    const struct {
        const char* policy;
        const char* first;
        const char* initial;
        const char* last;
        const char* fullName;
    } rows[] = {
        {"N1", "Ann", "B", "Lee", "Ann B Lee"},
        {"N2", "Ann", "  ", "Lee", "Ann Lee"},
        {"N3", " Ann ", " B ", " Lee ", "Ann  B  Lee"},
        {"N4", "", "", "Lee", "Lee"},
        {"N5", "Ann", "", "", "Ann"},
    };
    QByteArray cases;
    QStringList expected {"Start processing batch - names"};
    for (const auto& row : rows) {
        product_testing::CaseFacts facts;
        facts.policy = QString::fromLatin1(row.policy);
        facts.firstName = QString::fromLatin1(row.first);
        facts.middleInitial = QString::fromLatin1(row.initial);
        facts.lastName = QString::fromLatin1(row.last);
        cases += typeOneCase(facts);
        expected << QStringLiteral("   Processing - Policy=%1 %2 ProductID=UL100").arg(QLatin1String(row.policy), QLatin1String(row.fullName));
    }
    env.writeFile(c(QStringLiteral("In/cases.xml")), typeOneInput(cases));
    writeConfig("<BATCH><DESCRIPTION>names</DESCRIPTION><INPUTPATH>C:\\In</INPUTPATH><INPUTFILE TC=\"1\">cases.xml</INPUTFILE>"
                "<OUTPUTPATH>C:\\Out</OUTPUTPATH><OUTPUTTXT>YES</OUTPUTTXT></BATCH>");

    EXPECT_EQ(run().exitCode, 0) << batchLog().toStdString();
    EXPECT_EQ(logLines(batchLog()), expected);
    for (const auto& row : rows) {
        const QByteArray report = TestEnvironment::readFile(c(QStringLiteral("Out/%1.txt").arg(QLatin1String(row.policy))));
        // The report line must end right after the name, which rules out trailing spaces from the
        // dropped parts.
        EXPECT_TRUE(report.contains(QByteArray("Prepared for: ") + row.fullName + "\r\n")) << row.policy;
    }
}

// A batch with only a printer prints the known report and fails, alone, a case with an unknown
// report number or with none. Both batches print C5, and the second job gets a "-2" suffix instead
// of replacing the first.
TEST_F(KVBatchProgram, APrintOnlyBatchFailsACaseWithoutAKnownReportAndGoesOn)
{
    QDir(env.printersFolder()).mkpath(QStringLiteral("Office"));
    env.writeFile(c(QStringLiteral("In/cases.xml")),
                  typeOneInput(typeOneCase(caseWithReports("C99", {99})) + typeOneCase(caseWithReports("CNONE", {}), "<IEWREPORT/>")
                               + typeOneCase(caseWithReports("C5", {5}))));
    const QByteArray printOnly = "<INPUTPATH>C:\\In</INPUTPATH><INPUTFILE TC=\"1\">cases.xml</INPUTFILE>"
                                 "<OUTPUTPATH>C:\\Out</OUTPUTPATH><PRINTER>Office</PRINTER>";
    writeConfig("<BATCH><DESCRIPTION>print</DESCRIPTION>" + printOnly + "</BATCH><BATCH><DESCRIPTION>again</DESCRIPTION>"
                + printOnly + "</BATCH>");

    const Outcome result = run();
    EXPECT_EQ(result.exitCode, 1) << result.errors.toStdString();
    const QString processing = QStringLiteral("   Processing - Policy=%1 Ann B Lee ProductID=UL100");
    const QStringList failed {"***Error printing report to Office", "***Error in creating printed output"};
    const QStringList batch = QStringList {processing.arg("C99")} + failed + QStringList {processing.arg("CNONE")} + failed
        + QStringList {processing.arg("C5")};
    EXPECT_EQ(logLines(batchLog()), QStringList {"Start processing batch - print"} + batch
                                        + QStringList {"Start processing batch - again"} + batch);
    EXPECT_EQ(QDir(env.printersFolder() + QStringLiteral("/Office")).entryList(QDir::Files | QDir::Hidden),
              (QStringList {"C5-2.pdf", "C5.pdf"}));
}

// The saved report and the printed job file both follow the program's umask: mask 022 gives 0644,
// 027 gives 0640 and 077 gives 0600.
TEST_F(KVBatchProgram, APrintedJobFileTakesTheModeOfTheReports)
{
    QDir(env.printersFolder()).mkpath(QStringLiteral("Office"));
    writeIllustrations(QStringLiteral("one.txt"), {"M1"});
    writeConfig(illustrationsBatch("mode", "one.txt", "<OUTPUTPDF>YES</OUTPUTPDF><PRINTER>Office</PRINTER>"));
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        // A report that replaces a file keeps that file's mode: both are new each time.
        QFile::remove(env.printersFolder() + QStringLiteral("/Office/M1.pdf"));
        QFile::remove(c(QStringLiteral("Out/M1.pdf")));
        // The umask is set in this process and inherited by the child, then restored so later
        // tests and the fixture's files are unaffected.
        const mode_t old = ::umask(mask);
        const Outcome result = run();
        ::umask(old);
        EXPECT_EQ(result.exitCode, 0) << batchLog().toStdString();
        struct stat report {};
        struct stat job {};
        ASSERT_EQ(::stat(QFile::encodeName(c(QStringLiteral("Out/M1.pdf"))).constData(), &report), 0);
        ASSERT_EQ(::stat(QFile::encodeName(env.printersFolder() + QStringLiteral("/Office/M1.pdf")).constData(), &job), 0);
        EXPECT_EQ(report.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(job.st_mode & 0777, report.st_mode & 0777) << std::oct << mask;
    }
}

// A policy starting with a dot and a blank policy would give a hidden or blank-looking name. Their
// files become "_hidden" and "__" in both the output folder and the printer folder, for every kind
// of report.
TEST_F(KVBatchProgram, OutputNamesThatWouldBeHiddenOrLookBlankAreMadeVisible)
{
    QDir(env.printersFolder()).mkpath(QStringLiteral("Office"));
    env.writeFile(c(QStringLiteral("In/cases.xml")),
                  typeOneInput(typeOneCase(caseWithReports(".hidden", {5})) + typeOneCase(caseWithReports("  ", {5}))));
    writeConfig("<BATCH><DESCRIPTION>names</DESCRIPTION><INPUTPATH>C:\\In</INPUTPATH><INPUTFILE TC=\"1\">cases.xml</INPUTFILE>"
                "<OUTPUTPATH>C:\\Out</OUTPUTPATH><CREATEQUORXML>YES</CREATEQUORXML><OUTPUTPDF>YES</OUTPUTPDF>"
                "<OUTPUTTIF>YES</OUTPUTTIF><OUTPUTTXT>YES</OUTPUTTXT><PRINTER>Office</PRINTER></BATCH>");

    const Outcome result = run();
    EXPECT_EQ(result.exitCode, 0) << batchLog().toStdString();
    EXPECT_EQ(QDir(c(QStringLiteral("Out"))).entryList(QDir::Files | QDir::Hidden),
              (QStringList {"__.pdf", "__.tif", "__.txt", "__.xml", "_hidden.pdf", "_hidden.tif", "_hidden.txt", "_hidden.xml"}));
    EXPECT_EQ(QDir(env.printersFolder() + QStringLiteral("/Office")).entryList(QDir::Files | QDir::Hidden),
              (QStringList {"__.pdf", "_hidden.pdf"}));
}

// Two 301-character policies differ only in their last letter. Each gets a shortened name that
// differs from the other's while both of its files share it. A case whose case-file path is a
// folder fails alone.
TEST_F(KVBatchProgram, AnOverLongOutputNameIsCutShortUniquelyAndACaseFileThatCannotBeWrittenFailsItsCaseAlone)
{
    const QString longPolicy = QString(300, u'L');
    writeIllustrations(QStringLiteral("cases.txt"), {longPolicy + u'1', longPolicy + u'2', "E1", "N1"});
    // A folder where a case file should go: that case's name is taken.
    QDir().mkpath(c(QStringLiteral("Out/E1.xml")));
    writeConfig(illustrationsBatch("long", "cases.txt", "<CREATEQUORXML>YES</CREATEQUORXML><OUTPUTPDF>YES</OUTPUTPDF>"));

    const Outcome result = run();
    EXPECT_EQ(result.exitCode, 1) << result.errors.toStdString();
    const QString processing = QStringLiteral("   Processing - Policy=%1 Ann Lee ProductID=UL100");
    EXPECT_EQ(logLines(batchLog()),
              (QStringList {"Start processing batch - long", processing.arg(longPolicy + u'1'), processing.arg(longPolicy + u'2'),
                            "***Error in creating QuorXML file - Path/File access error: C:\\Out\\E1.xml: Filename refers to a directory",
                            processing.arg("N1")}));

    // Apart from N1's two files there must be four, a PDF and a case file for each long policy. E1
    // left no PDF.
    QStringList written = QDir(c(QStringLiteral("Out"))).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(written.removeOne(QStringLiteral("N1.xml")));
    EXPECT_TRUE(written.removeOne(QStringLiteral("N1.pdf")));
    ASSERT_EQ(written.size(), 4) << written.join(u' ').toStdString();
    QSet<QString> stems;
    // A run of L's, a tilde and 16 lowercase hex digits before the extension; the capture is the
    // shared stem.
    const QRegularExpression shortened(QStringLiteral("^(L+~[0-9a-f]{16})\\.(pdf|xml)$"));
    for (const QString& name : written) {
        const QRegularExpressionMatch match = shortened.match(name);
        EXPECT_TRUE(match.hasMatch()) << name.toStdString();
        // Measured in encoded bytes, since 255 is a byte limit on a file name.
        EXPECT_LE(QFile::encodeName(name).size(), 255) << name.toStdString();
        stems.insert(match.captured(1));
    }
    // One name for the files of one case, another for the other case.
    EXPECT_EQ(stems.size(), 2);
}

// A PDF write that fails for lack of space fails that case with the path and the system's text.
// The next case is still tried, and the run ends with 1, not 2.
TEST_F(KVBatchProgram, AFullDiskFailsTheReportStepWithTheSystemsWordsAndTheRunGoesOn)
{
    writeIllustrations(QStringLiteral("two.txt"), {"F1", "F2"});
    writeConfig(illustrationsBatch("full", "two.txt", "<OUTPUTPDF>YES</OUTPUTPDF>"));
    QString cause;
    const Outcome result = runWithAFullDisk(c(QStringLiteral("Out")), cause);
    EXPECT_EQ(result.exitCode, 1) << result.errors.toStdString();
    EXPECT_EQ(logLines(batchLog()), (QStringList {"Start processing batch - full",
                                                  "   Processing - Policy=F1 Ann Lee ProductID=UL100",
                                                  "***Error in creating PDF file",
                                                  "   Reason: C:\\Out\\F1.pdf: " + cause,
                                                  "   Processing - Policy=F2 Ann Lee ProductID=UL100",
                                                  "***Error in creating PDF file",
                                                  "   Reason: C:\\Out\\F2.pdf: " + cause}));
}

// The printed job also fails with the system's text. The reason's path is the printer folder on
// this file system, so only its start and end are checked, and no partial job file is left.
TEST_F(KVBatchProgram, AFullPrinterFolderFailsThePrintStepWithTheSystemsWords)
{
    const QString office = env.printersFolder() + QStringLiteral("/Office");
    QDir().mkpath(office);
    writeIllustrations(QStringLiteral("one.txt"), {"J1"});
    writeConfig(illustrationsBatch("print", "one.txt", "<PRINTER>Office</PRINTER>"));
    QString cause;
    const Outcome result = runWithAFullDisk(office, cause);
    EXPECT_EQ(result.exitCode, 1) << result.errors.toStdString();
    const QStringList lines = logLines(batchLog());
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.mid(0, 3), (QStringList {"Start processing batch - print",
                                             "   Processing - Policy=J1 Ann Lee ProductID=UL100",
                                             "***Error printing report to Office"}));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("   Reason: ") + office) && lines[3].endsWith(QStringLiteral(": ") + cause))
        << lines[3].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("***Error in creating printed output"));
    EXPECT_TRUE(QDir(office).isEmpty());
}

// Three batches each ask for one kind of report into a read-only C:\Out. Each case fails at that
// step with the system's text, and the run ends with 1.
TEST_F(KVBatchProgram, AReadOnlyOutputFolderFailsEachReportStepWithTheSystemsWords)
{
    writeIllustrations(QStringLiteral("two.txt"), {"R1", "R2"});
    const struct {
        const char* outputs;
        const char* failureLine;
        const char* extension;
    } rows[] = {
        {"<OUTPUTPDF>YES</OUTPUTPDF>", "***Error in creating PDF file", "pdf"},
        {"<OUTPUTTIF>YES</OUTPUTTIF>", "***Error in creating TIF file", "tif"},
        {"<OUTPUTTXT>YES</OUTPUTTXT>", "***Error in creating TXT regression file", "txt"},
    };
    QByteArray batches;
    QStringList expected;
    for (const auto& row : rows) {
        batches += illustrationsBatch(row.extension, "two.txt", row.outputs);
        expected << QStringLiteral("Start processing batch - ") + QLatin1String(row.extension);
        for (const char* policy : {"R1", "R2"})
            expected << QStringLiteral("   Processing - Policy=%1 Ann Lee ProductID=UL100").arg(QLatin1String(policy))
                     << QLatin1String(row.failureLine)
                     << QStringLiteral("   Reason: C:\\Out\\%1.%2: ").arg(QLatin1String(policy), QLatin1String(row.extension));
    }
    writeConfig(batches);
    QString cause;
    const Outcome result = runWithAReadOnlyOutputFolder(cause);
    if (cause.isEmpty())
        GTEST_SKIP() << "no read-only folder for root without a mount";
    EXPECT_EQ(result.exitCode, 1) << result.errors.toStdString();
    for (QString& line : expected) {
        if (line.endsWith(QLatin1String(": ")))
            line += cause;
    }
    EXPECT_EQ(logLines(batchLog()), expected);
}

// A batch's output file is opened when the batch starts. When that fails, the run ends with exit
// code 2 and no completion line, and the next batch "never" does not start.
TEST_F(KVBatchProgram, AnErrorThatEndsTheRunIsLoggedAndShownWithoutACompletionLine)
{
    writeIllustrations(QStringLiteral("two.txt"), {"E1", "E2"});
    // A folder where the batch's output file should be created: it cannot be written.
    QDir().mkpath(c(QStringLiteral("Out/out.txt")));
    writeConfig(illustrationsBatch("ends", "two.txt", "<OUTPUTFILE TC=\"3\">out.txt</OUTPUTFILE>")
                + illustrationsBatch("never", "two.txt", {}));

    const Outcome result = run();
    EXPECT_EQ(result.exitCode, 2);
    const QStringList lines = logLines(batchLog(), false);
    ASSERT_EQ(lines.size(), 2) << batchLog().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Start processing batch - ends"));
    EXPECT_EQ(lines[1], QStringLiteral("***Error ended the run: Path/File access error: C:\\Out\\out.txt: ")
                            + QString::fromLocal8Bit(std::strerror(EISDIR)));
    // The message's line breaks appear as the two characters backslash and n, which keeps the
    // message on one standard error line so run() keeps it.
    EXPECT_TRUE(result.errors.startsWith(QStringLiteral("KVBatch: Run-time error '75':\\n\\nPath/File access error")))
        << result.errors.toStdString();
}

// A case file that can't be fully written ends the whole run with exit code 2, unlike a report,
// whose failure fails only its case.
TEST_F(KVBatchProgram, ACaseFileOnAFullDiskEndsTheRun)
{
    // A case file larger than the disk has room for.
    product_testing::CaseFacts facts;
    facts.policy = QStringLiteral("F1");
    env.writeFile(c(QStringLiteral("In/cases.xml")),
                  typeOneInput(typeOneCase(facts, QStringLiteral("<NOTES>%1</NOTES>").arg(QString(40000, u'x')))));
    writeConfig("<BATCH><DESCRIPTION>full</DESCRIPTION><INPUTPATH>C:\\In</INPUTPATH><INPUTFILE TC=\"1\">cases.xml</INPUTFILE>"
                "<OUTPUTPATH>C:\\Out</OUTPUTPATH><CREATEQUORXML>YES</CREATEQUORXML></BATCH>");
    QString cause;
    const Outcome result = runWithAFullDisk(c(QStringLiteral("Out")), cause);
    EXPECT_EQ(result.exitCode, 2) << result.errors.toStdString();
    EXPECT_EQ(logLines(batchLog(), false),
              (QStringList {"Start processing batch - full",
                            "***Error ended the run: Path/File access error: C:\\Out\\F1.xml: " + cause}));
}

// Writing a case file into a read-only folder ends the run as well, with the system's text after
// the path.
TEST_F(KVBatchProgram, ACaseFileInAReadOnlyFolderEndsTheRunWithTheSystemsWords)
{
    writeIllustrations(QStringLiteral("one.txt"), {"R1"});
    writeConfig(illustrationsBatch("read-only", "one.txt", "<CREATEQUORXML>YES</CREATEQUORXML>"));
    QString cause;
    const Outcome result = runWithAReadOnlyOutputFolder(cause);
    if (cause.isEmpty())
        GTEST_SKIP() << "no read-only folder for root without a mount";
    EXPECT_EQ(result.exitCode, 2) << result.errors.toStdString();
    EXPECT_EQ(logLines(batchLog(), false),
              (QStringList {"Start processing batch - read-only",
                            "***Error ended the run: Path/File access error: C:\\Out\\R1.xml: " + cause}));
}

// The run test repeated for each signal number given in INSTANTIATE_TEST_SUITE_P.
class KVBatchSignal : public KVBatchProgram, public ::testing::WithParamInterface<int> {};

TEST_P(KVBatchSignal, EndsTheRunWithALineNamingTheCaseInProgressAndLeavesEveryReportWhole)
{
    const int signal = GetParam();
    QStringList policies;
    // 20000 cases make the run long enough to be caught midway. Zero-padded names, S00001 to
    // S20000, keep every report the same length.
    for (int k = 1; k <= 20000; ++k)
        policies << QStringLiteral("S%1").arg(k, 5, 10, QLatin1Char('0'));
    writeIllustrations(QStringLiteral("many.txt"), policies);
    writeConfig(illustrationsBatch("signal", "many.txt", "<OUTPUTTXT>YES</OUTPUTTXT>"));

    QProcess program;
    program.setWorkingDirectory(env.drive('C'));
    program.start(TestEnvironment::builtProgram(QStringLiteral("KVBatch")));
    ASSERT_TRUE(program.waitForStarted(WaitMs));
    // Signalled once a few cases are done, long before the last.
    const auto casesStarted = [&] {
        QFile log(c(QStringLiteral("Batch.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("Processing - Policy=") : 0;
    };
    // Waits at most 1000 times 50 ms. waitForFinished serves as a sleep that also returns at once
    // if the program ends early.
    for (int wait = 0; wait < 1000 && casesStarted() < 3; ++wait)
        program.waitForFinished(50);
    // The signal is sent only to a running program; an early end fails here, with the log
    // attached.
    ASSERT_EQ(program.state(), QProcess::Running) << batchLog().toStdString();
    ::kill(pid_t(program.processId()), signal);
    ASSERT_TRUE(program.waitForFinished(WaitMs));
    // The program must end by the signal, which QProcess reports as CrashExit, and not with an
    // exit code.
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);

    const QStringList lines = logLines(batchLog(), false);
    ASSERT_GE(lines.size(), 4) << batchLog().toStdString();
    // The last line names the signal, the case number within the batch and, optionally, that
    // case's policy.
    const QRegularExpressionMatch last =
        QRegularExpression(QStringLiteral("^\\*\\*\\*Error ended the run: (SIG[A-Z]+) during case (\\d+) of batch - signal(, Policy=S(\\d+))?$"))
            .match(lines.last());
    ASSERT_TRUE(last.hasMatch()) << lines.last().toStdString();
    EXPECT_EQ(last.captured(1), QLatin1String(signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP"));
    // Group 4 is captured only when the policy part is present. Policies are numbered in case
    // order, so S00003 must be case 3, and toInt on "00003" gives 3.
    if (last.lastCapturedIndex() == 4) {
        EXPECT_EQ(last.captured(4).toInt(), last.captured(2).toInt());
    }
    // Every report has the same size as the first, so a report cut short by the signal would
    // differ.
    const QByteArray first = TestEnvironment::readFile(c(QStringLiteral("Out/S00001.txt")));
    ASSERT_FALSE(first.isEmpty());
    for (const QString& name : QDir(c(QStringLiteral("Out"))).entryList(QDir::Files))
        EXPECT_EQ(QFileInfo(c(QStringLiteral("Out/") + name)).size(), first.size()) << name.toStdString();
}

// Test names Term, Int and Hup stand for SIGTERM, SIGINT and SIGHUP.
INSTANTIATE_TEST_SUITE_P(Signals, KVBatchSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup"); });

// A registry store that cannot be used ends the run as the run-time error 75 naming the store.
TEST_F(KVBatchProgram, AnUnusableRegistryStoreEndsTheRunWithError75)
{
    // two.txt is never written; the run ends on the store before any batch reads it.
    writeConfig(illustrationsBatch("any", "two.txt", {}));
    registry::reconnect();   // closed first, so that nothing of the store stays in its write-ahead log
    // 5000 bytes of 'x' over the store file leave something that can't be opened as a store.
    env.writeFile(env.registryFile(), QByteArray(5000, 'x'));

    const Outcome result = run();
    // Exit code 2, with the message naming the store's path.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.errors.startsWith(
        QStringLiteral("KVBatch: Run-time error '75':\\n\\nPath/File access error: registry store ")))
        << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(env.registryFile())) << result.errors.toStdString();
}

TEST_F(KVBatchProgram, WithoutTheEngineTheRunEndsBeforeAnyLog)
{
    // The product library is registered again, this time with the second argument true. Afterwards
    // the run must end with error 429 naming the engine's class, before any log is written.
    com::registerLibrary(TestEnvironment::builtProgram(QStringLiteral("libjub_product.so")), true);
    writeConfig(illustrationsBatch("any", "two.txt", {}));

    const Outcome result = run();
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.errors.startsWith(QStringLiteral("KVBatch: Run-time error '429'"))) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("JubControlObject2.CApplication"))) << result.errors.toStdString();
    EXPECT_FALSE(QFile::exists(c(QStringLiteral("Batch.log"))));
}

TEST_F(KVBatchProgram, RegServerRecordsTheClassAndUnregServerRemovesIt)
{
    // Reads the default value under the key; it is an empty string once the key is removed, which
    // the last check relies on.
    const auto classId = [] {
        int type = 1;
        QVariant value;
        UniversalFunctions::QueryValue(registry::HKEY_CLASSES_ROOT, QStringLiteral("JubKVBatch.cBatch\\CLSID"), {}, type,
                                       value);
        return value.toString();
    };
    // Registration records the class ID and this program's path as its local server, and runs no
    // batches, so no log appears.
    EXPECT_EQ(run({QStringLiteral("/RegServer")}).exitCode, 0);
    EXPECT_EQ(classId(), QStringLiteral("{EE8EA027-9F55-4F7F-9FCD-0A37A1F7ED7F}"));
    int type = 1;
    QVariant server;
    UniversalFunctions::QueryValue(registry::HKEY_CLASSES_ROOT,
                                   QStringLiteral("CLSID\\{EE8EA027-9F55-4F7F-9FCD-0A37A1F7ED7F}\\LocalServer32"), {}, type,
                                   server);
    EXPECT_EQ(server.toString(), TestEnvironment::builtProgram(QStringLiteral("KVBatch")));
    EXPECT_FALSE(QFile::exists(c(QStringLiteral("Batch.log"))));

    EXPECT_EQ(run({QStringLiteral("/UnregServer")}).exitCode, 0);
    EXPECT_EQ(classId(), QString());
}

// -Embedding runs the batches as a plain start would; with no configuration that is exit code 1
// and the load error. Any other argument gets exit code 2, the usage text on standard error, and
// no log.
TEST_F(KVBatchProgram, EmbeddingRunsTheBatchesAndAnyOtherArgumentIsRefused)
{
    EXPECT_EQ(run({QStringLiteral("-Embedding")}).exitCode, 1);
    EXPECT_TRUE(batchLog().contains("***Error loading batch config file or no batches found"));
    QFile::remove(c(QStringLiteral("Batch.log")));

    const Outcome refused = run({QStringLiteral("/Go")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("usage: KVBatch"))) << refused.errors.toStdString();
    EXPECT_FALSE(QFile::exists(c(QStringLiteral("Batch.log"))));
}

}  // namespace
