/*
 * Checks how print::printers() is built from the subfolders of the test environment's printers
 * folder, and how the current printer and its device context follow that list. Also checks that
 * without that folder the print system's own printers are listed. Tests add printer folders with
 * addPrinters before asking.
 */
#include "platform/print/DeviceContexts.h"
#include "platform/print/Printers.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

using testing_support::TestEnvironment;

namespace {

class PrintersTest : public ::testing::Test {
protected:
    void addPrinters(const QStringList& names)
    {
        for (const QString& name : names)
            QDir(environment.printersFolder()).mkpath(name);
    }

    QStringList deviceNames()
    {
        QStringList names;
        for (const print::Printer& printer : print::printers())
            names.append(printer.deviceName);
        return names;
    }

    TestEnvironment environment;
};

TEST_F(PrintersTest, AFoldersSubFoldersAreThePrintersInNameOrderTheFirstTheDefault)
{
    // The dot-named folder and the plain file are not printers. The rest come sorted by name, not
    // by creation order, and the first, Basement, is the default.
    addPrinters({"Office", "Basement", "Lobby", ".hidden"});
    environment.writeFile(QDir(environment.printersFolder()).filePath("Annex.pdf"), "not a printer");
    EXPECT_EQ(deviceNames(), (QStringList {"Basement", "Lobby", "Office"}));
    EXPECT_EQ(print::defaultPrinterName(), "Basement");
    EXPECT_EQ(print::printers().first().folder, QDir(environment.printersFolder()).filePath("Basement"));
}

TEST_F(PrintersTest, TheCurrentPrinterStartsAsTheDefaultAndChangesOnlyToAnExactName)
{
    addPrinters({"Basement", "Office"});
    EXPECT_EQ(print::currentPrinterName(), "Basement");
    // Names must match exactly: "office" differs in case, so the call fails and Basement stays
    // current.
    EXPECT_FALSE(print::setCurrentPrinter("office"));
    EXPECT_EQ(print::currentPrinterName(), "Basement");
    EXPECT_TRUE(print::setCurrentPrinter("Office"));
    EXPECT_EQ(print::currentPrinterName(), "Office");
}

TEST_F(PrintersTest, TheCurrentPrintersContextStaysTheSameAndCannotBeDeleted)
{
    addPrinters({"Basement", "Office"});
    // The context is nonzero, repeated calls give it back unchanged, and deleteDC refuses it.
    // Changing the printer gives a different context.
    const qint32 basement = print::currentPrinterDC();
    EXPECT_NE(basement, 0);
    EXPECT_EQ(print::currentPrinterDC(), basement);
    EXPECT_EQ(print::deviceNameOf(basement), "Basement");
    EXPECT_FALSE(print::deleteDC(basement));
    ASSERT_TRUE(print::setCurrentPrinter("Office"));
    const qint32 office = print::currentPrinterDC();
    EXPECT_NE(office, basement);
    EXPECT_EQ(print::deviceNameOf(office), "Office");
}

TEST_F(PrintersTest, AGonePrinterIsReplacedByTheDefault)
{
    addPrinters({"Basement", "Office"});
    ASSERT_TRUE(print::setCurrentPrinter("Office"));
    // Once Office's folder is gone, the current name falls back to the default, Basement.
    ASSERT_TRUE(QDir(QDir(environment.printersFolder()).filePath("Office")).removeRecursively());
    EXPECT_EQ(print::currentPrinterName(), "Basement");
}

TEST_F(PrintersTest, WithoutPrintersThereIsNoCurrentPrinterAndNoContext)
{
    // No folders were added, so there is no printer, the current name is empty, and both context
    // calls give 0.
    EXPECT_TRUE(print::printers().isEmpty());
    EXPECT_EQ(print::currentPrinterName(), "");
    EXPECT_EQ(print::currentPrinterDC(), 0);
    EXPECT_EQ(print::createDC("Office"), 0);
}

TEST_F(PrintersTest, WithoutAPrintersFolderThePrintSystemsPrintersAreListed)
{
    // Needs lpstat. With the folder variable unset, the list matches QPrinterInfo. The default is
    // the system's, or the first listed when the system has none, and no listed printer is a
    // folder.
    if (QStandardPaths::findExecutable("lpstat").isEmpty())
        GTEST_SKIP() << "no print system (lpstat) on this machine";
    qunsetenv("TANDREL_PRINTERS_DIR");
    EXPECT_EQ(deviceNames(), QPrinterInfo::availablePrinterNames());
    const QString expected = QPrinterInfo::defaultPrinterName().isEmpty() && !deviceNames().isEmpty()
                                 ? deviceNames().first()
                                 : QPrinterInfo::defaultPrinterName();
    EXPECT_EQ(print::defaultPrinterName(), expected);
    for (const print::Printer& printer : print::printers())
        EXPECT_FALSE(printer.isFolder()) << printer.deviceName.toStdString();
}

}  // namespace
