/*
 * Exercises the run loop of CCodeGen and the frmStatusDlg it runs behind. Test-only opcodes in the
 * opcode table do one of three things: record Param1 with the progress bar's value and maximum,
 * press Cancel on the shown dialog, or throw. Each test builds an instruction list, executes it,
 * and compares the recorded lines and the RunEnd that LastRunEnd reports. Further tests check how
 * the instruction list grows, the dialog's fixed layout, the position a dialog passes on to the
 * next one, and that only the Cancel button marks a dialog cancelled.
 */
#include "platform/error/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/CCodeGen.h"
#include "script_engine/OpcodeTable.h"
#include "script_engine/Opcodes.h"
#include "script_engine/frmStatusDlg.h"
#include "script_engine/tests/Printing.h"
#include "script_engine/tests/SavedTables.h"

#include <QApplication>
#include <QExposeEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

constexpr qint32 OP_RECORD = 100;   // records "Param1 value/max" of the progress bar
constexpr qint32 OP_CANCEL = 101;   // records, then clicks Cancel on the status dialog
constexpr qint32 OP_RAISE = 102;    // raises a run-time error

// Finds the dialog an Execute call is showing by scanning the top-level widgets for a visible
// frmStatusDlg; it gives null when none is shown, which record turns into a failed assertion.
frmStatusDlg* shownStatusDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<frmStatusDlg*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

class RunLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are bound anew before every test. A test that needs other behaviour adds the same
        // opcode again afterwards and relies on the later binding being the one called, as
        // TheDialogIsPaintedBeforeTheFirstInstructionRuns does for OP_RECORD.
        opcodeTable().add(OP_RECORD, [this](const Instruction& instruction) { record(instruction); });
        opcodeTable().add(OP_CANCEL, [this](const Instruction& instruction) {
            record(instruction);
            // Clicking Cancel while the action is still running is how a cancel reaches the loop
            // in the middle of an instruction.
            shownStatusDialog()->findChild<QPushButton*>(QStringLiteral("btCancel"))->click();
        });
        opcodeTable().add(OP_RAISE, [](const Instruction&) { throw rt::RuntimeError(5, QStringLiteral("failed")); });
    }

    // Reads the bar at the moment the action runs, so each line holds Param1, the value and the
    // maximum, e.g. "b 1/4" for the second of three instructions. ASSERT_NE here returns only from
    // this helper, and the test goes on.
    void record(const Instruction& instruction)
    {
        frmStatusDlg* dialog = shownStatusDialog();
        ASSERT_NE(dialog, nullptr);
        const auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("StatusProgressBar"));
        ran << QStringLiteral("%1 %2/%3").arg(instruction.Param1).arg(bar->value()).arg(bar->maximum());
    }

    // Runs a list of (opcode, Param1) behind a new status dialog.
    CCodeGen::RunEnd run(const QList<std::pair<qint32, QString>>& list)
    {
        CCodeGen code;
        for (const auto& [opcode, text] : list)
            code.AddInst(opcode, text, {}, {}, {});
        frmStatusDlg status;
        // Execute returns 0 in every run here, also on cancel, exit and failure, so how the run
        // ended is read from LastRunEnd instead.
        EXPECT_EQ(code.Execute(status), 0);
        // These are read after Execute returns while the dialog still exists, so the maximum and
        // the visibility are as the run left them.
        maximum = status.findChild<QProgressBar*>(QStringLiteral("StatusProgressBar"))->maximum();
        shown = status.isVisible();
        return code.LastRunEnd();
    }

    SavedTables tables;  // the test actions are gone when the test ends
    QStringList ran;
    int maximum = 0;
    bool shown = false;
};

