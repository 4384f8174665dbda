// The report object's files, read back with the PDF tools and libtiff.

#include "ProductSession.h"

#include "platform/error/RuntimeError.h"
#include "platform/print/DeviceContexts.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <tiffio.h>

using namespace product_testing;
using testing_support::TestEnvironment;

namespace {

// The two report specifiers most tests save: a code, a semicolon and a title. The tests expect
// codes 3 and 5 together to give four pages, with "Basic Illustration" on the first and "Policy
// Summary" on the last.
const QStringList basicAndSummary {QStringLiteral("3;Basic Illustration"), QStringLiteral("5;Policy Summary")};

class ReportOutputTest : public ::testing::Test {
protected:
    // Each test gets a fresh engine and a report object calculated for a case whose names carry
    // non-ASCII letters. The headings and the Windows-1252 text test depend on those letters. A
    // failed ASSERT here ends the test before its body runs. Every file is written into the "out"
    // folder under the environment's root.
    void SetUp() override
    {
        registerProduct();
        engine = createEngine();
        CaseFacts facts;
        facts.firstName = QStringLiteral("Zoë");
        facts.lastName = QStringLiteral("Brontë");
        report = calculate(engine.get(), caseDocument(facts)).reportObject;
        ASSERT_TRUE(report);
        folder = environment.root() + QStringLiteral("/out");
        QDir().mkpath(folder);
    }

    // A file name inside the output folder.
    QString path(const char* name) const { return folder + u'/' + QLatin1String(name); }
    // Hidden entries are listed too, so a leftover file whose name starts with a dot still makes
    // an "empty folder" check fail.
    QStringList folderEntries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    TestEnvironment environment;
    com::Object engine;
    com::Object report;
    QString folder;
};

TEST_F(ReportOutputTest, PdfHoldsEveryPageAsText)
{
    // Page count, paper size and embedded font are read back with the poppler tools from the PDF
    // just written.
    ASSERT_TRUE(savePdf(report.get(), path("case.pdf"), basicAndSummary));
    EXPECT_EQ(pdfPageCount(path("case.pdf")), 4);
    const QString info = runTool(QStringLiteral("pdfinfo"), {path("case.pdf")});
    // 612 x 792 points is 8.5 x 11 inches at 72 points per inch.
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts (letter)"))) << info.toStdString();
    const QString fonts = runTool(QStringLiteral("pdffonts"), {path("case.pdf")});
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSans"))) << fonts.toStdString();

    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("case.pdf"), QStringLiteral("-")});
    // pdftotext ends every page with a form feed, so the text after the last one is empty and
    // SkipEmptyParts drops it, leaving one part per page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // Every page must carry the heading with its own number and the total, e.g. "Page 3 of 4"
        // on the third.
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Policy P1 - Zoë B Brontë - UL100 - Page %1 of 4").arg(i + 1)))
            << pages[i].toStdString();
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Basic Illustration")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Policy Summary")));
}

TEST_F(ReportOutputTest, TifHoldsEveryPageAsAG4ImageAtTheResolution)
{
    const struct {
        int dpi;
        uint32_t width, height;
    } rows[] = {{200, 1700, 2200}, {300, 2550, 3300}};
    for (const auto& row : rows) {
        // The same file name is reused for both rows, so the second save must replace the first
        // file.
        ASSERT_TRUE(saveTif(report.get(), path("case.tif"), basicAndSummary, row.dpi)) << row.dpi;
        const QList<TifPage> pages = readTif(path("case.tif"));
        ASSERT_EQ(pages.size(), 4) << row.dpi;
        for (const TifPage& page : pages) {
            EXPECT_EQ(page.width, row.width);
            EXPECT_EQ(page.height, row.height);
            EXPECT_EQ(page.bits, 1);
            EXPECT_EQ(page.compression, COMPRESSION_CCITTFAX4);
            EXPECT_EQ(page.unit, RESUNIT_INCH);
            EXPECT_FLOAT_EQ(page.xResolution, float(row.dpi));
            EXPECT_FLOAT_EQ(page.yResolution, float(row.dpi));
            // Drawn: the heading, its rule and the text; mostly white paper.
            EXPECT_GT(page.blackRows, 100) << row.dpi;
            // At 200 dpi this allows fewer than 1650 of the 2200 rows to hold black. A page drawn
            // all black, or left nearly blank, fails.
            EXPECT_LT(page.blackRows, int(page.height) * 3 / 4) << row.dpi;
        }
    }
}

