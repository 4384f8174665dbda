#pragma once
// Registry values as text. A value written as text (setText) gives back the characters it was
// written with. A value without characters of its own, one written as bytes or kept by a store
// from the builds that kept bytes only, is read from its bytes: text in the ANSI code page, except
// that a value holding a host path was kept in the file system's own encoding.

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace registry {

enum class StoredBytes { Ansi, HostPath };

// A value's text, NULs included: its characters, else its bytes read as `bytes` says.
QString textOf(const QByteArray& data, const std::optional<QString>& text, StoredBytes bytes = StoredBytes::Ansi);

// queryValue, as text.
long queryText(Hkey key, const QString& name, std::uint32_t* type, QString* text, StoredBytes bytes = StoredBytes::Ansi);

// Strings as the system's calls keep them: written with a terminating NUL, read without the NULs
// at their end.
long setString(Hkey key, const QString& name, std::uint32_t type, const QString& text);
long queryString(Hkey key, const QString& name, std::uint32_t* type, QString* text,
                 StoredBytes bytes = StoredBytes::Ansi);
QString withoutFinalNuls(QString text);

}  // namespace registry
