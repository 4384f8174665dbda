#pragma once
// The machine's trusted signing keys and the check of downloaded bytes against them.
//
// Keys: the REG_SZ values of HKLM\SOFTWARE\Tandrel\DE2000\TrustedKeys, any name, each an Ed25519
// public key as one base64 line; a value that is no such key is skipped. A signature: one base64
// line in a file named like the signed one plus ".sig".

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace trust {

inline const QString TrustedKeysKey = QStringLiteral("SOFTWARE\\Tandrel\\DE2000\\TrustedKeys");
inline const QString SignatureSuffix = QStringLiteral(".sig");

// The raw public keys that the machine trusts; none when the key is missing.
QList<QByteArray> trustedKeys();

// Whether `signatureLine` (a .sig file's text) signs `data` by one of the trusted keys.
bool isTrustedSignature(QByteArrayView data, QByteArrayView signatureLine);

// Whether the file at a host path is signed by its ".sig" file by a trusted key; false when
// either cannot be read.
bool isTrustedFile(const QString& hostPath);

}  // namespace trust
