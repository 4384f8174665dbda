/*
 * Writes a file through QSaveFile, so the target is replaced only on commit. It returns the reason
 * for a failure, or empty text.
 */
#include "ReportOutput.h"

#include "platform/fs/Files.h"

#include <QSaveFile>

QString saveWhole(const QString& hostPath, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!write(file)) {
        const QString cause = fs::writeFailureOf(file);
        // Cancelling drops the unfinished file and leaves the old target.
        file.cancelWriting();
        return cause;
    }
    QString cause;
    fs::commitWhole(file, &cause);
    return cause;
}
