#include "script_engine/FolderActions.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/text/Quotes.h"
#include "platform/text/VbString.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/SystemTasksBinding.h"
#include "script_engine/TreeEntries.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QString withoutTrailingBackslash(const QString& path)
{
    return path.endsWith(u'\\') ? path.chopped(1) : path;
}

// Whether a path names a drive's root (in any spelling that resolves to one), the host's root,
// the current folder or its parent (".", "..", "./", "C:." and the like), or is a symbolic link,
// whose walk would empty what it points at: none of these is ever deleted as a tree.
bool isRefusedTree(const QString& path)
{
    static const QRegularExpression currentOrParent(QStringLiteral("^([A-Za-z]:)?(.*[\\\\/])?\\.\\.?[\\\\/]*$"));
    if (path.isEmpty() || currentOrParent.match(path).hasMatch() || isLink(path))
        return true;
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:\\\\?$"));
    if (driveRoot.match(path).hasMatch() || driveRoot.match(fs::toFullPath(path)).hasMatch())
        return true;
    const QString hostPath = QDir::cleanPath(fs::toHostPath(path));
    return hostPath == u"/" || driveRoot.match(fs::toWindowsPath(hostPath)).hasMatch();
}

// Deletes the entries of an opened folder, each sub-folder with its contents. A file goes
// whatever its attributes; a link goes as itself, and what it points at stays as it was. Gives
// the outcome of the last entry: true for a file, the sub-folder's own outcome for a folder,
// false when there was none.
bool deleteContents(const fs::HostFolder& folder, const QString& path)
{
    bool result = false;
    for (const fs::HostFolder::Entry& entry : treeEntries(folder, path)) {
        if (entry.kind == fs::HostFolder::Kind::Folder) {
            result = deleteContents(folder.subFolder(entry.native), childPath(path, entry.name));
            folder.removeSubFolder(entry.native);
        } else {
            folder.removeFile(entry.native);
            result = true;
        }
        ui::processEvents();
    }
    return result;
}

// Deletes the tree of the folder just entered (its full Windows-style path), then the folder
// itself from its parent.
bool deleteEnteredTree(const QString& folder)
{
    const bool result = deleteContents(fs::HostFolder(fs::toHostPath(folder)), folder);
    fs::changeFolder(childPath(folder, QStringLiteral("..")));
    fs::removeFolder(folder);
    return result;
}

}  // namespace

bool RemoveDir(const QString& path)
{
    try {
        if (!DirExists(path))
            return false;
        fs::removeFolder(path);
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

bool MakeDirNow(const QString& path)
{
    if (!DirExists(path))
        fs::makeFolder(path);
    return true;
}

void MakeDirRun(const QString& path)
{
    SystemTasksInstance tasks;
    tasks.MakeDir(text::withoutQuotes(path));
}

bool HasDriveLetter(const QString& text)
{
    return text.size() > 2 && fs::startsWithDrive(text);
}

bool ChangeDir(const QString& path)
{
    try {
        const QString folder = text::withoutQuotes(path);
        if (folder.isEmpty())
            return false;
        fs::changeDrive(folder[0]);
        fs::changeFolder(folder);
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

bool EnterDirChecked(const QString& path)
{
    try {
        // The path goes as written: upper-cased it could name another folder that differs from
        // it only in case, which this file system allows.
        fs::changeFolder(path);
        return text::toUpper(fs::currentFolder()) == text::toUpper(path);
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

bool DeleteTree(const QString& path)
{
    const QString folder = withoutTrailingBackslash(path);
    if (isRefusedTree(folder))
        rt::raise(rt::err::PathFileAccessError, path);
    // By its full path, the walk stays in the folder it entered even when that folder lies on a
    // drive other than the current one.
    const QString full = fs::toFullPath(folder);
    fs::changeFolder(full);
    return deleteEnteredTree(full);
}

void DeleteTreeChecked(const QString& path)
{
    const QString folder = withoutTrailingBackslash(path);
    if (!EnterDirChecked(folder) || isLink(folder))
        return;
    // The folder as read back names the one entered, in the spelling it has on disk.
    deleteEnteredTree(fs::currentFolder());
}
