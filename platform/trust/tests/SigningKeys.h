#pragma once
// What the signing tests share: the bytes of an update package and signing keys, each key made
// once a process.

#include "platform/trust/Ed25519.h"

#include <QByteArray>

namespace signing_test {

inline const QByteArray Package = "RegWriteString \"SOFTWARE\\Tandrel\\DE2000\\Providers\\Jub\", \"Version\", \"4.3.0\"\r\n";

// The key that the tests trust.
inline QByteArray releaseKey()
{
    static const QByteArray pem = trust::newPrivateKeyPem();
    return pem;
}

// A key that a machine may know but that did not sign the package.
inline QByteArray foreignKey()
{
    static const QByteArray pem = trust::newPrivateKeyPem();
    return pem;
}

}  // namespace signing_test
