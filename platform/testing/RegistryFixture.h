#pragma once
// For tests: keys and values put into the registry store and looked at there, each key closed
// again whatever happens. A write the store refuses throws std::runtime_error naming the key,
// which fails the test.

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace testing_support {

// Makes the key with every missing key on its path.
void makeKey(registry::Hkey root, const QString& keyPath);
// Writes the value's type and bytes into the key, made when missing.
void storeValue(registry::Hkey root, const QString& keyPath, const QString& name, std::uint32_t type,
                const QByteArray& data);
// Writes the value as text (registry::setText), NULs as the text has them.
void storeText(registry::Hkey root, const QString& keyPath, const QString& name, std::uint32_t type,
               const QString& text);
// Whether the key is there.
bool keyExists(registry::Hkey root, const QString& keyPath);
// A value's type and bytes; nothing when the key or the value is not there.
std::optional<std::pair<std::uint32_t, QByteArray>> storedValue(registry::Hkey root, const QString& keyPath,
                                                                const QString& name);

}  // namespace testing_support
