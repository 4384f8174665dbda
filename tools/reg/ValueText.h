#pragma once
// The text forms of registry values that tandrel-reg reads and writes: type names, the data as
// `query` shows it, the data as `add` takes it, and the export file, which keeps every type and
// every character and byte exactly (described in docs/tandrel-reg.md).

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace regtool {

// A command that cannot be carried out; the message tells the user why.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The characters of a value written as text (its bytes are then their ANSI form); none for a
// value kept as bytes alone.
using ValueEntry = registry::StoredValue;

struct KeyEntry {
    QString path;  // full name, root first
    std::vector<ValueEntry> values;
};

// "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_NONE"; other types as "TYPE<n>".
QString typeName(std::uint32_t type);
// The value's data as `query` prints it.
QString displayData(const ValueEntry& value);
// The value that `add` writes for /t TYPE and /d DATA (a text with its terminating NUL, every
// character kept); throws ToolError.
ValueEntry valueFromArgument(std::uint32_t type, const QString& data);
// The type a name of typeName() stands for; nullopt for other names.
std::optional<std::uint32_t> typeFromName(const QString& name);
// The type of a /t argument (REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY); nullopt for others.
std::optional<std::uint32_t> typeFromArgument(const QString& name);

QByteArray writeExport(const std::vector<KeyEntry>& keys);
// Reads an export file of either layout; throws ToolError whose message begins with the line number.
std::vector<KeyEntry> readExport(const QByteArray& file);

}  // namespace regtool
