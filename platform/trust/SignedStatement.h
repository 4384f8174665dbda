#pragma once
// What a signature says about the file it signs, and the signature file that carries it. The
// statement binds the file's bytes (their SHA-256) to the name it is published under (the last
// segment of its URL's path) and, for an update package, to the client code and version it is
// offered for, so that a signed file cannot be served as another one. A signature file is the
// statement's lines followed by the Ed25519 signature of their exact bytes:
//
//   tandrel-signature 1
//   sha256 <64 lowercase hexadecimal digits>
//   name <published name>
//   client <client code>          (an update package only, always with version)
//   version <version>
//   signature <base64 of the 64-byte signature>
//
// UTF-8, each line ended by LF. A value runs from after the first blank to the line end and holds
// no control character; a name holds no "/" or "\". This form and no other is read: bytes that
// writing the statement back would not give again are no statement.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace trust {

inline const QString SignatureSuffix = QStringLiteral(".sig");
// A signature file is a few short lines; anything longer is none.
inline constexpr qint64 MaxSignatureFileBytes = 4096;

struct Statement {
    QByteArray sha256;     // lowercase hexadecimal
    QString name;
    QString clientCode;    // with version: the offer of an update package; both empty otherwise
    QString version;

    bool isPackage() const { return !clientCode.isEmpty() || !version.isEmpty(); }
    bool operator==(const Statement&) const = default;
};

// The statement of a file's bytes under its published name; a package adds its offer.
Statement statementOf(QByteArrayView data, const QString& name, const QString& clientCode = {},
                      const QString& version = {});

// Why the statement cannot be written (an empty or unfit name, a value with a control character,
// a client code without a version or the other way round); empty when it can.
QString statementFault(const Statement& statement);

// The statement's lines, as they are signed.
QByteArray statementText(const Statement& statement);

// The signature file of a statement signed by a PEM private key; empty when the key is none or
// the statement cannot be written.
QByteArray signatureFile(const Statement& statement, QByteArrayView privateKeyPem);

// A signature file taken apart; nothing when the bytes are not one.
struct SignatureFile {
    Statement statement;
    QByteArray signedBytes;   // the statement's lines, exactly as they were signed
    QByteArray signature;     // raw, 64 bytes
};
std::optional<SignatureFile> readSignatureFile(QByteArrayView bytes);

// Whether the bytes are a signature of the first form, one base64 line over the file's bytes
// alone, which binds no name and no offer.
bool isOldSignatureForm(QByteArrayView bytes);

}  // namespace trust
