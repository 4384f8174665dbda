#pragma once
// The yes/no question form: a question and the buttons Yes (default) and No.

#include <QDialog>

class QLabel;
class QPushButton;

class frmAskYesNo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool IsYesSelected READ isYesSelected)

public:
    frmAskYesNo();

    // AskQuestion (write-only): the question.
    void setAskQuestion(const QString& question);
    bool isYesSelected() const { return yesSelected_; }

private:
    QLabel* AskText;
    QPushButton* Command1;
    QPushButton* Command2;
    bool yesSelected_ = false;
};
