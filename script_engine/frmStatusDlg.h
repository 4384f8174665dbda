#pragma once
// The progress dialog of a script run: a progress bar and a Cancel button that asks the run
// loop to stop before its next instruction. Every status dialog of the process opens where the
// last one was closed.

#include <QDialog>
#include <chrono>

class QProgressBar;
class QPushButton;

// Where the next status dialog opens, in twips; start-up gives it its first value.
struct StatusDialogPosition {
    qint32 Left = 0;
    qint32 Top = 0;
};
StatusDialogPosition& statusDialogPosition();

class frmStatusDlg : public QDialog {
    Q_OBJECT

public:
    // The client area as designed, in twips.
    static constexpr int ClientWidth = 4680;
    static constexpr int ClientHeight = 1305;

    // Loads the dialog (hidden) at the status dialog position.
    frmStatusDlg();

    // Shows the dialog and pumps the events until it has been painted once, so that a first
    // instruction that runs long runs behind a drawn dialog, not an empty frame. A window system
    // that never exposes the dialog (another desktop) is waited for FirstPaintWait at most.
    void showPainted();
    static constexpr std::chrono::milliseconds FirstPaintWait{2000};

    void SetProgressMax(qint32 nMax);
    void SetProgressMin(qint32 nMin);
    void SetProgressValue(qint32 nValue);
    bool IsCancelled() const;

    // Escape does not close it: Cancel is the way to stop a run.
    void reject() override;

signals:
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Unloading (closing it from the program) stores its position; the user cannot close it.
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* StatusProgressBar;
    QPushButton* btCancel;
    bool cancelled_ = false;
    bool painted_ = false;
};
