#include "ReportOutput.h"

#include "platform/fs/Files.h"

#include <QSaveFile>

bool saveWhole(const QString& hostPath, const std::function<bool(QIODevice&)>& write)
{
    QSaveFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!write(file)) {
        file.cancelWriting();
        return false;
    }
    return fs::commitWhole(file);
}
