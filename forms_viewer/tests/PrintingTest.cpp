// Printing from the view against a recording forms library and recording device contexts: the
// calls and their order, the print dialog and its choices, the Printing box's Cancel, Print
// Setup, and what is told when nothing can be printed.

#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CPrintInfo.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/tests/RecordingPrinterDC.h"
#include "forms_viewer/tests/ViewerFixture.h"
#include "platform/print/Printers.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// library_ is declared before printers_, so it is constructed before printers_ takes it by
// reference and destroyed after printers_ removes the context factory.
class Printing : public ViewerFixture {
protected:
    // A form of that many pages open in a view; the calls so far are taken.
    CZoViewerSvrView& openForm(std::uint16_t pages)
    {
        // The count is set before the form opens, and every later page count query answers with
        // it.
        library_.pageCount = pages;
        CZoViewerSvrDoc* document = open("/forms/Case.zdm");
        EXPECT_NE(document, nullptr);
        // This takes away the calls made while opening, so a test sees only the calls made while
        // printing.
        library_.take();
        return *viewOf(document);
    }
    static bool printDirect(CZoViewerSvrView& view, const QString& printer = {})
    {
        // Passing true prints without the Print dialog. An empty printer name uses the current
        // printer, which is the one Print Setup chose. The result is false when nothing is
        // delivered: on a cancel, a failed job, a form with no pages or a missing printer.
        return static_cast<CView&>(view).OnFilePrint(true, printer);
    }
    // The pages that reached the library, in order.
    QStringList printedPages()
    {
        // Taking the list also throws away the calls that are not pages.
        return library_.take().filter("ufPrintPage");
    }
    // An answer for the print dialog: the choice made, then OK.
    static std::function<void(QDialog&)> choose(std::function<void(QDialog&)> choice)
    {
        return [choice](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Print");
            choice(dialog);
            // Pressing Enter accepts the dialog as OK does.
            ui::pressEnter(dialog);
        };
    }
    static std::function<void(QDialog&)> pressOk()
    {
        return choose([](QDialog&) {});
    }
    static void setRange(QDialog& dialog, int from, int to)
    {
        // The page range radio button is chosen before the spin boxes are set.
        dialog.findChild<QRadioButton*>("pageRange")->setChecked(true);
        dialog.findChild<QSpinBox*>("fromPage")->setValue(from);
        dialog.findChild<QSpinBox*>("toPage")->setValue(to);
    }

    RecordingFormsLibrary library_;
    RecordingPrinters printers_{env_, library_, {"Office", "Wide"}};
};

TEST_F(Printing, TheDialogThenEachPageThroughTheLoopInOrder)
{
    CZoViewerSvrView& view = openForm(2);
    answerForms({pressOk()});
    ASSERT_TRUE(RouteCommand(view, afx::ID_FILE_PRINT));
    EXPECT_EQ(ui::transcript(), QStringList{"form Print"});
    // The page count is read before the dialog. The context is created, its orientation set and
    // the print rectangle read before StartDoc. Each page has its own StartPage and EndPage, and
    // DeleteDC comes last.
    EXPECT_EQ(library_.take(),
              (QStringList{"ufGetPageCount 100", "CreateDC Office", "ufGetPageSize 100", "ResetDC portrait",
                           "ufGetPrintRect 100", "StartDoc Case.zdm", "StartPage", "ufPrintPage 100 1", "EndPage",
                           "StartPage", "ufPrintPage 100 2", "EndPage", "EndDoc", "DeleteDC"}));
}

