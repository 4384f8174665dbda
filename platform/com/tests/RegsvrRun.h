#pragma once
// Runs the built tandrel-regsvr (REGSVR_TOOL, defined by the test's build) with arguments and
// gives its exit status and what it wrote.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct RegsvrRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline RegsvrRun runRegsvr(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(REGSVR_TOOL), arguments);
    if (!tool.waitForFinished(30000))
        return {};
    return {tool.exitCode(), tool.readAllStandardOutput(), tool.readAllStandardError()};
}
