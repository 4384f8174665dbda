/*
 * Tests the three ask forms in two ways. Through AskYesNo, AskForString and AskOK, with a test
 * answerer that gets each shown form and presses Enter, clicks a named button or closes it. And by
 * building a form directly to check its caption, its size, each control's place in twips, the tab
 * order and the default button. Controls are found by object name, so renaming one in a form
 * breaks these tests. Expected pixels are twips divided by 15.
 */
#include "script_engine/AskDialogs.h"

#include "platform/ui/Dialogs.h"
#include "script_engine/frmAskOK.h"
#include "script_engine/frmAskString.h"
#include "script_engine/frmAskYesNo.h"
#include "script_engine/tests/Printing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Presses the Enter key where the keyboard focus of the form is.
void pressEnterKey(QDialog& form)
{
    // Enter goes to the focused control, as from a keyboard, or to the form when nothing has the
    // focus. A control that does not take Enter lets it pass up to the dialog, which clicks its
    // default button.
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void click(QDialog& form, const char* button)
{
    // ASSERT in a void helper returns only from the helper; the test goes on with the failure
    // recorded.
    QPushButton* found = form.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(found, nullptr) << button;
    found->click();
}

QString labelText(QDialog& form, const char* label)
{
    QLabel* found = form.findChild<QLabel*>(QString::fromLatin1(label));
    // A missing label gives a marker text rather than a null dereference, so the comparison fails
    // with a readable value.
    return found ? found->text() : QStringLiteral("<no label>");
}

class AskDialogs : public ::testing::Test {
protected:
    // Each form shown is handed to `act`, which answers it.
    void answerWith(std::function<void(QDialog&)> act)
    {
        // Records each form's title before act answers it, so that tests can check the caption
        // shown.
        ui::installTestAnswerer([this, act](const ui::DialogEvent& event) {
            titles << event.formTitle;
            act(*event.form);
            return ui::Button::None;
        });
    }
    // Removing the answerer after each test keeps it from answering the forms of later tests.
    void TearDown() override { ui::removeTestAnswerer(); }

    QStringList titles;
};

TEST_F(AskDialogs, YesNoAnsweredByEnterIsYes)
{
    QString shown;
    answerWith([&](QDialog& form) {
        shown = labelText(form, "AskText");
        pressEnterKey(form);
    });
    // Enter lands on Command1, the default Yes, so the answer is true.
    EXPECT_TRUE(AskYesNo(QStringLiteral("Replace the files?")));
    EXPECT_EQ(shown, QStringLiteral("Replace the files?"));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Confirm")});
}

TEST_F(AskDialogs, YesNoAnsweredByNoOrClosedIsNo)
{
    answerWith([](QDialog& form) { click(form, "Command2"); });
    EXPECT_FALSE(AskYesNo(QStringLiteral("Continue?")));
    // A closed form leaves the answer at no. The last answerer replaces the earlier one within the
    // same test, and Yes then gives true.
    answerWith([](QDialog& form) { form.close(); });
    EXPECT_FALSE(AskYesNo(QStringLiteral("Continue?")));
    answerWith([](QDialog& form) { click(form, "Command1"); });
    EXPECT_TRUE(AskYesNo(QStringLiteral("Continue?")));
}

TEST_F(AskDialogs, StringLeftAloneGivesTheInitialText)
{
    QString prompt;
    answerWith([&](QDialog& form) {
        prompt = labelText(form, "lblAskStr");
        pressEnterKey(form);
    });
    // Enter without typing accepts the box as it was filled, so the initial text comes back.
    EXPECT_EQ(AskForString(QStringLiteral("Folder:"), QStringLiteral("C:\\Work")), QStringLiteral("C:\\Work"));
    EXPECT_EQ(prompt, QStringLiteral("Folder:"));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Question")});
}

TEST_F(AskDialogs, StringGivesWhatWasTyped)
{
    answerWith([](QDialog& form) {
        QLineEdit* box = form.findChild<QLineEdit*>(QStringLiteral("Text1"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("old"));
        box->setText(QStringLiteral("typed"));
        click(form, "Command1");
    });
    EXPECT_EQ(AskForString(QStringLiteral("Name:"), QStringLiteral("old")), QStringLiteral("typed"));
}

TEST_F(AskDialogs, StringClosedGivesAnEmptyText)
{
    answerWith([](QDialog& form) {
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("typed"));
        form.close();
    });
    // Closing discards the typed text: the result is empty, neither "typed" nor the initial text.
    EXPECT_EQ(AskForString(QStringLiteral("Name:"), QStringLiteral("initial")), QString());
}

TEST_F(AskDialogs, EachQuestionGetsAFreshForm)
{
    QStringList seen;
    answerWith([&](QDialog& form) {
        QLineEdit* box = form.findChild<QLineEdit*>(QStringLiteral("Text1"));
        seen << box->text();
        box->setText(QStringLiteral("first answer"));
        click(form, "Command1");
    });
    // Both questions start with an empty box, so nothing is carried over from the first form. The
    // second call gives "first answer" only because act types it again.
    EXPECT_EQ(AskForString(QStringLiteral("One"), QString()), QStringLiteral("first answer"));
    EXPECT_EQ(AskForString(QStringLiteral("Two"), QString()), QStringLiteral("first answer"));
    EXPECT_EQ(seen, (QStringList{QString(), QString()}));
}

TEST_F(AskDialogs, OkShowsItsCaptionAndMessageAndIsAlwaysTrue)
{
    QString message;
    answerWith([&](QDialog& form) {
        message = labelText(form, "AskText");
        pressEnterKey(form);
    });
    // Markup and & reach the label unchanged, and the caption passed becomes the window title.
    EXPECT_TRUE(AskOK(QStringLiteral("Setup"), QStringLiteral("All done <b>&</b>")));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Setup")});
    EXPECT_EQ(message, QStringLiteral("All done <b>&</b>"));
    answerWith([](QDialog& form) { form.close(); });
    // Closing instead of pressing OK still gives true.
    EXPECT_TRUE(AskOK(QStringLiteral("Setup"), QStringLiteral("Closed")));
}

TEST(AskDialogsUnattended, AnswerAsEnterWould)
{
    // In unattended mode each ask answers as Enter would: yes, the initial text, and true.
    ASSERT_EQ(ui::mode(), ui::Mode::Unattended);
    EXPECT_TRUE(AskYesNo(QStringLiteral("Continue?")));
    EXPECT_EQ(AskForString(QStringLiteral("Name:"), QStringLiteral("initial")), QStringLiteral("initial"));
    EXPECT_TRUE(AskOK(QStringLiteral("Setup"), QStringLiteral("Done")));
}

struct ControlCase {
    const char* name;
    QRect twips;  // left, top, width, height
};

// Each control's name, place and size in twips, in tab order, with the default button.
void expectLayout(QDialog& form, const QString& caption, int clientHeight, const std::vector<ControlCase>& controls,
                  const char* defaultButton)
{
    EXPECT_EQ(form.windowTitle(), caption);
    // The width is 4680 twips for every form. For the yes/no form that gives 4680/15 = 312 by
    // 1560/15 = 104 pixels.
    EXPECT_EQ(form.size(), QSize(4680 / 15, clientHeight / 15));
    for (const ControlCase& control : controls) {
        QWidget* widget = form.findChild<QWidget*>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr) << control.name;
        const QRect expected(control.twips.x() / 15, control.twips.y() / 15, control.twips.width() / 15,
                             control.twips.height() / 15);
        EXPECT_EQ(widget->geometry(), expected) << control.name;
    }
    QPushButton* button = form.findChild<QPushButton*>(QString::fromLatin1(defaultButton));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDefault());
}

