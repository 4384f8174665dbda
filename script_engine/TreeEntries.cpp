#include "script_engine/TreeEntries.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"

#include <QFileInfo>

QList<TreeEntry> treeEntries(const QString& folder)
{
    QList<TreeEntry> entries;
    for (const fs::DirEntry& entry : fs::enumerate(folder)) {
        if (entry.name == u"." || entry.name == u"..")
            continue;
        const QString path = childPath(folder, entry.name);
        if (entry.name.contains(u'\\'))
            rt::raise(rt::err::BadFileNameOrNumber, path);
        entries.append({entry.name, (entry.attributes & fs::attr::Directory) != 0, isLink(path)});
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
