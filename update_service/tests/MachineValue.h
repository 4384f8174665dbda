#pragma once
// For the update service's tests: one value under HKEY_LOCAL_MACHINE as a test compares it.

#include "platform/registry/Registry.h"

#include <QVariant>
#include <QtEndian>

namespace testing_support {

// A REG_DWORD as an integer, a text without its terminating NUL; invalid when the key or the
// value is missing.
inline QVariant machineValue(const QString& keyPath, const QString& name)
{
    using namespace registry;
    const OpenKey key(HKEY_LOCAL_MACHINE, keyPath, KEY_QUERY_VALUE);
    std::uint32_t type = 0;
    QByteArray data;
    if (!key.isOpen() || queryValue(key.handle(), name, &type, &data) != ERROR_SUCCESS)
        return {};
    if (type == REG_DWORD)
        return qFromLittleEndian<qint32>(data.constData());
    if (data.endsWith('\0'))
        data.chop(1);
    return QString::fromLatin1(data);
}

}  // namespace testing_support
