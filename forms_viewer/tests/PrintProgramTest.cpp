// Printing from the command line and the shell, end to end: ZoViewerSvr run with /p, /pt and the
// shell's print requests, alone and beside a running instance, into a printers folder whose PDFs
// are read back with pdfinfo and pdftotext.

#include "forms_viewer/framework/CCommandLineInfo.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/tests/ViewerFixture.h"
#include "forms_viewer/tests/ViewerProcess.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/Tools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

using testing_support::pdfPageCount;
using testing_support::pdfPageSize;
using testing_support::pdfText;

// This form is 15840 wide and 12240 high, so it is wider than it is high. The /pt test expects it
// on a 792 x 612 page, and the failure cases use it as their good form.
const QByteArray kWideForm =
    "<zdm version=\"1\" width=\"15840\" height=\"12240\">\n<page>\n"
    "  <label x=\"1440\" y=\"1440\" width=\"6000\" height=\"360\">Across the sheet</label>\n"
    "</page>\n</zdm>\n";

// Every file under the printers folder, relative to it, hidden ones included.
QStringList printedFiles(const testing_support::TestEnvironment& env)
{
    QStringList files;
    // The iterator goes into subfolders, so each PDF shows up under its printer's folder name,
    // such as "Office/x.pdf".
    QDirIterator each(env.printersFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (each.hasNext())
        files.append(QDir(env.printersFolder()).relativeFilePath(each.next()));
    // The list is sorted so that comparing it to an expected list does not depend on the order in
    // which the directory is walked.
    files.sort();
    return files;
}

QString sampleForm(const testing_support::TestEnvironment& env)
{
    // A copy in the test's root means that printing it produces "sample-form.zdm.pdf". EXPECT_TRUE
    // does not stop the test if the open fails; what readAll returns is still written.
    QFile sample(QStringLiteral(TANDREL_SOURCE_DIR "/examples/sample-form.zdm"));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    return env.writeFile(env.root() + "/sample-form.zdm", sample.readAll());
}

// The shell's print request, then its print-to request for the Wide printer: one PDF in each
// printer's folder.
void printByShellRequests(const testing_support::TestEnvironment& env, const QString& path)
{
    const Finished print = runViewer({"/dde", "/p", path});
    EXPECT_EQ(print.status, 0) << print.errors.constData();
    // The arguments after /pt are the file, the printer, the driver and the port. The tests pass
    // different drivers and ports and still get the same result.
    const Finished printTo = runViewer({"/dde", "/pt", path, "Wide", "driver", "port"});
    EXPECT_EQ(printTo.status, 0) << printTo.errors.constData();
    // The /p request lands in Office, the default printer, and the /pt request lands in Wide.
    EXPECT_EQ(printedFiles(env), (QStringList{"Office/sample-form.zdm.pdf", "Wide/sample-form.zdm.pdf"}));
}

class PrintProgram : public ::testing::Test {
protected:
    PrintProgram()
    {
        usePrivateRuntimeFolder(env_);
        // Each folder under the printers folder counts as an installed printer; the NoPrinterAtAll
        // case empties the folder to have none.
        for (const char* printer : {"Office", "Wide"})
            QDir(env_.printersFolder()).mkpath(printer);
    }

    testing_support::TestEnvironment env_;
};

}  // namespace

TEST_F(PrintProgram, SlashPPrintsEveryPageOfTheFormOnTheDefaultPrinterAndEndsWithZero)
{
    const QString path = sampleForm(env_);
    const Finished run = runViewer({"/p", path});
    EXPECT_EQ(run.status, 0) << run.errors.constData();
    ASSERT_EQ(printedFiles(env_), QStringList{"Office/sample-form.zdm.pdf"});
    const QString pdf = env_.printersFolder() + "/Office/sample-form.zdm.pdf";
    EXPECT_EQ(pdfPageCount(pdf), 3);
    // The page is narrower than it is high, so it prints in portrait; this is the opposite of the
    // wide form's page.
    EXPECT_EQ(pdfPageSize(pdf), "612 x 792");
    // pdftotext ends each page with a form feed, so the split may leave one extra empty entry at
    // the end; that is why the check uses ASSERT_GE and not an exact count.
    const QStringList pages = pdfText(pdf).split(u'\f');
    ASSERT_GE(pages.size(), 3);
    for (const char* text : {"Policy summary", "Jane Doe", "KV-100234", "Joint life"})
        EXPECT_TRUE(pages[0].contains(text)) << text;
    for (const char* text : {"one per line.", "John Doe", "100"})
        EXPECT_TRUE(pages[1].contains(text)) << text;
    for (const char* text : {"Declaration", "I agree"})
        EXPECT_TRUE(pages[2].contains(text)) << text;
}

