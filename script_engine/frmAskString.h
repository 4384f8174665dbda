#pragma once
// The text question form: a prompt, a text box and the button OK (default).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmAskString : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString InputString READ inputString WRITE setInputString)

public:
    frmAskString();

    // AskString (write-only): the prompt.
    void setAskString(const QString& prompt);
    // Writing stores the text and puts it into the text box; reading gives the stored text,
    // not what was typed since.
    QString inputString() const { return inputString_; }
    void setInputString(const QString& text);
    // The text box's text now.
    QString answer() const;

private:
    QLabel* lblAskStr;
    QLineEdit* Text1;
    QPushButton* Command1;
    QString inputString_;
};
