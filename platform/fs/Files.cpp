/*
 * Carries out file operations on Windows-style paths by turning each path into a host path with
 * toHostPath, then working on it with Qt's file classes or POSIX calls. Attributes come from the
 * host entry: a folder gives Directory, a missing owner write bit gives ReadOnly, and a name
 * starting with "." gives Hidden. Wildcard turns a Windows pattern into one anchored, upper-cased
 * regular expression per folder, and enumerate, search and deleteFile apply it to each listed
 * name. Copies go through a QSaveFile that commitWhole flushes and syncs before it replaces the
 * target. Failures raise numbered run-time errors that name the path as the caller wrote it.
 */
#include "platform/fs/Files.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/HostFolder.h"
#include "platform/text/VbString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {
namespace {

using rt::raise;

bool hasWildcards(QStringView name) { return name.contains(u'*') || name.contains(u'?'); }

// Where the name part of a path begins: after its last separator, or after "X:".
qsizetype nameStart(const QString& path)
{
    // For "C:\Work\a.txt" the last "\" is at 7, so the name starts at 8. For "D:name" both
    // searches return -1, so start is 0 and then moves past the drive to 2.
    qsizetype start = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1;
    if (start == 0 && startsWithDrive(path))
        start = 2;
    return start;
}

// The name that a host path has as a Windows entry: empty for a drive root or "/".
QString entryName(const QString& hostPath)
{
    // The Windows form is used so that a drive root such as "C:\" yields an empty name rather than
    // the last name of its host folder. A host path outside every drive keeps its last host name.
    const QString windows = toWindowsPath(hostPath);
    return windows.mid(nameStart(windows));
}

// Attributes of an entry; a symbolic link that is not followed has only its name's.
std::uint32_t attributesOf(const QFileInfo& info, const QString& name, bool followLinks)
{
    // Normal is zero, so an entry that is neither a folder, read-only nor dot-named reports 0.
    // QFileInfo's isDir and permissions describe a link's target, so an unfollowed link keeps only
    // Hidden.
    std::uint32_t attributes = attr::Normal;
    if (followLinks || !info.isSymLink()) {
        if (info.isDir())
            attributes |= attr::Directory;
        if (!(info.permissions() & QFile::WriteOwner))
            attributes |= attr::ReadOnly;
    }
    if (name.startsWith(u'.'))
        attributes |= attr::Hidden;
    return attributes;
}

// What a directory search yields: never hidden or system entries, folders only when asked for.
bool isFound(const DirEntry& entry, std::uint32_t wanted)
{
    // attributesOf never sets System, so in practice only dot-named entries are dropped here.
    if (entry.attributes & (attr::Hidden | attr::System))
        return false;
    return !(entry.attributes & attr::Directory) || (wanted & attr::Directory);
}

QFileInfoList entriesOf(const QString& hostFolder)
{
    // Hidden and System make dot-named and special entries listed too. The case-ignoring name sort
    // gives enumerate, search and walk one fixed order.
    return QDir(hostFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name | QDir::IgnoreCase);
}

QString existingFolder(const QString& folder)
{
    // Shared by enumerate and walkTree. A link to a folder passes, because QFileInfo follows it.
    const QString host = toHostPath(folder);
    if (!QFileInfo(host).isDir())
        raise(rt::err::PathNotFound, folder);
    return host;
}

// A link is never read-only itself, so deleting a link is not blocked by its target's permissions.
bool isReadOnly(const QFileInfo& info) { return !info.isSymLink() && !(info.permissions() & QFile::WriteOwner); }

// Removes the file at `hostPath`; a failure names it as `shownPath`, the caller's own form.
void removeEntry(const QString& hostPath, const QString& shownPath)
{
    const QFileInfo info(hostPath);
    // The read-only test comes first because unlinking on the host depends on the folder's
    // permissions, not the file's. Without it, a read-only file would be removed.
    if (isReadOnly(info) || !QFile::remove(hostPath))
        raise(rt::err::PathFileAccessError, shownPath);
}

// A pattern compiled once for a whole folder. Case is ignored by the same rule as in name
// lookups: both sides are upper-cased unit by unit.
class Wildcard {
public:
    // Example: "*.txt" upper-cases to "*.TXT". Its literal runs are escaped and "*" becomes ".*",
    // so it matches "A.TXT" and "a.txt" but not "A.TXTX". "*.*" chops to "*" plus an optional
    // extension, so it matches every name.
    explicit Wildcard(const QString& source)
    {
        QString pattern = text::toUpper(source);
        // ".*" becomes an optional dot-and-anything after the rest, so "A.*" matches both "A" and
        // "A.B".
        if (pattern.endsWith(QLatin1String(".*"))) {
            pattern.chop(2);
            suffix_ = QStringLiteral("(?:\\..*)?");
        } else if (pattern.endsWith(u'.')) {
            pattern.chop(1);
            // noDot_ is set only when the remaining pattern has no dot: "ABC." matches only
            // dotless names, while "A.B." just loses its final dot.
            noDot_ = !pattern.contains(u'.');
        }
        QString expression;
        qsizetype literalStart = 0;
        // The loop runs one past the end so that the final literal run is flushed. Each wildcard
        // closes the run before it, and literalStart then skips the wildcard itself.
        for (qsizetype i = 0; i <= pattern.size(); ++i) {
            if (i < pattern.size() && pattern[i] != u'*' && pattern[i] != u'?')
                continue;
            expression += QRegularExpression::escape(QStringView(pattern).mid(literalStart, i - literalStart));
            if (i < pattern.size())
                expression += pattern[i] == u'*' ? QLatin1String(".*") : QLatin1String(".");
            literalStart = i + 1;
        }
        regex_.setPattern(QRegularExpression::anchoredPattern(expression + suffix_));
        // DotMatchesEverything lets "*" and "?" also match line breaks, which host names may
        // contain.
        regex_.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
    }

