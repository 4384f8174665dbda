/*
 * Writes each notice or the usage text as one newline-ended line to standard error, putting
 * "nalto: " before notices and flushing at once.
 */
#include "script_engine/Notices.h"

#include <cstdio>

namespace {

void writeLine(const QByteArray& text)
{
    const QByteArray line = text + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

void WriteNotice(const QString& text)
{
    writeLine("nalto: " + text.toLocal8Bit());
}

void WriteUsage()
{
    writeLine("usage: nalto SCRIPT  (runs the Brisk script SCRIPT; a name ending in .YRB is an encoded script)");
}
