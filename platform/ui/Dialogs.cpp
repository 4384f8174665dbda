#include "platform/ui/Dialogs.h"

#include "platform/ui/DisplayFallback.h"
#include "platform/ui/MessageBoxFit.h"
#include "platform/ui/QtStart.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <stdexcept>

namespace ui {

namespace {

// The hook is process-wide; message boxes may come from worker threads, so it is guarded.
struct Hook {
    QMutex mutex;
    Answerer answerer;
    QStringList transcript;
};

Hook& hook()
{
    static Hook instance;
    return instance;
}

Answerer installedAnswerer()
{
    QMutexLocker lock(&hook().mutex);
    return hook().answerer;
}

qsizetype record(const QString& line)
{
    QMutexLocker lock(&hook().mutex);
    hook().transcript.append(line);
    return hook().transcript.size() - 1;
}

void amendRecord(qsizetype index, const QString& suffix)
{
    QMutexLocker lock(&hook().mutex);
    if (index < hook().transcript.size())
        hook().transcript[index] += suffix;
}

bool unattendedByEnvironment()
{
    return qEnvironmentVariable("TANDREL_UI").compare(QLatin1String("unattended"), Qt::CaseInsensitive) == 0;
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QList<Button> buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {Button::Ok};
    case Buttons::OkCancel: return {Button::Ok, Button::Cancel};
    case Buttons::AbortRetryIgnore: return {Button::Abort, Button::Retry, Button::Ignore};
    case Buttons::YesNoCancel: return {Button::Yes, Button::No, Button::Cancel};
    case Buttons::YesNo: return {Button::Yes, Button::No};
    case Buttons::RetryCancel: return {Button::Retry, Button::Cancel};
    }
    return {Button::Ok};
}

// A default button number past the box's buttons means the first, as the system does it.
Button defaultOf(const MessageBoxSpec& box)
{
    const QList<Button> buttons = buttonsOf(box.buttons);
    return box.defaultButton >= 0 && box.defaultButton < buttons.size() ? buttons[box.defaultButton]
                                                                         : buttons.first();
}

QString buttonName(Button button)
{
    switch (button) {
    case Button::None: break;
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Cancel");
    case Button::Abort: return QStringLiteral("Abort");
    case Button::Retry: return QStringLiteral("Retry");
    case Button::Ignore: return QStringLiteral("Ignore");
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    }
    return QStringLiteral("None");
}

QString oneLine(const MessageBoxSpec& box)
{
    QString text = box.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return box.title + QLatin1String(": ") + text;
}

// Unattended, what a dialog shows goes to standard error, one line for each.
void writeOneLine(const MessageBoxSpec& box)
{
    const QByteArray line = oneLine(box).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QMessageBox::StandardButton standardButton(Button button)
{
    switch (button) {
    case Button::None: break;
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon messageIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: break;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

Button askPerson(const MessageBoxSpec& box)
{
    const QList<Button> buttons = buttonsOf(box.buttons);
    QMessageBox::StandardButtons standard;
    for (Button button : buttons)
        standard |= standardButton(button);
    QMessageBox dialog(messageIcon(box.icon), box.title, box.text, standard);
    dialog.setDefaultButton(standardButton(defaultOf(box)));
    if (box.systemModal)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    fitToScreen(dialog);
    dialog.exec();
    const QMessageBox::StandardButton pressed = dialog.standardButton(dialog.clickedButton());
    for (Button button : buttons) {
        if (standardButton(button) == pressed)
            return button;
    }
    return defaultOf(box);
}

Button askAnswerer(const Answerer& answerer, const MessageBoxSpec& box)
{
    DialogEvent event;
    event.kind = DialogEvent::Kind::MessageBox;
    event.box = box;
    Button answer = answerer(event);
    if (answer == Button::None)
        answer = defaultOf(box);
    const QString line = oneLine(box) + QLatin1String(" -> ") + buttonName(answer);
    if (!buttonsOf(box.buttons).contains(answer))
        throw std::invalid_argument(("test answer not on the message box: " + line).toStdString());
    record(line);
    return answer;
}

// Shows the form as exec() would, lets `answer` act on it, and never waits: a form still open
// afterwards is rejected.
int answerWithoutWaiting(QDialog& form, const std::function<void(QDialog&)>& answer,
                         const std::function<void()>& leftOpen)
{
    QPointer<QDialog> guard(&form);
    const bool wasShowModal = form.testAttribute(Qt::WA_ShowModal);
    form.setAttribute(Qt::WA_ShowModal, true);
    form.setResult(0);
    form.show();
    answer(form);
    if (guard.isNull())
        return QDialog::Rejected;
    if (form.isVisible()) {
        form.reject();
        leftOpen();
    }
    if (!wasShowModal)
        form.setAttribute(Qt::WA_ShowModal, false);
    return form.result();
}

}  // namespace

Mode mode()
{
    if (installedAnswerer())
        return Mode::TestHook;
    if (unattendedByEnvironment() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Mode::Unattended;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return Mode::Unattended;
    return Mode::Interactive;
}

Button messageBox(const MessageBoxSpec& box)
{
    if (const Answerer answerer = installedAnswerer())
        return askAnswerer(answerer, box);
    if (mode() == Mode::Unattended) {
        writeOneLine(box);
        return defaultOf(box);
    }
    // Widgets live on the application's thread; a box asked for elsewhere is shown there.
    if (QThread::currentThread() != qApp->thread()) {
        Button answer = Button::None;
        QMetaObject::invokeMethod(qApp, [&] { answer = askPerson(box); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    return askPerson(box);
}

void pressEnter(QDialog& form)
{
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
    form.accept();
}

int showModal(QDialog& form, const QString& shownText)
{
    if (const Answerer answerer = installedAnswerer()) {
        const qsizetype line = record(QLatin1String("form ") + form.windowTitle());
        return answerWithoutWaiting(
            form,
            [&](QDialog& shown) {
                DialogEvent event;
                event.kind = DialogEvent::Kind::Form;
                event.form = &shown;
                event.formTitle = shown.windowTitle();
                answerer(event);
            },
            [line] { amendRecord(line, QStringLiteral(" -> left open, rejected")); });
    }
    if (mode() == Mode::Unattended) {
        if (!shownText.isEmpty())
            writeOneLine({form.windowTitle(), shownText});
        return answerWithoutWaiting(form, pressEnter, [] {});
    }
    return form.exec();
}

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void initApplication(int& argc, char** argv)
{
    if (QCoreApplication::instance())
        return;
    if (unattendedByEnvironment() || (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool fallbackOffered = display_fallback::offer();
    provideRuntimeFolder();
    installQtMessageFilter();
    // Never destroyed: widgets and Qt's own globals are torn down by the process's end, in no
    // order that a static application object could be trusted to survive.
    new QApplication(argc, argv);
    if (fallbackOffered)
        display_fallback::settle();
}

QSize screenSizeTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize pixels = screen->size();
    return {pixelsToTwips(pixels.width()), pixelsToTwips(pixels.height())};
}

void setGeometryTwips(QWidget& widget, int left, int top, int width, int height)
{
    widget.move(twipsToPixels(left), twipsToPixels(top));
    widget.resize(twipsToPixels(width), twipsToPixels(height));
}

void installTestAnswerer(Answerer answerer)
{
    QMutexLocker lock(&hook().mutex);
    hook().answerer = std::move(answerer);
    hook().transcript.clear();
}

void removeTestAnswerer()
{
    QMutexLocker lock(&hook().mutex);
    hook().answerer = nullptr;
}

QStringList transcript()
{
    QMutexLocker lock(&hook().mutex);
    return hook().transcript;
}

}  // namespace ui
