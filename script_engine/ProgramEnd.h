#pragma once
// Ending the program at once, with no message and no further clean-up: what a failed single-file
// copy (and the Exit command in an assignment) does. One place, so that tests can watch it from
// a child process, and so that the decoded copy of an encoded script goes on every way out.

#include "platform/fs/TransientFiles.h"

#include <QByteArray>
#include <QString>
#include <optional>

[[noreturn]] void EndProgramAtOnce(int exitCode);

// The decoded copy of an encoded script, a file made for it already. Its plain text must never
// outlive the program: it is deleted when this object goes, and, as a transient file, by
// EndProgramAtOnce, which skips every destructor, and by a terminating signal.
class DecodedScriptCopy {
public:
    explicit DecodedScriptCopy(const QString& path);
    ~DecodedScriptCopy();
    DecodedScriptCopy(const DecodedScriptCopy&) = delete;
    DecodedScriptCopy& operator=(const DecodedScriptCopy&) = delete;

    const QString& path() const { return path_; }

private:
    QString path_;
    QByteArray hostPath_;   // empty when the name resolves to no file
    std::optional<fs::TransientFile> listed_;
};
