#pragma once
// The update service's way to the registry, also compiled into the batch processor: read one
// value, write one value into an existing key, and the product's application folder.
//
// Texts keep every character in the registry; their lengths are those of the ANSI code page, one
// byte a UTF-16 unit. No function raises a run-time error: every
// failure is the Boolean result (a store file that cannot be used still raises
// registry::StoreError, as everywhere in the system).

#include "platform/registry/Registry.h"

#include <QString>
#include <QVariant>

namespace UniversalFunctions {

// The product settings key under HKEY_LOCAL_MACHINE, and the provider key of a client code in it.
inline const QString ProductSettingsKey = QStringLiteral("SOFTWARE\\Tandrel\\DE2000");
inline QString ProviderKey(const QString& clientCode)
{
    return ProductSettingsKey + QLatin1String("\\Providers\\") + clientCode;
}

// Reads a REG_SZ or REG_BINARY value as text (valueType 1 or 3, at most 1024 bytes) or a
// REG_DWORD as a 32-bit integer (valueType 4); valueType receives the value's actual type.
// A key that cannot be opened leaves valueType and value as they were; a failed read sets
// value to the empty text (1, 3) or 0 (4).
bool QueryValue(registry::Hkey rootKey, const QString& keyPath, const QString& valueName, int& valueType,
                QVariant& value);

// Writes text (types 1 and 3, without a terminating NUL) or a 32-bit integer (type 4) into a
// key that already exists; the key is never created.
bool SetValue(registry::Hkey rootKey, const QString& keyPath, const QString& valueName, int valueType,
              const QVariant& value);

// ApplicationPath of the product settings key, without surrounding blanks and without one
// trailing "\" or "/"; the empty text when it is missing. The first non-empty answer is kept for
// the rest of the calling thread's life, as long as the machine store stays the same.
QString GetAppPath();

}  // namespace UniversalFunctions
