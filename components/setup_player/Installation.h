#pragma once
// One opened installation of the setup player: a verified package stored in a private folder,
// played by the script engine nalto. The folder goes when the run ends or the object does, and
// when a program that deletes transient files on signals is ended by one meanwhile.

#include "platform/fs/TransientFiles.h"

#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace setup_player {

class Installation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying)
    Q_PROPERTY(bool isInstalled READ isInstalled)

public:
    // `lastError` and `lastErrorReason` are the player's, which a run that cannot start sets.
    Installation(std::unique_ptr<QTemporaryDir> folder, QString packagePath, std::shared_ptr<qint32> lastError,
                 std::shared_ptr<QString> lastErrorReason);
    // A run still going is waited for: an installation is never cut off halfway.
    ~Installation() override;

    // Starts nalto on the package (the one beside the running program, else on PATH) with the
    // caller's environment, and returns at once. A second call does nothing.
    Q_INVOKABLE void Play();
    bool isPlaying();
    bool isInstalled() const { return installed_; }

private:
    void ended();
    void dropFolder();   // the package and its folder go, and off the list

    std::unique_ptr<QTemporaryDir> folder_;
    QString packagePath_;
    // The package and its folder, deleted by a program that is ended by a signal meanwhile.
    std::unique_ptr<fs::TransientFile> listedFolder_;
    std::unique_ptr<fs::TransientFile> listedPackage_;
    std::shared_ptr<qint32> lastError_;
    std::shared_ptr<QString> lastErrorReason_;
    std::unique_ptr<QProcess> run_;
    bool installed_ = false;
};

}  // namespace setup_player
