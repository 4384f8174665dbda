#include "platform/fs/PrivatePlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The walk from the path up to "/", each entry as `look` (stat or lstat) shows it. A symbolic
// link is judged by its owner alone: its own mode says nothing.
QString whyOthersMayChangeAlong(const QString& start, int (*look)(const char*, struct stat*))
{
    struct stat status {};
    // The path itself and, for a file, its own folder: neither may be written by anyone else.
    int strictLevels = 1;
    for (QString path = start;; path = QFileInfo(path).path()) {
        if (look(QFile::encodeName(path).constData(), &status) != 0)
            return QStringLiteral("%1: %2").arg(path, systemText(errno));
        if (path == start && S_ISREG(status.st_mode))
            strictLevels = 2;
        if (status.st_uid != 0 && status.st_uid != ::geteuid())
            return QStringLiteral("%1 belongs to another user (uid %2)").arg(path).arg(status.st_uid);
        const bool sharedSticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) && strictLevels <= 0;
        if (!S_ISLNK(status.st_mode) && (status.st_mode & (S_IWGRP | S_IWOTH)) && !sharedSticky)
            return QStringLiteral("%1 may be written by others (mode %2)").arg(path).arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
        --strictLevels;
        if (path == QLatin1String("/"))
            return {};
    }
}

// Makes the folder and each missing one above it with mode 0700, whatever the umask would have
// let the group or others do: a folder made here is this user's alone. False, with why, when one
// cannot be made.
bool makeOwnFolders(const QString& folder, QString* why)
{
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !QFileInfo::exists(parent) && !makeOwnFolders(parent, why))
        return false;
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST)
        return true;
    *why = QStringLiteral("%1 cannot be made: %2").arg(folder, systemText(errno));
    return false;
}

}  // namespace

QString whyOthersMayChange(const QString& hostPath)
{
    const QString canonical = QFileInfo(hostPath).canonicalFilePath();
    if (canonical.isEmpty())
        return QStringLiteral("%1 cannot be found").arg(hostPath);
    // The links on the way as well as where they lead: whoever may change a link may change
    // what it names.
    const QString given = QDir::cleanPath(QFileInfo(hostPath).absoluteFilePath());
    if (given != canonical) {
        if (QString why = whyOthersMayChangeAlong(given, ::lstat); !why.isEmpty())
            return why;
    }
    return whyOthersMayChangeAlong(canonical, ::stat);
}

QString privateDataFolder(const QString& name, QString* why)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/tandrel/") + name;
    if (!makeOwnFolders(folder, why))
        return {};
    *why = whyOthersMayChange(folder);
    return why->isEmpty() ? folder : QString();
}

}  // namespace fs
