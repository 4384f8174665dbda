// A calculated case printed as the batch prints it: the real print component and report object,
// a printers folder holding "Office", and two copies.

#include "batch/CPrintDlg.h"

#include "components/product/tests/ProductSession.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace product_testing;

TEST(PrintedCase, TwoCopiesOfACaseLandInTheOfficePrintersFolderAsOnePdf)
{
    testing_support::TestEnvironment environment;
    // The printer named "Office" is a folder under the environment's printers folder; the test
    // looks for the printed file there.
    const QString office = environment.printersFolder() + QStringLiteral("/Office");
    ASSERT_TRUE(QDir().mkpath(office));
    registerProduct();
    com::registerLibrary(QStringLiteral(JUB_PRINT_LIBRARY), false);
    com::Object engine = createEngine();
    const Calculation calculation = calculate(engine.get(), caseDocument(CaseFacts {}));
    ASSERT_TRUE(calculation.reportObject);
    qint32 casePages = 0;
    // The call fills the second argument through the list, so count[1] is read back after it
    // returns.
    QVariantList count {QStringLiteral("3;Basic Illustration"), casePages};
    com::call(calculation.reportObject.get(), QStringLiteral("GetTotalPageCount"), count);
    casePages = count[1].toInt();
    ASSERT_GT(casePages, 0);

    {
        // The block ends the dialog's lifetime before the folder is listed.
        CPrintDlg dialog;
        qint32 hdc = 0, printType = 4, copies = 2, toFile = 0, collate = 0;
        QString printer = QStringLiteral("Office"), docName = QStringLiteral("P1"), toFileName;
        // A return of 1 is expected for a finished print of the one report.
        EXPECT_EQ(dialog.PrintReports(hdc, calculation.reportObject.get(), QStringList {"3;Basic Illustration"},
                                      printType, printer, copies, toFile, docName, toFileName, collate, false),
                  1);
    }

    // Hidden files are listed too, so a stray hidden file would also fail the single-entry check.
    const QStringList printed = QDir(office).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(printed, QStringList {QStringLiteral("P1.pdf")});
    // Copies are expected in one file: a 3-page case printed twice gives 6 pages.
    EXPECT_EQ(pdfPageCount(office + QStringLiteral("/P1.pdf")), 2 * casePages);
}
