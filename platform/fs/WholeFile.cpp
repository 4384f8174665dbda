#include "platform/fs/WholeFile.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"

#include <QFile>

namespace fs {

QByteArray readWholeFile(const QString& path, qint64 limit)
{
    QFile file(toHostPath(path));
    if (!file.exists())
        rt::raise(rt::err::FileNotFound, path);
    if (!file.open(QIODevice::ReadOnly))
        rt::raise(rt::err::PathFileAccessError, path);
    QByteArray bytes;
    if (!file.isSequential()) {
        if (file.size() > limit)
            rt::raise(rt::err::OutOfMemory, path);
        bytes.reserve(file.size());
    }
    // A device or pipe tells no size: it is read until it ends or passes the limit.
    char chunk[1 << 16];
    for (;;) {
        const qint64 read = file.read(chunk, sizeof chunk);
        if (read < 0)
            rt::raise(rt::err::PathFileAccessError, path);
        if (read == 0)
            return bytes;
        if (bytes.size() + read > limit)
            rt::raise(rt::err::OutOfMemory, path);
        bytes.append(chunk, read);
    }
}

}  // namespace fs
