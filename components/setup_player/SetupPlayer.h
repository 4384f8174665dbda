#pragma once
// The setup player (Setup.Player): opens an installation from a URL, accepting only a package
// that a key the machine trusts signed as the file of that URL's name and for the client code and
// version of the offer that the caller sets. It reports the last failure as a
// PlayerError code and says why in words.

#include "components/setup_player/SignedPackage.h"
#include "platform/com/Com.h"

#include <QObject>
#include <memory>

namespace setup_player {

class SetupPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 LastError READ LastError)
    Q_PROPERTY(QString LastErrorReason READ LastErrorReason)
    Q_PROPERTY(QString ExpectedClientCode READ ExpectedClientCode WRITE setExpectedClientCode)
    Q_PROPERTY(QString ExpectedVersion READ ExpectedVersion WRITE setExpectedVersion)

public:
    static const com::ClassInfo& classInfo();

    // Fetches the package and its signature (time-out 60 s, at most 16 MiB; unattended, a line on
    // standard error for every 10 s in which nothing arrives), checks the signature against the
    // URL's name and the offer, and stores the package in a private folder: a Brisk script,
    // encoded when the URL ends in ".YRB". The opened installation, or nothing when LastError
    // (and LastErrorReason) say why not.
    Q_INVOKABLE QVariant open(const QString& url);
    qint32 LastError() const { return *lastError_; }
    // Why the last failure happened, naming what failed; empty after a success.
    QString LastErrorReason() const { return *lastErrorReason_; }

    // The offer that open installs; a package signed for another is refused, and so is every
    // package while either is empty or blank.
    QString ExpectedClientCode() const { return offer_.clientCode; }
    void setExpectedClientCode(const QString& clientCode) { offer_.clientCode = clientCode; }
    QString ExpectedVersion() const { return offer_.version; }
    void setExpectedVersion(const QString& version) { offer_.version = version; }

private:
    std::shared_ptr<qint32> lastError_ = std::make_shared<qint32>(0);
    std::shared_ptr<QString> lastErrorReason_ = std::make_shared<QString>();
    Offer offer_;
};

}  // namespace setup_player
