#include "update_service/SetupPlayerRun.h"

#include "components/setup_player/PlayerClass.h"
#include "components/setup_player/PlayerErrors.h"
#include "platform/com/Com.h"
#include "platform/text/VbString.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

namespace SetupPlayerRun {

namespace {

const std::pair<qint32, QString> FailureTexts[] = {
    {PlayerError::NotPermitted, QStringLiteral("No permissions were granted. ")},
    {PlayerError::AppletFailed, QStringLiteral("Initialization of the applet failed. Quit Netscape and restart.")},
    {PlayerError::PlayerNotInstalled, QStringLiteral("Failed to update or install the Setup Player ActiveX control. ")},
    {PlayerNotCreated, QStringLiteral("Failed to update or install the Setup Player ActiveX control. ")},
    {PlayerError::CannotStart, QStringLiteral("Failed to instantiate ISPlayer or initialization of the ISPlayer failed.")},
    {PlayerError::OpenFailed, QStringLiteral("Failed to call player.Open.")},
    {PlayerError::OpenTimedOut, QStringLiteral(" Player.Open call timed out waiting for initialization.")},
    {PlayerError::AccessDenied, QStringLiteral("Unable to access protected resource. This error is returned when attempting to access an installation which requires authentication and the user does not enter the correct information.")},
    {PlayerError::UrlNotFound, QStringLiteral("Requested URL not found. Verify your installation files are available at: ")},
    {PlayerError::HostNotFound, QStringLiteral("The server name could not be resolved. Verify the URL used in your player.Open call. Misspelling the domain name the URL is a common cause of this error.")},
};

// Play the opened installation to its end: 0 installed, else the player's LastError.
qint32 play(QObject* player, QObject* installation, const PlayerWait& wait)
{
    com::call(installation, QStringLiteral("Play"));
    while (com::getProperty(installation, QStringLiteral("isPlaying")).toBool()) {
        QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(wait.pollInterval.count()));
    }
    if (com::getProperty(installation, QStringLiteral("isInstalled")).toBool())
        return 0;
    return com::getProperty(player, QStringLiteral("LastError")).toInt();
}

qint32 openAndPlay(const QString& installationUrl, const QString& playerProgId, const PlayerWait& wait)
{
    com::Object player;
    try {
        player = com::createObject(playerProgId);
    } catch (const rt::RuntimeError&) {
        return PlayerNotCreated;
    }
    // The installation goes before the player that made it.
    const com::Object installation =
        com::call(player.get(), QStringLiteral("open"), {installationUrl}).value<com::Object>();
    const qint32 lastError = com::getProperty(player.get(), QStringLiteral("LastError")).toInt();
    if (lastError != 0)
        return lastError;
    if (wait.unloadSplash)
        wait.unloadSplash();
    return play(player.get(), installation.get(), wait);
}

}  // namespace

qint32 RunSetupPlayer(const QString& clientCode, const QString& installationUrl, const QString& playerProgId,
                      const QString& expectedVersion, const PlayerWait& wait)
{
    try {
        const qint32 result = openAndPlay(installationUrl, playerProgId, wait);
        if (result != 0)
            return result;
        return GetInstalledVersion(clientCode) == expectedVersion ? 0 : -1;
    } catch (const rt::RuntimeError&) {
        return -1;
    }
}

qint32 RunSetupPlayer(const QString& installationUrl, const QString& clientCode, const QString& expectedVersion,
                      const PlayerWait& wait)
{
    return RunSetupPlayer(clientCode, installationUrl, PlayerClass::ProgId, expectedVersion, wait);
}

QString GetInstalledVersion(const QString& clientCode)
{
    int valueType = int(registry::REG_SZ);
    QVariant version;
    UniversalFunctions::QueryValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode),
        QStringLiteral("Version"), valueType, version);
    return text::trimBlanks(version.toString());
}

QString PlayerFailureText(qint32 result, const QString& installationUrl)
{
    for (const auto& [code, text] : FailureTexts) {
        if (code == result)
            return code == PlayerError::UrlNotFound ? text + installationUrl : text;
    }
    return {};
}

}  // namespace SetupPlayerRun
