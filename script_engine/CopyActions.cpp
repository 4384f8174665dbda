#include "script_engine/CopyActions.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/fs/HostFolder.h"
#include "platform/text/VbString.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/ExitStatus.h"
#include "script_engine/FailedStatements.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/FolderActions.h"
#include "script_engine/ProgramEnd.h"
#include "script_engine/ScriptTitle.h"
#include "script_engine/TreeEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <optional>

namespace {

void showCopyMessage(const QString& text, ui::Icon icon)
{
    ui::messageBox({ScriptTitle, text, ui::Buttons::Ok, icon});
}

using fs::HostFolder;

// How one tree copy goes. `complete` turns false at the first part of the tree that could not be
// copied, so that the caller learns of failures that the nested results do not carry.
struct CopyWalk {
    bool processMessages = false;
    bool makesFolders = false;   // the target has a drive letter: missing sub-folders are made
    bool complete = true;
};

// The names in a target folder that already held entries: a copied name takes the spelling of
// the entry it meets, matched exactly first and then with case ignored (a unique match only),
// as every Windows-style path is resolved.
class TargetNames {
public:
    TargetNames(const HostFolder& target, bool isNew)
    {
        if (isNew)
            return;
        for (const HostFolder::Entry& entry : target.entries()) {
            exact_.insert(entry.native);
            QList<QByteArray>& spellings = folded_[text::toUpper(entry.name)];
            spellings.append(entry.native);
        }
    }

