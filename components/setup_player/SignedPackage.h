#pragma once
// An installation package fetched with its signature (URL + ".sig") and accepted only when a key
// that the machine trusts signed it as the file of that URL's name and for that offer's client
// code and version.

#include <QByteArray>
#include <QString>

namespace setup_player {

inline constexpr qint64 MaxPackageBytes = 16 * 1024 * 1024;
inline constexpr int FetchTimeoutSeconds = 60;

// What the package is installed as: a package is taken only for both, and an empty or blank one
// refuses every package.
struct Offer {
    QString clientCode;
    QString version;
};

struct SignedPackage {
    qint32 error = 0;    // a PlayerError code; 0 when `bytes` are the verified package
    QString reason;      // why not, naming the URL; empty when verified
    QByteArray bytes;
};

SignedPackage fetchSignedPackage(const QString& url, const Offer& offer);

}  // namespace setup_player