TEST_F(ReportOutputTest, TextHoldsTheLinesInWindows1252)
{
    ASSERT_TRUE(saveText(report.get(), path("case.txt"), basicAndSummary));
    const QByteArray bytes = TestEnvironment::readFile(path("case.txt"));
    // QByteArray::split keeps empty parts. Four parts therefore means exactly three form feeds
    // between pages and none after the last.
    const QList<QByteArray> pages = bytes.split('\f');
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The first line is the heading in Windows-1252, so each ë of the name is the single byte
        // written here, followed by CRLF.
        EXPECT_TRUE(pages[i].startsWith("Policy P1 - Zo\xEB B Bront\xEB - UL100 - Page " + QByteArray::number(i + 1) + " of 4\r\n"));
        EXPECT_TRUE(pages[i].endsWith("\r\n"));
    }
    // Equal counts mean every LF in the file is part of a CRLF.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(pages[3].contains("Policy Summary\r\n"));
}

// Case data that looks like placeholders or is longer than a line: every page heading still
// shows the case's own policy number and name, the product and "Page n of m".
struct HeadingCase {
    const char* name;
    CaseFacts facts;
    QString pdfHeading;       // a pattern of the first page's heading as pdftotext reads it
    QByteArray textHeading;   // the text file's first line
};
// gtest prints a parameter through this overload, so failures and test names show the case's name
// instead of raw bytes.
void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.name; }

// Builds facts for one heading case; the policy, the names and the middle initial (empty for none)
// go in exactly as given.
CaseFacts factsWithName(const QString& policy, const QString& first, const QString& middle, const QString& last)
{
    CaseFacts facts;
    facts.policy = policy;
    facts.firstName = first;
    facts.middleInitial = middle;
    facts.lastName = last;
    facts.reports = {5};
    return facts;
}

// The whole heading, as it stands.
QString exactly(const QString& heading)
{
    // Escaped and anchored, so %, digits and any regex characters in the heading match only
    // themselves, and nothing may stand before or after it.
    return u'^' + QRegularExpression::escape(heading) + u'$';
}

// 150 letters, well past a heading line. The PDF pattern accepts 20 to 149 of them before the
// ellipsis, so the name must be cut but not removed.
const QString longName = QString(150, u'W');
// "P" and 120 nines; its PDF pattern likewise demands a cut to between 20 and 119 nines.
const QString longPolicy = QStringLiteral("P") + QString(120, u'9');

class PageHeading : public ReportOutputTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(PageHeading, ShowsTheCaseDataAsWrittenAndAlwaysThePagePart)
{
    const HeadingCase& c = GetParam();
    // A report calculated for this case's own facts; the fixture's report is left untouched.
    const com::Object awkward = calculate(engine.get(), caseDocument(c.facts)).reportObject;
    ASSERT_TRUE(awkward);
    ASSERT_TRUE(savePdf(awkward.get(), path("case.pdf"), {QStringLiteral("5;Policy Summary")}));
    ASSERT_TRUE(saveText(awkward.get(), path("case.txt"), {QStringLiteral("5;Policy Summary")}));

