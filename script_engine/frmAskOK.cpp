/*
 * Builds the message form, whose caption is set from outside, and lets its message label be read
 * and written. setAskString and the Text property write the same label, so text gives back
 * whichever was written last.
 */
#include "script_engine/frmAskOK.h"

#include "script_engine/AskFormLayout.h"

#include <QLabel>
#include <QPushButton>

frmAskOK::frmAskOK()
{
    setAskFormFrame(*this, QString(), 1875);
    AskText = makeAskLabel(*this, QStringLiteral("AskText"), 120, 120, 4455, 975);
    btOK = makeAskButton(*this, QStringLiteral("btOK"), QStringLiteral("&OK"), 1680, 1320);
    btOK->setDefault(true);
    btOK->setFocus();
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmAskOK::setAskString(const QString& message)
{
    setText(message);
}

QString frmAskOK::text() const
{
    return AskText->text();
}

void frmAskOK::setText(const QString& message)
{
    AskText->setText(message);
}