// The names of the focusable controls in tab order, from the one that takes the focus first.
QStringList tabOrder(QDialog& form)
{
    QStringList names;
    // The walk starts at the focused widget so that the list begins with the first control to take
    // the focus. The cap of 10 stops a chain that never comes back to the start.
    QWidget* start = form.focusWidget();
    if (!start)
        return names;
    QWidget* widget = start;
    do {
        // Labels and the dialog itself have no tab focus and are skipped.
        if (widget->focusPolicy() & Qt::TabFocus)
            names << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != start && names.size() < 10);
    return names;
}

struct LongAsk {
    const char* name;
    std::function<void(const QString&)> ask;
    const char* button;   // the button that must stay on the form
    friend void PrintTo(const LongAsk& a, std::ostream* os) { *os << a.name; }
};

class AskDialogsWithALongText : public AskDialogs, public ::testing::WithParamInterface<LongAsk> {};

// However long the text, a form keeps its designed size, inside the screen, and its button on
// it: the text is cut by its label.
TEST_P(AskDialogsWithALongText, KeepTheirSizeOnTheScreen)
{
    QSize designed;
    QSize form;
    QSize frame;
    QRect button;
    answerWith([&](QDialog& shown) {
        // minimumSize is taken as the designed size, which the form must still have when shown
        // with a long text.
        designed = shown.minimumSize();
        form = shown.size();
        frame = shown.frameGeometry().size();
        const QPushButton* found = shown.findChild<QPushButton*>(QString::fromLatin1(GetParam().button));
        ASSERT_NE(found, nullptr);
        // Maps the button's top-left corner into form coordinates, so that containment is checked
        // against the form's own rectangle.
        button = QRect(found->mapTo(&shown, QPoint(0, 0)), found->size());
        ui::pressEnter(shown);
    });
    // 600 repeats of a 12-character text make 7200 characters, far more than any of the labels
    // shows.
    GetParam().ask(QStringLiteral("a long text ").repeated(600));
    EXPECT_EQ(form, designed);
    EXPECT_TRUE(QRect(QPoint(0, 0), form).contains(button));
    // Dividing the screen in twips by TwipsPerPixel gives it in pixels, to compare with the frame.
    const QSize screen = ui::screenSizeTwips() / ui::TwipsPerPixel;
    EXPECT_LE(frame.width(), screen.width());
    EXPECT_LE(frame.height(), screen.height());
}