TEST_F(RunLoop, EmptyList)
{
    // With no instructions the dialog is still shown and stays visible afterwards. The maximum is
    // the count plus one, 0 + 1 = 1.
    EXPECT_EQ(run({}), CCodeGen::RunEnd::Completed);
    EXPECT_TRUE(shown);
    EXPECT_EQ(maximum, 1);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(RunLoop, ProgressCountsInstructionsAgainstCountPlusOne)
{
    // Three instructions give a maximum of 3 + 1 = 4. Before instruction i the value is i, so the
    // bar reads 0, 1 and 2 during the three actions and never reaches its maximum while one runs.
    EXPECT_EQ(run({{OP_RECORD, "a"}, {OP_RECORD, "b"}, {OP_RECORD, "c"}}), CCodeGen::RunEnd::Completed);
    EXPECT_EQ(ran, QStringList({"a 0/4", "b 1/4", "c 2/4"}));
}

TEST_F(RunLoop, CancelDuringAnInstructionStopsBeforeTheNext)
{
    // "b" finishes after its own click, then the run stops, so "c" is never recorded and the run
    // ends Cancelled.
    EXPECT_EQ(run({{OP_RECORD, "a"}, {OP_CANCEL, "b"}, {OP_RECORD, "c"}}), CCodeGen::RunEnd::Cancelled);
    EXPECT_EQ(ran, QStringList({"a 0/4", "b 1/4"}));
}

TEST_F(RunLoop, ExitEndsTheRun)
{
    // OP_EXIT gets a recording action, yet no "exit" line appears: the loop ends the run on
    // reaching OP_EXIT without calling that action.
    opcodeTable().add(OP_EXIT, [this](const Instruction& instruction) { record(instruction); });
    EXPECT_EQ(run({{OP_RECORD, "a"}, {OP_EXIT, "exit"}, {OP_RECORD, "c"}}), CCodeGen::RunEnd::Exited);
    EXPECT_EQ(ran, QStringList({"a 0/4"}));
}

TEST_F(RunLoop, FailingActionEndsTheRunSilently)
{
    // Every dialog is answered with no button, so the empty transcript afterwards shows that the
    // raised error put up no dialog.
    ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
    EXPECT_EQ(run({{OP_RECORD, "a"}, {OP_RAISE, "b"}, {OP_RECORD, "c"}}), CCodeGen::RunEnd::ActionFailed);
    EXPECT_EQ(ran, QStringList({"a 0/4"}));
    EXPECT_TRUE(ui::transcript().isEmpty());
    ui::removeTestAnswerer();
}

TEST_F(RunLoop, OpcodesWithoutActionDoNothing)
{
    // Opcodes 11, 999, -1 and OP_GETWINDIR run nothing here but still count. Six instructions give
    // a maximum of 7, and "a" at index 1 and "b" at index 5 see the values 1 and 5.
    EXPECT_EQ(run({{11, "x"}, {OP_RECORD, "a"}, {999, "y"}, {-1, "z"}, {OP_GETWINDIR, "w"}, {OP_RECORD, "b"}}),
              CCodeGen::RunEnd::Completed);
    EXPECT_EQ(ran, QStringList({"a 1/7", "b 5/7"}));
}

// Holds back the first expose of the status dialog's window to the next pass of the event loop,
// as a window system does that maps and exposes a new window a moment after it is shown, and
// sees whether the dialog has been painted.
class LateExpose : public QObject {
public:
    // Set by the first paint event that reaches a status dialog; the test's action reads it.
    bool painted = false;

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<frmStatusDlg*>(target))
            painted = true;
        auto* window = qobject_cast<QWindow*>(target);
        // Only the first expose of a native window that belongs to a status dialog is held back.
        // heldBack_ lets the reposted event through; without it the expose would be swallowed and
        // posted again each time.
        if (event->type() == QEvent::Expose && !heldBack_ && window
            && qobject_cast<frmStatusDlg*>(QWidget::find(window->winId()))) {
            heldBack_ = true;
            // The posted full-window expose arrives only when the event loop next runs. The dialog
            // is therefore painted before the first action only if Execute lets events be
            // processed between showing the dialog and running that action.
            QCoreApplication::postEvent(window, new QExposeEvent(QRect(QPoint(), window->size())));
            return true;
        }
        return false;
    }

private:
    bool heldBack_ = false;
};

