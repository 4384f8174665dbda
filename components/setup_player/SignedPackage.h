#pragma once
// An installation package fetched with its signature (URL + ".sig") and accepted only when a
// key that the machine trusts signed its exact bytes.

#include <QByteArray>
#include <QString>

namespace setup_player {

inline constexpr qint64 MaxPackageBytes = 16 * 1024 * 1024;
inline constexpr int FetchTimeoutSeconds = 60;

struct SignedPackage {
    qint32 error = 0;    // a PlayerError code; 0 when `bytes` are the verified package
    QByteArray bytes;
};

SignedPackage fetchSignedPackage(const QString& url);

}  // namespace setup_player
