/*
 * Collects the machine's trusted keys by enumerating registry values by index until enumValue
 * stops returning ERROR_SUCCESS. It keeps each REG_SZ value that fromLine decodes to exactly 32
 * bytes, so other value types and malformed lines are silently dropped.
 */
#include "platform/trust/TrustedKeys.h"

#include "platform/registry/Registry.h"
#include "platform/trust/Ed25519.h"

namespace trust {

QList<QByteArray> trustedKeys()
{
    using namespace registry;
    QList<QByteArray> keys;
    const OpenKey key(HKEY_LOCAL_MACHINE, TrustedKeysKey, KEY_READ);
    if (!key.isOpen())
        return keys;
    QString name;
    std::uint32_t type = 0;
    QByteArray data;
    for (std::uint32_t index = 0; enumValue(key.handle(), index, &name, &type, &data) == ERROR_SUCCESS; ++index) {
        if (type != REG_SZ)
            continue;
        const QByteArray raw = fromLine(data, PublicKeyBytes);
        if (!raw.isEmpty())
            keys.append(raw);
    }
    return keys;
}

}  // namespace trust
