/*
 * Implements the run's progress dialog: a fixed-size window, a bar with the range 0 to 100, and a
 * Cancel button that only sets a flag that is read through IsCancelled. One process-wide position
 * record is read when a dialog is built and written when one is closed from code. showPainted and
 * paintEvent work together through painted_ and the firstPainted signal.
 */
#include "script_engine/frmStatusDlg.h"

#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

StatusDialogPosition& statusDialogPosition()
{
    // A function-local static, created on first use and shared by every dialog.
    static StatusDialogPosition position;
    return position;
}

frmStatusDlg::frmStatusDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      StatusProgressBar(new QProgressBar(this)),
      btCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmStatusDlg"));
    setWindowTitle(QStringLiteral("Processing"));
    setFixedSize(ui::twipsToPixels(ClientWidth), ui::twipsToPixels(ClientHeight));
    const StatusDialogPosition& position = statusDialogPosition();
    move(ui::twipsToPixels(position.Left), ui::twipsToPixels(position.Top));

    StatusProgressBar->setObjectName(QStringLiteral("StatusProgressBar"));
    StatusProgressBar->setTextVisible(false);
    ui::setGeometryTwips(*StatusProgressBar, 120, 360, 4455, 255);

    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    ui::setGeometryTwips(*btCancel, 1680, 840, 1215, 375);
    connect(btCancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });

    SetProgressMax(100);
    SetProgressMin(0);
}

void frmStatusDlg::showPainted()
{
    show();
    if (painted_)
        return;
    QEventLoop waiting;
    connect(this, &frmStatusDlg::firstPainted, &waiting, &QEventLoop::quit);
    // Whichever comes first, the first paint or the timeout, quits the local loop. Both
    // connections go when the loop object is destroyed.
    QTimer::singleShot(FirstPaintWait, &waiting, &QEventLoop::quit);
    waiting.exec();
}

void frmStatusDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!painted_) {
        painted_ = true;
        emit firstPainted();
    }
}

void frmStatusDlg::SetProgressMax(qint32 nMax)
{
    StatusProgressBar->setMaximum(nMax);
}

void frmStatusDlg::SetProgressMin(qint32 nMin)
{
    StatusProgressBar->setMinimum(nMin);
}

void frmStatusDlg::SetProgressValue(qint32 nValue)
{
    StatusProgressBar->setValue(nValue);
}

bool frmStatusDlg::IsCancelled() const
{
    return cancelled_;
}

void frmStatusDlg::closeEvent(QCloseEvent* event)
{
    // Closes from the window system, such as the title bar, are spontaneous and ignored. A close()
    // from the program goes on to store the position.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    const QPoint at = pos();
    statusDialogPosition() = {ui::pixelsToTwips(at.x()), ui::pixelsToTwips(at.y())};
    QDialog::closeEvent(event);
}

void frmStatusDlg::reject() {}
