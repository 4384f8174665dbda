/*
 * Implements open: it takes a verified package from fetchSignedPackage, writes it into a new
 * private folder under the platform's temporary folder, and hands the folder and file path to a
 * new Installation that shares the player's error cells. Every call rewrites both cells, so a
 * success clears an earlier failure.
 */
#include "components/setup_player/SetupPlayer.h"

#include "components/setup_player/Installation.h"
#include "components/setup_player/PlayerClass.h"
#include "components/setup_player/PlayerErrors.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"

#include <QDir>
#include <QSaveFile>

namespace setup_player {

namespace {

// nalto reads a script whose name ends in ".YRB" as an encoded one.
QString packageName(const QString& url)
{
    // Example: a URL ending in "v3.yrb" matches case-insensitively and is stored as package.YRB;
    // any other URL gives package.brisk.
    return url.endsWith(QLatin1String(".YRB"), Qt::CaseInsensitive) ? QStringLiteral("package.YRB")
                                                                      : QStringLiteral("package.brisk");
}

}  // namespace

const com::ClassInfo& SetupPlayer::classInfo()
{
    static const com::ClassInfo info {PlayerClass::ProgId, PlayerClass::ClassId, [] { return new SetupPlayer; }};
    return info;
}

QVariant SetupPlayer::open(const QString& url)
{
    SignedPackage package = fetchSignedPackage(url, offer_);
    *lastError_ = package.error;
    *lastErrorReason_ = package.reason;
    if (package.error != PlayerError::None)
        return {};

    // QTemporaryDir makes the folder for the owner alone (0700).
    auto folder = std::make_unique<QTemporaryDir>(
        QDir(fs::toHostPath(fs::tempFolder())).filePath(QStringLiteral("setup-player-XXXXXX")));
    const QString path = folder->isValid() ? folder->filePath(packageName(url)) : QString();
    QSaveFile file(path);
    QString why;
    // If any step fails, the uncommitted QSaveFile leaves no package at path, and the
    // QTemporaryDir removes its folder when open returns.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || !fs::writeAll(file, package.bytes, &why)
        || !fs::commitWhole(file, &why)) {
        // The fs helpers fill why; when it is still empty, the folder or open failed, so that
        // one's Qt error string is used.
        if (why.isEmpty())
            why = folder->isValid() ? file.errorString() : folder->errorString();
        *lastError_ = PlayerError::CannotStart;
        *lastErrorReason_ = QStringLiteral("the package cannot be stored in %1: %2")
                                .arg(folder->isValid() ? folder->path() : fs::toHostPath(fs::tempFolder()), why);
        return {};
    }
    return QVariant::fromValue(
        com::Object(std::make_shared<Installation>(std::move(folder), path, lastError_, lastErrorReason_)));
}

}  // namespace setup_player
