#pragma once
// One installation through the setup player, the installed version it must leave behind, and
// the texts that explain a failed installation: shared by both update service classes.

#include "platform/com/Com.h"

#include <QString>
#include <chrono>
#include <functional>

namespace SetupPlayerRun {

// The result when the player cannot be created (other failures are the player's LastError).
inline constexpr qint32 PlayerNotCreated = -2;

struct PlayerWait {
    std::function<void()> unloadSplash;                  // once the player has opened the installation
    std::chrono::milliseconds pollInterval {1000};       // between the checks of isPlaying
};

// Creates the player by ProgID. A player served by a library is created only from one that no
// one but this user and root may change and that still matches its signature file beside it
// (signed by a trusted key as the file of its own name); anything else raises 429 saying why.
com::Object CreateSetupPlayer(const QString& playerProgId);

// Creates the player by ProgID (CreateSetupPlayer), hands it the offer (ExpectedClientCode and ExpectedVersion: it
// refuses a package signed for another), opens the installation at the URL and plays it to its
// end, pumping the thread's events between checks. The result: 0 installed and the provider
// key's Version equals expectedVersion exactly; -1 another version, or a run-time error on the
// way; -2 no player; any other value the player's LastError. For any result but 0, `reason`
// (when given) receives why in words, or nothing when the player did not say; and when the
// installation had been started, the provider key's Version is put back as it was before it
// (deleted when there was none), so that the next run offers the version again.
qint32 RunSetupPlayer(const QString& clientCode, const QString& installationUrl, const QString& playerProgId,
                      const QString& expectedVersion, const PlayerWait& wait = {}, QString* reason = nullptr);
// The single-client service's form: the player is "Setup.Player".
qint32 RunSetupPlayer(const QString& installationUrl, const QString& clientCode, const QString& expectedVersion,
                      const PlayerWait& wait = {}, QString* reason = nullptr);

// Version of the client code's provider key without surrounding blanks; empty when missing.
QString GetInstalledVersion(const QString& clientCode);

// The text that the failure message carries for an installation's result; the URL follows the
// not-found text. Empty for a result without a text of its own (-1, an unknown code).
QString PlayerFailureText(qint32 result, const QString& installationUrl);

}  // namespace SetupPlayerRun
