/*
 * Drives print::askPrinter and print::askPrinterSetup through a test answerer that gets each
 * dialog form, finds its controls by object name, sets them, and then presses Enter or rejects the
 * form. Every test starts with two printer folders, "Basement" and "Office". ui::transcript()
 * records which forms were shown and how they ended.
 */
#include "platform/print/PrinterDialog.h"
#include "platform/print/Printers.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using testing_support::TestEnvironment;

namespace {

class PrinterDialogTest : public ::testing::Test {
protected:
    PrinterDialogTest()
    {
        for (const char* name : {"Basement", "Office"})
            QDir(environment.printersFolder()).mkpath(name);
    }
    // Removes any answerer the test installed once the test ends.
    ~PrinterDialogTest() override { ui::removeTestAnswerer(); }

    TestEnvironment environment;
};

TEST_F(PrinterDialogTest, TheChoiceIsWhatThePersonSetInTheDialog)
{
    QStringList listed;
    bool rangeEnabled = false;
    // Runs when the Print form opens. It records the listed printers and whether a page range can
    // be chosen, fills each control, and accepts the form with Enter.
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        QDialog& form = *event.form;
        auto* printer = form.findChild<QComboBox*>("printer");
        for (int i = 0; i < printer->count(); ++i)
            listed.append(printer->itemText(i));
        printer->setCurrentText("Office");
        rangeEnabled = form.findChild<QRadioButton*>("pageRange")->isEnabled();
        form.findChild<QRadioButton*>("pageRange")->setChecked(true);
        form.findChild<QSpinBox*>("fromPage")->setValue(2);
        form.findChild<QSpinBox*>("toPage")->setValue(9);
        form.findChild<QSpinBox*>("copies")->setValue(3);
        form.findChild<QCheckBox*>("collate")->setChecked(true);
        form.findChild<QCheckBox*>("printToFile")->setChecked(true);
        ui::pressEnter(form);
        return ui::Button::None;
    });
    // Four pages with a range allowed, so the toPage of 9 set in the form comes back as 4, the
    // last page.
    const auto choice = print::askPrinter({}, 4, true);
    ASSERT_TRUE(choice);
    EXPECT_EQ(listed, (QStringList {"Basement", "Office"}));
    EXPECT_TRUE(rangeEnabled);
    EXPECT_EQ(choice->deviceName, "Office");
    EXPECT_FALSE(choice->allPages);
    EXPECT_EQ(choice->fromPage, 2);
    EXPECT_EQ(choice->toPage, 4) << "the range ends at the last page there is";
    EXPECT_EQ(choice->copies, 3);
    EXPECT_TRUE(choice->collate);
    EXPECT_TRUE(choice->toFile);
    EXPECT_EQ(ui::transcript(), QStringList {"form Print"});
}

TEST_F(PrinterDialogTest, ACancelledDialogGivesNoChoiceAndWithoutARangeOnlyAllPagesCanBeChosen)
{
    bool rangeEnabled = true;
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        rangeEnabled = event.form->findChild<QRadioButton*>("pageRange")->isEnabled();
        event.form->reject();
        return ui::Button::None;
    });
    // With 0 pages and false, the page range control is disabled, and a rejected form gives no
    // choice.
    EXPECT_FALSE(print::askPrinter({}, 0, false));
    EXPECT_FALSE(rangeEnabled);
}

// No answerer is installed, so the dialog is taken as OK. The printer is Basement, the first in
// name order, and the initial copies of 2 are kept.
TEST_F(PrinterDialogTest, UnattendedTheDialogIsAnsweredAsOkWithTheCurrentPrinter)
{
    print::PrinterChoice initial;
    initial.copies = 2;
    const auto choice = print::askPrinter(initial, 0, true);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->deviceName, "Basement");
    EXPECT_TRUE(choice->allPages);
    EXPECT_EQ(choice->copies, 2);
    EXPECT_FALSE(choice->toFile);
}

TEST_F(PrinterDialogTest, WithoutPrintersThereIsNoDialog)
{
    // With the printers folder gone there are no printers, so neither dialog opens and the
    // transcript stays empty.
    QDir(environment.printersFolder()).removeRecursively();
    ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
    EXPECT_FALSE(print::askPrinter({}, 0, true));
    EXPECT_FALSE(print::askPrinterSetup());
    EXPECT_EQ(ui::transcript(), QStringList());
}

TEST_F(PrinterDialogTest, PrintSetupOffersOnlyThePrinterWithTheCurrentOneChosen)
{
    ASSERT_TRUE(print::setCurrentPrinter("Office"));
    QString preselected;
    int controls = 0;
    // Enter is pressed only when Office was preselected. The second call, with Basement current,
    // therefore leaves the form open, and it is rejected.
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        auto* printer = event.form->findChild<QComboBox*>("printer");
        preselected = printer->currentText();
        // Counts spin boxes and check boxes; the setup form has none, only the printer list.
        controls = int(event.form->findChildren<QSpinBox*>().size() + event.form->findChildren<QCheckBox*>().size());
        printer->setCurrentText("Basement");
        if (preselected == "Office")
            ui::pressEnter(*event.form);
        return ui::Button::None;
    });
    EXPECT_EQ(print::askPrinterSetup(), std::optional<QString>("Basement"));
    EXPECT_EQ(preselected, "Office");
    EXPECT_EQ(controls, 0);
    ASSERT_TRUE(print::setCurrentPrinter("Basement"));
    EXPECT_EQ(print::askPrinterSetup(), std::nullopt) << "a dialog left open is cancelled";
    EXPECT_EQ(ui::transcript(), (QStringList {"form Print Setup", "form Print Setup -> left open, rejected"}));
}

}  // namespace