    bool matches(const QString& name) const
    {
        // Cheaper than the regex and applied before it: with noDot_, any dot in the name fails.
        if (noDot_ && name.contains(u'.'))
            return false;
        return regex_.match(text::toUpper(name)).hasMatch();
    }

private:
    QRegularExpression regex_;
    QString suffix_;
    bool noDot_ = false;
};

// A folder's contents are visited before the folder itself, so a caller can delete bottom-up. A
// link to a folder is reported as a non-folder and is not entered, which keeps the walk inside the
// tree.
void walk(const QString& hostFolder, const std::function<void(const QString&, bool)>& visit)
{
    for (const QFileInfo& info : entriesOf(hostFolder)) {
        const bool isFolder = info.isDir() && !info.isSymLink();
        if (isFolder)
            walk(info.filePath(), visit);
        visit(info.filePath(), isFolder);
    }
}

}  // namespace

std::uint32_t attributes(const QString& path)
{
    const QString host = toHostPath(path);
    const QFileInfo info(host);
    // exists() follows links, so a dangling link raises 53. The attributes are those of the link's
    // target, paired with the link's own entry name.
    if (!info.exists())
        raise(rt::err::FileNotFound, path);
    return attributesOf(info, entryName(host), true);
}

void clearAttributes(const QString& path)
{
    const QString host = toHostPath(path);
    const QFileInfo info(host);
    if (info.isSymLink())
        return;   // a link has no attributes of its own; its target is not ours to change
    if (!info.exists())
        raise(rt::err::FileNotFound, path);
    // Only the owner write bit is added; all other permission bits stay as they were.
    if (!QFile::setPermissions(host, info.permissions() | QFile::WriteOwner))
        raise(rt::err::PermissionDenied, path);
}

bool matchesPattern(const QString& name, const QString& pattern) { return Wildcard(pattern).matches(name); }

QList<DirEntry> enumerate(const QString& folder, const QString& pattern)
{
    const QString host = existingFolder(folder);
    const Wildcard wildcard(pattern);
    QList<DirEntry> entries;
    // Host listings hold neither "." nor "..", so they are added first whenever the pattern
    // matches them.
    for (const QString& dots : {QStringLiteral("."), QStringLiteral("..")}) {
        if (wildcard.matches(dots))
            entries.append({dots, attr::Directory});
    }
    for (const QFileInfo& info : entriesOf(host)) {
        const QString name = info.fileName();
        if (wildcard.matches(name))
            entries.append({name, attributesOf(info, name, false)});
    }
    return entries;
}

