#include "platform/trust/TrustedKeys.h"

#include "platform/registry/Registry.h"
#include "platform/trust/Ed25519.h"

#include <QFile>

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

bool isTrustedSignature(QByteArrayView data, QByteArrayView signatureLine)
{
    const QByteArray signature = fromLine(signatureLine, SignatureBytes);
    if (signature.isEmpty())
        return false;
    for (const QByteArray& key : trustedKeys()) {
        if (verify(key, data, signature))
            return true;
    }
    return false;
}

bool isTrustedFile(const QString& hostPath)
{
    QFile file(hostPath);
    QFile signature(hostPath + SignatureSuffix);
    if (!file.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly))
        return false;
    // A signature is one short line; anything longer is no signature.
    const QByteArray line = signature.read(4096);
    return signature.atEnd() && isTrustedSignature(file.readAll(), line);
}

}  // namespace trust
