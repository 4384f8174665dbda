#pragma once
// The frame and controls that the ask forms share: fixed-size dialogs laid out in twips.

#include "platform/ui/Dialogs.h"

#include <QString>

class QDialog;
class QLabel;
class QPushButton;

// Every ask form is 4680 twips wide inside; the height differs.
void setAskFormFrame(QDialog& form, const QString& caption, int clientHeightTwips);
// A word-wrapping plain-text label.
QLabel* makeAskLabel(QDialog& form, const QString& name, int left, int top, int width, int height);
// A command button of the forms' one size, 1215 by 375 twips.
QPushButton* makeAskButton(QDialog& form, const QString& name, const QString& caption, int left, int top);
