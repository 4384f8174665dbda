/*
 * Tests device contexts on a folder printer "Office" that the fixture makes under the
 * environment's printers folder. Each test draws pages through painterOf and newPage. It then
 * checks which PDF files land in the folder, their page counts and page sizes, and what jobError
 * says. The cases cover naming, numbering of taken names, orientation, output files, abort and
 * delete, failed starts, a full disk and over-long names.
 */
#include "platform/print/DeviceContexts.h"
#include "platform/print/FileNames.h"
#include "platform/print/Printers.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/testing/Tools.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using testing_support::pdfPageCount;
using testing_support::TestEnvironment;

namespace {

class DeviceContextsTest : public ::testing::Test {
protected:
    // createDC finds the new folder because the printer list is read afresh on each call.
    DeviceContextsTest() { QDir(environment.printersFolder()).mkpath("Office"); }

    QString office() const { return QDir(environment.printersFolder()).filePath("Office"); }
    // Every entry of the Office folder, hidden ones included.
    QStringList officeEntries() const
    {
        // Hidden entries are listed too, so a leftover ".job-...part" temporary file would fail
        // the comparisons.
        return QDir(office()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Draws that many pages on the context's running job.
    static bool drawPages(qint32 hdc, int pages)
    {
        for (int page = 1; page <= pages; ++page) {
            // Page 1 exists once the job starts, so newPage is called only before pages 2 and on.
            if (page > 1 && !print::newPage(hdc))
                return false;
            QPainter* painter = print::painterOf(hdc);
            if (!painter)
                return false;
            painter->drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(page));
        }
        return true;
    }

    TestEnvironment environment;
};

TEST_F(DeviceContextsTest, AFolderPrintersJobLandsAsOnePdfNamedAfterTheJob)
{
    const qint32 hdc = print::createDC("Office");
    ASSERT_NE(hdc, 0);
    const qint32 job = print::startJob(hdc, "P1001");
    ASSERT_NE(job, 0);
    EXPECT_EQ(print::startJob(hdc, "P1001"), 0) << "one job at a time on a context";
    ASSERT_TRUE(drawPages(hdc, 3));
    EXPECT_TRUE(print::endJob(hdc));
    EXPECT_EQ(officeEntries(), QStringList {"P1001.pdf"});
    EXPECT_EQ(pdfPageCount(QDir(office()).filePath("P1001.pdf")), 3);
    EXPECT_EQ(print::painterOf(hdc), nullptr);
    // After endJob the context has no job, so a second endJob is false.
    EXPECT_FALSE(print::endJob(hdc));
    EXPECT_TRUE(print::deleteDC(hdc));
    // A deleted handle names nothing, so its device name is empty.
    EXPECT_EQ(print::deviceNameOf(hdc), "");
}

TEST_F(DeviceContextsTest, AContextTakesAnOrientationForItsNextJobsButNotWhileOneRuns)
{
    const qint32 hdc = print::createDC("Office");
    ASSERT_NE(hdc, 0);
    EXPECT_FALSE(print::setOrientation(12345, QPageLayout::Landscape));
    ASSERT_TRUE(print::setOrientation(hdc, QPageLayout::Landscape));
    ASSERT_NE(print::startJob(hdc, "Wide"), 0);
    EXPECT_FALSE(print::setOrientation(hdc, QPageLayout::Portrait)) << "the first page has begun";
    ASSERT_TRUE(drawPages(hdc, 2));
    ASSERT_TRUE(print::endJob(hdc));
    ASSERT_TRUE(print::setOrientation(hdc, QPageLayout::Portrait));
    ASSERT_NE(print::startJob(hdc, "Tall"), 0);
    ASSERT_TRUE(drawPages(hdc, 1));
    ASSERT_TRUE(print::endJob(hdc));
    // Landscape Letter is 792 x 612 points and portrait is 612 x 792.
    EXPECT_EQ(testing_support::pdfPageSize(QDir(office()).filePath("Wide.pdf")), "792 x 612");
    EXPECT_EQ(testing_support::pdfPageSize(QDir(office()).filePath("Tall.pdf")), "612 x 792");
    const qint32 other = print::createDC("Office");
    ASSERT_NE(print::startJob(other, "Default"), 0);
    ASSERT_TRUE(print::endJob(other));
    EXPECT_EQ(testing_support::pdfPageSize(QDir(office()).filePath("Default.pdf")), "612 x 792") << "portrait until set";
    print::deleteDC(hdc);
    print::deleteDC(other);
}

TEST_F(DeviceContextsTest, AJobNeverReplacesAFileButTakesTheNextNumber)
{
    environment.writeFile(QDir(office()).filePath("Case.pdf"), "earlier");
    environment.writeFile(QDir(office()).filePath("Case-2.pdf"), "earlier too");
    // The program's own context is used here and is not deleted.
    const qint32 hdc = print::currentPrinterDC();
    for (int pages : {1, 2}) {
        ASSERT_NE(print::startJob(hdc, "Case"), 0);
        ASSERT_TRUE(drawPages(hdc, pages));
        ASSERT_TRUE(print::endJob(hdc));
    }
    // The two earlier files stay, and the two jobs take the next free numbers, 3 and 4.
    EXPECT_EQ(officeEntries(), (QStringList {"Case-2.pdf", "Case-3.pdf", "Case-4.pdf", "Case.pdf"}));
    EXPECT_EQ(TestEnvironment::readFile(QDir(office()).filePath("Case.pdf")), "earlier");
    EXPECT_EQ(pdfPageCount(QDir(office()).filePath("Case-3.pdf")), 1);
    EXPECT_EQ(pdfPageCount(QDir(office()).filePath("Case-4.pdf")), 2);
}

struct NameCase {
    const char* jobName;
    const char* fileName;
};

TEST_F(DeviceContextsTest, JobNamesBecomeSafeFileNamesInsideTheFolder)
{
    // As traced through safeJobName, "../../escape" has its slashes and then its leading dot
    // replaced, giving "_._.._escape". "..x" is neither "." nor "..", so only its first dot
    // changes. "  " is blanks only, so both blanks become "_", while " x " keeps its blanks.
    const NameCase cases[] = {
        {"..", "_.pdf"},
        {".", "_.pdf"},
        {"", "_.pdf"},
        {"../../escape", "_._.._escape.pdf"},
        {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.pdf"},
        {"tab\there\nnew\x7f", "tab_here_new_.pdf"},
        {"Núñez, José R. 1", "Núñez, José R. 1.pdf"},
        {".hidden", "_hidden.pdf"},
        {"..x", "_.x.pdf"},
        {"  ", "__.pdf"},
        {" x ", " x .pdf"},
    };
    for (const NameCase& name : cases) {
        const QString jobName = QString::fromUtf8(name.jobName);
        EXPECT_EQ(print::safeJobName(jobName) + ".pdf", QString::fromUtf8(name.fileName)) << name.jobName;
        const qint32 hdc = print::createDC("Office");
        ASSERT_NE(print::startJob(hdc, jobName), 0) << name.jobName;
        ASSERT_TRUE(drawPages(hdc, 1));
        ASSERT_TRUE(print::endJob(hdc)) << name.jobName;
        EXPECT_TRUE(QFile::exists(QDir(office()).filePath(QString::fromUtf8(name.fileName)))) << name.jobName;
        print::deleteDC(hdc);
    }
    // No file escaped into the printers folder or the environment's root.
    EXPECT_EQ(QDir(environment.printersFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"Office"});
    EXPECT_EQ(QDir(environment.root()).entryList({"*.pdf"}, QDir::Files), QStringList());
}

TEST_F(DeviceContextsTest, APrintToFileJobWritesThatFileOnly)
{
    environment.writeFile(QDir(environment.drive('C')).filePath("Out/case.prn"), "old");
    const qint32 hdc = print::createDC("Office");
    // The Windows-style path maps to Out/case.prn under the environment's C drive. The old content
    // there is replaced by the two-page PDF, and nothing lands in Office.
    ASSERT_NE(print::startJob(hdc, "P1001", "C:\\Out\\case.prn"), 0);
    ASSERT_TRUE(drawPages(hdc, 2));
    EXPECT_TRUE(print::endJob(hdc));
    EXPECT_EQ(pdfPageCount(QDir(environment.drive('C')).filePath("Out/case.prn")), 2);
    EXPECT_EQ(officeEntries(), QStringList());
}

TEST_F(DeviceContextsTest, AnAbortedOrDeletedJobLeavesNoFile)
{
    environment.writeFile(QDir(environment.drive('C')).filePath("case.prn"), "old");
    const qint32 aborted = print::createDC("Office");
    ASSERT_NE(print::startJob(aborted, "Aborted"), 0);
    ASSERT_TRUE(drawPages(aborted, 2));
    EXPECT_TRUE(print::abortJob(aborted));
    // The second abort finds no job to drop.
    EXPECT_FALSE(print::abortJob(aborted));
    const qint32 toFile = print::createDC("Office");
    ASSERT_NE(print::startJob(toFile, "ToFile", "C:\\case.prn"), 0);
    ASSERT_TRUE(drawPages(toFile, 1));
    EXPECT_TRUE(print::abortJob(toFile));
    const qint32 deleted = print::createDC("Office");
    ASSERT_NE(print::startJob(deleted, "Deleted"), 0);
    ASSERT_TRUE(drawPages(deleted, 1));
    EXPECT_TRUE(print::deleteDC(deleted));
    EXPECT_EQ(officeEntries(), QStringList());
    // The aborted output-file job leaves the earlier case.prn with its old content.
    EXPECT_EQ(TestEnvironment::readFile(QDir(environment.drive('C')).filePath("case.prn")), "old");
}

TEST_F(DeviceContextsTest, NoJobStartsOnAnUnknownContextOrAnUnwritableFile)
{
    // Lookup is case-sensitive, so "office" does not find "Office".
    EXPECT_EQ(print::createDC("office"), 0);
    EXPECT_EQ(print::startJob(12345, "Job"), 0);
    EXPECT_FALSE(print::newPage(12345));
    EXPECT_FALSE(print::deleteDC(12345));
    const qint32 hdc = print::createDC("Office");
    EXPECT_EQ(print::startJob(hdc, "Job", "C:\\Missing\\case.prn"), 0);
    // The missing folder fails in opening the file, and the error names the host path with the
    // system's reason.
    EXPECT_EQ(print::jobError(hdc), QDir(environment.drive('C')).filePath("Missing/case.prn") + ": No such file or directory");
    EXPECT_EQ(print::startJob(hdc, "Job", "Q:\\case.prn"), 0);
    // This path fails before any file opens, so the error is reported against the name as passed.
    EXPECT_TRUE(print::jobError(hdc).startsWith("Q:\\case.prn: ")) << print::jobError(hdc).toStdString();
    EXPECT_FALSE(print::newPage(hdc));
    EXPECT_EQ(print::painterOf(hdc), nullptr);
}

TEST_F(DeviceContextsTest, AJobOnAFullDiskIsNotDeliveredAndLeavesNoFile)
{
    const qint32 hdc = print::createDC("Office");
    {
        // RLIMIT_FSIZE caps each file the process writes at 1500 bytes, so twenty pages cannot be
        // flushed and delivery fails.
        testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, 1500);
        ASSERT_NE(print::startJob(hdc, "Full"), 0);
        ASSERT_TRUE(drawPages(hdc, 20));
        EXPECT_FALSE(print::endJob(hdc));
    }
    // deliverJobFile reports against the printer folder, not the temporary file's name.
    EXPECT_EQ(print::jobError(hdc), office() + ": File too large");
    EXPECT_EQ(officeEntries(), QStringList());
    // endJob took the failed job out, so the same context starts another.
    ASSERT_NE(print::startJob(hdc, "Full"), 0) << "the context takes the next job";
    ASSERT_TRUE(drawPages(hdc, 1));
    EXPECT_TRUE(print::endJob(hdc));
    // The new start cleared the earlier error, and this delivery set none.
    EXPECT_EQ(print::jobError(hdc), QString());
    EXPECT_EQ(officeEntries(), QStringList {"Full.pdf"});
}

TEST_F(DeviceContextsTest, AJobNameTooLongForTheFolderIsCutShortAsOutputNamesAreAndNumberedWhenTaken)
{
    // 250 characters plus ".zdm" and ".pdf" make 258 bytes. That is longer than the folder's
    // longest name less the 16 bytes kept for writers, so fileNameFor cuts the name short and adds
    // a hash.
    const QString jobName = QString(250, u'n') + ".zdm";
    const QString fileName = print::fileNameFor(jobName, "pdf", office());
    ASSERT_NE(fileName, jobName + ".pdf");
    const qint32 hdc = print::createDC("Office");
    for (int job = 1; job <= 2; ++job) {
        ASSERT_NE(print::startJob(hdc, jobName), 0);
        ASSERT_TRUE(drawPages(hdc, 1));
        EXPECT_TRUE(print::endJob(hdc)) << print::jobError(hdc).toStdString();
    }
    // The second job's name is taken, so it gets "-2" before ".pdf", which chopped(4) removes.
    EXPECT_EQ(officeEntries(), (QStringList {fileName.chopped(4) + "-2.pdf", fileName}));
}

}  // namespace
