// What comes from outside while a command runs a dialog or a print job: a later start's file,
// served in the dialog's own event loop, and a termination signal, carried out once the dialog
// or the job is over. Neither ends the command's ground under it or loses a change.

#include "forms_viewer/InstanceChannel.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/tests/RecordingFormsLibrary.h"
#include "forms_viewer/tests/RecordingPrinterDC.h"
#include "forms_viewer/tests/ViewerFixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <csignal>
#include <optional>

namespace {

using namespace afx;

const QByteArray kForm =
    "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n<page>\n"
    "  <text name=\"Owner\" x=\"1800\" y=\"2000\" width=\"4320\" height=\"300\">Jane Doe</text>\n"
    "</page>\n</zdm>\n";

// A later start hands `file` over while the caller stands where a dialog's event loop would run:
// the loop runs until the instance answers. The answer, or none after 20 s.
std::optional<bool> handOverInANestedLoop(const QString& file)
{
    // The path is built from XDG_RUNTIME_DIR, so it reaches only an instance listening in that
    // same folder; if nothing listens there, the call gives nullopt after at most 5 s.
    QLocalSocket socket;
    socket.connectToServer(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/ZoViewerSvrClass.socket");
    if (!socket.waitForConnected(5000))
        return std::nullopt;
    // The path goes in the file system's encoding. flush only pushes the bytes out, because the
    // reply can come only once the loop below runs.
    instance::Request request;
    request.bytes = QFile::encodeName(file);
    socket.write(instance::encode(request));
    socket.flush();
    // This loop stands where a dialog's loop would run. It ends at the first reply byte, at a
    // dropped connection, or at the 20 s deadline, whichever comes first. The instance's reply
    // also needs event processing on this thread to be produced, and this loop is what provides
    // it.
    QEventLoop loop;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(20000);
    loop.exec();
    // Reading no byte, whether from a timeout or a drop, gives nullopt. A byte of 1 gives true,
    // and any other byte gives false.
    char answer = 0;
    if (!socket.getChar(&answer))
        return std::nullopt;
    return answer == 1;
}

// Runs the program's event loop, as the program does after its start, until something ends it:
// its exit code, or 99 when 20 s passed first.
int runProgramLoop()
{
    // The single shot is tied to scope, so it is dropped when the call returns. Without that, a
    // later test's loop could be ended with 99.
    QObject scope;  // the timer goes with this call
    // 99 marks the deadline, kept apart from the 0 the tests expect when the program ends itself.
    QTimer::singleShot(20000, &scope, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

class DuringDialogs : public ViewerFixture {
protected:
    // A form with a changed field, open in the viewer.
    CZoViewerSvrDoc* openModified(const QString& name)
    {
        // Clearing the one text field, which holds text in kForm, leaves the document with an
        // unsaved change. When open fails, nothing is routed and null comes back.
        CZoViewerSvrDoc* document = open(env_.writeFile(env_.root() + "/" + name, kForm));
        if (document)
            RouteCommand(*viewOf(document), ID_EDIT_CLEAR);
        return document;
    }
    // The menu bar's item of that popup and text, or null.
    QAction* menuItem(const QString& popup, const QString& text) const
    {
        // Texts are matched exactly, ampersands and tab shortcuts included, such as "&File" and
        // "E&xit". The first match wins.
        for (const QAction* shown : app_.m_pMainWnd->menuBar()->actions()) {
            if (shown->menu() && shown->text() == popup) {
                for (QAction* item : shown->menu()->actions()) {
                    if (item->text() == text)
                        return item;
                }
            }
        }
        return nullptr;
    }
    QStringList openNames() const
    {
        QStringList names;
        // Only the first template's documents are listed, by title.
        for (const auto& document : app_.GetDocTemplates().front()->GetDocuments())
            names.append(document->GetTitle());
        return names;
    }
};

}  // namespace

TEST_F(DuringDialogs, AFileHandedOverDuringTheExitPromptOpensAndEveryModifiedDocumentIsStillAsked)
{
    ASSERT_NE(openModified("a.zdm"), nullptr);
    ASSERT_NE(openModified("b.zdm"), nullptr);
    const QString handedOver = env_.writeFile(env_.root() + "/c.zdm", kForm);
    std::optional<bool> answer;
    // The answerer runs for every dialog. The file is handed over only from the first message box,
    // and every save question is answered No, so nothing is written and both prompts still come.
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        if (event.kind == ui::DialogEvent::Kind::MessageBox && !answer)
            answer = handOverInANestedLoop(handedOver);
        return ui::Button::No;
    });
    QAction* exit = menuItem("&File", "E&xit");
    ASSERT_NE(exit, nullptr);
    // The exit command runs here synchronously, and the hand-over happens inside its first prompt.
    exit->trigger();
    EXPECT_EQ(answer, true) << "the file opened while the question was up";
    EXPECT_EQ(ui::transcript(), (QStringList{"ZoViewerSvr: Save changes to " + env_.root() + "/a.zdm? -> No",
                                             "ZoViewerSvr: Save changes to " + env_.root() + "/b.zdm? -> No"}));
    // The handed-over c.zdm is closed too, and without a prompt, since it has no change.
    EXPECT_TRUE(openNames().isEmpty());
    EXPECT_FALSE(app_.m_pMainWnd->isVisible());
}

// name gives the instance its test name; popup and item pick the menu action by its shown texts.
struct MenuDialog {
    const char* name;
    const char* popup;
    const char* item;
};

// Makes gtest print the name in its messages instead of the struct's bytes.
void PrintTo(const MenuDialog& dialog, std::ostream* out)
{
    *out << dialog.name;
}

class MenuDialogs : public DuringDialogs, public ::testing::WithParamInterface<MenuDialog> {};

TEST_P(MenuDialogs, ServeAFileHandedOverAndTheMenuLastsUntilTheCommandIsOver)
{
    ASSERT_NE(openModified("a.zdm"), nullptr);
    const QString handedOver = env_.writeFile(env_.root() + "/c.zdm", kForm);
    std::optional<bool> answer;
    // The first dialog of any kind hands the file over. A form is rejected, and a Yes/No/Cancel
    // box answers Cancel, so a close prompt leaves a.zdm open; any other box gets None.
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        if (!answer)
            answer = handOverInANestedLoop(handedOver);
        if (event.kind == ui::DialogEvent::Kind::Form)
            event.form->reject();
        return event.box.buttons == ui::Buttons::YesNoCancel ? ui::Button::Cancel : ui::Button::None;
    });
    QAction* item = menuItem(GetParam().popup, GetParam().item);
    ASSERT_NE(item, nullptr);
    // The QPointer turns null once the menu is deleted, which lets the test tell whether the menu
    // outlived the command.
    const QPointer<QMenu> menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    item->trigger();
    EXPECT_EQ(answer, true);
    // a.zdm stays because every dialog was cancelled or rejected, and c.zdm was opened inside the
    // dialog.
    EXPECT_EQ(openNames(), (QStringList{"a.zdm", "c.zdm"}));
    EXPECT_FALSE(menu.isNull()) << "the menu the command came from was replaced, not deleted, while it ran";
    // Deferred deletes run only when dispatched. After this call, a menu that was scheduled for
    // deletion during the command must be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull()) << "and goes once the command is over";
    EXPECT_NE(menuItem("&File", "&Close"), nullptr) << "the menu shown is the new one";
}

