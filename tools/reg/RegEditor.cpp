/*
 * Carries out tandrel-reg's commands on the registry. run picks the command by its first word.
 * Each command parses its own words with CommandLine and its KEY with parseKey, then opens keys
 * through Key, whose constructor throws ToolError for any key that cannot be opened. check turns
 * registry status codes into ToolError, and run reports ToolError and StoreError on err with exit
 * code 1. Value texts, type names and the export file layout come from ValueText, and add and
 * import change the store only after all their input has been parsed.
 */
#include "tools/reg/RegEditor.h"

#include "platform/fs/Files.h"
#include "platform/process/UsageSwitch.h"
#include "platform/registry/Registry.h"
#include "tools/reg/ValueText.h"

#include <QFile>
#include <QSaveFile>
#include <map>
#include <optional>

namespace regtool {

namespace {

using namespace registry;

// Printed to out for --help, and to err with exit code 1 for an unknown or missing command; the
// query and export forms it describes are those made by displayData and writeExport.
const char kUsage[] = R"usage(Usage:
  tandrel-reg query KEY [/v NAME]
  tandrel-reg add KEY [/v NAME] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_BINARY] [/d DATA]
  tandrel-reg delete KEY [/v NAME]
  tandrel-reg export KEY FILE
  tandrel-reg import FILE

KEY is a root (HKLM, HKCU, HKCR, or HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT),
then "\" and the key's path. Names are matched ignoring case. Options may also start with "-".

query   prints the key's full name, then one line per value (four blanks, the name or
        "(Default)", four blanks, the type, four blanks, the data), then the full names of
        its sub-keys. With /v, the one value. REG_DWORD shows as 0x and hexadecimal,
        REG_BINARY as pairs of hexadecimal digits, texts without their terminating NUL.
add     creates the key and every missing key above it; with /v, /t or /d it also writes the
        value (no /v: the default value). REG_SZ is the default type; texts keep every
        character and end in a NUL, their bytes the ANSI code page (Windows-1252, "?" for a
        character it lacks), as the programs write them; REG_DWORD data is decimal or 0x
        hexadecimal; REG_BINARY data is pairs of hexadecimal digits.
delete  removes the value named by /v, or else the key with all its sub-keys.
export  writes the key and all its sub-keys to FILE; import writes them back. The file is UTF-8
        text that keeps every type, character and byte exactly:
            ; tandrel-reg export 2
            [HKEY_LOCAL_MACHINE\SOFTWARE\Tandrel]
            @=REG_SZ:"default value\x00"
            "Path"=REG_EXPAND_SZ:"%TEMP%\\x\x00"
            "Count"=REG_DWORD:0x0000002a
            "Blob"=REG_BINARY:00FF10
            "Other"=TYPE7:6100
        Quoted texts escape \ and " with a backslash and control characters as \xHH (the
        character U+00HH); a quoted value is text, written as the programs write texts, and
        hexadecimal pairs are bytes, for any type (a text kept as bytes alone that is not
        ASCII is exported so). TYPE<n>: takes any type number. A file that begins with
        "; tandrel-reg export 1" imports as before: its texts stand for ANSI bytes.
        Lines starting with ";" and empty lines are ignored.

HKLM and HKCR live in the machine's store, $TANDREL_MACHINE_REGISTRY, else
/var/lib/tandrel/registry.db; HKCU in the user's store, $TANDREL_USER_REGISTRY, else
$XDG_DATA_HOME/tandrel/registry.db. When $TANDREL_REGISTRY is set, that one file holds every
root. Errors go to standard error and the exit code is 1.
)usage";

// A KEY argument split at its first backslash: root is the matched root, subKey the rest (empty
// for a bare root), and text the argument as typed, kept for error messages.
struct KeyArgument {
    Hkey root = 0;
    QString subKey;
    QString text;
};