QList<DirEntry> search(const QString& pattern, std::uint32_t wanted)
{
    const qsizetype start = nameStart(pattern);
    const QString name = pattern.mid(start);
    QList<DirEntry> found;
    // A pattern ending in a separator, or a bare drive such as "C:", has no name part and finds
    // nothing.
    if (name.isEmpty())
        return found;
    // Without wildcards the named entry is looked up directly. For "C:\." the name is ".", the
    // host path is "/", and the empty entryName rejects it as a drive root.
    if (!hasWildcards(name)) {
        const QString host = toHostPath(pattern);
        const QFileInfo info(host);
        const DirEntry entry{info.fileName(), attributesOf(info, info.fileName(), true)};
        if (info.exists() && !entryName(host).isEmpty() && isFound(entry, wanted))
            found.append(entry);
        return found;
    }
    const QString host = toHostPath(pattern.left(start));
    const Wildcard wildcard(name);
    for (const QFileInfo& info : entriesOf(host)) {
        const DirEntry entry{info.fileName(), attributesOf(info, info.fileName(), true)};
        // exists() follows links, so dangling links are skipped. The attributes follow links too,
        // so a link to a folder counts as a folder here, unlike in enumerate.
        if (info.exists() && wildcard.matches(entry.name) && isFound(entry, wanted))
            found.append(entry);
    }
    return found;
}

bool fileExists(const QString& path) { return QFileInfo(toHostPath(path)).isFile(); }

bool folderExists(const QString& path) { return QFileInfo(toHostPath(path)).isDir(); }

void makeFolder(const QString& path)
{
    const QString host = toHostPath(path);
    const QFileInfo info(host);
    // The parent is tested first, so a missing parent raises 76 rather than 75.
    if (!info.dir().exists())
        raise(rt::err::PathNotFound, path);
    // A dangling link counts as taken even though exists() reports false for it.
    if (info.exists() || info.isSymLink() || !QDir().mkdir(host))
        raise(rt::err::PathFileAccessError, path);
}

void makeFolderPath(const QString& path)
{
    if (!QDir().mkpath(toHostPath(path)))
        raise(rt::err::PathFileAccessError, path);
}

void removeFolder(const QString& path)
{
    const QString host = toHostPath(path);
    const QFileInfo info(host);
    if (!info.isDir())
        raise(rt::err::PathNotFound, path);
    // isDir follows links, so a link to a folder passes the first test and is refused here with
    // 75. rmdir itself refuses a folder that is not empty.
    if (info.isSymLink() || !QDir().rmdir(host))
        raise(rt::err::PathFileAccessError, path);
}

void deleteFile(const QString& path)
{
    const qsizetype start = nameStart(path);
    if (hasWildcards(QStringView(path).mid(start))) {
        // With the default attributes, search yields no folders and no dot-named entries.
        const QList<DirEntry> matches = search(path);
        if (matches.isEmpty())
            raise(rt::err::FileNotFound, path);
        const QString folder = toHostPath(path.left(start));
        for (const DirEntry& entry : matches)
            removeEntry(QDir(folder).filePath(entry.name), path.left(start) + entry.name);
        return;
    }
    const QString host = toHostPath(path);
    const QFileInfo info(host);
    // A link is removed as an entry even when it dangles or points to a folder. Otherwise a
    // missing path or a folder raises 53.
    if (!info.isSymLink() && (!info.exists() || info.isDir()))
        raise(rt::err::FileNotFound, path);
    removeEntry(host, path);
}

void copyFile(const QString& source, const QString& target)
{
    const QString from = toHostPath(source);
    if (!QFileInfo(from).isFile())
        raise(rt::err::FileNotFound, source);
    const QString to = toHostPath(target);
    const QFileInfo toInfo(to);
    if (!toInfo.dir().exists())
        raise(rt::err::PathNotFound, target);
    // QSaveFile replaces the target by renaming over it, which ignores the target's own
    // permissions, so a read-only target is refused here first.
    if (toInfo.isDir() || (toInfo.exists() && isReadOnly(toInfo)))
        raise(rt::err::PermissionDenied, target);

    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        raise(rt::err::PermissionDenied, in.isOpen() ? target : source);
    constexpr qint64 chunkSize = 1 << 16;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(chunkSize);
        // An empty chunk before atEnd means a read error.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            raise(rt::err::PermissionDenied, target);
    }
    // Until this commit succeeds, the old target stays as it was.
    if (!commitWhole(out))
        raise(rt::err::PermissionDenied, target);
    // A program copied is still a program.
    struct stat original {};
    struct stat copy {};
    // Starting from the mode that the copy was created with, each class that may read the copy
    // gains execute if the source gave that class execute.
    if (::stat(QFile::encodeName(from).constData(), &original) != 0 || ::stat(QFile::encodeName(to).constData(), &copy) != 0
        || ::chmod(QFile::encodeName(to).constData(), withExecuteOf(copy.st_mode & 07777, original.st_mode)) != 0)
        raise(rt::err::PermissionDenied, target);
}

