#pragma once
// The batch update service's way to a setup player: the player's ProgID for an installer
// version, and, when the player is missing, fetching its files (isetup.exe, kept, and
// isetup.dll, the player's component library) with their signatures and registering the library
// with tandrel-regsvr. One object per service object: a failed download is not tried again.

#include <QString>

class SetupPlayerBootstrap {
public:
    // "Setup.Player" for "6.0", "Setup" for "11.0", else the empty text.
    static QString GetPlayerProgID(const QString& installerVersion);

    // Whether the player of that installer version is ready; only "6.0" can be loaded.
    bool LoadSetupPlayer(const QString& installerVersion, const QString& clientCode, const QString& playerUrl);

    // Creates "Setup.Player"; when it is not there (error 429), fetches and registers it once
    // and tries again. When the fetch fails it says so in a box. Every failure gives false.
    bool EnsureSetupPlayer(const QString& clientCode, const QString& playerUrl);

    // SetupPlayerURL of the client code's provider key, trimmed and without one trailing "\".
    static QString GetSetupPlayerURL(const QString& clientCode);

    // Fetches both player files and their ".sig" files from playerUrl (the provider key's when
    // empty) into the application folder (else this user's own folder for the player,
    // $XDG_DATA_HOME/tandrel/setup-player, mode 0700), checks each against the trusted keys as
    // the file of its name (a file signed as another is refused) and registers the library; the
    // signatures stay beside the files, since the player is checked against its own at every
    // creation. 0, or -1 when there is no URL, the folder is one that anyone else may write, or a
    // file cannot be fetched or fails its check (that file and its signature are deleted,
    // nothing registered).
    // A download error raised on the way (a full disk) passes to the caller.
    qint32 DownloadSetupPlayer(const QString& clientCode, QString playerUrl);

    // Why the last of the calls above failed, in words naming what failed.
    QString failureReason() const { return failureReason_; }

private:
    qint16 downloadResult_ = 0;   // of the last download: 0 none yet or succeeded, -1 failed
    QString failureReason_;
};