// Example: hkcu\Software\X matches HKCU ignoring case, giving HKEY_CURRENT_USER and sub-key
// Software\X; HKLM alone gives an empty sub-key; HKLMX\A matches no root and throws.
KeyArgument parseKey(const QString& text)
{
    static const struct {
        const char* shortName;
        const char* longName;
        Hkey root;
    } roots[] = {
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    };
    const qsizetype separator = text.indexOf(u'\\');
    const QString root = separator < 0 ? text : text.left(separator);
    for (const auto& candidate : roots) {
        if (root.compare(QLatin1String(candidate.shortName), Qt::CaseInsensitive) == 0
            || root.compare(QLatin1String(candidate.longName), Qt::CaseInsensitive) == 0)
            return {candidate.root, separator < 0 ? QString() : text.mid(separator + 1), text};
    }
    throw ToolError("KEY must begin with HKLM, HKCU, HKCR, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or "
                    "HKEY_CLASSES_ROOT: " + text.toStdString());
}

// Any status but ERROR_SUCCESS throws with the object named, so a missing key HKLM\A fails as "key
// HKLM\A: not found" and an unlisted code as "registry error" followed by its number.
void check(long error, const QString& what)
{
    if (error == ERROR_SUCCESS)
        return;
    const QString reason = error == ERROR_FILE_NOT_FOUND ? QStringLiteral("not found")
        : error == ERROR_ACCESS_DENIED                  ? QStringLiteral("access denied")
                                                        : QStringLiteral("registry error %1").arg(error);
    throw ToolError((what + QStringLiteral(": ") + reason).toStdString());
}

// An open key, closed when it goes; one that cannot be opened is the tool's error.
class Key {
public:
    // Because check throws on any failing status, a Key that exists always holds an open handle.
    Key(Hkey parent, const QString& subKey, std::uint32_t access, const QString& what, bool create = false)
        : key_(parent, subKey, access, create ? OpenKey::Create : OpenKey::Open)
    {
        check(key_.status(), QStringLiteral("key %1").arg(what));
    }
    operator Hkey() const { return key_.handle(); }

    // enumKey is asked for index 0, 1, 2 and so on (the count collected so far) until it gives any
    // status but ERROR_SUCCESS, which ends the list.
    std::vector<QString> subKeyNames() const
    {
        std::vector<QString> names;
        QString name;
        while (enumKey(key_.handle(), std::uint32_t(names.size()), &name, 1u << 20) == ERROR_SUCCESS)
            names.push_back(name);
        return names;
    }

    std::vector<ValueEntry> values() const
    {
        std::vector<ValueEntry> values;
        ValueEntry value;
        while (enumValue(key_.handle(), std::uint32_t(values.size()), &value.name, &value.type, &value.data, &value.text)
               == ERROR_SUCCESS)
            values.push_back(value);
        return values;
    }

private:
    OpenKey key_;
};

// The command's words after the command name: positional arguments and /x VALUE options.
struct CommandLine {
    QStringList positional;
    std::map<QChar, QString> options;

    // A word is an option only when it is exactly two characters, / or - and a letter, which is
    // lowered. For example, HKCU\A /V N -d 5 gives positional HKCU\A and options v=N, d=5. An
    // unknown or repeated letter, an option with no value after it, or a positional count other
    // than positionalCount throws.
    CommandLine(const QStringList& words, const QString& allowedOptions, qsizetype positionalCount)
    {
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString& word = words[i];
            const bool isOption = word.size() == 2 && (word[0] == u'/' || word[0] == u'-');
            if (!isOption) {
                positional.append(word);
                continue;
            }
            const QChar letter = word[1].toLower();
            if (!allowedOptions.contains(letter))
                throw ToolError("unknown option " + word.toStdString());
            if (options.count(letter))
                throw ToolError("option " + word.toStdString() + " given twice");
            if (i + 1 >= words.size())
                throw ToolError("option " + word.toStdString() + " needs a value");
            // The next word is consumed as the value whatever it looks like, so in /d /x the data
            // is /x.
            options[letter] = words[++i];
        }
        if (positional.size() != positionalCount)
            throw ToolError("wrong number of arguments (see tandrel-reg --help)");
    }

    std::optional<QString> option(char letter) const
    {
        const auto it = options.find(QChar(letter));
        return it == options.end() ? std::nullopt : std::optional<QString>(it->second);
    }
};

