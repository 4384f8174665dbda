#pragma once
// The machine's trusted signing keys: the REG_SZ values of HKLM\SOFTWARE\Tandrel\DE2000\TrustedKeys,
// any name, each an Ed25519 public key as one base64 line; a value that is no such key is skipped.

#include <QByteArray>
#include <QList>
#include <QString>

namespace trust {

inline const QString TrustedKeysKey = QStringLiteral("SOFTWARE\\Tandrel\\DE2000\\TrustedKeys");

// The raw public keys that the machine trusts; none when the key is missing.
QList<QByteArray> trustedKeys();

}  // namespace trust
