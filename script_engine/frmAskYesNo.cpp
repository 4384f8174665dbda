/*
 * Builds the yes/no form. Each button records its answer in yesSelected_ and then accepts, so the
 * dialog's result code is the same for both and only isYesSelected tells them apart.
 */
#include "script_engine/frmAskYesNo.h"

#include "platform/ui/Dialogs.h"
#include "script_engine/AskFormLayout.h"

#include <QLabel>
#include <QPushButton>

frmAskYesNo::frmAskYesNo()
{
    setAskFormFrame(*this, QStringLiteral("Confirm"), 1560);
    AskText = makeAskLabel(*this, QStringLiteral("AskText"), 120, 120, 4455, 735);
    Command1 = makeAskButton(*this, QStringLiteral("Command1"), QStringLiteral("&Yes"), 960, 1080);
    Command2 = makeAskButton(*this, QStringLiteral("Command2"), QStringLiteral("&No"), 2280, 1080);
    Command1->setDefault(true);
    setTabOrder(Command1, Command2);
    Command1->setFocus();
    // Yes is the default button, so Enter answers yes. Closing the form sets nothing, which leaves
    // yesSelected_ at its false start and reads as no.
    connect(Command1, &QPushButton::clicked, this, [this] {
        yesSelected_ = true;
        accept();
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        yesSelected_ = false;
        accept();
    });
    // Loading the form empties the question.
    AskText->clear();
}

void frmAskYesNo::setAskQuestion(const QString& question)
{
    AskText->setText(question);
}