TEST_F(Printing, PrintIsReachedFromTheMenusKeysToolbarAndTheHostsPrintCommand)
{
    CZoViewerSvrView& view = openForm(1);
    CMDIFrameWnd& main = *app_.m_pMainWnd;
    EXPECT_TRUE(IsCommandEnabled(main, afx::ID_FILE_PRINT));
    EXPECT_TRUE(IsCommandEnabled(main, afx::ID_FILE_PRINT_SETUP));
    // The command is disabled because the viewer has no print preview.
    EXPECT_FALSE(IsCommandEnabled(main, afx::ID_FILE_PRINT_PREVIEW)) << "no preview";
    bool ctrlP = false;
    for (const Accelerator& accelerator : res::accelerators())
        ctrlP = ctrlP || (accelerator.key == QKeySequence(Qt::CTRL | Qt::Key_P) && accelerator.id == afx::ID_FILE_PRINT);
    EXPECT_TRUE(ctrlP);
    for (const unsigned toolBar : {res::IDR_MAINFRAME, res::IDR_SRVR_INPLACE}) {
        const std::vector<ToolButton> buttons = res::toolBar(toolBar);
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const ToolButton& button) { return button.id == afx::ID_FILE_PRINT; }))
            << "toolbar " << toolBar;
    }

    answerForms({pressOk()});
    main.OnMenuCommand(afx::ID_FILE_PRINT);
    EXPECT_EQ(printedPages(), QStringList{"ufPrintPage 100 1"});

    answerForms({pressOk()});
    // The host's print command with a null command group goes through the same Print dialog.
    EXPECT_EQ(view.GetDocument()->ExecOleCommand(nullptr, OLECMDID_PRINT, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(printedPages(), QStringList{"ufPrintPage 100 1"});
    EXPECT_EQ(ui::transcript(), (QStringList{"form Print", "form Print"}));
    const QUuid otherGroup = QUuid::createUuid();
    // A command group other than null is not supported.
    EXPECT_EQ(view.GetDocument()->ExecOleCommand(&otherGroup, OLECMDID_PRINT, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
}

struct OrientationCase {
    const char* name;
    double width;
    double height;
    const char* reset;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class PageOrientation : public Printing, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(PageOrientation, LandscapeOnlyWhenThePageIsWiderThanHigh)
{
    CZoViewerSvrView& view = openForm(1);
    library_.pageWidth = GetParam().width;
    library_.pageHeight = GetParam().height;
    ASSERT_TRUE(RouteCommand(view, afx::ID_FILE_PRINT_DIRECT));
    const QStringList calls = library_.take();
    // The calls from index 2 follow ufGetPageCount and CreateDC.
    EXPECT_EQ(calls.mid(2, 3), (QStringList{"ufGetPageSize 100", GetParam().reset, "ufGetPrintRect 100"}));
    EXPECT_LT(calls.indexOf(GetParam().reset), calls.indexOf("StartDoc Case.zdm"));
    EXPECT_TRUE(ui::transcript().isEmpty()) << "no dialog";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageOrientation,
                         ::testing::Values(OrientationCase{"Wider", 11, 8.5, "ResetDC landscape"},
                                           OrientationCase{"Square", 8.5, 8.5, "ResetDC portrait"},
                                           OrientationCase{"Higher", 8.5, 11, "ResetDC portrait"},
                                           OrientationCase{"JustWider", 8.51, 8.5, "ResetDC landscape"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Printing, TheDialogsLastPageIsThePageCountsLow16Bits)
{
    CPrintInfo info;
    // Only the low 16 bits are kept: 0x10003 gives 3 and 0x10001 gives 1.
    info.SetMaxPage(0x10003);
    EXPECT_EQ(info.GetMaxPage(), 3u);
    info.SetMinPage(0x10001);
    EXPECT_EQ(info.GetMinPage(), 1u);

    CZoViewerSvrView& view = openForm(65535);
    int lastPage = 0;
    // This answer does not press OK, so the dialog is left open, which cancels the print.
    answerForms({[&](QDialog& dialog) { lastPage = dialog.findChild<QSpinBox*>("toPage")->maximum(); }});
    RouteCommand(view, afx::ID_FILE_PRINT);
    EXPECT_EQ(lastPage, 65535);
    EXPECT_EQ(printedPages(), QStringList()) << "the dialog was left open, which cancels it";
}

TEST_F(Printing, ARangePrintsOnlyItsPagesAndTheLoopsPageIs16Bits)
{
    CZoViewerSvrView& view = openForm(5);
    answerForms({choose([](QDialog& dialog) { setRange(dialog, 2, 4); })});
    RouteCommand(view, afx::ID_FILE_PRINT);
    // A range from 2 to 4 prints exactly those three pages, in order.
    EXPECT_EQ(printedPages(), (QStringList{"ufPrintPage 100 2", "ufPrintPage 100 3", "ufPrintPage 100 4"}));

    openForm(65535);
    answerForms({choose([](QDialog& dialog) { setRange(dialog, 65535, 65535); })});
    // The library reports 65535 pages for every handle, so the front document prints the same
    // whichever of the two open forms it is.
    RouteCommand(*viewOf(docTemplate().GetDocuments().front().get()), afx::ID_FILE_PRINT);
    // The page is printed only once, so the loop stops at 65535 rather than wrapping around to 0.
    EXPECT_EQ(printedPages(), QStringList{"ufPrintPage 100 65535"});
}

struct CopiesCase {
    bool collate;
    QStringList pages;
};

void PrintTo(const CopiesCase& c, std::ostream* os) { *os << (c.collate ? "collated" : "not collated"); }

class Copies : public Printing, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(Copies, EachCopyInTurnWhenCollatedElseEachPageSoManyTimes)
{
    CZoViewerSvrView& view = openForm(2);
    answerForms({choose([](QDialog& dialog) {
        dialog.findChild<QSpinBox*>("copies")->setValue(2);
        dialog.findChild<QCheckBox*>("collate")->setChecked(GetParam().collate);
    })});
    RouteCommand(view, afx::ID_FILE_PRINT);
    const QStringList calls = library_.take();
    EXPECT_EQ(calls.filter("ufPrintPage"), GetParam().pages);
    EXPECT_EQ(calls.filter("StartDoc").size(), 1) << "one job";
}

INSTANTIATE_TEST_SUITE_P(Collation, Copies,
                         ::testing::Values(CopiesCase{true, {"ufPrintPage 100 1", "ufPrintPage 100 2", "ufPrintPage 100 1", "ufPrintPage 100 2"}},
                                           CopiesCase{false, {"ufPrintPage 100 1", "ufPrintPage 100 1", "ufPrintPage 100 2", "ufPrintPage 100 2"}}),
                         [](const auto& info) { return std::string(info.param.collate ? "Collated" : "NotCollated"); });

TEST_F(Printing, AFormWithoutPagesStartsNoJob)
{
    CZoViewerSvrView& view = openForm(0);
    EXPECT_FALSE(printDirect(view));
    const QStringList calls = library_.take();
    // With no pages, the context is still created and set up, but no job is started. Nothing is
    // told, and the call returns false.
    EXPECT_EQ(calls, (QStringList{"ufGetPageCount 100", "CreateDC Office", "ufGetPageSize 100", "ResetDC portrait",
                                  "ufGetPrintRect 100", "DeleteDC"}));
    EXPECT_TRUE(ui::transcript().isEmpty());
}

TEST_F(Printing, ACancelledDialogPrintsNothingAndTheMainWindowIsEnabledAgain)
{
    CZoViewerSvrView& view = openForm(3);
    // As a host leaves it while the object is active in its window.
    app_.m_pMainWnd->setEnabled(false);
    answerForms({[](QDialog& dialog) { dialog.reject(); }});
    ASSERT_TRUE(RouteCommand(view, afx::ID_FILE_PRINT));
    // Only the page count is read, so no context is created before the dialog is answered.
    EXPECT_EQ(library_.take(), QStringList{"ufGetPageCount 100"});
    EXPECT_TRUE(app_.m_pMainWnd->isEnabled());
    EXPECT_EQ(ui::transcript(), QStringList{"form Print"});
}

TEST_F(Printing, CancelInThePrintingBoxStopsAfterThePageAndDropsTheJob)
{
    CZoViewerSvrView& view = openForm(3);
    bool mainWindowEnabledWhilePrinting = true;
    library_.onPrintPage = [&](std::uint32_t page) {
        // The flag stays true only if the main window was enabled at every page; the test expects
        // it to have been disabled.
        mainWindowEnabledWhilePrinting = mainWindowEnabledWhilePrinting && app_.m_pMainWnd->isEnabled();
        if (page != 2)
            return;
        QDialog* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            box = widget->objectName() == "printing" && widget->isVisible() ? qobject_cast<QDialog*>(widget) : box;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Printing");
        box->findChild<QPushButton*>("cancel")->click();
    };
    EXPECT_FALSE(printDirect(view));
    const QStringList calls = library_.take();
    // Page 2 is allowed to finish, page 3 never starts, and the job is aborted rather than ended.
    EXPECT_EQ(calls.filter("ufPrintPage"), (QStringList{"ufPrintPage 100 1", "ufPrintPage 100 2"}));
    EXPECT_TRUE(calls.contains("AbortDoc"));
    EXPECT_FALSE(calls.contains("EndDoc"));
    EXPECT_FALSE(mainWindowEnabledWhilePrinting);
    EXPECT_TRUE(app_.m_pMainWnd->isEnabled());
    EXPECT_TRUE(ui::transcript().isEmpty()) << "a cancel is not reported";
}

TEST_F(Printing, AJobThatIsNotDeliveredIsReported)
{
    // This replaces the fixture's context factory with one whose EndDoc fails on Office. The
    // message that is told then carries that context's GetJobError text.
    RecordingPrinterDC::install(library_, "Office");
    CZoViewerSvrView& view = openForm(1);
    EXPECT_FALSE(printDirect(view));
    EXPECT_TRUE(library_.take().contains("EndDoc"));
    EXPECT_EQ(ui::transcript(),
              QStringList{"ZoViewerSvr: Printing on \"Office\" failed; nothing was printed.\\n/printers/Office/Case.zdm.pdf: the reason -> OK"});
    // Wide is still delivered, because only Office was made to fail.
    EXPECT_TRUE(printDirect(view, "Wide"));
}

TEST_F(Printing, DirectPrintingTakesTheNamedPrinterAndTellsOneThatIsMissing)
{
    CZoViewerSvrView& view = openForm(1);
    EXPECT_TRUE(printDirect(view, "Wide"));
    EXPECT_TRUE(library_.take().contains("CreateDC Wide"));
    EXPECT_FALSE(printDirect(view, "Nowhere"));
    // For a printer that does not exist, only the page count is read and no context is created.
    EXPECT_EQ(library_.take(), QStringList{"ufGetPageCount 100"});
    EXPECT_FALSE(printDirect(view, "wide")) << "names are exact";
    EXPECT_EQ(ui::transcript(), (QStringList{"ZoViewerSvr: There is no printer named \"Nowhere\". -> OK",
                                             "ZoViewerSvr: There is no printer named \"wide\". -> OK"}));
}

TEST_F(Printing, WithoutAnyPrinterNothingPrintsAndTheUserIsTold)
{
    CZoViewerSvrView& view = openForm(1);
    for (const char* printer : {"Office", "Wide"})
        ASSERT_TRUE(QDir(env_.printersFolder()).rmdir(printer));
    EXPECT_FALSE(printDirect(view));
    RouteCommand(view, afx::ID_FILE_PRINT);
    RouteCommand(*app_.m_pMainWnd, afx::ID_FILE_PRINT_SETUP);
    EXPECT_EQ(library_.take().filter("DC"), QStringList());
    // The direct print, the dialog print and Print Setup each tell the same message once, and none
    // of them touches a context.
    EXPECT_EQ(ui::transcript(), QStringList(3, "ZoViewerSvr: No printer is installed. -> OK"));
}

TEST_F(Printing, PrintSetupChoosesThePrinterOfLaterPrints)
{
    CZoViewerSvrView& view = openForm(1);
    EXPECT_EQ(print::currentPrinterName(), "Office") << "the default at start";
    answerForms({[](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Print Setup");
        dialog.findChild<QComboBox*>("printer")->setCurrentText("Wide");
        ui::pressEnter(dialog);
    }});
    ASSERT_TRUE(RouteCommand(*app_.m_pMainWnd, afx::ID_FILE_PRINT_SETUP));
    EXPECT_EQ(print::currentPrinterName(), "Wide");
    EXPECT_TRUE(printDirect(view));
    // The later direct print has no printer name, so it goes to the printer chosen in Setup.
    EXPECT_TRUE(library_.take().contains("CreateDC Wide"));

    QString preselected;
    answerForms({[&](QDialog& dialog) {
        preselected = dialog.findChild<QComboBox*>("printer")->currentText();
        dialog.findChild<QComboBox*>("printer")->setCurrentText("Office");
        dialog.reject();
    }});
    RouteCommand(*app_.m_pMainWnd, afx::ID_FILE_PRINT_SETUP);
    EXPECT_EQ(print::currentPrinterName(), "Wide") << "a cancelled setup changes nothing";
    // The Setup dialog opens on the current printer.
    EXPECT_EQ(preselected, "Wide");
}

TEST_F(Printing, PrintToFileWritesTheChosenFileAndACancelledNamePrintsNothing)
{
    CZoViewerSvrView& view = openForm(1);
    const QString file = env_.root() + "/case.pdf";
    answerForms({choose([](QDialog& dialog) { dialog.findChild<QCheckBox*>("printToFile")->setChecked(true); })});
    answerFiles({file});
    RouteCommand(view, afx::ID_FILE_PRINT);
    // The chosen file is passed to StartDoc as its output file.
    EXPECT_TRUE(library_.take().contains("StartDoc Case.zdm into " + file));

    answerForms({choose([](QDialog& dialog) { dialog.findChild<QCheckBox*>("printToFile")->setChecked(true); })});
    answerFiles({QString()});
    RouteCommand(view, afx::ID_FILE_PRINT);
    // Leaving the file name empty cancels the print before StartDoc.
    EXPECT_EQ(library_.take().filter("StartDoc"), QStringList());
}

}  // namespace
