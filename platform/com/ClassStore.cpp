#include "platform/com/ClassStore.h"

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/text/Ansi.h"

namespace com {

namespace {

using namespace registry;

QString classKey(const QString& clsid) { return QStringLiteral("CLSID\\") + clsid; }

// A REG_SZ default value, as the system's ANSI registry calls read it (a final NUL dropped).
QString readDefault(const QString& keyPath)
{
    Hkey key = 0;
    if (openKey(HKEY_CLASSES_ROOT, keyPath, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    std::uint32_t type = REG_NONE;
    QByteArray data;
    const long status = queryValue(key, QString(), &type, &data);
    closeKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    while (data.endsWith('\0'))
        data.chop(1);
    return text::fromAnsi(data);
}

void failed(const QString& keyPath, long status)
{
    throw rt::RuntimeError(rt::err::PathFileAccessError,
                           QStringLiteral("Cannot write HKEY_CLASSES_ROOT\\%1 (registry error %2)")
                               .arg(keyPath)
                               .arg(status));
}

// Writes a REG_SZ default value with its final NUL, as the ANSI registry calls store text.
void writeDefault(const QString& keyPath, const QString& value)
{
    Hkey key = 0;
    long status = createKey(HKEY_CLASSES_ROOT, keyPath, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        failed(keyPath, status);
    status = setValue(key, QString(), REG_SZ, text::toAnsi(value) + '\0');
    closeKey(key);
    if (status != ERROR_SUCCESS)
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
    return readDefault(progId + QStringLiteral("\\CLSID"));
}

QString inprocServerOf(const QString& clsid)
{
    return readDefault(classKey(clsid) + QStringLiteral("\\InprocServer32"));
}

}  // namespace store

void registerInStore(const ClassInfo& info, const QString& serverPath, bool isProgram)
{
    const QString server = isProgram ? QStringLiteral("\\LocalServer32") : QStringLiteral("\\InprocServer32");
    writeDefault(info.progId, info.progId);
    writeDefault(info.progId + QStringLiteral("\\CLSID"), info.clsid);
    writeDefault(classKey(info.clsid), info.progId);
    writeDefault(classKey(info.clsid) + QStringLiteral("\\ProgID"), info.progId);
    writeDefault(classKey(info.clsid) + server, serverPath);
}

void unregisterFromStore(const ClassInfo& info)
{
    removeKeys({info.progId + QStringLiteral("\\CLSID"), info.progId,
                classKey(info.clsid) + QStringLiteral("\\InprocServer32"),
                classKey(info.clsid) + QStringLiteral("\\LocalServer32"),
                classKey(info.clsid) + QStringLiteral("\\ProgID"), classKey(info.clsid)});
}

}  // namespace com