// Example: the default value of type REG_DWORD holding 42 prints as four blanks, (Default), four
// blanks, REG_DWORD, four blanks, 0x2a.
QString valueLine(const ValueEntry& value)
{
    const QString blanks(4, u' ');
    return blanks + (value.name.isEmpty() ? QStringLiteral("(Default)") : value.name) + blanks
        + typeName(value.type) + blanks + displayData(value);
}

// Writes the value as it was read or given: as text when it has characters, else as bytes.
void writeValue(Hkey key, const ValueEntry& value, const QString& keyText)
{
    const long status = value.text ? setText(key, value.name, value.type, *value.text)
                                   : setValue(key, value.name, value.type, value.data);
    check(status, QStringLiteral("value \"%1\" of %2").arg(value.name, keyText));
}

// With /v, queryStoredValue fills the entry's type, bytes and text, and a missing value fails
// through check instead of printing; without /v, every value prints before every sub-key.
int query(const QStringList& words, QTextStream& out)
{
    const CommandLine line(words, QStringLiteral("v"), 1);
    const KeyArgument key = parseKey(line.positional[0]);
    const Key handle(key.root, key.subKey, KEY_READ, key.text);
    const QString name = keyName(handle);
    if (const std::optional<QString> valueName = line.option('v')) {
        ValueEntry value{*valueName, 0, {}, std::nullopt};
        check(queryStoredValue(handle, value.name, &value.type, &value.data, &value.text),
              QStringLiteral("value \"%1\" of %2").arg(value.name, key.text));
        out << name << '\n' << valueLine(value) << '\n';
        return 0;
    }
    out << name << '\n';
    for (const ValueEntry& value : handle.values())
        out << valueLine(value) << '\n';
    for (const QString& subKey : handle.subKeyNames())
        out << name << '\\' << subKey << '\n';
    return 0;
}

int add(const QStringList& words)
{
    const CommandLine line(words, QStringLiteral("vtd"), 1);
    const KeyArgument key = parseKey(line.positional[0]);
    const std::optional<QString> typeArgument = line.option('t');
    const std::optional<std::uint32_t> type = typeArgument ? typeFromArgument(*typeArgument) : REG_SZ;
    if (!type)
        throw ToolError("unknown type " + typeArgument->toStdString() + " (REG_SZ, REG_EXPAND_SZ, REG_DWORD or REG_BINARY)");
    // Any option, even /v alone, means a value is written; with none, add only creates the key.
    const bool writesValue = !line.options.empty();
    // Without /d the data is "0" for REG_DWORD and empty otherwise, so add KEY /v N writes an
    // empty REG_SZ text ending in its NUL. The value is parsed before the key is opened, so bad
    // data throws before any key is created.
    ValueEntry value = valueFromArgument(*type, line.option('d').value_or(*type == REG_DWORD ? QStringLiteral("0") : QString()));
    value.name = line.option('v').value_or(QString());
    const Key handle(key.root, key.subKey, KEY_ALL_ACCESS, key.text, true);
    if (writesValue)
        writeValue(handle, value, key.text);
    return 0;
}

// Depth first: each child's tree is deleted before the key itself, and the inner block ends the
// key's own Key before deleteKey removes it from parent.
void deleteTree(Hkey parent, const QString& subKey, const QString& what)
{
    {
        const Key handle(parent, subKey, KEY_READ, what);
        for (const QString& child : handle.subKeyNames())
            deleteTree(handle, child, what + u'\\' + child);
    }
    check(deleteKey(parent, subKey), QStringLiteral("key %1").arg(what));
}