TEST_F(RunLoop, TheDialogIsPaintedBeforeTheFirstInstructionRuns)
{
    LateExpose windowSystem;
    qApp->installEventFilter(&windowSystem);
    bool paintedFirst = false;
    // Replaces the recording action with one that only notes whether the dialog had been painted
    // when the first instruction started.
    opcodeTable().add(OP_RECORD, [&](const Instruction&) { paintedFirst = windowSystem.painted; });
    EXPECT_EQ(run({{OP_RECORD, "long"}}), CCodeGen::RunEnd::Completed);
    // The filter is removed before the stack-held object goes out of scope, since the application
    // holds a pointer to it.
    qApp->removeEventFilter(&windowSystem);
    EXPECT_TRUE(paintedFirst);
}

TEST(CodeGen, ListGrowsAtThe502ndInstruction)
{
    // A new CCodeGen has UpperBound 500 and holds 501 instructions, indices 0 to 500, without
    // growing; the 502nd raises the bound by 500 to 1000. Every instruction keeps its opcode and
    // parameters across the growth, including Param4 on the first and the empty Param2 on the
    // last.
    CCodeGen code;
    EXPECT_EQ(code.UpperBound(), 500);
    for (int i = 0; i < 501; ++i)
        EXPECT_EQ(code.AddInst(i, QString::number(i), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")), -1);
    EXPECT_EQ(code.UpperBound(), 500);
    code.AddInst(501, QStringLiteral("501"), {}, {}, {});
    EXPECT_EQ(code.UpperBound(), 1000);
    ASSERT_EQ(code.Count(), 502);
    for (int i = 0; i < 502; ++i) {
        const Instruction& record = code.InstructionAt(i);
        EXPECT_EQ(record.lOpCode, i);
        EXPECT_EQ(record.Param1, QString::number(i));
    }
    EXPECT_EQ(code.InstructionAt(0).Param4, QStringLiteral("d"));
    EXPECT_EQ(code.InstructionAt(501).Param2, QString());
}

TEST(StatusDialog, AsDesigned)
{
    // The saved position {1500, 3000} opens the dialog at (100, 200), each number divided by 15,
    // and the size is 4680 / 15 by 1305 / 15, that is 312 by 87. Equal minimum and maximum sizes
    // fix the size, and the bar runs from 0 to 100 until a run sets its maximum.
    statusDialogPosition() = {1500, 3000};
    frmStatusDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Processing"));
    EXPECT_EQ(dialog.size(), QSize(4680 / 15, 1305 / 15));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));
    EXPECT_EQ(dialog.pos(), QPoint(100, 200));
    const auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("StatusProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(8, 24, 297, 17));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    const auto* button = dialog.findChild<QPushButton*>(QStringLiteral("btCancel"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(button->geometry(), QRect(112, 56, 81, 25));
    EXPECT_FALSE(dialog.IsCancelled());
}

TEST(StatusDialog, KeepsItsPositionForTheNext)
{
    // The position is shared by all status dialogs, so the test sets it first. Once the first
    // dialog, moved to (40, 60), is closed and gone, the shared value holds 40 × 15 = 600 and 60 ×
    // 15 = 900, and the next dialog opens where the first was left.
    statusDialogPosition() = {1500, 3000};
    {
        frmStatusDlg first;
        first.show();
        first.move(40, 60);
        first.close();
    }
    EXPECT_EQ(statusDialogPosition().Left, 600);
    EXPECT_EQ(statusDialogPosition().Top, 900);
    frmStatusDlg second;
    EXPECT_EQ(second.pos(), QPoint(40, 60));
}

TEST(StatusDialog, NeitherEscapeNorTheUserClosesIt)
{
    // Neither reject, which Escape calls, nor a close from the window system hides the dialog or
    // marks it cancelled. The Cancel button sets IsCancelled but does not hide the dialog either.
    frmStatusDlg dialog;
    dialog.show();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_NE(dialog.windowHandle(), nullptr);
    dialog.windowHandle()->close();   // as the window manager closes a window
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsCancelled());
    dialog.findChild<QPushButton*>(QStringLiteral("btCancel"))->click();
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