    // Without -layout, the first line of pdftotext's output is the first page's heading.
    const QString text = runTool(QStringLiteral("pdftotext"), {path("case.pdf"), QStringLiteral("-")});
    const QString heading = text.section(u'\n', 0, 0);
    EXPECT_TRUE(QRegularExpression(c.pdfHeading).match(heading).hasMatch()) << heading.toStdString();
    // The text file's first line up to its CR. value(0) gives an empty array when there is
    // nothing, and then the comparison fails.
    EXPECT_EQ(TestEnvironment::readFile(path("case.txt")).split('\r').value(0), c.textHeading);
}

// Each case runs under its own name, taken from HeadingCase::name by the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    AwkwardCaseData, PageHeading,
    ::testing::Values(
        HeadingCase {"PercentAndDigitInEveryPart",
                     factsWithName(QStringLiteral("P%1x"), QStringLiteral("Q%2"), QString(), QStringLiteral("R%3")),
                     exactly(QStringLiteral("Policy P%1x - Q%2 R%3 - UL100 - Page 1 of 1")),
                     "Policy P%1x - Q%2 R%3 - UL100 - Page 1 of 1"},
        HeadingCase {"PercentSignsAlone", factsWithName(QStringLiteral("%%"), QStringLiteral("%"), QStringLiteral("%L1"), QStringLiteral("100%")),
                     exactly(QStringLiteral("Policy %% - % %L1 100% - UL100 - Page 1 of 1")),
                     "Policy %% - % %L1 100% - UL100 - Page 1 of 1"},
        HeadingCase {"NameLongerThanTheLine", factsWithName(QStringLiteral("P7"), longName, QString(), QStringLiteral("Lee")),
                     QStringLiteral("^Policy P7 - W{20,149}\u2026 - UL100 - Page 1 of 1$"),
                     "Policy P7 - " + longName.toLatin1() + " Lee - UL100 - Page 1 of 1"},
        HeadingCase {"PolicyNumberLongerThanTheLine", factsWithName(longPolicy, QStringLiteral("Ann"), QString(), QStringLiteral("Lee")),
                     QStringLiteral("^Policy P9{20,119}\u2026 - UL100 - Page 1 of 1$"),
                     "Policy " + longPolicy.toLatin1() + " - Ann Lee - UL100 - Page 1 of 1"}),
    [](const ::testing::TestParamInfo<HeadingCase>& info) { return std::string(info.param.name); });

TEST_F(ReportOutputTest, ANewFileReplacesTheOldOneWhole)
{
    // A short existing file; the new save must replace it in full, not write over its start.
    environment.writeFile(path("case.txt"), "old");
    ASSERT_TRUE(saveText(report.get(), path("case.txt"), {QStringLiteral("5;Policy Summary")}));
    EXPECT_TRUE(TestEnvironment::readFile(path("case.txt")).startsWith("Policy P1"));
    // Only the target remains, so no temporary or backup file is left beside it.
    EXPECT_EQ(folderEntries(), QStringList {QStringLiteral("case.txt")});
}

TEST_F(ReportOutputTest, NothingIsWrittenForAListWithoutKnownReportsOrAPathThatCannotBeWritten)
{
    const struct {
        const char* what;
        QStringList reports;
        // For each row the three formats are saved with the same list and target, and afterwards
        // the folder must still be empty.
        QString base;   // the target without its extension; empty for no path at all
    } rows[] = {
        {"an unknown report", {QStringLiteral("3;Basic Illustration"), QStringLiteral("9;Unknown report")}, path("case")},
        {"only code 0", {QStringLiteral("0")}, path("case")},
        {"an empty list", {}, path("case")},
        {"a specifier without a code", {QStringLiteral("Basic Illustration")}, path("case")},
        {"a missing folder", basicAndSummary, QStringLiteral("/missing/case")},
        {"no path", basicAndSummary, QString()},
    };
    for (const auto& row : rows) {
        // Builds "case.pdf" and the other targets from the base; with no base, each save gets an
        // empty path.
        const auto target = [&](const char* extension) {
            return row.base.isEmpty() ? QString() : row.base + QLatin1String(extension);
        };
        EXPECT_FALSE(savePdf(report.get(), target(".pdf"), row.reports)) << row.what;
        EXPECT_FALSE(saveTif(report.get(), target(".tif"), row.reports)) << row.what;
        EXPECT_FALSE(saveText(report.get(), target(".txt"), row.reports)) << row.what;
        EXPECT_EQ(folderEntries(), QStringList()) << row.what;
    }
}

