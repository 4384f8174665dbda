/*
 * Starts the built nalto in a child process, unattended and offscreen, and waits up to a minute.
 * It then sorts the child's stderr lines into dialog lines and nalto's own notices.
 */
#include "script_engine/tests/NaltoRun.h"

#include "platform/testing/TestEnvironment.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

NaltoRun runNalto(const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TANDREL_UI"), QStringLiteral("unattended"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(testing_support::TestEnvironment::builtProgram(QStringLiteral("nalto")), arguments);
    NaltoRun run;
    // A hung run is killed and recorded as a test failure. Its status stays -1 and its output
    // lists stay empty.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << "nalto did not end within a minute";
        return run;
    }
    // A crash or kill also reports -1, like the hung run.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    for (const QString& line : run.errorOutput.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("Tandrel Script Language: ")) || line.startsWith(QLatin1String("Error : ")))
            run.dialogs << line;
        if (line.startsWith(QLatin1String("nalto: ")) || line.startsWith(QLatin1String("usage: nalto ")))
            run.notices << line;
    }
    return run;
}
