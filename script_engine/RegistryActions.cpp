/*
 * Implements the registry commands over the registry wrapper. Each command opens its key with only
 * the access it needs and turns every failure into a fixed result. Every write status passes
 * through CheckWriteRights, so an access-denied refusal is noted once. DeleteRegKeyTree recurses
 * and deletes sub-keys depth first before the key itself.
 */
#include "script_engine/RegistryActions.h"

#include "platform/registry/TextValues.h"
#include "script_engine/RefusedWrites.h"
#include "platform/text/VbString.h"

#include <QtEndian>

using namespace registry;

namespace {

constexpr std::uint32_t ReadAccess = KEY_READ;                                                       // 0x20019
constexpr std::uint32_t DeleteValueAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;           // 0x2001F
constexpr std::uint32_t SubKeyAccess = STANDARD_RIGHTS_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY
    | KEY_ENUMERATE_SUB_KEYS;                                                                         // 0x2000E
// The longest REG_SZ text, in units, that ReadRegString accepts; a longer one reads as empty.
constexpr std::uint32_t TextBufferBytes = 256;
// The capacity handed to enumKey for each sub-key name.
constexpr std::uint32_t SubKeyNameCapacity = 255;

}  // namespace

QString ReadRegString(Hkey root, const QString& keyPath, const QString& valueName)
{
    const OpenKey key(root, keyPath, ReadAccess);
    if (!key.isOpen())
        return {};
    std::uint32_t type = REG_NONE;
    QString text;
    // The text's length is its length in the code page, one byte a unit, as the buffer counts.
    if (queryText(key.handle(), valueName, &type, &text) != ERROR_SUCCESS || type != REG_SZ
        || text.size() > qsizetype(TextBufferBytes))
        return {};
    // Only a terminating zero is dropped: a text stored without one reads back whole.
    if (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

QString ReadRegDword(Hkey root, const QString& keyPath, const QString& valueName)
{
    const OpenKey key(root, keyPath, ReadAccess);
    if (!key.isOpen())
        return {};
    char buffer[4] = {};
    std::uint32_t type = REG_NONE;
    std::uint32_t size = sizeof buffer;
    if (queryValue(key.handle(), valueName, &type, buffer, &size) != ERROR_SUCCESS || type != REG_DWORD)
        return {};
    // The four bytes are read as a little-endian signed number, so the bytes FF FF FF FF give
    // "-1".
    return QString::number(qFromLittleEndian<std::int32_t>(buffer));
}

bool WriteRegString(Hkey root, const QString& keyPath, const QString& valueName, const QString& text)
{
    // Create opens the key path or makes it. Both the open status and the set status go through
    // CheckWriteRights, so a refusal at either step is noted.
    const OpenKey key(root, keyPath, KEY_ALL_ACCESS, OpenKey::Create);
    // A success status with no handle still counts as a failure.
    if (CheckWriteRights(key.status(), root, keyPath) != ERROR_SUCCESS || key.handle() == 0)
        return false;
    return CheckWriteRights(setString(key.handle(), valueName, REG_SZ, text), root, keyPath) == ERROR_SUCCESS;
}

bool WriteRegDword(Hkey root, const QString& keyPath, const QString& valueName, std::int32_t number)
{
    // There is no Create here, so a missing key leaves the value unwritten. A write that is
    // attempted is still checked for refusal, but the result stays false.
    const OpenKey key(root, keyPath, KEY_SET_VALUE);
    if (key.isOpen()) {
        QByteArray data(4, '\0');
        qToLittleEndian(number, data.data());
        CheckWriteRights(setValue(key.handle(), valueName, REG_DWORD, data), root, keyPath);
    }
    return false;
}

QString DeleteRegValue(Hkey root, const QString& keyPath, const QString& valueName)
{
    const OpenKey key(root, keyPath, DeleteValueAccess);
    if (!key.isOpen())
        return {};
    const long status = CheckWriteRights(deleteValue(key.handle(), valueName), root, keyPath);
    // These are upper-case words, unlike the "True"/"False" of DeleteRegKeyTree.
    return status == ERROR_SUCCESS ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString DeleteRegKeyTree(Hkey root, const QString& keyPath)
{
    if (keyPath.isEmpty())
        return {};
    const OpenKey key(root, keyPath, SubKeyAccess);
    if (!key.isOpen())
        return QStringLiteral("False");
    QString result;
    QString previous;
    // The loop always enumerates index 0. Each pass deletes that sub-key, so the next one moves to
    // index 0; when none are left the key itself is deleted.
    for (;;) {
        QString subKey;
        const long status = enumKey(key.handle(), 0, &subKey, SubKeyNameCapacity);
        if (status == ERROR_NO_MORE_ITEMS) {
            const long deleted = CheckWriteRights(deleteKey(root, keyPath), root, keyPath);
            return deleted == ERROR_SUCCESS ? QStringLiteral("True") : QStringLiteral("False");
        }
        if (status != ERROR_SUCCESS)
            return result;
        // A sub-key that stayed (it could not be opened or deleted) comes first again; trying it
        // again would never end, and the key cannot go while it remains.
        if (!previous.isNull() && text::equalsNoCase(subKey, previous))
            return QStringLiteral("False");
        // Recurses with the open key as the root, so subKey is relative to it.
        result = DeleteRegKeyTree(key.handle(), subKey);
        previous = subKey;
    }
}

QString CountRegSubKeys(Hkey root, const QString& keyPath)
{
    if (keyPath.isEmpty())
        return QStringLiteral("0");
    const OpenKey key(root, keyPath, SubKeyAccess);
    if (!key.isOpen())
        return QStringLiteral("255");
    std::uint32_t count = 0;
    QString name;
    // Counts by enumerating indexes 0, 1, 2 and so on until enumKey stops succeeding; three
    // sub-keys give "3".
    while (enumKey(key.handle(), count, &name, SubKeyNameCapacity) == ERROR_SUCCESS)
        ++count;
    return QString::number(count);
}

bool RegKeyExists(const QString& keyPath)
{
    return OpenKey(HKEY_LOCAL_MACHINE, keyPath, ReadAccess).isOpen();
}
