#pragma once
// The ask dialogs of the script commands AskYesNoDlg, AskStringDlg and AskOKDlg. Each call
// shows a fresh form, centred on the screen, modally and without an owner, and unloads it.

#include <QString>

class QWidget;

// True when Yes answered; No or closing the window give false.
bool AskYesNo(const QString& question);
// The text left in the box (the initial text when untouched); closing the window gives "".
QString AskForString(const QString& prompt, const QString& initialText);
// Shows the message under the caption; always true.
bool AskOK(const QString& caption, const QString& message);
// Centres the form on the screen by its outer size.
void CenterForm(QWidget& form);
