/*
 * Runs outside programs and reads their standard output. runTool waits up to 60 seconds and gives
 * an empty string unless the program exits normally with status 0. The PDF helpers run pdfinfo or
 * pdftotext on a file and pick values out of the output.
 */
#include "platform/testing/Tools.h"

#include <QProcess>
#include <QRegularExpression>

namespace testing_support {

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

int pdfPageCount(const QString& hostPath)
{
    // Matches a whole line such as "Pages: 3"; empty output fails the match and gives -1.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(runTool(QStringLiteral("pdfinfo"), {hostPath}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pdfPageSize(const QString& hostPath)
{
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+(\\S+ x \\S+) pts"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = size.match(runTool(QStringLiteral("pdfinfo"), {hostPath}));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString pdfText(const QString& hostPath)
{
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), hostPath, QStringLiteral("-")});
}

}  // namespace testing_support
