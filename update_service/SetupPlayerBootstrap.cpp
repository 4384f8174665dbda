#include "update_service/SetupPlayerBootstrap.h"

#include "components/setup_player/PlayerClass.h"
#include "platform/com/Com.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/fs/PrivatePlaces.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/text/VbString.h"
#include "platform/trust/SignatureCheck.h"
#include "platform/ui/Dialogs.h"
#include "update_service/SetupPlayerRun.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

constexpr qint32 DownloadTimeoutSeconds = 60;
constexpr int RegistrationWaitMs = 60'000;
constexpr QFile::Permissions PlayerFileMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

void removeWithSignature(const QString& hostPath)
{
    QFile::remove(hostPath);
    QFile::remove(hostPath + trust::SignatureSuffix);
}

// Fetches one player file and its signature into the folder and checks it, as the file of its
// name. A file that is not both fetched and trusted goes, with its signature, so nothing
// unchecked stays behind. Empty when the file is in place, else why not.
QString fetchTrusted(const QString& url, const QString& folder, const QString& name)
{
    const QString target = folder + u'\\' + name;
    const QString hostPath = fs::toHostPath(target);
    QString failure;
    try {
        for (const QString& suffix : {QString(), trust::SignatureSuffix}) {
            if (XMLHttpDownload::DownloadFile(url + name + suffix, target + suffix, DownloadTimeoutSeconds, false,
                                              &failure) != 0) {
                failure = url + name + suffix + QLatin1String(": ") + failure;
                break;
            }
            // Loaded from here, it is writable by its owner alone, whatever the umask let it be.
            if (!QFile::setPermissions(hostPath + suffix, PlayerFileMode)) {
                failure = QStringLiteral("%1%2 cannot be kept from others' writes").arg(hostPath, suffix);
                break;
            }
        }
        if (failure.isEmpty()) {
            const trust::Verdict verdict = trust::checkSignedFile(hostPath, {name, {}, {}});
            if (!verdict.trusted())
                failure = url + name + QLatin1String(": ") + verdict.why;
        }
    } catch (const rt::RuntimeError&) {
        removeWithSignature(hostPath);
        throw;
    }
    if (!failure.isEmpty())
        removeWithSignature(hostPath);
    return failure;
}

// tandrel-regsvr /s on the library, waited for; whether it took shows when the player is created.
void registerLibrary(const QString& libraryHostPath)
{
    const QString regsvr = proc::companionProgram(QStringLiteral("tandrel-regsvr"));
    if (regsvr.isEmpty()) {
        std::fputs("SysRefresh: tandrel-regsvr was not found beside the program or on PATH\n", stderr);
        return;
    }
    QProcess registration;
    registration.setProcessChannelMode(QProcess::ForwardedChannels);
    registration.start(regsvr, {QStringLiteral("/s"), libraryHostPath});
    if (!registration.waitForFinished(RegistrationWaitMs)) {
        registration.kill();
        registration.waitForFinished(-1);
    }
}

// Where the player's files go: the application folder, else this user's own data folder for the
// player, never a folder that anyone else may write (the player is loaded from there). Empty,
// with why, when there is no such folder.
QString playerFolder(QString& why)
{
    const QString applicationFolder = UniversalFunctions::GetAppPath();
    if (applicationFolder.isEmpty())
        return fs::privateDataFolder(QStringLiteral("setup-player"), &why);
    why = fs::whyOthersMayChange(fs::toHostPath(applicationFolder));
    if (!why.isEmpty())
        why = QStringLiteral("the setup player is not fetched into ApplicationPath: ") + why;
    return why.isEmpty() ? applicationFolder : QString();
}

void showPlayerMissing(const QString& clientCode)
{
    ui::MessageBoxSpec box;
    box.title = XMLHttpDownload::GetSysTitle(clientCode);
    box.text = QStringLiteral("Can't proceed with upgrade due to the following error:") + QLatin1String("\r\n")
        + QStringLiteral("Can't find InstallSbield Setup Player!");
    box.systemModal = true;
    ui::messageBox(box);
}

}  // namespace

QString SetupPlayerBootstrap::GetPlayerProgID(const QString& installerVersion)
{
    if (installerVersion == QLatin1String("6.0"))
        return PlayerClass::ProgId;
    if (installerVersion == QLatin1String("11.0"))
        return QStringLiteral("Setup");
    return {};
}

bool SetupPlayerBootstrap::LoadSetupPlayer(const QString& installerVersion, const QString& clientCode,
                                           const QString& playerUrl)
{
    if (installerVersion == QLatin1String("6.0"))
        return EnsureSetupPlayer(clientCode, playerUrl);
    failureReason_ = QStringLiteral("installer version %1 has no setup player that can be loaded").arg(installerVersion);
    return false;
}

bool SetupPlayerBootstrap::EnsureSetupPlayer(const QString& clientCode, const QString& playerUrl)
{
    bool fetched = false;
    try {
        for (;;) {
            try {
                SetupPlayerRun::CreateSetupPlayer(PlayerClass::ProgId);   // released at once
                failureReason_.clear();
                return true;
            } catch (const rt::RuntimeError& error) {
                // A class not registered and a library file that is gone both raise 429: each
                // gets one fetch, and only one.
                if (error.number() != rt::err::CantCreateObject || fetched) {
                    failureReason_ = QStringLiteral("the setup player %1 cannot be created%2: %3")
                                         .arg(PlayerClass::ProgId,
                                              fetched ? QStringLiteral(" after it was fetched and registered") : QString(),
                                              error.description());
                    return false;
                }
            }
            fetched = true;
            if (downloadResult_ == -1) {
                failureReason_ = QStringLiteral("the setup player is not there, and fetching it failed earlier in this run");
                return false;
            }
            downloadResult_ = qint16(DownloadSetupPlayer(clientCode, playerUrl));
            if (downloadResult_ != 0) {
                showPlayerMissing(clientCode);
                return false;
            }
        }
    } catch (const rt::RuntimeError& error) {
        failureReason_ = error.description();
        return false;
    }
}

QString SetupPlayerBootstrap::GetSetupPlayerURL(const QString& clientCode)
{
    int valueType = int(registry::REG_SZ);
    QVariant value;
    UniversalFunctions::QueryValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode),
                                   QStringLiteral("SetupPlayerURL"), valueType, value);
    QString url = text::trimBlanks(value.toString());
    if (url.endsWith(u'\\'))
        url.chop(1);
    return url;
}

qint32 SetupPlayerBootstrap::DownloadSetupPlayer(const QString& clientCode, QString playerUrl)
{
    if (playerUrl.isEmpty())
        playerUrl = GetSetupPlayerURL(clientCode);
    if (playerUrl.isEmpty()) {
        failureReason_ = QStringLiteral("no setup player URL: neither SETUPPLAYERURL of the version-check document "
                                        "nor SetupPlayerURL of the provider key of %1 names one").arg(clientCode);
        return -1;
    }
    if (!playerUrl.endsWith(u'/'))
        playerUrl += u'/';

    const QString folder = playerFolder(failureReason_);
    if (folder.isEmpty())
        return -1;
    for (const QString& name : {QStringLiteral("isetup.exe"), QStringLiteral("isetup.dll")}) {
        failureReason_ = fetchTrusted(playerUrl, folder, name);
        if (!failureReason_.isEmpty())
            return -1;
    }
    registerLibrary(fs::toHostPath(folder + QStringLiteral("\\isetup.dll")));
    return 0;
}
