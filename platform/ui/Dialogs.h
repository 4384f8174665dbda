#pragma once
// Message boxes and modal forms for every program, in three modes:
//  - interactive: a real window waits for the user;
//  - unattended (TANDREL_UI=unattended, or no display): nothing waits; a message box is written
//    to standard error as one line "<title>: <text>" (line breaks as the two characters \n) and
//    answered with its default button; a modal form is answered as Enter would answer it;
//  - test hook: an installed Answerer sees each dialog as it opens, may check and fill it, and
//    answers it; every dialog is kept in a transcript.

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace ui {

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
// The numbers a message box gives back, as the programs' callers know them.
enum class Button { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxSpec {
    QString title;
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 0;      // 0 = first, 1 = second, 2 = third button of `buttons`
    bool systemModal = false;
};

// Shows a message box and gives back the button that answered it.
Button messageBox(const MessageBoxSpec& box);
// Shows a modal form and gives back QDialog::exec()'s result (the form's own state tells more).
// Outside interactive mode the form is shown, answered (by Enter, or by the test answerer) and
// the call returns at once; a form still open after its answer is rejected. Unattended, a form
// that shows a text (`shownText`: a question or a message, which its fixed size may cut) is first
// written to standard error as a message box is, "<title>: <text>", so that the whole text is seen.
int showModal(QDialog& form, const QString& shownText = QString());
// Answers a form as the Enter key does: clicks its visible default button (which needs to be
// enabled), or accepts the form when it has none.
void pressEnter(QDialog& form);
// Processes the waiting events once (the message pump of long operations).
void processEvents();

// Mode.
enum class Mode { Interactive, Unattended, TestHook };
Mode mode();

// Creates the application object for a program: QApplication on the platform's display, or on
// the "offscreen" platform when there is none or TANDREL_UI=unattended, readied as QtStart.h
// says. A DISPLAY whose server cannot be reached counts as none, with one line on standard error
// that says so. Call first in main(); the object lives until the process ends. Does nothing when
// there is one already (tests get one from the test main).
void initApplication(int& argc, char** argv);

// Twips (15 to a pixel).
inline constexpr int TwipsPerPixel = 15;
inline int twipsToPixels(int twips) { return twips / TwipsPerPixel; }
inline int pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }
// The primary screen's size in twips (an empty size when there is no screen).
QSize screenSizeTwips();
// Moves and sizes a widget by a rectangle given in twips.
void setGeometryTwips(QWidget& widget, int left, int top, int width, int height);

// Test hook.
struct DialogEvent {
    enum class Kind { MessageBox, Form } kind = Kind::MessageBox;
    MessageBoxSpec box;          // for a message box
    QDialog* form = nullptr;     // for a form: live while the answerer runs
    QString formTitle;           // for a form: its window title
};
// For a message box the answerer returns the button pressed (Button::None: the default button;
// a button the box does not have throws std::invalid_argument). For a form it acts on the form
// (fills fields, clicks a button or closes the window) and its return value is ignored; the form
// is shown and modal while the answerer runs.
using Answerer = std::function<Button(const DialogEvent&)>;

// Installs an answerer for the rest of the process (or until removed) and clears the
// transcript. While installed, mode() is TestHook.
void installTestAnswerer(Answerer answerer);
void removeTestAnswerer();
// One line per dialog shown since installation: "<title>: <text> -> <button>" for message boxes
// (line breaks as \n; buttons as "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No") and
// "form <title>" for forms, followed by " -> left open, rejected" when the answerer left it open.
QStringList transcript();

}  // namespace ui
