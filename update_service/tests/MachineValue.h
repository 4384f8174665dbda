#pragma once
// For the update service's tests: one value under HKEY_LOCAL_MACHINE as a test compares it, and
// one text written there as the product's installer writes it.

#include "platform/registry/TextValues.h"
#include "platform/testing/RegistryFixture.h"

#include <QVariant>
#include <QtEndian>
#include <stdexcept>

namespace testing_support {

// A REG_DWORD as an integer, a text without its terminating NUL; invalid when the key or the
// value is missing.
inline QVariant machineValue(const QString& keyPath, const QString& name)
{
    using namespace registry;
    const OpenKey key(HKEY_LOCAL_MACHINE, keyPath, KEY_QUERY_VALUE);
    std::uint32_t type = 0;
    QByteArray data;
    std::optional<QString> characters;
    if (!key.isOpen() || queryStoredValue(key.handle(), name, &type, &data, &characters) != ERROR_SUCCESS)
        return {};
    if (type == REG_DWORD)
        return qFromLittleEndian<qint32>(data.constData());
    const QString text = textOf(data, characters);
    return text.endsWith(QChar(u'\0')) ? text.chopped(1) : text;
}

// Writes a REG_SZ (with its terminating NUL) into the key, made when missing.
inline void setMachineText(const QString& keyPath, const QString& name, const QString& text)
{
    testing_support::storeText(registry::HKEY_LOCAL_MACHINE, keyPath, name, registry::REG_SZ, text + QChar(u'\0'));
}

}  // namespace testing_support