// Each case names the button that must stay inside the form: No, the text form's OK and the
// message form's OK.
INSTANTIATE_TEST_SUITE_P(Table, AskDialogsWithALongText, ::testing::Values(
    LongAsk{"yes_no", [](const QString& text) { AskYesNo(text); }, "Command2"},
    LongAsk{"string", [](const QString& text) { AskForString(text, QString()); }, "Command1"},
    LongAsk{"ok", [](const QString& text) { AskOK(QStringLiteral("Setup"), text); }, "btOK"}),
    [](const ::testing::TestParamInfo<LongAsk>& info) { return std::string(info.param.name); });

TEST(AskForms, YesNoLayout)
{
    frmAskYesNo form;
    expectLayout(form, QStringLiteral("Confirm"), 1560,
                 {{"AskText", QRect(120, 120, 4455, 735)}, {"Command1", QRect(960, 1080, 1215, 375)},
                  {"Command2", QRect(2280, 1080, 1215, 375)}},
                 "Command1");
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Command1"))->text(), QStringLiteral("&Yes"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Command2"))->text(), QStringLiteral("&No"));
    EXPECT_EQ(tabOrder(form), (QStringList{QStringLiteral("Command1"), QStringLiteral("Command2")}));
    // The constructor clears the question label, and nothing counts as selected before a button is
    // pressed.
    EXPECT_EQ(labelText(form, "AskText"), QString());
    EXPECT_FALSE(form.isYesSelected());
}

TEST(AskForms, StringLayout)
{
    frmAskString form;
    expectLayout(form, QStringLiteral("Question"), 1845,
                 {{"lblAskStr", QRect(0, 0, 4575, 735)}, {"Text1", QRect(0, 840, 4575, 375)},
                  {"Command1", QRect(1680, 1320, 1215, 375)}},
                 "Command1");
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Command1"))->text(), QStringLiteral("&OK"));
    EXPECT_EQ(tabOrder(form), (QStringList{QStringLiteral("Text1"), QStringLiteral("Command1")}));
}

TEST(AskForms, StringInputStringIsTheStoredText)
{
    frmAskString form;
    form.setInputString(QStringLiteral("stored"));
    // Editing the box changes answer but not inputString.
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("typed"));
    EXPECT_EQ(form.inputString(), QStringLiteral("stored"));
    EXPECT_EQ(form.answer(), QStringLiteral("typed"));
}

TEST(AskForms, OkLayout)
{
    frmAskOK form;
    expectLayout(form, QString(), 1875,
                 {{"AskText", QRect(120, 120, 4455, 975)}, {"btOK", QRect(1680, 1320, 1215, 375)}}, "btOK");
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("btOK"))->text(), QStringLiteral("&OK"));
    EXPECT_EQ(tabOrder(form), QStringList{QStringLiteral("btOK")});
    form.setAskString(QStringLiteral("message"));
    EXPECT_EQ(form.text(), QStringLiteral("message"));
}

TEST(AskForms, CenterFormCentresTheOuterSize)
{
    frmAskOK form;
    CenterForm(form);
    const QSize screen = ui::screenSizeTwips();
    const QRect frame = form.frameGeometry();
    // Centring is checked on the outer frame in twips: left = round((screen width − frame width ×
    // 15) / 2 / 15). For example, a screen 19200 twips wide and a 320-pixel frame give (19200 −
    // 4800) / 2 / 15 = 480.
    EXPECT_EQ(frame.left(), qRound((screen.width() - frame.width() * 15) / 2.0f / 15));
    EXPECT_EQ(frame.top(), qRound((screen.height() - frame.height() * 15) / 2.0f / 15));
    // A positive left shows the frame is narrower than the screen.
    EXPECT_GT(frame.left(), 0);
}

}  // namespace