TEST_F(PrintProgram, AnOutReportPrintsItsPagesAsTheyAreCutByFormFeeds)
{
    // The form feed in the middle of the report is what splits it into two pages.
    const QString path = env_.writeFile(env_.root() + "/Report.out", "POLICY 100234   PAGE 1\r\n\fPOLICY 100234   PAGE 2\r\n");
    // The dash spelling of the switch is accepted as well as the slash.
    const Finished run = runViewer({"-p", path});
    EXPECT_EQ(run.status, 0) << run.errors.constData();
    const QString pdf = env_.printersFolder() + "/Office/Report.out.pdf";
    EXPECT_EQ(pdfPageCount(pdf), 2);
    const QStringList pages = pdfText(pdf).split(u'\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("POLICY 100234   PAGE 1"));
    EXPECT_TRUE(pages[1].contains("POLICY 100234   PAGE 2"));
}

TEST_F(PrintProgram, SlashPtPrintsOnTheNamedPrinterAWideFormLandscape)
{
    const QString path = env_.writeFile(env_.root() + "/Wide.zdm", kWideForm);
    const Finished run = runViewer({"/pt", path, "Wide", "any driver", "LPT1:"});
    EXPECT_EQ(run.status, 0) << run.errors.constData();
    ASSERT_EQ(printedFiles(env_), QStringList{"Wide/Wide.zdm.pdf"});
    EXPECT_EQ(pdfPageSize(env_.printersFolder() + "/Wide/Wide.zdm.pdf"), "792 x 612");
    EXPECT_TRUE(pdfText(env_.printersFolder() + "/Wide/Wide.zdm.pdf").contains("Across the sheet"));
}

struct FailedPrint {
    const char* name;
    QStringList parameters;  // "FORM" stands for a good form, "DAMAGED" for a damaged one, "ROOT" for the test's folder
    // The text is looked for inside the program's error output. "\\n" is the two characters
    // backslash and n, as the messages carry them, and "ROOT" in it is replaced as in the
    // parameters.
    const char* told;
    // When this is set, the printers folder is emptied before the run, leaving no printer at all.
    bool withoutPrinters = false;
};

// gtest uses this to name the case in its failure output.
void PrintTo(const FailedPrint& failed, std::ostream* out)
{
    *out << failed.name;
}

class PrintProgramFailure : public PrintProgram, public ::testing::WithParamInterface<FailedPrint> {};

TEST_P(PrintProgramFailure, PrintsNothingTellsWhyAndEndsWithOne)
{
    const QString form = env_.writeFile(env_.root() + "/Case.zdm", kWideForm);
    // The damaged form is cut off after an unclosed box, so its page and zdm elements are never
    // closed.
    const QString damaged = env_.writeFile(env_.root() + "/damaged.zdm", "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n<page>\n<box/>\n");
    if (GetParam().withoutPrinters) {
        // The folder is removed with everything in it and made again empty, so it holds no printer
        // folders.
        ASSERT_TRUE(QDir(env_.printersFolder()).removeRecursively() && QDir().mkpath(env_.printersFolder()));
    }
    QStringList parameters = GetParam().parameters;
    parameters.replaceInStrings("FORM", form).replaceInStrings("DAMAGED", damaged).replaceInStrings("ROOT", env_.root());
    const Finished run = runViewer(parameters);
    EXPECT_EQ(run.status, 1);
    // A substring match is used because the output may carry more text around the message.
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(GetParam().told).replace("ROOT", env_.root()).toUtf8())) << run.errors.constData();
    // A failed print leaves no file behind, not even a partial PDF.
    EXPECT_EQ(printedFiles(env_), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintProgramFailure,
    ::testing::Values(FailedPrint{"NoSuchPrinter", {"/pt", "FORM", "Nowhere", "driver", "port"}, "ZoViewerSvr: There is no printer named \"Nowhere\"."},
                      FailedPrint{"DamagedForm", {"/p", "DAMAGED"}, "ZoViewerSvr: Error opening form.\\n"},
                      FailedPrint{"MissingFile", {"/p", "ROOT/missing.zdm"}, "ZoViewerSvr: Error opening form.\\n"},
                      FailedPrint{"DamagedFormToAPrinter", {"/pt", "DAMAGED", "Office", "d", "p"}, "ZoViewerSvr: Error opening form.\\n"},
                      FailedPrint{"NoPrinterAtAll", {"/p", "FORM"}, "ZoViewerSvr: No printer is installed.", true},
                      FailedPrint{"NoFile", {"/p"}, "ZoViewerSvr: /p needs a file name"},
                      FailedPrint{"NoFileToAPrinter", {"/pt"}, "ZoViewerSvr: /pt needs a file name"},
                      FailedPrint{"AFolder", {"/p", "ROOT"}, "ZoViewerSvr: Error opening form.\\nROOT: not a regular file"},
                      FailedPrint{"ShellRequestToNoSuchPrinter", {"/dde", "/pt", "FORM", "Nowhere", "d", "p"},
                                  "ZoViewerSvr: There is no printer named \"Nowhere\"."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintProgram, TheShellsPrintRequestsPrintWithoutARunningInstance)
{
    const QString path = sampleForm(env_);
    // With no instance running, the process started for /dde handles both requests itself and
    // exits with 0.
    printByShellRequests(env_, path);
    EXPECT_EQ(pdfPageCount(env_.printersFolder() + "/Wide/sample-form.zdm.pdf"), 3);
}

namespace {

// The test's own program is the running instance.
class PrintBesideInstance : public ViewerFixture {
protected:
    void SetUp() override
    {
        // The printer folders are made before ViewerFixture::SetUp so that they already exist when
        // the fixture starts the program.
        for (const char* printer : {"Office", "Wide"})
            QDir(env_.printersFolder()).mkpath(printer);
        ViewerFixture::SetUp();
    }
};

}  // namespace

TEST_F(PrintBesideInstance, TheShellsPrintRequestsPrintInTheInstanceAndASecondStartsSlashPOnlyHandsOver)
{
    const QString path = sampleForm(env_);
    printByShellRequests(env_, path);
    // The document opened just to print is closed again, so no document is left open.
    EXPECT_TRUE(docTemplate().GetDocuments().empty()) << "a document opened to print is closed again";

    const Finished nowhere = runViewer({"/dde", "/pt", path, "Nowhere", "driver", "port"});
    EXPECT_EQ(nowhere.status, 1);
    // Inside the instance the error appears as a message box that is answered with OK, and the
    // status is still 1.
    EXPECT_EQ(ui::transcript(), QStringList{"ZoViewerSvr: There is no printer named \"Nowhere\". -> OK"});

    // Without /dde, a second start only hands the file to the running instance, which opens it and
    // prints nothing.
    const Finished second = runViewer({"/p", path});
    EXPECT_EQ(second.status, 0) << second.errors.constData();
    ASSERT_EQ(docTemplate().GetDocuments().size(), 1u) << "the file is handed over and opened";
    EXPECT_EQ(printedFiles(env_), (QStringList{"Office/sample-form.zdm.pdf", "Wide/sample-form.zdm.pdf"})) << "not printed";
}

TEST_F(PrintBesideInstance, APrintRequestForAnOpenDocumentPrintsItAndLeavesItOpenWithItsChanges)
{
    const QString path = sampleForm(env_);
    CZoViewerSvrDoc* document = open(path);
    ASSERT_NE(document, nullptr);
    // Clearing the input marks the document as modified and takes out the sample's values.
    RouteCommand(*viewOf(document), afx::ID_EDIT_CLEAR);
    ASSERT_TRUE(document->IsModified());
    const Finished print = runViewer({"/dde", "/p", path});
    EXPECT_EQ(print.status, 0) << print.errors.constData();
    EXPECT_EQ(printedFiles(env_), QStringList{"Office/sample-form.zdm.pdf"});
    ASSERT_EQ(docTemplate().GetDocuments().size(), 1u);
    EXPECT_TRUE(docTemplate().GetDocuments().front()->IsModified());
    // The PDF shows the cleared input and not the file on disk, since the text "Jane Doe" from the
    // sample is missing.
    EXPECT_FALSE(pdfText(env_.printersFolder() + "/Office/sample-form.zdm.pdf").contains("Jane Doe")) << "printed as it stands";
}

TEST_F(PrintBesideInstance, AJobThatFailsIsToldLeavesNoPdfAndEndsAPrintWithOne)
{
    const QString path = sampleForm(env_);
    ASSERT_NE(open(path), nullptr);
    // This builds the same request that /p would make and processes it in the test's own
    // application object.
    CCommandLineInfo request;
    request.m_nShellCommand = CCommandLineInfo::FilePrint;
    request.m_strFileName = path;
    {
        // The file size limit is 1500 bytes; writing the PDF hits it and fails with "File too
        // large". The limit ends with this block, so the second request below runs without it.
        testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, 1500);
        // ProcessShellCommand returns false even when a print works, so false does not mean
        // failure here; m_nExitCode shows the result.
        EXPECT_FALSE(app_.ProcessShellCommand(request));
    }
    EXPECT_EQ(app_.m_nExitCode, 1);
    // The message names the printer's folder followed by the system's error text.
    EXPECT_EQ(ui::transcript(), QStringList{"ZoViewerSvr: Printing on \"Office\" failed; nothing was printed.\\n" + env_.printersFolder()
                                            + "/Office: File too large -> OK"});
    EXPECT_EQ(printedFiles(env_), QStringList());

    // The same request is run again without the limit. It still returns false, but this time the
    // exit code is 0 and the PDF is written.
    EXPECT_FALSE(app_.ProcessShellCommand(request)) << "a print ends the program";
    EXPECT_EQ(app_.m_nExitCode, 0);
    EXPECT_EQ(printedFiles(env_), QStringList{"Office/sample-form.zdm.pdf"});
}
