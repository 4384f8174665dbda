/*
 * Reads and writes the HKEY_CLASSES_ROOT entries that tie a ProgID to a class id and a class id to
 * its server. Reads go through readDefault, which gives empty text for a missing key, a failed
 * query or a value that is not text, so callers test only for emptiness. Writes go through
 * writeDefault, which creates the key and throws error 75 on any failure. registerInStore writes
 * five default values in turn, and unregisterFromStore deletes the same keys, both server kinds
 * included, children before parents.
 */
#include "platform/com/ClassStore.h"

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/registry/TextValues.h"

namespace com {

namespace {

using namespace registry;

// "{…}" becomes "CLSID\{…}"; the braces are not checked here.
QString classKey(const QString& clsid) { return QStringLiteral("CLSID\\") + clsid; }

// The text of a REG_SZ default value (empty when there is none).
QString readDefault(const QString& keyPath, StoredBytes bytes)
{
    const OpenKey key(HKEY_CLASSES_ROOT, keyPath, KEY_QUERY_VALUE);
    std::uint32_t type = REG_NONE;
    QString text;
    // Both REG_SZ and REG_EXPAND_SZ count as text; any other type reads as empty, as does a key
    // that cannot be opened.
    if (!key.isOpen() || queryString(key.handle(), QString(), &type, &text, bytes) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return text;
}

void failed(const QString& keyPath, long status)
{
    // The message names the key under the classes root and the registry status, so a caller sees
    // which of the several writes failed.
    throw rt::RuntimeError(rt::err::PathFileAccessError,
                           QStringLiteral("Cannot write HKEY_CLASSES_ROOT\\%1 (registry error %2)")
                               .arg(keyPath)
                               .arg(status));
}

// Writes a REG_SZ default value.
void writeDefault(const QString& keyPath, const QString& value)
{
    const OpenKey key(HKEY_CLASSES_ROOT, keyPath, KEY_ALL_ACCESS, OpenKey::Create);
    if (!key.isOpen())
        failed(keyPath, key.status());
    if (const long status = setString(key.handle(), QString(), REG_SZ, value); status != ERROR_SUCCESS)
        failed(keyPath, status);
}

// Deletes keys deepest first; a key that is missing already is fine, and one that still has
// sub-keys of someone else's is left alone.
void removeKeys(const QStringList& deepestFirst)
{
    for (const QString& keyPath : deepestFirst)
        deleteKey(HKEY_CLASSES_ROOT, keyPath);
}

}  // namespace

namespace store {

QString classIdOf(const QString& progId)
{
    // The class id is a name, so its bytes are read as the ANSI calls store them; the server path
    // below is read as file-system text instead.
    return readDefault(progId + QStringLiteral("\\CLSID"), StoredBytes::Ansi);
}

QString inprocServerOf(const QString& clsid)
{
    return readDefault(classKey(clsid) + QStringLiteral("\\InprocServer32"), StoredBytes::HostPath);
}

}  // namespace store

void registerInStore(const ClassInfo& info, const QString& serverPath, bool isProgram)
{
    const QString server = isProgram ? QStringLiteral("\\LocalServer32") : QStringLiteral("\\InprocServer32");
    // With progId "Test.Thing" and class id "{1…}" this writes Test.Thing, Test.Thing\CLSID =
    // {1…}, CLSID\{1…} = Test.Thing, CLSID\{1…}\ProgID and the server key; a throw part-way leaves
    // the earlier keys in place.
    writeDefault(info.progId, info.progId);
    writeDefault(info.progId + QStringLiteral("\\CLSID"), info.clsid);
    writeDefault(classKey(info.clsid), info.progId);
    writeDefault(classKey(info.clsid) + QStringLiteral("\\ProgID"), info.progId);
    writeDefault(classKey(info.clsid) + server, serverPath);
}

void unregisterFromStore(const ClassInfo& info)
{
    // Both server keys are listed whatever the class was registered with, so removal needs no
    // isProgram; each sub-key comes before its parent so the parent can be deleted.
    removeKeys({info.progId + QStringLiteral("\\CLSID"), info.progId,
                classKey(info.clsid) + QStringLiteral("\\InprocServer32"),
                classKey(info.clsid) + QStringLiteral("\\LocalServer32"),
                classKey(info.clsid) + QStringLiteral("\\ProgID"), classKey(info.clsid)});
}

}  // namespace com
