#pragma once
// The message form: a message and the button OK (default); its caption is set by its user.

#include <QDialog>

class QLabel;
class QPushButton;

class frmAskOK : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)

public:
    frmAskOK();

    // AskString (write-only): the message.
    void setAskString(const QString& message);
    QString text() const;
    void setText(const QString& message);

private:
    QLabel* AskText;
    QPushButton* btOK;
};
