/*
 * Gives the folder walks a folder's entries, checked so that no name carries a backslash, along
 * with the path joining and link test they use.
 */
#include "script_engine/TreeEntries.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"

#include <QFileInfo>

QList<fs::HostFolder::Entry> treeEntries(const fs::HostFolder& opened, const QString& folder)
{
    QList<fs::HostFolder::Entry> entries = opened.entries();
    // Every name is checked before the list is returned, so a bad name raises before the caller
    // acts on any entry.
    for (const fs::HostFolder::Entry& entry : entries) {
        if (entry.name.contains(u'\\'))
            rt::raise(rt::err::BadFileNameOrNumber, childPath(folder, entry.name));
    }
    return entries;
}

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'\\') ? folder + name : folder + u'\\' + name;
}

bool isLink(const QString& path)
{
    return QFileInfo(fs::toHostPath(path)).isSymLink();
}
