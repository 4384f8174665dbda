/*
 * Decides whether a downloaded file may be taken for what it was fetched as. checkSignedFile reads
 * the file and the ".sig" file beside it and hands both to checkSignature. checkSignature first
 * tries the old form, then parses the signature file, then verifies its signed bytes against the
 * keys from trustedKeys, and only then compares the trusted statement with the data and the
 * Expectation. Each step returns at its first refusal, so a Verdict gives one reason, and only a
 * statement that a trusted key verified is ever attached to it.
 */
#include "platform/trust/SignatureCheck.h"

#include "platform/registry/Registry.h"
#include "platform/trust/Ed25519.h"
#include "platform/trust/TrustedKeys.h"

#include <QFile>
#include <algorithm>
#include <utility>

namespace trust {

namespace {

// Every refusal built here carries no statement; checkSignature adds one afterwards where a
// trusted key verified the file.
Verdict refused(Refusal refusal, const QString& why)
{
    return {refusal, why, std::nullopt};
}

bool signedByTrustedKey(const SignatureFile& file)
{
    // The keys are read from the registry on every call; with none stored, any_of over the empty
    // list is false, so the verdict is Untrusted.
    const QList<QByteArray> keys = trustedKeys();
    return std::any_of(keys.cbegin(), keys.cend(),
                       [&file](const QByteArray& key) { return verify(key, file.signedBytes, file.signature); });
}

// Why the trusted statement does not fit what the file was taken for; Refusal::None when it does.
std::pair<Refusal, QString> mismatch(const Statement& statement, QByteArrayView data, const Expectation& expected)
{
    // Only the SHA-256 of statementOf is used here, so the name passed to it does not matter. The
    // bytes are compared before name, client and version, so changed bytes report OtherBytes
    // whatever else differs.
    if (statementOf(data, expected.name).sha256 != statement.sha256)
        return {Refusal::OtherBytes, QStringLiteral("it is not the file that its signature names (another SHA-256)")};
    if (statement.name != expected.name)
        return {Refusal::OtherName, QStringLiteral("it is signed as %1, another file").arg(statement.name)};
    // A client code names a provider key: it is the same client only where the store would
    // find the same key.
    if (!expected.clientCode.isEmpty() && !registry::sameName(statement.clientCode, expected.clientCode))
        return {Refusal::OtherClient,
                statement.isPackage()
                    ? QStringLiteral("it is signed for client code %1, not %2").arg(statement.clientCode, expected.clientCode)
                    : QStringLiteral("it is signed as no update package, not for client code %1").arg(expected.clientCode)};
    // Unlike the client code, the version must match exactly, case included. A non-package
    // statement has an empty version, so any expected version refuses it, with the "no update
    // package" wording.
    if (!expected.version.isEmpty() && statement.version != expected.version)
        return {Refusal::OtherVersion,
                statement.isPackage()
                    ? QStringLiteral("it is signed for version %1, not %2").arg(statement.version, expected.version)
                    : QStringLiteral("it is signed as no update package, not for version %1").arg(expected.version)};
    return {Refusal::None, {}};
}

}  // namespace

Verdict checkSignature(QByteArrayView data, QByteArrayView signatureFileBytes, const Expectation& expected)
{
    // This runs before parsing. A one-line base64 signature has no signature line, so
    // readSignatureFile alone would report it as NoSignature rather than OldForm.
    if (isOldSignatureForm(signatureFileBytes))
        return refused(Refusal::OldForm,
                       QStringLiteral("its signature is of the old form, which binds no name, client code or version; "
                                      "sign it again with tandrel-sign sign (docs/update-packages.md)"));
    const std::optional<SignatureFile> file = readSignatureFile(signatureFileBytes);
    if (!file)
        return refused(Refusal::NoSignature, QStringLiteral("its signature file holds no signature"));
    // This runs before the statement is compared, so a statement edited after signing is
    // Untrusted, even one that now fits the expectation.
    if (!signedByTrustedKey(*file))
        return refused(Refusal::Untrusted,
                       QStringLiteral("its signature does not hold, or no key that this machine trusts made it"));
    const auto [refusal, why] = mismatch(file->statement, data, expected);
    Verdict verdict = refusal == Refusal::None ? Verdict {Refusal::None, {}, {}} : refused(refusal, why);
    // The statement is set on mismatches as well, so a caller can learn what a trusted key did
    // sign the file as.
    verdict.statement = file->statement;
    return verdict;
}

Verdict checkSignedFile(const QString& hostPath, const Expectation& expected)
{
    // The data file is opened first, so when both are missing the reason names the data file's
    // path.
    QFile file(hostPath);
    QFile signature(hostPath + SignatureSuffix);
    if (!file.open(QIODevice::ReadOnly))
        return refused(Refusal::NoSignature, QStringLiteral("cannot read %1: %2").arg(hostPath, file.errorString()));
    if (!signature.open(QIODevice::ReadOnly))
        return refused(Refusal::NoSignature,
                       QStringLiteral("cannot read %1: %2").arg(signature.fileName(), signature.errorString()));
    // One byte more than a signature file may have tells one that is too long.
    const QByteArray signatureBytes = signature.read(MaxSignatureFileBytes + 1);
    return checkSignature(file.readAll(), signatureBytes, expected);
}

}  // namespace trust
