#pragma once
// The check of a downloaded file against its signature file and the keys that this machine
// trusts: a trusted key signed the statement, the file has the bytes it names, and it was fetched
// under the name it names and, for an update package, for the offer being installed.

#include "platform/trust/SignedStatement.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace trust {

// What the file is taken for. An empty client code or version is not checked.
struct Expectation {
    QString name;          // the last segment of the path of the URL it was fetched from
    QString clientCode;
    QString version;
};

enum class Refusal {
    None,           // the file is what it was taken for
    NoSignature,    // no signature file, or bytes that are none
    OldForm,        // a signature of the first form, which binds no name or offer
    Untrusted,      // the signature does not hold, or no trusted key made it
    OtherBytes,     // the statement is about other bytes
    OtherName,      // signed under another name
    OtherClient,    // signed for another client code, or as no package
    OtherVersion,   // signed for another version
};

struct Verdict {
    Refusal refusal = Refusal::NoSignature;
    QString why;                          // for people, about the file ("it is signed as ..."); empty when trusted
    std::optional<Statement> statement;   // whenever a trusted key signed it

    bool trusted() const { return refusal == Refusal::None; }
};

// A file's bytes against the contents of its signature file.
Verdict checkSignature(QByteArrayView data, QByteArrayView signatureFileBytes, const Expectation& expected);

// A file at a host path against the signature file beside it (the path and ".sig").
Verdict checkSignedFile(const QString& hostPath, const Expectation& expected);

}  // namespace trust
