#include "platform/fs/Drives.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/PathNames.h"
#include "platform/text/VbString.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

namespace fs {
namespace {

// Where a path leads: a drive and the names below its root, or (no drive) a host path outside
// every drive as the names below "/".
struct Location {
    QChar drive;
    QStringList names;
};

struct DriveMap {
    bool loaded = false;
    QMap<QChar, QString> roots;         // drive letter (upper case) -> host folder, cleaned
    QMap<QChar, QStringList> folders;   // drive letter -> its current folder, names below the root
    QChar current;
};

// Several programs serve clients on threads of their own; the drive state is the process's.
QMutex mutex;

DriveMap& driveMap()
{
    static DriveMap map;
    return map;
}

QString joinHost(const QString& root, const QStringList& names)
{
    if (names.isEmpty())
        return root;
    return (root == u"/" ? QString() : root) + u'/' + names.join(u'/');
}

QString rootOf(const DriveMap& map, const Location& location)
{
    return location.drive.isNull() ? QStringLiteral("/") : map.roots.value(location.drive);
}

QString windowsForm(const Location& location)
{
    if (location.drive.isNull())
        return u'/' + location.names.join(u'/');
    return QString(location.drive) + QLatin1String(":\\") + location.names.join(u'\\');
}

// The drive whose root holds a cleaned absolute host path (the longest root wins).
Location hostLocation(const DriveMap& map, const QString& hostPath)
{
    Location best;
    best.names = hostPath.split(u'/', Qt::SkipEmptyParts);
    qsizetype bestLength = -1;
    for (auto it = map.roots.cbegin(); it != map.roots.cend(); ++it) {
        const QString& root = it.value();
        const bool inside = root == u"/" || hostPath == root || hostPath.startsWith(root + u'/');
        if (!inside || root.size() <= bestLength)
            continue;
        bestLength = root.size();
        best.drive = it.key();
        best.names = hostPath.mid(root.size()).split(u'/', Qt::SkipEmptyParts);
    }
    return best;
}

// The current drive; C: when no drive is mapped, so that a path without one raises 68.
QChar currentOf(const DriveMap& map) { return map.current.isNull() ? QChar(u'C') : map.current; }

QChar checkedDrive(const DriveMap& map, QChar letter)
{
    const QChar drive = letter.toUpper();
    if (!map.roots.contains(drive))
        rt::raise(rt::err::DeviceUnavailable, QString(drive) + u':');
    return drive;
}

Location locate(const DriveMap& map, const QString& path)
{
    if (path.startsWith(u'/')) {
        QStringList names;
        applyNames(names, path);
        return hostLocation(map, u'/' + names.join(u'/'));
    }
    Location location;
    QStringView rest = path;
    if (startsWithDrive(path)) {
        location.drive = checkedDrive(map, path[0]);
        rest = rest.mid(2);
    } else {
        if (path.startsWith(QLatin1String("\\\\")))
            rt::raise(rt::err::PathNotFound, path);   // network names have no place here
        location.drive = checkedDrive(map, currentOf(map));
    }
    if (rest.isEmpty() || !isSeparator(rest[0]))
        location.names = map.folders.value(location.drive);
    applyNames(location.names, rest);
    return location;
}

// The name in `folder` that `name` stands for: itself when it exists, else the one entry that
// equals it ignoring case; empty when there is none or more than one.
QString lookUp(const QString& folder, const QString& name)
{
    const QFileInfo exact(joinHost(folder, {name}));
    if (exact.exists() || exact.isSymLink())
        return name;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    for (const QString& entry : entries) {
        if (!text::equalsNoCase(entry, name))
            continue;
        if (!found.isEmpty())
            return {};
        found = entry;
    }
    return found;
}

// The host path of a location, each existing name spelled as on disk; `location` takes those
// spellings too. Names below the first missing one stay as written.
QString resolveOnDisk(const DriveMap& map, Location& location)
{
    QString host = rootOf(map, location);
    bool onDisk = true;
    for (QString& name : location.names) {
        if (onDisk) {
            const QString found = lookUp(host, name);
            if (found.isEmpty())
                onDisk = false;
            else
                name = found;
        }
        host = joinHost(host, {name});
    }
    return host;
}

void load(DriveMap& map)
{
    map = DriveMap{};
    map.loaded = true;
    QString spec = qEnvironmentVariable("TANDREL_DRIVES").trimmed();
    if (spec.isEmpty())
        spec = QStringLiteral("C=/");
    static const QRegularExpression entryPattern(QStringLiteral("^\\s*([A-Za-z])\\s*=\\s*(/.*?)\\s*$"));
    for (const QString& entry : spec.split(u';', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = entryPattern.match(entry);
        if (!match.hasMatch()) {
            qWarning("TANDREL_DRIVES: ignoring \"%s\" (expected LETTER=/host/folder)", qPrintable(entry));
            continue;
        }
        const QChar drive = match.captured(1)[0].toUpper();
        map.roots.insert(drive, QDir::cleanPath(match.captured(2)));
        map.folders.insert(drive, {});
    }
    if (map.roots.isEmpty())
        return;

    // A program started inside a drive begins in that folder, as it would on Windows; one started
    // elsewhere begins at the root of C: (or of the first drive), where relative names now lead.
    const Location start = hostLocation(map, QDir::cleanPath(QDir::currentPath()));
    if (!start.drive.isNull()) {
        map.current = start.drive;
        map.folders[start.drive] = start.names;
        return;
    }
    map.current = map.roots.contains(u'C') ? QChar(u'C') : map.roots.firstKey();
    QDir::setCurrent(map.roots.value(map.current));
}

DriveMap& loadedMap()
{
    DriveMap& map = driveMap();
    if (!map.loaded)
        load(map);
    return map;
}

}  // namespace

void resetDrives()
{
    const QMutexLocker lock(&mutex);
    load(driveMap());
}

QString toHostPath(const QString& path)
{
    const QMutexLocker lock(&mutex);
    const DriveMap& map = loadedMap();
    Location location = locate(map, path);
    return resolveOnDisk(map, location);
}

QString toFullPath(const QString& path)
{
    const QMutexLocker lock(&mutex);
    return windowsForm(locate(loadedMap(), path));
}

QString toWindowsPath(const QString& hostPath)
{
    const QMutexLocker lock(&mutex);
    return windowsForm(hostLocation(loadedMap(), QDir::cleanPath(QFileInfo(hostPath).absoluteFilePath())));
}

bool startsWithDrive(QStringView path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
}

bool isBareDrive(QStringView path) { return path.size() == 2 && startsWithDrive(path); }

bool isDriveMapped(QChar letter)
{
    const QMutexLocker lock(&mutex);
    return loadedMap().roots.contains(letter.toUpper());
}

QChar currentDrive()
{
    const QMutexLocker lock(&mutex);
    return loadedMap().current;
}

void changeDrive(QChar letter)
{
    const QMutexLocker lock(&mutex);
    DriveMap& map = loadedMap();
    const QChar drive = checkedDrive(map, letter);
    const QString root = map.roots.value(drive);
    if (!QDir::setCurrent(joinHost(root, map.folders.value(drive)))) {
        // Its current folder is gone: the drive starts again at its root.
        if (!QDir::setCurrent(root))
            rt::raise(rt::err::DeviceUnavailable, QString(drive) + QLatin1String(": ") + root);
        map.folders[drive].clear();
    }
    map.current = drive;
}

QString currentFolder(QChar letter)
{
    const QMutexLocker lock(&mutex);
    const DriveMap& map = loadedMap();
    const QChar drive = checkedDrive(map, letter.isNull() ? currentOf(map) : letter);
    return windowsForm({drive, map.folders.value(drive)});
}

void changeFolder(const QString& path)
{
    const QMutexLocker lock(&mutex);
    DriveMap& map = loadedMap();
    Location location = locate(map, path);
    if (location.drive.isNull())
        rt::raise(rt::err::PathNotFound, path);   // outside every drive there is no current folder
    const QString host = resolveOnDisk(map, location);
    if (!QFileInfo(host).isDir() || (location.drive == map.current && !QDir::setCurrent(host)))
        rt::raise(rt::err::PathNotFound, path);
    map.folders[location.drive] = location.names;
}

}  // namespace fs
