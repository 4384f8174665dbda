/*
 * Runs the print component through the COM layer against a test environment. Each test gets two
 * printer folders, registers the library and creates the object by its ProgId. The helpers wrap
 * GetPrinterSelInfo, StartPrint and EndPrint/AbortPrint, and read the by-reference results back
 * out of the argument list. The tests follow a device context from selection through jobs to
 * DeleteDC. They check the settings text, the returned flags and the files each job leaves in a
 * printer folder or on a drive.
 */
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/testing/Tools.h"

#include <QDir>
#include <gtest/gtest.h>

using testing_support::pdfPageCount;
using testing_support::TestEnvironment;

namespace {

class QuorPrintTest : public ::testing::Test {
protected:
    QuorPrintTest()
    {
        // The folders are made before the library is registered; the tests expect "Basement" to be
        // the printer taken unattended.
        for (const char* name : {"Basement", "Office"})
            QDir(environment.printersFolder()).mkpath(name);
        com::registerLibrary(QStringLiteral(JUB_PRINT_LIBRARY), false);
        component = com::createObject("JubPrint.QuorPrint");
    }

    struct Selection {
        qint32 hdc = 0;
        QString settings;
        qint32 flags = 0;
    };
    Selection select(qint32 flags, qint32 pageCount, qint32 defaultPrinter)
    {
        // The call writes the settings text and flags back into `args`, which is why they are read
        // from `args` afterwards rather than from locals.
        QVariantList args {QString(), flags, pageCount, defaultPrinter};
        const qint32 hdc = com::call(component.get(), "GetPrinterSelInfo", args).toInt();
        return {hdc, args[0].toString(), args[1].toInt()};
    }
    qint32 startPrint(qint32 hdc, const QString& jobName, const QString& outputFile = {})
    {
        return com::call(component.get(), "StartPrint", QVariantList {hdc, jobName, outputFile}).toInt();
    }
    // `name` picks EndPrint or AbortPrint, since both take the same context and job arguments.
    bool endPrint(const char* name, qint32 hdc, qint32 job)
    {
        return com::call(component.get(), name, QVariantList {hdc, job}).toBool();
    }
    QString folder(const char* printer) const { return QDir(environment.printersFolder()).filePath(printer); }

    TestEnvironment environment;
    com::Object component;
};

TEST_F(QuorPrintTest, TheRegisteredLibraryServesTheClassUnderItsOwnClassId)
{
    EXPECT_TRUE(component);
    EXPECT_TRUE(com::createObject("{D45102A2-DE21-4AEB-ADF0-A5A613D6D523}"));
}

TEST_F(QuorPrintTest, UnattendedTheDialogTakesTheDefaultPrinterAndDescribesTheChoice)
{
    // 276 holds the collate bit 16, so the text ends with "Collate;" and the same flags come back.
    const Selection chosen = select(276, 0, 0);
    EXPECT_NE(chosen.hdc, 0);
    EXPECT_EQ(chosen.settings, "PrinterName:Basement;AllPages;Copies:1;Collate;");
    EXPECT_EQ(chosen.flags, 276);
    // Adding print-to-file (32) and page range (2) with a page count of 3 yields the range 1 to 3
    // and "ToFile;", on a context distinct from the first.
    const Selection toFile = select(276 | 32 | 2, 3, 0);
    EXPECT_EQ(toFile.settings, "PrinterName:Basement;FromPage:1;ToPage:3;Copies:1;Collate;ToFile;");
    EXPECT_EQ(toFile.flags, 276 | 32 | 2);
    EXPECT_NE(toFile.hdc, chosen.hdc);
}

TEST_F(QuorPrintTest, TheDefaultPrinterIsTakenWithoutAskingByFlagOrArgument)
{
    // Asked, the page range flag would come back as a range of the five pages.
    EXPECT_EQ(select(0x102, 5, 0).settings, "PrinterName:Basement;FromPage:1;ToPage:5;Copies:1;");
    // Either the flag 0x400 or a nonzero defaultPrinter skips the dialog, and the range flag then
    // yields "AllPages;" instead.
    for (const auto& [flags, defaultPrinter] : {std::pair {0x502, 0}, std::pair {0x102, 1}}) {
        const Selection chosen = select(flags, 5, defaultPrinter);
        EXPECT_NE(chosen.hdc, 0);
        EXPECT_EQ(chosen.settings, "PrinterName:Basement;AllPages;Copies:1;") << flags;
    }
}

TEST_F(QuorPrintTest, WithoutPrintersNothingIsChosenAndTheTextSaysCancel)
{
    // With no printers folder there is nothing to choose, so the call acts as if cancelled.
    QDir(environment.printersFolder()).removeRecursively();
    const Selection chosen = select(276, 0, 0);
    EXPECT_EQ(chosen.hdc, 0);
    EXPECT_EQ(chosen.settings, "Cancel;");
}

TEST_F(QuorPrintTest, AJobOnTheChosenContextIsDeliveredIntoThePrintersFolder)
{
    const qint32 hdc = select(276, 0, 0).hdc;
    const qint32 job = startPrint(hdc, "P1001");
    ASSERT_NE(job, 0);
    EXPECT_TRUE(endPrint("EndPrint", hdc, job));
    EXPECT_EQ(pdfPageCount(QDir(folder("Basement")).filePath("P1001.pdf")), 1);
    const qint32 aborted = startPrint(hdc, "P1002");
    ASSERT_NE(aborted, 0);
    endPrint("AbortPrint", hdc, aborted);
    // Hidden files are listed too, so a leftover partial file of the aborted job would also fail
    // this check.
    EXPECT_EQ(QDir(folder("Basement")).entryList(QDir::Files | QDir::Hidden), QStringList {"P1001.pdf"});
    EXPECT_TRUE(com::call(component.get(), "DeleteDC", QVariantList {hdc}).toBool());
    // Once deleted, the context can no longer start a job, so 0 comes back.
    EXPECT_EQ(startPrint(hdc, "P1003"), 0);
}

TEST_F(QuorPrintTest, APrintToFileJobWritesTheGivenFile)
{
    const qint32 hdc = select(276, 0, 0).hdc;
    const qint32 job = startPrint(hdc, "P1001", "C:\\case.prn");
    ASSERT_NE(job, 0);
    EXPECT_TRUE(endPrint("EndPrint", hdc, job));
    // The Windows-style path lands in the environment's folder for drive C, and the printer folder
    // stays empty.
    EXPECT_EQ(pdfPageCount(QDir(environment.drive('C')).filePath("case.prn")), 1);
    EXPECT_EQ(QDir(folder("Basement")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(QuorPrintTest, UnattendedTheSaveDialogGivesNoName)
{
    QVariantList args {QString("PRN")};
    // Unattended, the dialog answers as if cancelled.
    EXPECT_EQ(com::call(component.get(), "GetSaveFileName", args).toString(), "");
}

}  // namespace