// Each instance is named by its name field, for example
// Commands/MenuDialogs.ServeAFileHandedOverAndTheMenuLastsUntilTheCommandIsOver/Print.
INSTANTIATE_TEST_SUITE_P(Commands, MenuDialogs,
                         ::testing::Values(MenuDialog{"About", "&Help", "&About ZoViewerSvr..."},
                                           MenuDialog{"Open", "&File", "&Open...\tCtrl+O"},
                                           MenuDialog{"SaveAs", "&File", "Save &As..."},
                                           MenuDialog{"ClosePrompt", "&File", "&Close"},
                                           MenuDialog{"Print", "&File", "&Print...\tCtrl+P"},
                                           MenuDialog{"PrintSetup", "&File", "P&rint Setup..."}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Only the tests of the signals hold them: a signal to the test program otherwise ends it.
class SignalDuringADialog : public DuringDialogs {
protected:
    // This is set in the constructor, before any test body runs, so a raised signal reaches the
    // application instead of ending the test binary.
    SignalDuringADialog() { app_.EndOnExitSignals(); }
};

}  // namespace

TEST_F(SignalDuringADialog, EndsTheProgramOnceTheDialogIsOverAskingAsExitDoes)
{
    ASSERT_NE(openModified("a.zdm"), nullptr);
    bool stillOpenInTheDialog = false;
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        if (event.kind == ui::DialogEvent::Kind::Form) {
            // The signal comes while the About form is up.
            std::raise(SIGTERM);
            // The signal reaches the event loop at once.
            QCoreApplication::processEvents();
            // The program must not have ended under the dialog: the window is still shown and the
            // document is still open.
            stillOpenInTheDialog = app_.m_pMainWnd->isVisible() && openNames() == QStringList{"a.zdm"};
            ui::pressEnter(*event.form);
            return ui::Button::None;
        }
        return ui::Button::No;
    });
    // This returns once the form is closed. The exit that the signal asked for waits for the
    // program's loop below.
    ASSERT_TRUE(RouteCommand(*app_.m_pMainWnd, ID_APP_ABOUT));
    EXPECT_TRUE(stillOpenInTheDialog);
    // 0 means the program ended itself rather than being stopped by the 20 s deadline. On the way
    // out, the save question falls through to the answerer's No.
    EXPECT_EQ(runProgramLoop(), 0);
    EXPECT_FALSE(app_.m_pMainWnd->isVisible());
    EXPECT_EQ(ui::transcript(), (QStringList{"form About ZoViewerSvr", "ZoViewerSvr: Save changes to " + env_.root() + "/a.zdm? -> No"}));
    EXPECT_TRUE(openNames().isEmpty());
}

