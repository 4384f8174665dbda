#include "batch/OutputFileName.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"

#include <QFileInfo>

namespace OutputFileName {

bool isTakenByOtherThanAFile(const QString& path)
{
    try {
        const QFileInfo target(fs::toHostPath(path));
        return target.exists() && !target.isFile();
    } catch (const rt::RuntimeError&) {
        return false;    // a drive that is not mapped: not the name's fault
    }
}

}  // namespace OutputFileName
