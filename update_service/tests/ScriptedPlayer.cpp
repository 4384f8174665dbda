/*
 * Provides the scripted setup player: registerScriptedPlayer resets the shared script and
 * registers a factory that makes a fresh ScriptedPlayer for each creation. Each open records what
 * the player saw into playerScript().opened and returns a ScriptedInstallation wrapped as a COM
 * object. The caller's Play then writes the version into the registry, and its polls of isPlaying
 * see the installation end on the third check. LastError and isInstalled read the script for the
 * URL given, so a test sets installations before the service runs and inspects opened and created
 * afterwards.
 */
#include "update_service/tests/ScriptedPlayer.h"

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "update_service/XMLHttpDownload.h"
#include "update_service/frmSplash.h"
#include "update_service/registry/UniversalFunctions.h"
#include "update_service/tests/MachineValue.h"

#include <QLabel>
#include <QUrl>
#include <memory>

namespace testing_support {

namespace {

// Gives every value under the RunOnce key, each read back through machineValue, so a REG_DWORD
// becomes decimal text and a string loses its terminating NUL. A missing key gives an empty map.
QMap<QString, QString> runOnceEntries()
{
    using namespace registry;
    QMap<QString, QString> entries;
    const OpenKey key(HKEY_LOCAL_MACHINE, XMLHttpDownload::RunOnceKey, KEY_QUERY_VALUE);
    QString name;
    std::uint32_t type = 0;
    QByteArray data;
    // The index rises until enumValue stops reporting success, so the loop ends at the first value
    // it cannot read.
    for (std::uint32_t i = 0; key.isOpen() && enumValue(key.handle(), i, &name, &type, &data) == ERROR_SUCCESS; ++i)
        entries[name] = machineValue(XMLHttpDownload::RunOnceKey, name).toString();
    return entries;
}

class ScriptedInstallation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying)
    Q_PROPERTY(bool isInstalled READ isInstalled)

public:
    explicit ScriptedInstallation(const QString& url) : url_(url) {}

    Q_INVOKABLE void Play()
    {
        // The script is reached through a non-const reference, so operator[] inserts a default
        // Installation for an unscripted URL: it plays as installed, with no error and the URL's
        // own version.
        const Installation& script = playerScript().installations[url_];
        const QStringList path = QUrl(url_).path().split(u'/', Qt::SkipEmptyParts);
        const QString client = path.size() >= 2 ? path[path.size() - 2] : playerScript().defaultClient;
        // Without a scripted version, the text after the URL's last '/' is written, e.g. "4.2.1".
        setMachineText(UniversalFunctions::ProviderKey(client), QStringLiteral("Version"),
                       script.versionWritten.value_or(url_.section(u'/', -1)));
    }
    // Reports true on the first two calls and false from the third on, so a caller that polls sees
    // a short installation run.
    bool isPlaying() { return checks_++ < 2; }
    bool isInstalled() const { return playerScript().installations[url_].installed; }

private:
    QString url_;
    int checks_ = 0;
};

class ScriptedPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 LastError READ LastError)
    Q_PROPERTY(QString LastErrorReason READ LastErrorReason)
    Q_PROPERTY(QString ExpectedClientCode MEMBER expectedClientCode_)
    Q_PROPERTY(QString ExpectedVersion MEMBER expectedVersion_)

public:
    ScriptedPlayer() { ++playerScript().created; }

    Q_INVOKABLE QVariant open(const QString& url)
    {
        url_ = url;
        // The snapshot is taken at open time, before Play runs. It holds the offer properties the
        // caller set, the splash label only while the splash form is loaded, the RunOnce entries
        // and the default client's CheckUpdates.
        playerScript().opened.append(
            {url, expectedClientCode_, expectedVersion_, frmSplash::isLoaded() ? frmSplash::form().Label1->text() : QString(),
             runOnceEntries(),
             machineValue(UniversalFunctions::ProviderKey(playerScript().defaultClient), QStringLiteral("CheckUpdates"))});
        return QVariant::fromValue(com::Object(std::make_shared<ScriptedInstallation>(url)));
    }
    // Before any open, url_ is empty, and the lookup inserts a default entry for it with error 0.
    qint32 LastError() const { return playerScript().installations[url_].lastErrorAfterOpen; }
    // The reason is empty exactly when LastError is 0.
    QString LastErrorReason() const { return LastError() == 0 ? QString() : QStringLiteral("the scripted reason for ") + url_; }

private:
    QString url_;
    QString expectedClientCode_;
    QString expectedVersion_;
};

}  // namespace

QStringList PlayerScript::openedUrls() const
{
    QStringList urls;
    for (const Opened& each : opened)
        urls << each.url;
    return urls;
}

PlayerScript& playerScript()
{
    static PlayerScript script;
    return script;
}

void registerScriptedPlayer()
{
    // Starting afresh keeps earlier tests' opened records, created count and installations out of
    // this one.
    playerScript() = PlayerScript();
    com::registerBuiltinClass({QStringLiteral("Setup.Player"), QStringLiteral("{5D0E2A61-0B7C-4F0A-9E43-2F1C8B6A7D10}"),
                               [] { return new ScriptedPlayer; }});
}

}  // namespace testing_support

#include "ScriptedPlayer.moc"
