/*
 * Runs one verified package through nalto as a child process and removes the package's private
 * folder once it is no longer needed. The constructor lists the folder and package as transient
 * files. Play starts the process and connects its finished signal to ended, which decides whether
 * the run counts as installed and writes any failure into the error cells shared with the player.
 * A failed start and an ended run both end in dropFolder, and the destructor blocks on a process
 * still running.
 */
#include "components/setup_player/Installation.h"

#include "components/setup_player/NaltoStatus.h"
#include "components/setup_player/PlayerErrors.h"
#include "platform/process/Process.h"

#include <QCoreApplication>
#include <QFile>
#include <fcntl.h>

namespace setup_player {

// listedFolder_ and listedPackage_ read folder_ and packagePath_, so they must stay declared after
// them in the class, since declaration order decides initialization.
Installation::Installation(std::unique_ptr<QTemporaryDir> folder, QString packagePath, std::shared_ptr<qint32> lastError,
                           std::shared_ptr<QString> lastErrorReason)
    : folder_(std::move(folder)), packagePath_(std::move(packagePath)),
      listedFolder_(std::make_unique<fs::TransientFile>(AT_FDCWD, QFile::encodeName(folder_->path()))),
      listedPackage_(std::make_unique<fs::TransientFile>(AT_FDCWD, QFile::encodeName(packagePath_))),
      lastError_(std::move(lastError)), lastErrorReason_(std::move(lastErrorReason))
{
}

Installation::~Installation()
{
    if (run_)
        run_->waitForFinished(-1);
}

void Installation::Play()
{
    // run_ is kept after the process ends and folder_ is null after dropFolder, so Play starts
    // nalto at most once.
    if (run_ || !folder_)
        return;
    run_ = std::make_unique<QProcess>();
    run_->setProcessChannelMode(QProcess::ForwardedChannels);
    run_->setInputChannelMode(QProcess::ForwardedInputChannel);
    connect(run_.get(), &QProcess::finished, this, &Installation::ended);
    const QString program = proc::companionProgram(QStringLiteral("nalto"));
    if (!program.isEmpty()) {
        run_->start(program, {packagePath_});
        if (run_->waitForStarted())
            return;
    }
    *lastError_ = PlayerError::CannotStart;
    *lastErrorReason_ = program.isEmpty()
        ? QStringLiteral("nalto was not found beside %1 nor on PATH (%2)")
              .arg(QCoreApplication::applicationDirPath(), qEnvironmentVariable("PATH"))
        : QStringLiteral("%1 could not be started: %2").arg(program, run_->errorString());
    // A process that never started does not reach ended, so the folder is dropped here instead.
    dropFolder();
}

void Installation::dropFolder()
{
    listedPackage_.reset();
    listedFolder_.reset();
    folder_.reset();
}

bool Installation::isPlaying()
{
    if (!run_ || run_->state() == QProcess::NotRunning)
        return false;
    run_->waitForFinished(0);   // notices an end that the event loop has not delivered yet
    return run_->state() != QProcess::NotRunning;
}

// nalto ends with 0 only when it read and ran the whole script: anything else leaves the
// installation unfinished, whatever it wrote before it stopped.
void Installation::ended()
{
    // Example: exit code 5 gives ScriptCutShort and a reason ending in status 5 and its meaning; a
    // crash counts as failed whatever its code.
    installed_ = run_->exitStatus() == QProcess::NormalExit && run_->exitCode() == 0;
    if (!installed_) {
        *lastError_ = PlayerError::ScriptCutShort;
        *lastErrorReason_ = run_->exitStatus() == QProcess::NormalExit
            ? QStringLiteral("%1: nalto ended with status %2: %3")
                  .arg(packagePath_)
                  .arg(run_->exitCode())
                  .arg(naltoStatusMeaning(run_->exitCode()))
            : QStringLiteral("%1: nalto was ended by a signal before the script's end").arg(packagePath_);
    }
    dropFolder();
}

}  // namespace setup_player
