#include "script_engine/CopyActions.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/ExitStatus.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/FolderActions.h"
#include "script_engine/ProgramEnd.h"
#include "script_engine/ScriptTitle.h"
#include "script_engine/TreeEntries.h"

#include <QFile>
#include <sys/stat.h>

namespace {

bool hasDriveColon(const QString& path)
{
    return path.size() >= 2 && path[1] == u':';
}

void showCopyMessage(const QString& text, ui::Icon icon)
{
    ui::messageBox({ScriptTitle, text, ui::Buttons::Ok, icon});
}

bool copyFileQuietly(const QString& source, const QString& target)
{
    try {
        fs::copyFile(source, target);
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

// `complete` turns false at the first part of the tree that could not be copied, so that the
// caller learns of failures that the nested results do not carry.
bool copyTree(const QString& source, const QString& target, bool processMessages, bool& complete)
{
    try {
        if (processMessages)
            ui::processEvents();
        // Every copy names its source by its full path, so that a nested failure, which leaves
        // the current folder where it happened, cannot make a later copy read the wrong folder,
        // and a source relative to its drive's folder ("C:src") is still found once entered.
        const QString folder = fs::toFullPath(source);
        fs::changeFolder(folder);
        if (!DirExists(target) && hasDriveColon(target) && target.size() > 3)
            fs::makeFolder(target);
        for (const TreeEntry& entry : treeEntries(folder)) {
            const QString from = childPath(folder, entry.name);
            const QString to = childPath(target, entry.name);
            if (entry.isFolder)
                copyTree(from, to, processMessages, complete);
            else if (!copyFileQuietly(from, to))
                complete = false;
        }
        fs::changeFolder(childPath(folder, QStringLiteral("..")));
        return true;
    } catch (const rt::RuntimeError&) {
        showCopyMessage(QStringLiteral("Error xCopyFile : SRC = ") + source + QStringLiteral(" TGT = ") + target,
                        ui::Icon::None);
        complete = false;
        return false;
    }
}

bool isSameFile(const QString& hostPathA, const QString& hostPathB)
{
    struct stat a {};
    struct stat b {};
    return ::stat(QFile::encodeName(hostPathA).constData(), &a) == 0
        && ::stat(QFile::encodeName(hostPathB).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

}  // namespace

bool XCopyDir(const QString& source, const QString& target, bool processMessages)
{
    QString from = source;
    QString to = target;
    try {
        const QString saved = fs::currentFolder();
        if (!hasDriveColon(from))
            from = childPath(saved, from);
        const QList<fs::DirEntry> found = fs::search(from, fs::attr::Directory);
        if (found.isEmpty()) {
            showCopyMessage(from + QStringLiteral(" does not exist."), ui::Icon::Exclamation);
            return false;
        }
        if (!(found.first().attributes & fs::attr::Directory)) {
            showCopyMessage(from + QStringLiteral(" is not a directory."), ui::Icon::Exclamation);
            return false;
        }
        if (!hasDriveColon(to))
            to = childPath(saved, to);
        fs::changeDrive(from[0]);
        bool complete = true;
        copyTree(from, to, processMessages, complete);
        ChangeDir(saved);
        return complete;
    } catch (const rt::RuntimeError&) {
        showCopyMessage(QStringLiteral("Error xCopy : SRC = ") + from + QStringLiteral(" TGT = ") + to, ui::Icon::None);
        return false;
    }
}

bool CopyTree(const QString& source, const QString& target, bool processMessages)
{
    bool complete = true;
    return copyTree(source, target, processMessages, complete);
}

bool CopyOneFile(const QString& source, const QString& target)
{
    try {
        if (fs::search(source).isEmpty())
            EndProgramAtOnce(ExitEndedAtOnce);
        const QString from = fs::toHostPath(source);
        QFile sourceFile(from);
        if (!sourceFile.open(QIODevice::ReadOnly))
            EndProgramAtOnce(ExitEndedAtOnce);
        sourceFile.close();
        // Copying a file onto itself would empty it before reading it.
        if (isSameFile(from, fs::toHostPath(target)))
            EndProgramAtOnce(ExitEndedAtOnce);
        fs::copyFile(source, target);
        return true;
    } catch (const rt::RuntimeError&) {
        EndProgramAtOnce(ExitEndedAtOnce);
    }
}