TEST_F(ReportOutputTest, ReportsWithCodeZeroBesideThemAreWritten)
{
    // Code 0 next to a known report does not make the list fail. Report 7 alone is expected to
    // fill two pages.
    ASSERT_TRUE(savePdf(report.get(), path("case.pdf"), {QStringLiteral("0"), QStringLiteral("7;Premium Schedule")}));
    EXPECT_EQ(pdfPageCount(path("case.pdf")), 2);
}

TEST_F(ReportOutputTest, AFullDiskLeavesTheOldFileAndNoPartOfTheNewOne)
{
    // Each target exists beforehand, so a failed save must leave its old content in place.
    for (const char* name : {"case.pdf", "case.tif", "case.txt"})
        environment.writeFile(path(name), "old");
    {
        // The limit holds only inside this block. It lifts when fullDisk is destroyed, before the
        // files are read back.
        const testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, 2000);  // every write past it fails
        EXPECT_FALSE(savePdf(report.get(), path("case.pdf"), basicAndSummary));
        EXPECT_FALSE(saveTif(report.get(), path("case.tif"), basicAndSummary));
        EXPECT_FALSE(saveText(report.get(), path("case.txt"), basicAndSummary));
    }
    for (const char* name : {"case.pdf", "case.tif", "case.txt"})
        EXPECT_EQ(TestEnvironment::readFile(path(name)), QByteArray("old")) << name;
    // Still only the three old files: a failed save leaves no partial or temporary file.
    EXPECT_EQ(folderEntries().size(), 3);
}

TEST_F(ReportOutputTest, AResolutionOutOfRangeWritesNothing)
{
    // Zero, negative and above-1200 resolutions must each be refused before any file appears.
    for (int dpi : {0, -200, 1201})
        EXPECT_FALSE(saveTif(report.get(), path("case.tif"), basicAndSummary, dpi)) << dpi;
    EXPECT_EQ(folderEntries(), QStringList());
}


// A job printed into a file on the printer "Office": which pages the report object draws, in
// which order, for a range and copies, collated or not.
struct PrintCase {
    const char* name;
    int firstPage, lastPage, copies, collate;
    QList<int> pages;  // the "Page n of 4" numbers, in the order they were printed
};
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintReportToDC : public ReportOutputTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintReportToDC, DrawsTheRangeAndTheCopiesInOrder)
{
    const PrintCase& c = GetParam();
    // The test creates the folder for the printer named "Office" before a DC is made for it.
    ASSERT_TRUE(QDir().mkpath(environment.printersFolder() + QStringLiteral("/Office")));
    const qint32 hdc = print::createDC(QStringLiteral("Office"));
    ASSERT_NE(hdc, 0);
    // A job that prints into printed.pdf must be running before PrintReportToDC is called.
    ASSERT_NE(print::startJob(hdc, QStringLiteral("case"), path("printed.pdf")), 0);
    // The arguments are copied into qint32 locals so each QVariant in args holds a 32-bit integer.
    qint32 first = c.firstPage, last = c.lastPage, copies = c.copies, collate = c.collate;
    // cancelled starts at 1 so the test can see the call set it back to 0 in args.
    qint32 status = 0, cancelled = 1, reserved = 0, toFile = 1;
    QString fileName = path("printed.pdf"), printer = QStringLiteral("Office");
    // Argument order: DC, reports, first and last page, copies, collate, status, cancelled,
    // reserved, to-file flag, file name, printer.
    QVariantList args {hdc, basicAndSummary, first, last, copies, collate, status, cancelled, reserved, toFile,
                       fileName, printer};
    // args is passed by reference; the cancel flag is read back from args[7] afterwards.
    com::call(report.get(), QStringLiteral("PrintReportToDC"), args);
    ASSERT_TRUE(print::endJob(hdc));
    print::deleteDC(hdc);
    EXPECT_EQ(args[7].toInt(), 0);  // nobody cancelled

    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("printed.pdf"), QStringLiteral("-")});
    QList<int> printed;
    for (const QString& page : text.split(u'\f', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page (\\d+) of 4")).match(page);
        // A page with no "Page n of 4" heading counts as 0, so a stray unheaded page makes the
        // list comparison fail.
        printed.append(m.hasMatch() ? m.captured(1).toInt() : 0);
    }
    EXPECT_EQ(printed, c.pages);
}