int remove(const QStringList& words)
{
    const CommandLine line(words, QStringLiteral("v"), 1);
    const KeyArgument key = parseKey(line.positional[0]);
    if (const std::optional<QString> name = line.option('v')) {
        const Key handle(key.root, key.subKey, KEY_SET_VALUE, key.text);
        check(deleteValue(handle, *name), QStringLiteral("value \"%1\" of %2").arg(*name, key.text));
        return 0;
    }
    // A sub-key of nothing or only backslashes, as in HKLM or HKLM\, names a root and is refused
    // before anything is opened.
    if (key.subKey.split(u'\\', Qt::SkipEmptyParts).isEmpty())
        throw ToolError("a root key cannot be deleted");
    deleteTree(key.root, key.subKey, key.text);
    return 0;
}

// Pre-order: a key's entry, with its values, comes before those of its sub-keys, so in the file
// every key follows its parent.
void collect(const Key& key, std::vector<KeyEntry>& entries)
{
    entries.push_back({keyName(key), key.values()});
    for (const QString& child : key.subKeyNames())
        collect(Key(key, child, KEY_READ, keyName(key) + u'\\' + child), entries);
}

int exportKey(const QStringList& words)
{
    const CommandLine line(words, QString(), 2);
    const KeyArgument key = parseKey(line.positional[0]);
    std::vector<KeyEntry> entries;
    // The whole tree is read before the file is opened, so a key that cannot be read stops the
    // export before FILE is touched.
    collect(Key(key.root, key.subKey, KEY_READ, key.text), entries);
    QSaveFile file(line.positional[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(writeExport(entries)) < 0 || !fs::commitWhole(file))
        throw ToolError("cannot write " + line.positional[1].toStdString() + ": " + file.errorString().toStdString());
    return 0;
}

int importFile(const QStringList& words)
{
    const CommandLine line(words, QString(), 1);
    QFile file(line.positional[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolError("cannot read " + line.positional[0].toStdString() + ": " + file.errorString().toStdString());
    std::vector<KeyEntry> entries;
    try {
        entries = readExport(file.readAll());
    } catch (const ToolError& e) {
        throw ToolError(line.positional[0].toStdString() + ", " + e.what());
    }
    std::vector<KeyValues> writes;
    for (KeyEntry& entry : entries) {
        // Every key's root is checked before writeKeys runs, so a path with an unknown root fails
        // the import with nothing written.
        const KeyArgument key = parseKey(entry.path);
        writes.push_back({key.root, key.subKey, std::move(entry.values)});
    }
    // One transaction: a failure, or the end of the process, leaves the store as it was.
    std::size_t failed = 0;
    const long status = writeKeys(writes, &failed);
    // On failure writeKeys sets failed to the index of the key at fault, which names it in the
    // message.
    if (status != ERROR_SUCCESS)
        check(status, QStringLiteral("key %1").arg(entries[failed].path));
    return 0;
}

}  // namespace

int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (proc::asksForUsage(arguments)) {
        out << kUsage;
        return 0;
    }
    // The command is matched ignoring case, so QUERY works. With no arguments, value(0) is empty,
    // matches nothing, and the usage goes to err with exit code 1.
    const QString command = arguments.value(0).toLower();
    const QStringList words = arguments.mid(1);
    try {
        if (command == QLatin1String("query"))
            return query(words, out);
        if (command == QLatin1String("add"))
            return add(words);
        if (command == QLatin1String("delete"))
            return remove(words);
        if (command == QLatin1String("export"))
            return exportKey(words);
        if (command == QLatin1String("import"))
            return importFile(words);
        err << kUsage;
        return 1;
    } catch (const ToolError& e) {
        err << "tandrel-reg: " << QString::fromStdString(e.what()) << '\n';
    } catch (const StoreError& e) {
        err << "tandrel-reg: " << QString::fromStdString(e.what()) << '\n';
    }
    return 1;
}

}  // namespace regtool
