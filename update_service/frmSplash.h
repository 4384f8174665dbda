#pragma once
// The splash form: a small fixed window in the middle of the screen that says what the update
// service is doing ("Loading...", then the version being installed).

#include <QWidget>

class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT

public:
    // The thread's form, loaded on first use: loading titles it with the default title.
    static frmSplash& form();
    static bool isLoaded();
    static void unload();

    // Sets the caption and the label, shows the form without waiting and paints it at once.
    void showStatus(const QString& caption, const QString& label);

    QLabel* const Label1;

private:
    frmSplash();
};
