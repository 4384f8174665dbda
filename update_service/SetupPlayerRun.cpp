/*
 * Runs one installation through a setup player object and turns the outcome into a code and a
 * reason. CreateSetupPlayer creates the player only after its file passes a signature check
 * against its own file name. openAndPlay sets the expected client code and version, opens the
 * installation, snapshots the Version and plays to the end. RunSetupPlayer then requires the
 * provider key's Version to equal the expected one, and on any failure after the snapshot it
 * restores the Version that was found. PlayerFailureText maps result codes to the user texts in
 * FailureTexts.
 */
#include "update_service/SetupPlayerRun.h"

#include "components/setup_player/PlayerClass.h"
#include "components/setup_player/PlayerErrors.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/text/VbString.h"
#include "platform/trust/SignatureCheck.h"
#include "update_service/SavedVersion.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <optional>
#include <utility>

namespace SetupPlayerRun {

namespace {

// Looked up by linear scan; the first match wins. PlayerNotCreated shares the PlayerNotInstalled
// text, and codes not listed give no text.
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

// Why the player failed, when it says; a player that cannot say gives nothing.
QString reasonOf(QObject* player)
{
    // Reading the reason may itself raise; it is swallowed so that the result code still reaches
    // the caller.
    try {
        return com::getProperty(player, QStringLiteral("LastErrorReason")).toString();
    } catch (const rt::RuntimeError&) {
        return {};
    }
}

// Play the opened installation to its end: 0 installed, else the player's LastError.
qint32 play(QObject* player, QObject* installation, const PlayerWait& wait)
{
    // Play starts the installation; completion is then detected by polling isPlaying.
    com::call(installation, QStringLiteral("Play"));
    while (com::getProperty(installation, QStringLiteral("isPlaying")).toBool()) {
        // Events are processed between sleeps so the interface stays responsive while this thread
        // waits.
        QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(wait.pollInterval.count()));
    }
    // Success is judged by isInstalled. Only when it is false is LastError returned as the result.
    if (com::getProperty(installation, QStringLiteral("isInstalled")).toBool())
        return 0;
    return com::getProperty(player, QStringLiteral("LastError")).toInt();
}

struct Outcome {
    qint32 result = 0;
    QString reason;
};

// `before` receives the Version as it stood when the installation was started.
Outcome openAndPlay(const QString& clientCode, const QString& installationUrl, const QString& playerProgId,
                    const QString& expectedVersion, const PlayerWait& wait, std::optional<SavedVersion>& before)
{
    com::Object player;
    try {
        // Only a creation failure becomes PlayerNotCreated here; errors raised later propagate to
        // RunSetupPlayer's catch.
        player = CreateSetupPlayer(playerProgId);
    } catch (const rt::RuntimeError& error) {
        return {PlayerNotCreated, QStringLiteral("the setup player %1 cannot be created: %2").arg(playerProgId, error.description())};
    }
    // Both expectations are set before open so the player can compare the installation against
    // them.
    com::setProperty(player.get(), QStringLiteral("ExpectedClientCode"), clientCode);
    com::setProperty(player.get(), QStringLiteral("ExpectedVersion"), expectedVersion);
    // The installation goes before the player that made it.
    const com::Object installation =
        com::call(player.get(), QStringLiteral("open"), {installationUrl}).value<com::Object>();
    // A failed open returns before the snapshot, so nothing is restored for an installation that
    // never ran.
    const qint32 lastError = com::getProperty(player.get(), QStringLiteral("LastError")).toInt();
    if (lastError != 0)
        return {lastError, reasonOf(player.get())};
    // The splash goes only once the installation has opened.
    if (wait.unloadSplash)
        wait.unloadSplash();
    // The snapshot is taken after a successful open and immediately before Play, which is the
    // point from which the script can change the Version.
    before.emplace(clientCode);
    const qint32 result = play(player.get(), installation.get(), wait);
    // The player's reason is read only for a non-zero result.
    return {result, result == 0 ? QString() : reasonOf(player.get())};
}

// Why the provider key does not show the version: what it shows instead, and a machine store
// that this user may not write, which no installation can change.
QString versionMismatch(const QString& clientCode, const QString& expectedVersion, const QString& installed)
{
    QString reason = installed.isEmpty()
        ? QStringLiteral("the provider key of %1 holds no Version after the installation, not %2").arg(clientCode, expectedVersion)
        : QStringLiteral("the provider key of %1 holds the Version %2 after the installation, not %3")
              .arg(clientCode, installed, expectedVersion);
    // When HKLM is not writable for this user, the access explanation is appended, since no
    // installation could have set the Version.
    if (!registry::mayWrite(registry::HKEY_LOCAL_MACHINE))
        reason += QLatin1String("; ") + registry::accessDeniedText(registry::HKEY_LOCAL_MACHINE);
    return reason;
}

}  // namespace

com::Object CreateSetupPlayer(const QString& playerProgId)
{
    // The callback receives the host path of the file being loaded and returns why it is not
    // trusted as the file of its own name.
    return com::createObject(playerProgId, [](const QString& hostPath) {
        return trust::checkSignedFile(hostPath, {QFileInfo(hostPath).fileName(), {}, {}}).why;
    });
}

qint32 RunSetupPlayer(const QString& clientCode, const QString& installationUrl, const QString& playerProgId,
                      const QString& expectedVersion, const PlayerWait& wait, QString* reason)
{
    Outcome outcome;
    std::optional<SavedVersion> before;
    try {
        // Runtime errors raised from inside openAndPlay, including during play, land in the catch
        // below with the snapshot possibly already taken.
        outcome = openAndPlay(clientCode, installationUrl, playerProgId, expectedVersion, wait, before);
        if (outcome.result == 0) {
            const QString installed = GetInstalledVersion(clientCode);
            // Exact string comparison after trimming blanks: "1.2" and "1.02" are a mismatch here,
            // even though CompareVersion treats them as equal.
            if (installed != expectedVersion)
                outcome = {-1, versionMismatch(clientCode, expectedVersion, installed)};
        }
    } catch (const rt::RuntimeError& error) {
        // A raised error becomes result -1, with the error's description as the reason.
        outcome = {-1, error.description()};
    }
    // Whatever a failed installation's script wrote as the Version, the one it found stays, so
    // that the next run offers this version again.
    if (outcome.result != 0 && before) {
        // A failed restore is appended to the existing reason, separated by "; ", so both causes
        // are reported.
        if (const QString notRestored = before->restore(); !notRestored.isEmpty())
            outcome.reason += (outcome.reason.isEmpty() ? QString() : QStringLiteral("; ")) + notRestored;
    }
    // The reason pointer is optional; null callers get only the code.
    if (reason)
        *reason = outcome.reason;
    return outcome.result;
}

// Convenience overload with the installation URL first; it always uses PlayerClass::ProgId.
qint32 RunSetupPlayer(const QString& installationUrl, const QString& clientCode, const QString& expectedVersion,
                      const PlayerWait& wait, QString* reason)
{
    return RunSetupPlayer(clientCode, installationUrl, PlayerClass::ProgId, expectedVersion, wait, reason);
}

QString GetInstalledVersion(const QString& clientCode)
{
    int valueType = int(registry::REG_SZ);
    QVariant version;
    UniversalFunctions::QueryValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode),
        QStringLiteral("Version"), valueType, version);
    // Returns the trimmed text of whatever QueryValue placed in the variant.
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
