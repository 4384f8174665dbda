/*
 * Tests CPrintDlg against a fake print component and the fake reports and forms from PrintFakes.
 * Each test sets the shared script, calls one dialog method, then compares the recorded call log
 * and the dialog's state. The fixture makes the Basement and Office printers, resets drives,
 * empties the log and script, and registers the fake component as JubPrint.QuorPrint, removing it
 * afterwards. Tests that remove it themselves fall back to the common dialog or the platform
 * printers. Covered are settings-text parsing, direct and dialog-driven report printing, context
 * ownership, the output folder StartPrint enters, to-file prompts and form printing.
 */
#include "batch/CPrintDlg.h"
#include "PrintFakes.h"

#include "components/common_dialog/CommonDialog.h"
#include "platform/fs/Drives.h"
#include "platform/print/DeviceContexts.h"
#include "platform/print/Printers.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"
#include "platform/testing/Tools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include <QDir>
#include <gtest/gtest.h>

using namespace print_fakes;
using testing_support::errorOf;

namespace {

class CPrintDlgTest : public ::testing::Test {
protected:
    // The Basement and Office folders under the printers folder are the printers the tests select;
    // the call log and script are shared by all fakes, so each test starts with them empty.
    CPrintDlgTest()
    {
        for (const char* name : {"Basement", "Office"})
            QDir(environment.printersFolder()).mkpath(name);
        fs::resetDrives();
        calls().clear();
        script() = Script {};
        installPrintComponent();
    }
    // Removing the registration keeps the fake component out of tests built after this one.
    ~CPrintDlgTest() override { com::unregisterBuiltinClass(QStringLiteral("JubPrint.QuorPrint")); }

    // PrintReports with the batch's arguments unless changed.
    struct Call {
        // Zero makes PrintReports find or ask for a printer itself; 501 is a context handed in by
        // the caller.
        qint32 hdc = 0;
        QVariant reports = QStringList {"3;Basic"};
        // Type 4 prints straight away; the dialog-mode tests switch this to 6.
        qint32 printType = 4;
        QString printerName;
        qint32 copies = 1;
        qint32 toFile = 0;
        QString docName = QStringLiteral("P1001");
        QString toFileName;
        qint32 collate = 0;
        // True leaves starting and ending the job to the caller.
        bool notStartEndDoc = false;
    };
    // Passes the fixture's report and every Call field by reference, so a test reads back what
    // PrintReports wrote, such as copies 0 coming back as 1.
    qint32 printReports(CPrintDlg& dialog, Call& call)
    {
        return dialog.PrintReports(call.hdc, &report, call.reports, call.printType, call.printerName, call.copies,
                                   call.toFile, call.docName, call.toFileName, call.collate, call.notStartEndDoc);
    }

