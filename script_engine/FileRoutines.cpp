#include "script_engine/FileRoutines.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/fs/PathNames.h"
#include "platform/text/Quotes.h"

namespace {

// The system call that names the temporary folder fills a buffer of this many characters; a
// folder whose path does not fit is no answer.
constexpr qsizetype TempPathBufferSize = 255;

}  // namespace

bool FileExists(const QString& name)
{
    const QString path = text::withoutQuotes(name);
    return !path.isEmpty() && !fs::search(path).isEmpty();
}

bool DirExists(const QString& name)
{
    if (name.isEmpty())
        return false;
    QString folder = name;
    while (!folder.isEmpty() && fs::isSeparator(folder.back()))
        folder.chop(1);
    // A root ("\", "C:\") or a bare drive ("C:") has no name to search for: it exists when the
    // folder itself does.
    if (folder.isEmpty() || fs::isBareDrive(folder))
        return fs::folderExists(name);
    return !fs::search(folder, fs::attr::Directory).isEmpty();
}

QString GetTempDir()
{
    try {
        const QString folder = fs::tempFolder();
        if (!folder.isEmpty() && folder.size() < TempPathBufferSize)
            return folder;
        return DirExists(QStringLiteral("C:\\temp")) ? QStringLiteral("C:\\temp\\") : QString();
    } catch (const rt::RuntimeError&) {
        return {};
    }
}

QString MakeTempFileName(QString* whyNot)
{
    try {
        const QString folder = GetTempDir();
        if (folder.isEmpty())
            rt::raise(rt::err::PathFileAccessError, QStringLiteral("no temporary folder (TEMP)"));
        return fs::createTempFile(folder, QStringLiteral("DSK"));
    } catch (const rt::RuntimeError& error) {
        if (whyNot)
            *whyNot = error.description();
        return {};
    }
}
