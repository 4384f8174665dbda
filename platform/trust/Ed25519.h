#pragma once
// Ed25519 keys and signatures over exact bytes, through OpenSSL. Public keys (32 bytes) and
// signatures (64 bytes) travel as one line of base64; private keys as PEM (PKCS #8).

#include <QByteArray>
#include <QByteArrayView>

namespace trust {

inline constexpr int PublicKeyBytes = 32;
inline constexpr int SignatureBytes = 64;

// A new private key as PEM.
QByteArray newPrivateKeyPem();
// The raw public key of a PEM private key; empty when the text holds no Ed25519 private key.
QByteArray publicKeyOf(QByteArrayView privateKeyPem);
// The raw signature of `data`; empty when the text holds no Ed25519 private key.
QByteArray sign(QByteArrayView privateKeyPem, QByteArrayView data);
// Whether `signature` (raw) is the signature of `data` by `publicKey` (raw).
bool verify(QByteArrayView publicKey, QByteArrayView data, QByteArrayView signature);

// The base64 line of raw bytes, without a line end.
QByteArray toLine(QByteArrayView raw);
// The raw bytes of a base64 line (surrounding white space and NULs allowed); empty unless it is
// strict base64 of exactly `bytes` bytes.
QByteArray fromLine(QByteArrayView line, int bytes);

}  // namespace trust
