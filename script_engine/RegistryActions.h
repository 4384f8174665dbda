#pragma once
// Registry actions of the script commands RegReadString, RegReadValue, RegWriteString,
// RegWriteValue, RegDelString, RegDelKey, RegCountSubNode and IsRegKeyExists. No failure
// raises or shows anything: each becomes the result stated for it.

#include "platform/registry/Registry.h"

#include <QString>
#include <cstdint>

// A REG_SZ value that fits 255 characters, else "".
QString ReadRegString(registry::Hkey root, const QString& keyPath, const QString& valueName);
// A REG_DWORD value as signed decimal text, else "".
QString ReadRegDword(registry::Hkey root, const QString& keyPath, const QString& valueName);
// Creates every missing key of the path; true when the REG_SZ value was written.
bool WriteRegString(registry::Hkey root, const QString& keyPath, const QString& valueName, const QString& text);
// Writes the REG_DWORD value under an existing key only; always false.
bool WriteRegDword(registry::Hkey root, const QString& keyPath, const QString& valueName, std::int32_t number);
// "TRUE" when deleted, "FALSE" when not, "" when the key cannot be opened.
QString DeleteRegValue(registry::Hkey root, const QString& keyPath, const QString& valueName);
// Deletes the key with all its sub-keys: "True", "False", or "" for an empty path.
QString DeleteRegKeyTree(registry::Hkey root, const QString& keyPath);
// The number of sub-keys as decimal text; "0" for an empty path, "255" for a key that cannot be
// opened.
QString CountRegSubKeys(registry::Hkey root, const QString& keyPath);
// Whether the key exists under HKEY_LOCAL_MACHINE (an empty path is the root itself).
bool RegKeyExists(const QString& keyPath);
