#include "platform/com/ClassStore.h"

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/registry/TextValues.h"

namespace com {

namespace {

using namespace registry;

QString classKey(const QString& clsid) { return QStringLiteral("CLSID\\") + clsid; }

// The bytes of a REG_SZ default value (empty when there is none).
QByteArray readDefault(const QString& keyPath)
{
    const OpenKey key(HKEY_CLASSES_ROOT, keyPath, KEY_QUERY_VALUE);
    std::uint32_t type = REG_NONE;
    QByteArray data;
    if (!key.isOpen() || queryValue(key.handle(), QString(), &type, &data) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return data;
}

void failed(const QString& keyPath, long status)
{
    throw rt::RuntimeError(rt::err::PathFileAccessError,
                           QStringLiteral("Cannot write HKEY_CLASSES_ROOT\\%1 (registry error %2)")
                               .arg(keyPath)
                               .arg(status));
}

// Writes a REG_SZ default value (the bytes of ansiText or pathText).
void writeDefault(const QString& keyPath, const QByteArray& value)
{
    const OpenKey key(HKEY_CLASSES_ROOT, keyPath, KEY_ALL_ACCESS, OpenKey::Create);
    if (!key.isOpen())
        failed(keyPath, key.status());
    if (const long status = setValue(key.handle(), QString(), REG_SZ, value); status != ERROR_SUCCESS)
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
    return fromAnsiText(readDefault(progId + QStringLiteral("\\CLSID")));
}

QString inprocServerOf(const QString& clsid)
{
    return fromPathText(readDefault(classKey(clsid) + QStringLiteral("\\InprocServer32")));
}

}  // namespace store

void registerInStore(const ClassInfo& info, const QString& serverPath, bool isProgram)
{
    const QString server = isProgram ? QStringLiteral("\\LocalServer32") : QStringLiteral("\\InprocServer32");
    writeDefault(info.progId, ansiText(info.progId));
    writeDefault(info.progId + QStringLiteral("\\CLSID"), ansiText(info.clsid));
    writeDefault(classKey(info.clsid), ansiText(info.progId));
    writeDefault(classKey(info.clsid) + QStringLiteral("\\ProgID"), ansiText(info.progId));
    writeDefault(classKey(info.clsid) + server, pathText(serverPath));
}

void unregisterFromStore(const ClassInfo& info)
{
    removeKeys({info.progId + QStringLiteral("\\CLSID"), info.progId,
                classKey(info.clsid) + QStringLiteral("\\InprocServer32"),
                classKey(info.clsid) + QStringLiteral("\\LocalServer32"),
                classKey(info.clsid) + QStringLiteral("\\ProgID"), classKey(info.clsid)});
}

}  // namespace com
