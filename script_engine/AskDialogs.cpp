/*
 * Shows the script engine's ask forms one at a time, each modally, with no owner, centred by
 * CenterForm, and reads the answer back from the form after showModal returns.
 */
#include "script_engine/AskDialogs.h"

#include "platform/ui/Dialogs.h"
#include "script_engine/frmAskOK.h"
#include "script_engine/frmAskString.h"
#include "script_engine/frmAskYesNo.h"

#include <QWidget>

bool AskYesNo(const QString& question)
{
    frmAskYesNo form;
    CenterForm(form);
    form.setAskQuestion(question);
    // The dialog result is ignored; the answer is whatever the form recorded as chosen.
    ui::showModal(form, question);
    return form.isYesSelected();
}

QString AskForString(const QString& prompt, const QString& initialText)
{
    frmAskString form;
    CenterForm(form);
    form.setAskString(prompt);
    form.setInputString(initialText);
    // Closing the window unloads the form, whose text box then reads as freshly loaded: empty.
    return ui::showModal(form, prompt) == QDialog::Accepted ? form.answer() : QString();
}

bool AskOK(const QString& caption, const QString& message)
{
    frmAskOK form;
    form.setWindowTitle(caption);
    CenterForm(form);
    form.setAskString(message);
    ui::showModal(form, message);
    // The form is shown only for acknowledgement, so its result plays no part.
    return true;
}

void CenterForm(QWidget& form)
{
    const QSize screen = ui::screenSizeTwips();
    const QRect frame = form.frameGeometry();
    // Works in twips, then converts back to pixels: a 12000-twip screen and a 312-pixel frame,
    // that is 4680 twips, give (12000 − 4680) / 2 = 3660 twips, or 244 pixels at 15 twips a pixel.
    const float left = (static_cast<float>(screen.width()) - static_cast<float>(ui::pixelsToTwips(frame.width()))) / 2.0f;
    const float top = (static_cast<float>(screen.height()) - static_cast<float>(ui::pixelsToTwips(frame.height()))) / 2.0f;
    form.move(qRound(left / ui::TwipsPerPixel), qRound(top / ui::TwipsPerPixel));
}