namespace {

class DuringPrinting : public ViewerFixture {
protected:
    RecordingFormsLibrary library_;
    // Members are built in declaration order, so library_ exists before the printers are made from
    // it. There is one printer, "Office".
    RecordingPrinters printers_{env_, library_, {"Office"}};
};

struct ExitSignal {
    const char* name;
    int number;
};

void PrintTo(const ExitSignal& signal, std::ostream* out)
{
    *out << signal.name;
}

class SignalDuringAJob : public DuringPrinting, public ::testing::WithParamInterface<ExitSignal> {
protected:
    SignalDuringAJob() { app_.EndOnExitSignals(); }
};

}  // namespace

TEST_P(SignalDuringAJob, LetsTheJobFinishAndThenEndsTheProgram)
{
    // Three pages, so that pages still follow the signal raised on page 1.
    library_.pageCount = 3;
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    ASSERT_NE(document, nullptr);
    // GetParam is static in gtest, which is why a lambda with no captures can call it.
    library_.onPrintPage = [](std::uint32_t page) {
        if (page == 1)
            std::raise(GetParam().number);
    };
    // Clears earlier records, so the filter below sees only this job's calls.
    library_.take();
    EXPECT_TRUE(RouteCommand(*viewOf(document), ID_FILE_PRINT_DIRECT));
    // All three pages print in order even though the signal arrived on the first.
    EXPECT_EQ(library_.take().filter("ufPrintPage"), (QStringList{"ufPrintPage 100 1", "ufPrintPage 100 2", "ufPrintPage 100 3"}));
    EXPECT_EQ(docTemplate().GetDocuments().size(), 1u) << "nothing ended while the job ran";
    // The deferred exit is carried out only now, in the loop, and with no change made, nothing is
    // asked.
    EXPECT_EQ(runProgramLoop(), 0);
    EXPECT_FALSE(app_.m_pMainWnd->isVisible());
    EXPECT_TRUE(docTemplate().GetDocuments().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringAJob,
                         ::testing::Values(ExitSignal{"SIGTERM", SIGTERM}, ExitSignal{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuringPrinting, AJobStartedInTheMiddleOfAnotherLeavesTheWindowDisabledUntilTheFirstIsOver)
{
    library_.pageCount = 2;
    CZoViewerSvrDoc* first = open("/forms/First.zdm");
    CZoViewerSvrDoc* second = open("/forms/Second.zdm");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    bool nested = false;
    std::vector<bool> enabledOnPage;
    // std::exchange returns false only on the first call, so the second job starts once, from
    // inside page 1 of the first job.
    library_.onPrintPage = [&](std::uint32_t) {
        enabledOnPage.push_back(app_.m_pMainWnd->isEnabled());
        if (!std::exchange(nested, true))
            RouteCommand(*viewOf(second), ID_FILE_PRINT_DIRECT);  // as a later start's print request
    };
    ASSERT_TRUE(RouteCommand(*viewOf(first), ID_FILE_PRINT_DIRECT));
    // The pages run in this order: first job page 1, second job pages 1 and 2, then first job page
    // 2. All four are disabled, so the end of the inner job does not re-enable the window.
    EXPECT_EQ(enabledOnPage, (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(app_.m_pMainWnd->isEnabled());
}