bool writeAll(int descriptor, QByteArrayView data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = ::write(descriptor, data.data() + done, size_t(data.size() - done));
        // An interrupted call wrote nothing and is retried. A short write advances done, and the
        // loop writes the rest.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that took nothing sets no errno, so EIO is supplied for callers that read
            // errno.
            if (written == 0)
                errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

bool writeAll(QFileDevice& file, QByteArrayView data, QString* why)
{
    // Bytes still held in the device's own buffer are not written first.
    if (writeAll(file.handle(), data))
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool commitWhole(QSaveFile& file, QString* why)
{
    // The sync here, before QSaveFile's own, is the one whose failure is known by its errno.
    QString failure;
    if (!file.flush())
        failure = writeFailureOf(file);
    else if (::fsync(file.handle()) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    if (!failure.isEmpty()) {
        file.cancelWriting();
        file.commit();   // discards the temporary file
    } else if (!file.commit()) {
        // errorString can be empty after a failed commit. The fixed words keep failure non-empty,
        // and the return value depends on that.
        failure = file.errorString().isEmpty() ? QStringLiteral("the file could not be put in place") : file.errorString();
    }
    if (why)
        *why = failure;
    return failure.isEmpty();
}

QString writeFailureOf(QFileDevice& file)
{
    const int handle = file.handle();
    // The literal "" is a single zero byte, its terminator; the write happens at the descriptor's
    // current position.
    if (handle >= 0 && ::write(handle, "", 1) < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // A fallback so the result is never empty.
    return QStringLiteral("the file could not be written whole");
}

void walkTree(const QString& folder, const std::function<void(const QString& hostPath, bool isFolder)>& visit)
{
    walk(existingFolder(folder), visit);
}

bool isSameFile(const QString& hostPathA, const QString& hostPathB)
{
    struct stat a {};
    struct stat b {};
    // stat follows links, so a link and its target compare equal. Device and inode together
    // identify one file.
    return ::stat(QFile::encodeName(hostPathA).constData(), &a) == 0
        && ::stat(QFile::encodeName(hostPathB).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

QString tempFolder()
{
    QString folder;
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        folder = qEnvironmentVariable(name);
        if (!folder.isEmpty())
            break;
    }
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    // An absolute host folder goes through the drive map; any other value is taken as a
    // Windows-style path and made full. With C=/ and TMPDIR=/tmp, the result is "C:\tmp\".
    const QString form = folder.startsWith(u'/') ? toWindowsPath(folder) : toFullPath(folder);
    // A host path outside every drive keeps "/" as its separator.
    const QChar separator = form.startsWith(u'/') ? u'/' : u'\\';
    return form.endsWith(separator) ? form : form + separator;
}

namespace {

[[noreturn]] void noTempFile(const QString& folder, const QString& reason)
{
    raise(rt::err::PathFileAccessError, folder + QStringLiteral(": ") + reason);
}

}  // namespace

QString createTempFile(const QString& folder, const QString& prefix)
{
    const QString host = toHostPath(folder);
    if (!QFileInfo(host).isDir())
        noTempFile(folder, QFileInfo::exists(host) ? QStringLiteral("not a folder") : QStringLiteral("no such folder"));
    // Unique numbers are 1 to FFFF, tried in turn from a random one, as the system call does.
    constexpr quint32 count = 0xFFFF;
    const quint32 first = QRandomGenerator::global()->bounded(count);
    for (quint32 i = 0; i < count; ++i) {
        // bounded gives first in 0 to FFFE, and i walks each number once. With first = FFFE, i = 0
        // gives FFFF and i = 1 wraps to 1.
        const quint32 unique = (first + i) % count + 1;
        // The digits are upper-case and unpadded: prefix "tnd" with 1A gives "tnd1A.tmp".
        const QString name = prefix + QString::number(unique, 16).toUpper() + QLatin1String(".tmp");
        QFile file(QDir(host).filePath(name));
        // NewOnly fails when the name already exists, so an existing file is never opened or
        // truncated.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
            return toWindowsPath(file.fileName());
        const QFileInfo taken(file.fileName());
        // If the open failed while the name is still free, the cause is not a collision, so other
        // names are not tried. A dangling link counts as taken.
        if (!taken.exists() && !taken.isSymLink())
            noTempFile(folder, file.errorString());
    }
    noTempFile(folder, QStringLiteral("every name is taken"));
}

}  // namespace fs