    testing_support::TestEnvironment environment;
    FakeReport report;
};

// Expected outputs after parsing; -1 and "old" mean the output was left as it came in.
struct SettingsCase {
    const char* text;
    qint32 begin, end, copies, collate, toFile;
    const char* printer;
};

TEST_F(CPrintDlgTest, SettingsTextItemsAreReadAndAbsentOnesChangeNothing)
{
    // Items are "Name:value;" or "Flag;" and count only with their closing semicolon and exact
    // case, so "Copies:4" and the lower-case row change nothing. AllPages read after FromPage and
    // ToPage resets both to 0, an empty value is skipped, and text between items is ignored.
    const SettingsCase cases[] = {
        {"FromPage:2;ToPage:5;Copies:3;Collate;", 2, 5, 3, 1, -1, "old"},
        {"ToPage:5;FromPage:2;AllPages;Copies:2;", 0, 0, 2, -1, -1, "old"},
        {"xx PrinterName:Front Desk;yy ToFile;", -1, -1, -1, -1, 1, "Front Desk"},
        {"Copies:;PrinterName:", -1, -1, -1, -1, -1, "old"},
        {"Copies:4", -1, -1, -1, -1, -1, "old"},
        {"collate;toFile;COPIES:3;", -1, -1, -1, -1, -1, "old"},
        {"", -1, -1, -1, -1, -1, "old"},
    };
    for (const SettingsCase& item : cases) {
        CPrintDlg dialog;
        // Every output starts at -1 so that one left untouched shows up.
        qint32 begin = -1, end = -1, copies = -1, collate = -1, toFile = -1;
        QString printer = QStringLiteral("old");
        dialog.GetSelPrinterSetting(QString::fromLatin1(item.text), begin, end, copies, collate, toFile, printer);
        EXPECT_EQ(begin, item.begin) << item.text;
        EXPECT_EQ(end, item.end) << item.text;
        EXPECT_EQ(copies, item.copies) << item.text;
        EXPECT_EQ(collate, item.collate) << item.text;
        EXPECT_EQ(toFile, item.toFile) << item.text;
        EXPECT_EQ(printer, QString::fromLatin1(item.printer)) << item.text;
        // The dialog's Copies member follows the parsed value and stays 1 when no Copies item was
        // read.
        EXPECT_EQ(dialog.Copies(), item.copies == -1 ? 1 : item.copies) << "the member goes with the output";
    }
}

TEST_F(CPrintDlgTest, ASettingsNumberThatIsNoNumberOrAnOverlongTextRaises)
{
    CPrintDlg dialog;
    qint32 begin = 0, end = 0, copies = 0, collate = 0, toFile = 0;
    QString printer;
    // A value that is not a number raises error 13; a text of 32768 characters raises 6, while
    // 32767, the largest 16-bit signed value, passes.
    EXPECT_EQ(errorOf([&] { dialog.GetSelPrinterSetting("Copies:two;", begin, end, copies, collate, toFile, printer); }), 13);
    EXPECT_EQ(errorOf([&] { dialog.GetSelPrinterSetting(QString(32768, 'x'), begin, end, copies, collate, toFile, printer); }), 6);
    EXPECT_EQ(errorOf([&] { dialog.GetSelPrinterSetting(QString(32767, 'x'), begin, end, copies, collate, toFile, printer); }), 0);
}

TEST_F(CPrintDlgTest, TheBatchsDirectCallPrintsOneReportsPagesOnTheGivenContext)
{
    CPrintDlg dialog;
    Call call;
    call.hdc = 501;
    // Zero copies is raised to 1 and written back, and collate comes back as 1.
    call.copies = 0;
    call.printerName = QStringLiteral("Office");
    EXPECT_EQ(printReports(dialog, call), 1);
    EXPECT_EQ(call.collate, 1);
    EXPECT_EQ(call.copies, 1);
    // The page count of the one report, the job started on the given context under its name, one
    // print call for pages 1 to 4, then EndPrint.
    EXPECT_EQ(calls(), (QStringList {"GetTotalPageCount 3;Basic", "StartPrint 501 P1001 []",
                                     "PrintReportToDC 501 [3;Basic] 1 4 1 1 1 0 0 0 [] [Office]", "EndPrint 501 1"}));
    EXPECT_EQ(dialog.hdc(), 501);
    // The page range 1 to 4 comes from the fake's page count for the single report.
    EXPECT_EQ(dialog.FromPage(), 1);
    EXPECT_EQ(dialog.ToPage(), 4);
    EXPECT_EQ(dialog.Collate(), 1);
    EXPECT_EQ(dialog.PrinterName(), "Office");
}

TEST_F(CPrintDlgTest, SeveralOrNoReportsPrintEveryPageAndAnEmptyJobNameIsTheDefault)
{
    // Two reports and no reports both print every page, which shows as a page range of 0 0.
    for (const QStringList& reports : {QStringList {"3;Basic", "5;Summary"}, QStringList {}}) {
        calls().clear();
        CPrintDlg dialog;
        Call call;
        call.hdc = 501;
        call.reports = reports;
        // An empty job name is replaced by the default one and written back.
        call.docName.clear();
        // With toFile 0 the output file name is cleared, as the last check shows.
        call.toFileName = QStringLiteral("C:\\ignored.prn");
        EXPECT_EQ(printReports(dialog, call), 1);
        EXPECT_EQ(calls().value(0), "StartPrint 501 RO2RUruvud []");
        EXPECT_TRUE(calls().value(1).startsWith(QStringLiteral("PrintReportToDC 501 [%1] 0 0 ").arg(reports.join(','))))
            << calls().value(1).toStdString();
        EXPECT_EQ(call.docName, "RO2RUruvud");
        EXPECT_EQ(call.toFileName, "");
    }
}

TEST_F(CPrintDlgTest, WithoutAContextThePrinterIsMatchedByExactNameAndMadeCurrent)
{
    // Names match only in exact case: "office" and an empty name leave Basement current.
    const struct {
        const char* name;
        const char* current;
    } cases[] = {{"Office", "Office"}, {"office", "Basement"}, {"", "Basement"}};
    for (const auto& item : cases) {
        ASSERT_TRUE(print::setCurrentPrinter("Basement"));
        CPrintDlg dialog;
        Call call;
        call.printerName = QString::fromLatin1(item.name);
        EXPECT_EQ(printReports(dialog, call), 1);
        EXPECT_EQ(print::currentPrinterName(), item.current) << item.name;
        // The current printer's context is written back to the call and kept by the dialog.
        EXPECT_EQ(call.hdc, print::currentPrinterDC()) << item.name;
        EXPECT_EQ(dialog.hdc(), call.hdc);
    }
}

TEST_F(CPrintDlgTest, AnUndeliveredJobOrACancelledPrintIsNotPrinted)
{
    // A job the fake reports as not delivered returns 0 and does not mark a cancel.
    script().delivered = false;
    CPrintDlg undelivered;
    Call call;
    call.hdc = 501;
    EXPECT_EQ(printReports(undelivered, call), 0);
    EXPECT_FALSE(undelivered.Cancel());
    script().delivered = true;
    // A report that signals cancel also returns 0, but this time sets the dialog's Cancel.
    report.cancel = 1;
    CPrintDlg cancelled;
    EXPECT_EQ(printReports(cancelled, call), 0);
    EXPECT_TRUE(cancelled.Cancel());
}

TEST_F(CPrintDlgTest, ANotStartedJobPrintsNothing)
{
    // StartPrint giving job number 0 stops before any page and without EndPrint.
    script().jobNumber = 0;
    CPrintDlg dialog;
    Call call;
    call.hdc = 501;
    EXPECT_EQ(printReports(dialog, call), 0);
    EXPECT_EQ(calls(), (QStringList {"GetTotalPageCount 3;Basic", "StartPrint 501 P1001 []"}));
    calls().clear();
    // With the caller owning the job there is no StartPrint or EndPrint, leaving only the page
    // count and the print call.
    call.notStartEndDoc = true;
    EXPECT_EQ(printReports(dialog, call), 1);
    EXPECT_EQ(calls().size(), 2) << "the caller starts and ends the job";
}

TEST_F(CPrintDlgTest, DialogModeWithAContextDoesNothing)
{
    CPrintDlg dialog;
    Call call;
    call.hdc = 501;
    // Dialog mode 6 with a given context counts pages, prints nothing and keeps no context.
    call.printType = 6;
    EXPECT_EQ(printReports(dialog, call), 0);
    EXPECT_EQ(calls(), QStringList {"GetTotalPageCount 3;Basic"});
    EXPECT_EQ(dialog.hdc(), 0);
}

TEST_F(CPrintDlgTest, DialogModeTakesTheComponentsContextAndSettingsAndOwnsTheContext)
{
    // The fake printer dialog returns context 77, this settings text and flags 278.
    script().selectedDC = 77;
    script().settings = QStringLiteral("PrinterName:Office;FromPage:2;ToPage:3;Copies:2;ToFile;");
    script().flagsBack = 278;
    {
        CPrintDlg dialog;
        Call call;
        call.printType = 6;
        call.reports = QStringList {"3;Basic", "5;Summary"};
        call.toFile = 1;
        call.toFileName = QStringLiteral("C:\\out.prn");
        EXPECT_EQ(printReports(dialog, call), 1);
        // With two reports and to-file set, the dialog is asked with flags 316 and a page count of
        // 0, whereas one report gives 276 and 4 pages.
        EXPECT_EQ(calls().value(0), "GetPrinterSelInfo 316 0 0");
        EXPECT_EQ(calls().value(1), "StartPrint 77 P1001 [C:\\out.prn]");
        // Copies 2, the to-file flag and Office come from the settings text, not from the Call;
        // the pages still go as 0 0 for two reports, although the dialog's FromPage is 2.
        EXPECT_EQ(calls().value(2), "PrintReportToDC 77 [3;Basic,5;Summary] 0 0 2 1 1 0 0 1 [C:\\out.prn] [Office]");
        EXPECT_EQ(dialog.Flags(), 278);
        EXPECT_EQ(dialog.FromPage(), 2);
        EXPECT_EQ(call.printerName, "Office");
        // Emptying the log here leaves only what destroying the dialog records.
        calls().clear();
    }
    // A context the dialog made itself is deleted with the dialog.
    EXPECT_EQ(calls(), QStringList {"DeleteDC 77"});
}

TEST_F(CPrintDlgTest, ACancelledPrinterDialogPrintsNothing)
{
    // A "Cancel;" settings text ends the call right after the dialog, and here the dialog's Cancel
    // stays false.
    script().settings = QStringLiteral("Cancel;");
    CPrintDlg dialog;
    Call call;
    call.printType = 6;
    EXPECT_EQ(printReports(dialog, call), 0);
    EXPECT_EQ(calls(), (QStringList {"GetTotalPageCount 3;Basic", "GetPrinterSelInfo 276 4 0"}));
    EXPECT_FALSE(dialog.Cancel());
}

TEST_F(CPrintDlgTest, AnOwnedContextIsDeletedWhenReplacedButAGivenOneNever)
{
    script().selectedDC = 77;
    script().settings = QStringLiteral("PrinterName:Office;");
    CPrintDlg dialog;
    // CreateDC takes context 77 from the fake dialog and owns it.
    ASSERT_TRUE(dialog.CreateDC(276, 0, 0));
    // Attaching the context already held changes nothing, so the name from the dialog stays.
    dialog.AttachDC(77, "Other");
    EXPECT_EQ(dialog.PrinterName(), "Office") << "the same context changes nothing";
    calls().clear();
    // Replacing an owned context deletes it and takes the new name.
    dialog.AttachDC(501, "Given");
    EXPECT_EQ(calls(), QStringList {"DeleteDC 77"});
    EXPECT_EQ(dialog.PrinterName(), "Given");
    calls().clear();
    // A context handed in through AttachDC is not deleted when it is replaced.
    dialog.AttachDC(502, "Other");
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(CPrintDlgTest, CreateDcAsksForTheDefaultPrinterByFlagAndMarksACancel)
{
    CPrintDlg dialog;
    script().settings = QStringLiteral("Cancel;");
    // Flags 0x400 reach the dialog as 1280, which is 0x400 plus 256, with a last argument of 1; a
    // cancel returns false and sets Cancel.
    EXPECT_FALSE(dialog.CreateDC(0x400, 3, 0));
    EXPECT_EQ(calls().value(0), "GetPrinterSelInfo 1280 3 1");
    EXPECT_TRUE(dialog.Cancel());
    calls().clear();
    // A third argument of 1 has the same effect on the flags: 276 is sent as 1300, which is 276
    // plus 0x400.
    EXPECT_FALSE(dialog.CreateDC(276, 0, 1));
    EXPECT_EQ(calls().value(0), "GetPrinterSelInfo 1300 0 1");
}

TEST_F(CPrintDlgTest, StartPrintEntersTheOutputFolderAndEndPrintGoesBack)
{
    QDir(environment.drive('C')).mkpath("Work");
    // This is the starting folder that EndPrint and AbortPrint must restore.
    fs::changeFolder("C:\\Work");
    CPrintDlg dialog;
    dialog.AttachDC(501, "Office");
    QString job = QStringLiteral("Job");
    QString file = QStringLiteral("D:\\Cases\\2024\\case.pdf");
    // StartPrint creates an Output folder beside the file and makes that drive and folder current.
    EXPECT_EQ(dialog.StartPrint(job, file), 1);
    EXPECT_EQ(fs::currentDrive(), QChar('D'));
    EXPECT_EQ(fs::currentFolder(), "D:\\Cases\\2024\\Output");
    EXPECT_TRUE(QDir(QDir(environment.drive('D')).filePath("Cases/2024/Output")).exists());
    EXPECT_EQ(dialog.EndPrint(), 1);
    EXPECT_EQ(fs::currentDrive(), QChar('C'));
    EXPECT_EQ(fs::currentFolder(), "C:\\Work");
    // A bare file name uses the root of the current drive, giving C:\Output.
    QString bare = QStringLiteral("case.pdf");
    EXPECT_EQ(dialog.StartPrint(job, bare), 1);
    EXPECT_EQ(fs::currentFolder(), "C:\\Output");
    // AbortPrint returns 0 but restores the folder just as EndPrint does.
    EXPECT_EQ(dialog.AbortPrint(), 0);
    EXPECT_EQ(fs::currentFolder(), "C:\\Work");
    // A host path written with forward slashes is split at them to find its folder.
    QString hostFile = QDir(environment.drive('D')).filePath("host/deep/case.pdf");
    EXPECT_EQ(dialog.StartPrint(job, hostFile), 1);
    EXPECT_TRUE(QDir(QDir(environment.drive('D')).filePath("host/deep/Output")).exists()) << "a host path is split at / only";
    EXPECT_EQ(fs::currentFolder(QChar('D')), "D:\\host\\deep\\Output");
    EXPECT_EQ(dialog.EndPrint(), 1);
}

TEST_F(CPrintDlgTest, StartPrintAsksForAFileInToFileModeAndACancelGivesMinusOne)
{
    script().selectedDC = 77;
    // In to-file mode StartPrint asks for a file name with the PRN filter; the fake first returns
    // no name, so the result is -1.
    script().settings = QStringLiteral("PrinterName:Office;ToFile;");
    CPrintDlg dialog;
    ASSERT_TRUE(dialog.CreateDC(276, 0, 0));
    calls().clear();
    QString job = QStringLiteral("Job");
    QString file;
    EXPECT_EQ(dialog.StartPrint(job, file), -1);
    EXPECT_EQ(calls(), QStringList {"GetSaveFileName PRN"});
    script().saveFileName = QStringLiteral("C:\\chosen.prn");
    // With a name chosen, the job starts, the name is written back into file, and Cancel stays
    // false.
    EXPECT_EQ(dialog.StartPrint(job, file), 1);
    EXPECT_EQ(file, "C:\\chosen.prn");
    EXPECT_FALSE(dialog.Cancel());
}

TEST_F(CPrintDlgTest, WithoutAnyDialogTheSaveDialogSaysSoAndGivesNoName)
{
    // With no print component, StartPrint in to-file mode shows the message in the transcript and
    // returns -1.
    com::unregisterBuiltinClass(QStringLiteral("JubPrint.QuorPrint"));
    CPrintDlg dialog;
    dialog.AttachDC(501, "Office");
    qint32 begin = 0, end = 0, copies = 0, collate = 0, toFile = 0;
    QString printer;
    dialog.GetSelPrinterSetting("ToFile;", begin, end, copies, collate, toFile, printer);
    // The answerer dismisses every message, and the transcript records each one.
    ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
    QString job = QStringLiteral("Job");
    QString file;
    EXPECT_EQ(dialog.StartPrint(job, file), -1);
    EXPECT_EQ(ui::transcript(), QStringList {"KVBatch: Cannot create common file dialog box. -> OK"});
    ui::removeTestAnswerer();
}

TEST_F(CPrintDlgTest, FormsPrintWithBit30TheAddendumAndEveryCopy)
{
    // Two forms, of 2 pages and 1 page, are printed through the control.
    FakeFormControl control;
    FakeForm first("A", 2), second("B", 1);
    control.forms.forms = {&first, &second};
    CPrintDlg dialog;
    qint32 hdc = 501, from = 0, to = 0, copies = 2;
    QString addendum, jobName, outFile;
    bool startEnd = true;
    // Each copy prints the whole set of forms in order, so the log runs A B A B. Both page fields
    // carry bit 30, which is 1073741824.
    EXPECT_EQ(dialog.PrintForms(hdc, &control, nullptr, from, to, copies, true, addendum, startEnd, false, jobName, outFile), 1);
    EXPECT_EQ(calls(), (QStringList {"StartPrint 501 Form []",
                                     "PrintEntireForm A 501 1073741824 1073741824 [Addendum]",
                                     "PrintEntireForm B 501 1073741824 1073741824 [Addendum]",
                                     "PrintEntireForm A 501 1073741824 1073741824 [Addendum]",
                                     "PrintEntireForm B 501 1073741824 1073741824 [Addendum]", "EndPrint 501 1"}));
    calls().clear();
    // With neither a context nor a control, the form passed in directly is printed after asking
    // the dialog, which returns context 78 and three copies.
    script().selectedDC = 78;
    script().settings = QStringLiteral("PrinterName:Office;FromPage:2;ToPage:2;Copies:3;");
    script().flagsBack = 274;
    qint32 none = 0, from2 = 0, to2 = 0, copies2 = 1;
    bool startEnd2 = false;
    QString addendum2;
    EXPECT_EQ(dialog.PrintForms(none, nullptr, &first, from2, to2, copies2, false, addendum2, startEnd2, false, jobName, outFile), 1);
    // The start/end flag comes back true after the dialog was used.
    EXPECT_TRUE(startEnd2);
    EXPECT_EQ(calls().value(0), "GetPrinterSelInfo 274 2 0");
    // The copy count comes back as 3, taken from the settings text.
    EXPECT_EQ(copies2, 3);
    // Pages 2 to 2 show in the first field as 1073741826, which is bit 30 plus 2.
    EXPECT_EQ(calls().mid(2, 3), (QStringList(3, "PrintEntireForm A 78 1073741826 2 []")));
    EXPECT_EQ(calls().value(5), "EndPrint 78 1");
}

TEST_F(CPrintDlgTest, SelPrintReportsAsksThenPrintsWithTheChosenSettings)
{
    script().selectedDC = 79;
    script().settings = QStringLiteral("PrinterName:Office;FromPage:2;ToPage:3;Copies:2;Collate;");
    CPrintDlg dialog;
    QString doc, file = QStringLiteral("C:\\x.prn");
    // SelPrintReports counts pages, asks the dialog, then prints with its choices: pages 2 to 3, 2
    // copies, printer Office.
    EXPECT_EQ(dialog.SelPrintReports(&report, {3}, true, doc, file), 1);
    EXPECT_EQ(calls(), (QStringList {"GetTotalPageCount 3", "GetPrinterSelInfo 276 4 0", "StartPrint 79 RO2RUruvud []",
                                     "PrintReportToDC 79 [3] 2 3 2 1 1 0 0 0 [] [Office]", "EndPrint 79 1"}));
    calls().clear();
    QString doc2 = QStringLiteral("Mine");
    // PrintFromSettings reuses the chosen context and settings without asking again; with two
    // reports the pages go as 0 0.
    EXPECT_EQ(dialog.PrintFromSettings(&report, {3, 5}, doc2, file, false), 1);
    EXPECT_EQ(calls().value(1), "PrintReportToDC 79 [3,5] 0 0 2 1 1 0 0 0 [] [Office]");
}

TEST_F(CPrintDlgTest, WithoutAPrintComponentTheCommonDialogChoosesAndJobsRunOnThePlatform)
{
    // With neither the component nor the common dialog registered, CreateDC raises error 429.
    com::unregisterBuiltinClass(QStringLiteral("JubPrint.QuorPrint"));
    CPrintDlg noDialog;
    EXPECT_EQ(errorOf([&] { noDialog.CreateDC(276, 0, 0); }), 429);
    CommonDialog::registerBuiltin();
    bool cancel = false;
    // The answerer either rejects the Print form, or picks Office with collate ticked and presses
    // Enter.
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        if (cancel) {
            event.form->reject();
            return ui::Button::None;
        }
        event.form->findChild<QComboBox*>("printer")->setCurrentText("Office");
        event.form->findChild<QCheckBox*>("collate")->setChecked(true);
        ui::pressEnter(*event.form);
        return ui::Button::None;
    });
    CPrintDlg dialog;
    ASSERT_TRUE(dialog.CreateDC(276, 0, 0));
    // On the common-dialog path a ticked collate box comes back as 16.
    EXPECT_EQ(dialog.Collate(), 16);
    EXPECT_EQ(dialog.ToFile(), 0);
    EXPECT_EQ(print::deviceNameOf(dialog.hdc()), "Office");
    QString job = QStringLiteral("Fallback");
    QString file;
    // The job runs on the platform printer, which writes a one-page PDF named after the job into
    // the Office folder.
    ASSERT_EQ(dialog.StartPrint(job, file), 1);
    EXPECT_EQ(dialog.EndPrint(), 1);
    EXPECT_EQ(testing_support::pdfPageCount(QDir(environment.printersFolder()).filePath("Office/Fallback.pdf")), 1);
    cancel = true;
    // Rejecting the form returns false and sets Cancel.
    EXPECT_FALSE(dialog.CreateDC(276, 0, 0));
    EXPECT_TRUE(dialog.Cancel());
    EXPECT_EQ(ui::transcript(), (QStringList {"form Print", "form Print"}));
    ui::removeTestAnswerer();
    // Unregistering the common dialog keeps it out of tests built after this one.
    com::unregisterBuiltinClass(QStringLiteral("MSComDlg.CommonDialog"));
}

}  // namespace
