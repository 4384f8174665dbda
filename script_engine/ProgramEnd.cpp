#include "script_engine/ProgramEnd.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The host path of the decoded copy while one exists, ready for an end that may not allocate
// or resolve paths any more.
QByteArray& decodedCopyHostPath()
{
    static QByteArray path;
    return path;
}

void deleteDecodedCopy()
{
    QByteArray& path = decodedCopyHostPath();
    if (!path.isEmpty())
        ::unlink(path.constData());
    path.clear();
}

}  // namespace

void EndProgramAtOnce(int exitCode)
{
    deleteDecodedCopy();
    // Whatever the program already wrote still reaches its reader; nothing else runs.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

DecodedScriptCopy::DecodedScriptCopy(const QString& path)
    : path_(path)
{
    Q_ASSERT(decodedCopyHostPath().isEmpty());
    if (path.isEmpty())
        return;
    try {
        decodedCopyHostPath() = QFile::encodeName(fs::toHostPath(path));
    } catch (const rt::RuntimeError&) {
        // A name that no longer resolves names no file to delete.
    }
}

DecodedScriptCopy::~DecodedScriptCopy()
{
    deleteDecodedCopy();
}