// First and last 0 mean every page. For pages 2 to 3 and two copies, collated gives 2,3,2,3 and
// uncollated gives 2,2,3,3. A last page of 9 stops at page 4, and 0 copies still gives one.
INSTANTIATE_TEST_SUITE_P(Pages, PrintReportToDC,
    ::testing::Values(PrintCase {"AllPagesOnce", 0, 0, 1, 1, {1, 2, 3, 4}},
                      PrintCase {"RangeTwiceCollated", 2, 3, 2, 1, {2, 3, 2, 3}},
                      PrintCase {"RangeTwiceUncollated", 2, 3, 2, 0, {2, 2, 3, 3}},
                      PrintCase {"RangePastTheEndIsCut", 3, 9, 1, 0, {3, 4}},
                      PrintCase {"NoCopiesPrintsOne", 4, 4, 0, 1, {4}}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

TEST_F(ReportOutputTest, PrintingAListWithoutKnownReportsDropsTheJob)
{
    ASSERT_TRUE(QDir().mkpath(environment.printersFolder() + QStringLiteral("/Office")));
    const QList<QStringList> lists {{QStringLiteral("3;Basic Illustration"), QStringLiteral("99;Unknown report")},
                                    {QStringLiteral("0")}, {}};
    for (const QStringList& reports : lists) {
        const qint32 hdc = print::createDC(QStringLiteral("Office"));
        ASSERT_NE(print::startJob(hdc, QStringLiteral("case"), path("printed.pdf")), 0);
        qint32 zero = 0, one = 1;
        QString none;
        // Pages 0 to 0, one copy, collated, cancel flag 1, not to a file and no names. Only the
        // report list changes from one round to the next.
        QVariantList args {hdc, reports, zero, zero, one, one, zero, one, zero, zero, none, none};
        com::call(report.get(), QStringLiteral("PrintReportToDC"), args);
        EXPECT_EQ(args[7].toInt(), 0) << reports.join(u',').toStdString();   // nobody cancelled
        // endJob failing and no printed.pdf in the folder mean the call dropped the job rather
        // than ending it empty.
        EXPECT_FALSE(print::endJob(hdc)) << reports.join(u',').toStdString();
        print::deleteDC(hdc);
        EXPECT_EQ(folderEntries(), QStringList()) << reports.join(u',').toStdString();
    }
}

TEST_F(ReportOutputTest, PrintingWithoutARunningJobRaises)
{
    ASSERT_TRUE(QDir().mkpath(environment.printersFolder() + QStringLiteral("/Office")));
    const qint32 hdc = print::createDC(QStringLiteral("Office"));
    ASSERT_NE(hdc, 0);
    qint32 zero = 0, one = 1;
    QString none;
    // No startJob has been called on this DC, so the call must throw RuntimeError instead of
    // drawing.
    QVariantList args {hdc, basicAndSummary, zero, zero, one, one, zero, zero, zero, zero, none, none};
    EXPECT_THROW(com::call(report.get(), QStringLiteral("PrintReportToDC"), args), rt::RuntimeError);
    print::deleteDC(hdc);
}

}  // namespace
