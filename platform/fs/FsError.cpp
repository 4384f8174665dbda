/*
 * Maps each of the five file-system error numbers to its fixed description and throws
 * rt::RuntimeError. The name is appended only when one is given, so the text never ends in a bare
 * ": ".
 */
#include "platform/fs/FsError.h"

#include "platform/error/RuntimeError.h"

namespace fs::detail {

void raise(int number, const QString& name)
{
    QString description;
    switch (number) {
    case rt::err::FileNotFound: description = QStringLiteral("File not found"); break;
    case rt::err::DeviceUnavailable: description = QStringLiteral("Device unavailable"); break;
    case rt::err::PermissionDenied: description = QStringLiteral("Permission denied"); break;
    case rt::err::PathFileAccessError: description = QStringLiteral("Path/File access error"); break;
    case rt::err::PathNotFound: description = QStringLiteral("Path not found"); break;
    default: Q_UNREACHABLE();
    }
    if (!name.isEmpty())
        description += QLatin1String(": ") + name;
    throw rt::RuntimeError(number, description);
}

}  // namespace fs::detail
