/*
 * Builds the text question form: a prompt label, a text box and an OK button that accepts the
 * dialog. setInputString keeps the initial text apart from the box, so answer gives what was typed
 * while inputString still gives the stored text.
 */
#include "script_engine/frmAskString.h"

#include "script_engine/AskFormLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmAskString::frmAskString()
{
    setAskFormFrame(*this, QStringLiteral("Question"), 1845);
    lblAskStr = makeAskLabel(*this, QStringLiteral("lblAskStr"), 0, 0, 4575, 735);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    ui::setGeometryTwips(*Text1, 0, 840, 4575, 375);
    Command1 = makeAskButton(*this, QStringLiteral("Command1"), QStringLiteral("&OK"), 1680, 1320);
    Command1->setDefault(true);
    // Tab goes from the box to OK, and the box takes the focus first so that typing goes straight
    // into it.
    setTabOrder(Text1, Command1);
    Text1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

void frmAskString::setAskString(const QString& prompt)
{
    lblAskStr->setText(prompt);
}

void frmAskString::setInputString(const QString& text)
{
    inputString_ = text;
    Text1->setText(text);
}

QString frmAskString::answer() const
{
    return Text1->text();
}
