/*
 * Checks the dialog module in its two modes. Unattended, a message box writes one escaped line to
 * standard error and answers with its default button, and showModal presses a form's default
 * button or rejects a form that stays open. With a test answerer installed, each box or form goes
 * to the answerer and is recorded in a transcript instead of standard error. The answerer and its
 * transcript are shared state, so HookTest removes them after each of its tests. Twips conversion
 * and the event pump are checked last.
 */
#include "platform/testing/CaseName.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>

namespace {

// Collects what the code under test writes to standard error while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        file_.open();
        // Flushing first sends output already buffered to the real standard error rather than into
        // the capture.
        std::fflush(stderr);
        // Keeps a duplicate of the original descriptor so that restore can put it back.
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        // Restoring before reading flushes what is still buffered into the file; the file's offset
        // is at its end after the writes, hence the seek to the start.
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore()
    {
        // Makes restore idempotent, so the destructor after text() neither restores twice nor
        // closes a descriptor twice.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// A small question form: a text field, a Cancel button and an OK button (the default unless
// told otherwise).
class QuestionForm : public QDialog {
public:
    explicit QuestionForm(bool okIsDefault = true)
    {
        setWindowTitle(QStringLiteral("Question"));
        auto* layout = new QVBoxLayout(this);
        answer = new QLineEdit(this);
        cancel = new QPushButton(QStringLiteral("&Cancel"), this);
        ok = new QPushButton(QStringLiteral("&OK"), this);
        layout->addWidget(answer);
        layout->addWidget(cancel);
        layout->addWidget(ok);
        // With false no button is the default, which is what the test of the first auto-default
        // button relies on.
        ok->setDefault(okIsDefault);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QLineEdit* answer;
    QPushButton* cancel;
    QPushButton* ok;
};

class HookTest : public ::testing::Test {
protected:
    // Without this the answerer would outlive the test and later tests would not run unattended.
    void TearDown() override { ui::removeTestAnswerer(); }
};

struct DefaultCase {
    const char* name;
    ui::Buttons buttons;
    // An index into the box's buttons; one past the last falls back to the first.
    int defaultButton;
    ui::Button expected;
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class UnattendedBoxTest : public ::testing::TestWithParam<DefaultCase> {};

// Both the CR LF and the lone LF become a literal backslash-n, so the whole box is one line headed
// by its title.
TEST_P(UnattendedBoxTest, WritesOneLineAndAnswersWithTheDefaultButton)
{
    ASSERT_EQ(ui::mode(), ui::Mode::Unattended);
    ui::MessageBoxSpec box;
    box.title = QStringLiteral("Setup");
    box.text = QStringLiteral("First line\r\nsecond line\nthird");
    box.buttons = GetParam().buttons;
    box.defaultButton = GetParam().defaultButton;
    box.icon = ui::Icon::Question;
    StderrCapture capture;
    const ui::Button answer = ui::messageBox(box);
    EXPECT_EQ(capture.text(), QByteArray("Setup: First line\\nsecond line\\nthird\n"));
    EXPECT_EQ(answer, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Defaults, UnattendedBoxTest,
    ::testing::Values(DefaultCase{"Ok_first_is_Ok", ui::Buttons::Ok, 0, ui::Button::Ok},
                      DefaultCase{"YesNo_second_is_No", ui::Buttons::YesNo, 1, ui::Button::No},
                      DefaultCase{"YesNoCancel_third_is_Cancel", ui::Buttons::YesNoCancel, 2, ui::Button::Cancel},
                      DefaultCase{"AbortRetryIgnore_second_is_Retry", ui::Buttons::AbortRetryIgnore, 1, ui::Button::Retry},
                      DefaultCase{"RetryCancel_first_is_Retry", ui::Buttons::RetryCancel, 0, ui::Button::Retry},
                      DefaultCase{"OkCancel_past_the_last_is_the_first", ui::Buttons::OkCancel, 3, ui::Button::Ok}),
    testing_support::ByName());

// A program started with no display and no TANDREL_UI runs on the offscreen platform, unattended.
TEST(UnattendedProgramTest, WithoutADisplayAMessageBoxIsOneLineAndItsDefault)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TANDREL_UI"})
        environment.remove(QString::fromLatin1(name));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(testing_support::TestEnvironment::builtProgram(QStringLiteral("platform_ui_probe")),
                {QStringLiteral("Update"), QStringLiteral("Install now?\nIt takes a minute.")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    // The probe's box is Yes/No/Cancel with the second button as default, so No is the expected
    // exit code.
    EXPECT_EQ(probe.exitCode(), int(ui::Button::No));
    // Qt may add notices of its own; the box is one line of them.
    int boxLines = 0;
    for (const QByteArray& line : probe.readAllStandardError().split('\n')) {
        // Only lines carrying the box's title are checked, which lets Qt's own notices pass.
        if (line.contains("Update")) {
            ++boxLines;
            EXPECT_EQ(line, QByteArray("Update: Install now?\\nIt takes a minute."));
        }
    }
    EXPECT_EQ(boxLines, 1);
}

TEST(UnattendedFormTest, EnterClicksTheDefaultButton)
{
    // OK is the default here, so Enter accepts, and the text typed beforehand is left as it was.
    QuestionForm form;
    form.answer->setText(QStringLiteral("kept"));
    bool okClicked = false;
    QObject::connect(form.ok, &QPushButton::clicked, [&] { okClicked = true; });
    EXPECT_EQ(ui::showModal(form), QDialog::Accepted);
    EXPECT_TRUE(okClicked);
    EXPECT_FALSE(form.isVisible());
}

TEST(UnattendedFormTest, EnterPressesTheFirstAutoDefaultButtonWhenNoneIsDefault)
{
    QuestionForm form(false);
    EXPECT_EQ(ui::showModal(form), QDialog::Rejected);  // Cancel, first in the tab order, became the default
    EXPECT_FALSE(form.isVisible());
}

TEST(UnattendedFormTest, AFormWithoutButtonsIsAccepted)
{
    QDialog form;
    // With no button to press, the form counts as accepted.
    EXPECT_EQ(ui::showModal(form), QDialog::Accepted);
}

TEST(UnattendedFormTest, AFormWhoseButtonDoesNotCloseItIsRejectedInsteadOfWaiting)
{
    QuestionForm form;
    // Cutting OK's connections means its click no longer closes the form; showModal then rejects
    // it rather than waiting forever.
    form.ok->disconnect();
    EXPECT_EQ(ui::showModal(form), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(HookTest, MessageBoxesAreAnsweredAndRecorded)
{
    QList<ui::MessageBoxSpec> seen;
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        seen.append(event.box);
        // None lets the box take its own default, so the second box, OkCancel with default index
        // 1, answers Cancel.
        return event.box.title == QLatin1String("Ask") ? ui::Button::No : ui::Button::None;
    });
    EXPECT_EQ(ui::mode(), ui::Mode::TestHook);
    StderrCapture capture;
    // The fields run title, text, buttons, icon, default index and system modality.
    EXPECT_EQ(ui::messageBox({QStringLiteral("Ask"), QStringLiteral("Go on?"), ui::Buttons::YesNo,
                              ui::Icon::Question, 0, true}),
              ui::Button::No);
    EXPECT_EQ(ui::messageBox({QStringLiteral("Note"), QStringLiteral("a\nb"), ui::Buttons::OkCancel,
                              ui::Icon::Information, 1, false}),
              ui::Button::Cancel);
    // In hook mode nothing goes to standard error; the transcript keeps each box as title, escaped
    // text and answer.
    EXPECT_EQ(capture.text(), QByteArray());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].systemModal);
    EXPECT_EQ(seen[0].icon, ui::Icon::Question);
    EXPECT_EQ(seen[1].text, QStringLiteral("a\nb"));
    EXPECT_EQ(ui::transcript(), QStringList({QStringLiteral("Ask: Go on? -> No"),
                                             QStringLiteral("Note: a\\nb -> Cancel")}));
}

TEST_F(HookTest, AnAnswerThatIsNotOnTheBoxIsRefused)
{
    ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::Retry; });
    // Retry is not on a Yes/No box, so the answer throws and nothing is recorded.
    EXPECT_THROW(ui::messageBox({QStringLiteral("T"), QStringLiteral("x"), ui::Buttons::YesNo}),
                 std::invalid_argument);
    EXPECT_TRUE(ui::transcript().isEmpty());
}

TEST_F(HookTest, AModalFormIsSeenFilledAndAnswered)
{
    QuestionForm form;
    ui::installTestAnswerer([](const ui::DialogEvent& event) {
        EXPECT_EQ(event.kind, ui::DialogEvent::Kind::Form);
        EXPECT_EQ(event.formTitle, QStringLiteral("Question"));
        // The answerer runs while the form is already visible and modal, so it can fill it in.
        EXPECT_TRUE(event.form->isVisible());
        EXPECT_TRUE(event.form->isModal());
        auto* edit = event.form->findChild<QLineEdit*>();
        edit->setText(QStringLiteral("typed"));
        // pressEnter presses the default OK, so showModal returns Accepted; a form's transcript
        // line has no answer after it.
        ui::pressEnter(*event.form);
        return ui::Button::None;
    });
    EXPECT_EQ(ui::showModal(form), QDialog::Accepted);
    EXPECT_EQ(form.answer->text(), QStringLiteral("typed"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ui::transcript(), QStringList{QStringLiteral("form Question")});
}

TEST_F(HookTest, FormsAnsweredByAnotherButtonByClosingOrByHidingThemselves)
{
    enum class Act { Cancel, Close, Hide };
    for (Act act : {Act::Cancel, Act::Close, Act::Hide}) {
        QuestionForm form;
        // A stale Accepted is set first, so Rejected proves that each way of closing sets the
        // result anew.
        form.setResult(QDialog::Accepted);
        // Installing the answerer again on each pass starts a fresh transcript, so each pass
        // expects a single line.
        ui::installTestAnswerer([act](const ui::DialogEvent& event) {
            auto* form = static_cast<QuestionForm*>(event.form);
            switch (act) {
            case Act::Cancel: form->cancel->click(); break;
            case Act::Close: form->close(); break;
            case Act::Hide: form->hide(); break;
            }
            return ui::Button::None;
        });
        EXPECT_EQ(ui::showModal(form), QDialog::Rejected) << int(act);
        EXPECT_FALSE(form.isVisible()) << int(act);
        EXPECT_EQ(ui::transcript(), QStringList{QStringLiteral("form Question")}) << int(act);
    }
}

TEST_F(HookTest, AFormLeftOpenIsRejectedAndTheTranscriptSaysSo)
{
    QuestionForm form;
    form.setWindowTitle(QStringLiteral("Confirm"));
    ui::installTestAnswerer([](const ui::DialogEvent& event) {
        if (event.kind == ui::DialogEvent::Kind::Form)
            ui::messageBox({QStringLiteral("Inner"), QStringLiteral("shown meanwhile")});
        return ui::Button::None;
    });
    // An answerer that leaves the form open gets it rejected and hidden, not left waiting.
    EXPECT_EQ(ui::showModal(form), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ui::transcript(), QStringList({QStringLiteral("form Confirm -> left open, rejected"),
                                             QStringLiteral("Inner: shown meanwhile -> OK")}));
}

TEST_F(HookTest, InstallingAnAnswererStartsANewTranscript)
{
    ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
    ui::messageBox({QStringLiteral("One"), QStringLiteral("1")});
    ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
    ui::messageBox({QStringLiteral("Two"), QStringLiteral("2")});
    // The second install dropped "One" from the transcript.
    EXPECT_EQ(ui::transcript(), QStringList{QStringLiteral("Two: 2 -> OK")});
    ui::removeTestAnswerer();
    EXPECT_EQ(ui::mode(), ui::Mode::Unattended);
}

TEST(TwipsTest, ConvertsAtFifteenTwipsAPixel)
{
    // At 15 twips a pixel: 4680 / 15 = 312, 4455 / 15 = 297, and 312 × 15 = 4680.
    EXPECT_EQ(ui::twipsToPixels(4680), 312);
    EXPECT_EQ(ui::twipsToPixels(4455), 297);
    EXPECT_EQ(ui::pixelsToTwips(312), 4680);
    // The offscreen platform's screen is 800 by 800 pixels.
    EXPECT_EQ(ui::screenSizeTwips(), QSize(12000, 12000));

    QDialog form;
    // Each value is divided by 15: 1500 and 3000 give the position 100, 200; 4680 and 1560 give
    // the size 312 by 104.
    ui::setGeometryTwips(form, 1500, 3000, 4680, 1560);
    EXPECT_EQ(form.pos(), QPoint(100, 200));
    EXPECT_EQ(form.size(), QSize(312, 104));
}

TEST(PumpTest, ProcessesTheWaitingEvents)
{
    bool ran = false;
    const QObject receiver;   // a call the pump missed goes with the test
    // A zero-delay timer only queues the call, so ran stays false until the pump runs.
    QTimer::singleShot(0, &receiver, [&] { ran = true; });
    ui::processEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
