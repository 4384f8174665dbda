#pragma once
// A scripted setup player for the update service's tests in process, registered as the built-in
// class "Setup.Player". Each installation writes the version that its URL names after the last
// "/" into the provider key of the client code before it ("http://updates/Ost/4.2.1"), or of
// the script's default client code when there is none ("http://updates/4.2.1"), unless the
// script says otherwise. A failed open gives the reason "the scripted reason for" and the URL.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

namespace testing_support {

// What the player does for one installation URL.
struct Installation {
    qint32 lastErrorAfterOpen = 0;
    bool installed = true;
    std::optional<QString> versionWritten;
};

// What the player saw when an installation was opened.
struct Opened {
    QString url;
    QString expectedClientCode;   // the offer the service handed over
    QString expectedVersion;
    QString splashLabel;
    QMap<QString, QString> runOnce;
    QVariant checkUpdates;   // of the default client code's provider key
};

struct PlayerScript {
    QString defaultClient = QStringLiteral("Jub");
    QMap<QString, Installation> installations;
    QList<Opened> opened;
    int created = 0;   // player objects made

    QStringList openedUrls() const;
};

// The script of the running test, started afresh by registerScriptedPlayer.
PlayerScript& playerScript();
void registerScriptedPlayer();

}  // namespace testing_support
