#pragma once
// The viewer program started by a test and run to its end.

#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

struct Finished {
    int status = -1;  // -1: did not end in time
    QByteArray errors;
};

// Runs the viewer to its end, serving this process's events meanwhile (an instance may be
// running in it).
inline Finished runViewer(const QStringList& parameters, const QString& folder = {})
{
    QProcess program;
    if (!folder.isEmpty())
        program.setWorkingDirectory(folder);
    program.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), parameters);
    const QDeadlineTimer deadline(60000);
    while (!program.waitForFinished(10) && program.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Finished finished;
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(5000);
        return finished;
    }
    finished.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    finished.errors = program.readAllStandardError();
    return finished;
}

