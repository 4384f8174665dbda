#include "update_service/registry/UniversalFunctions.h"

#include "platform/registry/TextValues.h"
#include "platform/text/Numbers.h"
#include "platform/text/VbString.h"

#include <QtEndian>
#include <cmath>
#include <limits>
#include <optional>

namespace UniversalFunctions {

namespace {

using namespace registry;

constexpr std::uint32_t kTextBufferSize = 1024;
constexpr std::uint32_t kSetValueAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS;  // 0x000B
const QString kApplicationPath = QStringLiteral("ApplicationPath");

bool isTextType(int type) { return type == int(REG_SZ) || type == int(REG_BINARY); }

// The value as a 32-bit integer the way the language's conversion makes one: numbers round half
// to even, text is read as a decimal number; nullopt when it is not a number or out of range.
std::optional<std::int32_t> toInt32(const QVariant& value)
{
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QString: {
        const std::optional<double> read = text::doubleOf(value.toString());
        if (!read)
            return std::nullopt;
        number = *read;
        break;
    }
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        break;
    default:
        return std::nullopt;
    }
    const double rounded = std::nearbyint(number);
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(rounded);
}

}  // namespace

bool QueryValue(Hkey rootKey, const QString& keyPath, const QString& valueName, int& valueType, QVariant& value)
{
    const OpenKey key(rootKey, keyPath, KEY_QUERY_VALUE);
    if (!key.isOpen())
        return false;
    const int requested = valueType;
    std::uint32_t actualType = std::uint32_t(valueType);
    if (isTextType(requested)) {
        QString text;
        const long error = queryText(key.handle(), valueName, &actualType, &text);
        valueType = int(actualType);
        // The text's length is its length in the code page, one byte a unit, as the buffer counts.
        if (error == ERROR_SUCCESS && text.size() <= qsizetype(kTextBufferSize)) {
            if (actualType == REG_SZ && text.endsWith(QChar(u'\0')))
                text.chop(1);
            value = text;
            return true;
        }
        value = QString();
        return false;
    }
    if (requested == int(REG_DWORD)) {
        char bytes[4] = {};
        std::uint32_t size = sizeof bytes;
        const long error = queryValue(key.handle(), valueName, &actualType, bytes, &size);
        valueType = int(actualType);
        value = error == ERROR_SUCCESS ? qFromLittleEndian<std::int32_t>(bytes) : 0;
        return error == ERROR_SUCCESS;
    }
    // No other type is read: nothing was read, so the answer is no.
    return false;
}

bool SetValue(Hkey rootKey, const QString& keyPath, const QString& valueName, int valueType, const QVariant& value)
{
    const OpenKey key(rootKey, keyPath, kSetValueAccess);
    if (!key.isOpen())
        return false;
    if (isTextType(valueType))
        return setText(key.handle(), valueName, std::uint32_t(valueType), value.toString()) == ERROR_SUCCESS;
    if (valueType == int(REG_DWORD)) {
        const std::optional<std::int32_t> number = toInt32(value);
        if (!number)
            return false;
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(*number, bytes.data());
        return setValue(key.handle(), valueName, REG_DWORD, bytes) == ERROR_SUCCESS;
    }
    return false;
}

QString GetAppPath()
{
    // What was read belongs to the store it came from: after a reconnect to another store (each
    // test makes one) the answer is read afresh.
    struct Kept {
        QString store;
        QString path;
    };
    thread_local Kept kept;
    const QString store = storePath(HKEY_LOCAL_MACHINE);
    if (!kept.path.isEmpty() && kept.store == store)
        return kept.path;
    int valueType = int(REG_SZ);
    QVariant value;
    QueryValue(HKEY_LOCAL_MACHINE, ProductSettingsKey, kApplicationPath, valueType, value);
    QString path = text::trimBlanks(value.toString());
    if (path.endsWith(u'\\') || path.endsWith(u'/'))
        path.chop(1);
    kept = {store, path};
    return path;
}

}  // namespace UniversalFunctions
