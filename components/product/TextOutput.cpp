/*
 * Writes each page's lines as Windows-1252 text through saveWhole.
 */
#include "ReportOutput.h"

#include "platform/text/Ansi.h"

QString writeText(const QList<ReportPage>& pages, const QString& hostPath)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The form feed goes before every page after the first, so none ends the file.
        if (i > 0)
            bytes += '\f';
        for (const ReportLine& line : pages[i])
            bytes += text::toAnsi(line.text) + "\r\n";
    }
    return saveWhole(hostPath, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); });
}
