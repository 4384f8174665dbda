#pragma once
// The setup player (Setup.Player): opens an installation from a URL, accepting only a package
// signed by a key the machine trusts, and reports the last failure as a PlayerError code.

#include "platform/com/Com.h"

#include <QObject>
#include <memory>

namespace setup_player {

class SetupPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 LastError READ LastError)

public:
    static const com::ClassInfo& classInfo();

    // Fetches the package and its signature (time-out 60 s, at most 16 MiB), checks the
    // signature, and stores the package in a private folder: a Brisk script, encoded when the
    // URL ends in ".YRB". The opened installation, or nothing when LastError says why not.
    Q_INVOKABLE QVariant open(const QString& url);
    qint32 LastError() const { return *lastError_; }

private:
    std::shared_ptr<qint32> lastError_ = std::make_shared<qint32>(0);
};

}  // namespace setup_player
