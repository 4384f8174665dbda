#include "script_engine/ProgramEnd.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

void EndProgramAtOnce(int exitCode)
{
    fs::deleteTransientFiles();
    // Whatever the program already wrote still reaches its reader; nothing else runs.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

DecodedScriptCopy::DecodedScriptCopy(const QString& path)
    : path_(path)
{
    if (path.isEmpty())
        return;
    try {
        hostPath_ = QFile::encodeName(fs::toHostPath(path));
    } catch (const rt::RuntimeError&) {
        // A name that no longer resolves names no file to delete.
        return;
    }
    listed_.emplace(AT_FDCWD, hostPath_);
}

DecodedScriptCopy::~DecodedScriptCopy()
{
    if (!hostPath_.isEmpty())
        ::unlink(hostPath_.constData());
}