    QByteArray of(const HostFolder::Entry& entry) const
    {
        if (exact_.isEmpty() || exact_.contains(entry.native))
            return entry.native;
        const auto found = folded_.constFind(text::toUpper(entry.name));
        return found != folded_.cend() && found->size() == 1 ? found->first() : entry.native;
    }

private:
    QSet<QByteArray> exact_;
    QHash<QString, QList<QByteArray>> folded_;
};

// A plain file goes by the quick copy; anything else (a link, a device, a target that is no
// plain writable file) by the general copy, which says what is wrong.
bool copyFileQuietly(const HostFolder& source, const HostFolder::Entry& entry, const HostFolder& target,
                     const QByteArray& targetName, bool targetIsNew)
{
    try {
        if (entry.kind == HostFolder::Kind::File && source.copyPlainFile(entry.native, target, targetName, targetIsNew))
            return true;
        fs::copyFile(source.path() + u'/' + entry.name, target.path() + u'/' + QFile::decodeName(targetName));
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

void showTreeFailure(const QString& source, const QString& target, CopyWalk& walk)
{
    showCopyMessage(QStringLiteral("Error xCopyFile : SRC = ") + source + QStringLiteral(" TGT = ") + target,
                    ui::Icon::None);
    walk.complete = false;
}

void copySubTree(const HostFolder& sourceParent, const HostFolder::Entry& entry, const HostFolder& targetParent,
                 const QByteArray& targetName, const QString& source, const QString& target, CopyWalk& walk);

// Copies the entries of an opened source folder into an opened target folder; the paths are the
// folders' Windows-style names for the messages.
void copyEntries(const HostFolder& from, const QString& source, const HostFolder& to, const QString& target,
                 bool targetIsNew, CopyWalk& walk)
{
    const QList<HostFolder::Entry> entries = treeEntries(from, source);
    const TargetNames names(to, targetIsNew);
    for (const HostFolder::Entry& entry : entries) {
        const QByteArray targetName = names.of(entry);
        if (entry.kind == HostFolder::Kind::Folder)
            copySubTree(from, entry, to, targetName, childPath(source, entry.name), childPath(target, entry.name), walk);
        else if (!copyFileQuietly(from, entry, to, targetName, targetIsNew))
            walk.complete = false;
    }
}

void copySubTree(const HostFolder& sourceParent, const HostFolder::Entry& entry, const HostFolder& targetParent,
                 const QByteArray& targetName, const QString& source, const QString& target, CopyWalk& walk)
{
    try {
        if (walk.processMessages)
            ui::processEvents();
        const HostFolder from = sourceParent.subFolder(entry.native);
        if (walk.makesFolders) {
            bool made = false;
            const HostFolder to = targetParent.makeSubFolder(targetName, made);
            copyEntries(from, source, to, target, made, walk);
            return;
        }
        // A target that is not made must be there already; without it no file of this folder
        // can be copied.
        std::optional<HostFolder> to;
        try {
            to.emplace(targetParent.path() + u'/' + QFile::decodeName(targetName));
        } catch (const rt::RuntimeError&) {
            walk.complete = false;
            return;
        }
        copyEntries(from, source, *to, target, false, walk);
    } catch (const rt::RuntimeError&) {
        showTreeFailure(source, target, walk);
    }
}

// The top of a tree copy: enters the source by its full path (a source relative to its drive's
// folder, "C:src", is still found once entered), makes the target as the script expects, copies,
// and then makes the whole copy durable at once.
bool copyTree(const QString& source, const QString& target, CopyWalk& walk)
{
    try {
        if (walk.processMessages)
            ui::processEvents();
        const QString folder = fs::toFullPath(source);
        fs::changeFolder(folder);
        bool made = false;
        if (!DirExists(target) && fs::startsWithDrive(target) && target.size() > 3) {
            fs::makeFolder(target);
            made = true;
        }
        const HostFolder from(fs::toHostPath(folder));
        if (fs::folderExists(target)) {
            const HostFolder to(fs::toHostPath(target));
            copyEntries(from, folder, to, target, made, walk);
            try {
                to.sync();
            } catch (const rt::RuntimeError&) {
                walk.complete = false;
            }
        } else {
            walk.complete = false;
        }
        fs::changeFolder(childPath(folder, QStringLiteral("..")));
        return true;
    } catch (const rt::RuntimeError&) {
        showTreeFailure(source, target, walk);
        return false;
    }
}

// The real path of a host path whose end may not exist yet: its existing part with every link
// resolved, and the rest as written.
QString realPath(const QString& hostPath)
{
    QString existing = QDir::cleanPath(hostPath);
    QString rest;
    while (!QFileInfo::exists(existing) && existing != u"/") {
        const qsizetype cut = existing.lastIndexOf(u'/');
        rest.prepend(existing.mid(cut));
        existing = cut > 0 ? existing.left(cut) : QStringLiteral("/");
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

// Whether the target lies inside the source folder: a copy there would copy itself again without end.
// A target on a drive that does not exist lies nowhere; the tree copy says that it cannot be made.
bool isInsideFolder(const QString& target, const QString& source)
{
    QString targetPath;
    try {
        targetPath = fs::toHostPath(target);
    } catch (const rt::RuntimeError&) {
        return false;
    }
    const QString folder = realPath(fs::toHostPath(source));
    return realPath(targetPath).startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// A failed single-file copy ends the program at once; the one line that it leaves names the
// statement and why.
[[noreturn]] void endCopyAtOnce(const QString& why)
{
    const InstructionSource& statement = StatementInHand();
    TellFailedStatement(QStringLiteral("Line %1: %2 failed: %3; the program ended at once")
                            .arg(statement.line)
                            .arg(statement.command, why));
    EndProgramAtOnce(ExitEndedAtOnce);
}

}  // namespace

bool XCopyDir(const QString& source, const QString& target, bool processMessages)
{
    QString from = source;
    QString to = target;
    try {
        const QString saved = fs::currentFolder();
        if (!fs::startsWithDrive(from))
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
        if (!fs::startsWithDrive(to))
            to = childPath(saved, to);
        if (isInsideFolder(to, from)) {
            showCopyMessage(from + QStringLiteral(" cannot be copied into its own sub-folder ") + to + u'.',
                            ui::Icon::Exclamation);
            return false;
        }
        fs::changeDrive(from[0]);
        CopyWalk walk{processMessages, fs::startsWithDrive(to)};
        copyTree(from, to, walk);
        ChangeDir(saved);
        return walk.complete;
    } catch (const rt::RuntimeError&) {
        showCopyMessage(QStringLiteral("Error xCopy : SRC = ") + from + QStringLiteral(" TGT = ") + to, ui::Icon::None);
        return false;
    }
}

bool CopyTree(const QString& source, const QString& target, bool processMessages)
{
    CopyWalk walk{processMessages, fs::startsWithDrive(target)};
    return copyTree(source, target, walk);
}

bool CopyOneFile(const QString& source, const QString& target)
{
    try {
        if (fs::search(source).isEmpty())
            endCopyAtOnce(rt::error(rt::err::FileNotFound, source).description());
        const QString from = fs::toHostPath(source);
        QFile sourceFile(from);
        if (!sourceFile.open(QIODevice::ReadOnly))
            endCopyAtOnce(rt::error(rt::err::PermissionDenied, source).description());
        sourceFile.close();
        // Copying a file onto itself would empty it before reading it.
        if (fs::isSameFile(from, fs::toHostPath(target)))
            endCopyAtOnce(target + QStringLiteral(" is the source itself"));
        fs::copyFile(source, target);
        return true;
    } catch (const rt::RuntimeError& error) {
        endCopyAtOnce(error.description());
    }
}
